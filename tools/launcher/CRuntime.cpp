#include "tools/launcher/CRuntime.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string_view>

namespace qor {

namespace {

constexpr const char* kLibraryFolders[] = {
    "/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib64", "/usr/lib64", "/usr/lib", "/lib",
};
constexpr const char* kLoader = "ld-linux-x86-64.so.2";

// "2.36" into {2, 36}; stops at the first byte that is neither digit nor dot.
std::vector<int> ParseVersion(std::string_view text) {
    std::vector<int> parts;
    int value = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            if (value > 100000) break;
        } else if (c == '.' && value >= 0) {
            parts.push_back(value);
            value = -1;
        } else {
            break;
        }
    }
    if (value >= 0) parts.push_back(value);
    return parts;
}

bool AtLeast(const std::vector<int>& have, const std::vector<int>& need) {
    return !have.empty() && have >= need;
}

}  // namespace

std::vector<int> NewestVersion(const std::string& hostPath, const std::string& prefix) {
    std::ifstream file(hostPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<int> newest;
    for (std::size_t at = bytes.find(prefix); at != std::string::npos; at = bytes.find(prefix, at + 1)) {
        const std::vector<int> version = ParseVersion(std::string_view(bytes).substr(at + prefix.size(), 16));
        if (version > newest) newest = version;
    }
    return newest;
}

std::string HostLibrary(const std::string& soname) {
    for (const char* folder : kLibraryFolders) {
        const std::string path = std::string(folder) + "/" + soname;
        if (access(path.c_str(), R_OK) == 0) return path;
    }
    return {};
}

bool HostRuntimeSuffices(const std::string& runtimeLibc) {
    const std::string libc = HostLibrary("libc.so.6");
    const std::string cxx = HostLibrary("libstdc++.so.6");
    if (libc.empty() || cxx.empty() || HostLibrary(kLoader).empty()) return false;
    return AtLeast(NewestVersion(libc, "GLIBC_2."), NewestVersion(runtimeLibc + "/libc.so.6", "GLIBC_2.")) &&
           AtLeast(NewestVersion(cxx, "GLIBCXX_3.4."), NewestVersion(runtimeLibc + "/libstdc++.so.6", "GLIBCXX_3.4."));
}

std::vector<std::string> WizardCommand(const std::string& runtimeFolder, const std::vector<std::string>& args) {
    const std::string wizard = runtimeFolder + "/bin/qor-wizard";
    const std::string libc = runtimeFolder + "/libc";
    std::vector<std::string> command;
    if (!HostRuntimeSuffices(libc))
        command = {libc + "/" + kLoader, "--library-path", libc, "--argv0", "qor-wizard"};
    command.push_back(wizard);
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

}  // namespace qor
