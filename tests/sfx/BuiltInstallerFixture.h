#pragma once
// Tests of the real installer as its users run it: a script, its archive and
// an expander packed by qorpack behind the built installer, in a prefix of
// the test's own, started with that prefix and headless. $STARTED and $GO
// are the files through which the waiting expanders of the tests talk.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/InstallerKit.h"
#include "tests/support/TempPrefix.h"

namespace qor::test {

class BuiltInstallerTest : public testing::Test {
protected:
    std::map<std::string, std::string> Environment() const;
    std::string Installer() const { return prefix.Dir() + "/setup"; }
    // A file the test makes its installer from.
    std::string Material(const std::string& name) const { return prefix.Dir() + "/build/" + name; }

    // The script, its archive and expander packed behind the installer;
    // archiveBytes replaces the archive when given.
    void BuildInstaller(const ScriptSpec& spec, const std::string& expander = QOR_EXPAND_BIN,
                        const std::optional<std::string>& archiveBytes = std::nullopt);

    // An expander that unpacks every file, then waits for $GO.
    std::string ExpandThenWait() const;

    // The installer run with these arguments, to its end.
    RunResult Setup(std::vector<std::string> arguments) const;

    // What is left in the prefix's C:\TEMP.
    std::vector<std::string> TempLeftovers() const { return TreeOf(prefix.Host("TEMP")); }

    TempPrefix prefix;
};

}  // namespace qor::test
