#include "platform/win/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/win/Paths.h"

namespace qor {
namespace {

bool StatHost(const std::string& path, struct stat& info) {
    return stat(ToHostPath(path).c_str(), &info) == 0;
}

std::string UserName() {
    const char* user = std::getenv("USER");
    return user && *user ? user : "user";
}

}  // namespace

bool FileExists(const std::string& path) {
    struct stat info;
    return StatHost(path, info) && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat info;
    return StatHost(path, info) && S_ISDIR(info.st_mode);
}

bool DeleteFile(const std::string& path) {
    // lstat: a link to a folder is a file here and goes, its target stays.
    const std::string host = ToHostPath(path);
    struct stat info;
    return lstat(host.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && unlink(host.c_str()) == 0;
}

bool CreateDirectory(const std::string& path) {
    return mkdir(ToHostPath(path).c_str(), 0777) == 0;
}

bool RemoveDirectory(const std::string& path) {
    return rmdir(ToHostPath(path).c_str()) == 0;
}

std::string GetWindowsDirectory() {
    // A blank first line would make every "<windows>\x" a root path; the
    // default is the safer reading of such a file.
    std::ifstream in(PrefixDir() + "/windows-folder");
    std::string line;
    if (!std::getline(in, line)) return "C:\\WINDOWS";
    line.erase(line.find_last_not_of(" \t\r\n") + 1);
    return line.empty() ? "C:\\WINDOWS" : line;
}

std::string GetProgramsFolder() {
    return "C:\\Documents and Settings\\" + UserName() + "\\Start Menu\\Programs";
}

}  // namespace qor
