#pragma once
// What an installer is made of before it is written: the install script's
// model, the files its archive carries and the pictures its package
// carries. Made from a whole folder, or from a manifest (see the README's
// "Installer manifest" for the format).

#include <optional>
#include <string>
#include <vector>

#include "installer/InstallScript.h"
#include "tools/qorpack/PayloadArchive.h"

namespace qor {

struct TInstallerPlan {
    TInstallScript Script;
    // The same script with the manifest's English texts, packed as
    // "install.en.qis" for the wizard in English; none without such texts.
    std::optional<TInstallScript> EnglishScript;
    // Each destination once; sorted by destination.
    std::vector<TPayloadFile> Payload;
    // Host paths of the pictures, packed under their base names, which the
    // script names.
    std::vector<std::string> Pictures;
    // How the archive of the payload is compressed; its default name in the
    // script follows it.
    TCompressionChoice Compression;
};

// A one-feature installer of every file below hostDir, installed under
// "Program Files\<name>" with the folder's tree. Exception for what cannot
// be installed (a link, a special file, a name with a backslash or colon).
TInstallerPlan PlanFolder(const std::string& name, const std::string& hostDir,
                          const TCompressionChoice& compression = {});

// An installer as a manifest describes it; paths in it are relative to the
// manifest's folder. Exception naming the line for what is wrong.
TInstallerPlan ReadManifest(const std::string& hostPath, const TCompressionChoice& compression = {});

}  // namespace qor
