#pragma once
// An install script's model as text for people: `qorpack show`.

#include <string>

#include "installer/InstallScript.h"

namespace qor {

std::string DescribeInstallScript(const TInstallScript& script);

}  // namespace qor
