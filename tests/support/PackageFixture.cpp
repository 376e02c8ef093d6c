#include "tests/support/PackageFixture.h"

#include <cstdint>
#include <filesystem>

#include "tests/support/TempPrefix.h"

namespace qor::test {

namespace {

void PutLE(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

}  // namespace

std::string PackageBytes(const PackageFiles& files) {
    std::string out = "QSM";
    PutLE(out, files.size(), 4);
    for (const auto& file : files) PutLE(out, file.second.size(), 8);
    for (const auto& file : files) out += file.first + "\n";
    for (const auto& file : files) out += file.second;
    return out;
}

void WriteInstaller(const std::string& hostPath, const std::string& stubHostPath, const PackageFiles& files) {
    WriteFile(hostPath, ReadFile(stubHostPath) + PackageBytes(files));
    std::filesystem::permissions(hostPath, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
}

std::string InstallScript(const ScriptOptions& o) {
    std::string s;
    auto line = [&s](const std::string& text) { s += text + "\r\n"; };
    line(o.AppName);
    line("1");
    line("Installs the test application.");
    line("Test App Setup");
    for (int i = 0; i < 4; ++i) line("0");  // no side, banner, icon or button pictures
    line("2");
    line("Welcome to the test.");
    line("Second welcome line.");
    line("app.tar");
    line(std::to_string(o.SetupTypes));
    line(o.ShortcutGroup);
    line("2");
    line("Core");
    line("Extras");
    line("1");
    line("core.txt");
    line("0");
    line("1");
    line("extras\\extra.txt");
    line("1");
    line("Extras");
    line("extras\\extra.txt");
    line("The extras");
    line("1");
    line("Core");
    if (o.SetupTypes == 2 || o.SetupTypes == 3) {
        line("1");
        line("Core");
    }
    if (o.SetupTypes == 1 || o.SetupTypes == 3) {
        line("1");
        line("Extras");
        line("1");
        line("Core");
    }
    if (o.License) {
        line("1");
        line("2");
        line("Licence line one.");
        line("Licence line two.");
    } else {
        line("0");
    }
    line("Test App");
    return s;
}

}  // namespace qor::test
