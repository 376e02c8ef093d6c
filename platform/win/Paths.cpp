#include "platform/win/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/win/Files.h"
#include "platform/win/NameCase.h"

namespace fs = std::filesystem;

namespace qor {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeDir() {
    const std::string home = Env("HOME");
    if (!home.empty()) return home;
    const passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_dir : "";
}

std::string WithoutTrailingSlashes(std::string path) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

constexpr std::string_view kSeparators = "\\/";
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
char AsciiUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool HasDriveLetter(const std::string& path) {
    return path.size() >= 2 && IsLower(AsciiLower(path[0])) && path[1] == ':';
}

// Empty components vanish, as doubled backslashes do on Windows.
std::vector<std::string> Components(std::string_view path) { return SplitPathParts(path, kSeparators); }

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The entry of dir whose name equals name but for case; the bytewise first
// when several do, so the answer does not depend on the listing order.
std::string FindIgnoringCase(const std::string& dir, const std::string& name) {
    std::string found;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (SameName(candidate, name) && (found.empty() || candidate < found))
            found = candidate;
    }
    return found;
}

// The spelling under which name exists in dir, or empty when it does not.
std::string ExistingSpelling(const std::string& dir, const std::string& name) {
    return Exists(dir + '/' + name) ? name : FindIgnoringCase(dir, name);
}

// The components of a drive path as Windows resolves them: "." stays, ".."
// goes up one, and never above the drive's root.
std::vector<std::string> ResolvedComponents(std::string_view path) {
    std::vector<std::string> resolved;
    for (std::string& name : Components(path)) {
        if (name == "..") {
            if (!resolved.empty()) resolved.pop_back();
        } else if (name != ".") {
            resolved.push_back(std::move(name));
        }
    }
    return resolved;
}

// Maps a drive path under prefix. Lookups stop at the first missing
// component: nothing below it can exist, so the rest keeps its case.
std::string DriveHostPath(const std::string& prefix, const std::string& path) {
    std::string host = prefix + "/drive_" + AsciiLower(path[0]);
    bool lookUp = true;
    for (const std::string& name : ResolvedComponents(std::string_view(path).substr(2))) {
        const std::string spelling = lookUp ? ExistingSpelling(host, name) : std::string();
        lookUp = !spelling.empty();
        host += '/' + (lookUp ? spelling : name);
    }
    return host;
}

std::string RelativeHostPath(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::vector<std::string> SplitPathParts(std::string_view path, std::string_view separators) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (separators.find(c) == std::string_view::npos) {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(std::move(part));
            part.clear();
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

bool StaysInside(const std::string& name) {
    if (name.empty() || name.front() == '\\' || name.front() == '/' || name.find(':') != std::string::npos)
        return false;
    const std::vector<std::string> parts = Components(name);
    return std::find(parts.begin(), parts.end(), "..") == parts.end();
}

std::string PrefixDir() {
    if (const std::string prefix = Env("QOR_PREFIX"); !prefix.empty())
        return WithoutTrailingSlashes(prefix);
    if (const std::string data = Env("XDG_DATA_HOME"); !data.empty())
        return WithoutTrailingSlashes(data) + "/qor";
    return WithoutTrailingSlashes(HomeDir()) + "/.local/share/qor";
}

void EnsurePrefix() {
    // Every file-system call comes here, so a prefix once complete is only
    // compared, not probed. The programs folder carries the user's name.
    static std::mutex mutex;
    static std::string ensured;
    const std::string prefix = PrefixDir();
    const std::string programs = GetProgramsFolder();
    const std::string key = prefix + '\n' + programs;
    const std::lock_guard lock(mutex);
    if (key == ensured) return;
    bool complete = true;
    for (const std::string& folder : {std::string("C:\\TEMP"), std::string("C:\\WINDOWS"),
                                      std::string("C:\\Program Files"), programs}) {
        std::error_code ec;
        fs::create_directories(DriveHostPath(prefix, folder), ec);
        complete = complete && !ec;
    }
    if (complete) ensured = key;
}

std::string ToHostPath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    if (!HasDriveLetter(path)) return RelativeHostPath(path);
    EnsurePrefix();
    return DriveHostPath(PrefixDir(), path);
}

std::string ToWindowsPath(const std::string& hostPath) {
    const std::string drives = PrefixDir() + "/drive_";
    if (hostPath.size() <= drives.size() || hostPath.compare(0, drives.size(), drives) != 0)
        return hostPath;
    const char letter = hostPath[drives.size()];
    const std::string_view rest = std::string_view(hostPath).substr(drives.size() + 1);
    if (!IsLower(letter) || (!rest.empty() && rest[0] != '/')) return hostPath;
    std::string windows{AsciiUpper(letter), ':'};
    for (const std::string& name : Components(rest)) windows += '\\' + name;
    return windows.size() == 2 ? windows + '\\' : windows;
}

}  // namespace qor
