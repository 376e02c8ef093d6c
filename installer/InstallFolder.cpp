#include "installer/InstallFolder.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/win/Exceptions.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace qor {

std::string WithBackslash(std::string path) {
    if (path.empty() || path.back() != '\\') path += '\\';
    return path;
}

void RemoveEmptyFolders(const std::string& root, const std::vector<std::string>& files) {
    std::set<std::string> folders;
    for (const std::string& file : files) {
        if (!StaysInside(file)) continue;
        for (std::size_t slash = file.find('\\'); slash != std::string::npos; slash = file.find('\\', slash + 1))
            folders.insert(file.substr(0, slash));
    }
    std::vector<std::string> deepestFirst(folders.begin(), folders.end());
    std::sort(deepestFirst.begin(), deepestFirst.end(), [](const std::string& a, const std::string& b) {
        return std::count(a.begin(), a.end(), '\\') > std::count(b.begin(), b.end(), '\\');
    });
    for (const std::string& folder : deepestFirst) RemoveDirectory(root + folder);
}

TInstallFolder::TInstallFolder(const std::string& folder, const std::vector<std::string>& files)
    : folder_(folder), root_(WithBackslash(folder)) {
    const std::string host = ToHostPath(folder);
    std::error_code ec;
    made_ = std::filesystem::create_directories(host, ec);
    if (!DirectoryExists(folder) || access(host.c_str(), W_OK | X_OK) != 0)
        throw Exception("Не удалось создать папку установки \"" + folder + "\" или записать в неё");
    for (const std::string& file : files)
        if (StaysInside(file) && !FileExists(root_ + file)) added_.push_back(file);
}

TInstallFolder::~TInstallFolder() {
    if (kept_) return;
    for (const std::string& file : added_) DeleteFile(root_ + file);
    RemoveEmptyFolders(root_, added_);
    if (made_) RemoveDirectory(folder_);
}

}  // namespace qor
