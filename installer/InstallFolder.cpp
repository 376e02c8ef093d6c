/*
 * Keeps apart what one installation adds to its folder and what was there before, so that the
 * additions can be undone. The constructor makes the folder, lists the files and folders still
 * missing and hands the same lists to the signal take-back; the destructor deletes by them unless
 * Keep ran first. The object therefore has to be built before the first file is unpacked and has
 * to live until the outcome is known.
 */
#include "installer/InstallFolder.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "installer/TempFolders.h"
#include "platform/win/Exceptions.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace qor {

std::string WithBackslash(std::string path) {
    if (path.empty() || path.back() != '\\') path += '\\';
    return path;
}

namespace {

// Sorts folders so that each comes before the folder holding it.
void SortDeepestFirst(std::vector<std::string>& folders) {
    std::stable_sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
        // Depth is the number of backslashes: "a\b" with one goes before "a" with none.
        return std::count(a.begin(), a.end(), '\\') > std::count(b.begin(), b.end(), '\\');
    });
}

// The folders along the files' paths, relative, deepest first.
std::vector<std::string> FoldersOf(const std::vector<std::string>& files) {
    std::set<std::string> folders;
    for (const std::string& file : files) {
        if (!StaysInside(file)) continue;
        // "a\b\c.txt" gives "a", then "a\b"; the file's own name is left out, and the set drops
        // folders that files share.
        for (std::size_t slash = file.find('\\'); slash != std::string::npos; slash = file.find('\\', slash + 1))
            folders.insert(file.substr(0, slash));
    }
    std::vector<std::string> deepestFirst(folders.begin(), folders.end());
    SortDeepestFirst(deepestFirst);
    return deepestFirst;
}

}  // namespace

void RemoveEmptyFolders(const std::string& root, const std::vector<std::string>& files) {
    for (const std::string& folder : FoldersOf(files)) RemoveDirectory(root + folder);
}

void RemoveCreatedFolders(std::vector<std::string> folders) {
    SortDeepestFirst(folders);
    for (const std::string& folder : folders) RemoveDirectory(folder);
}

TInstallFolder::TInstallFolder(const std::string& folder, const std::vector<std::string>& files)
    : folder_(folder), root_(WithBackslash(folder)) {
    const std::string host = ToHostPath(folder);
    std::error_code ec;
    // False for a folder that was there already, which then stays out of created_.
    made_ = std::filesystem::create_directories(host, ec);
    // Adding a file to a folder takes both the write and the search right.
    if (!DirectoryExists(folder) || access(host.c_str(), W_OK | X_OK) != 0)
        throw Exception("Не удалось создать папку установки \"" + folder + "\" или записать в неё");
    for (const std::string& file : files)
        if (StaysInside(file) && !FileExists(root_ + file)) added_.push_back(file);
    // Deepest first, so that a signal's take-back can remove them in order.
    for (const std::string& folder : FoldersOf(added_))
        if (!DirectoryExists(root_ + folder)) created_.push_back(root_ + folder + "\\");
    // Last in the list, as the folders below it have to go first.
    if (made_) created_.push_back(root_);
    ArmTakeBackOnSignal();
}

// A termination signal while the expander writes takes back the same as a
// failure does.
void TInstallFolder::ArmTakeBackOnSignal() const {
    std::vector<std::string> files, folders;
    for (const std::string& file : added_) files.push_back(ToHostPath(root_ + file));
    for (const std::string& folder : created_) folders.push_back(ToHostPath(folder));
    ArmSignalTakeBack(files, folders);
}

void TInstallFolder::Keep() {
    // Left armed, a later signal would still delete the installed files, whatever kept_ says.
    DisarmSignalTakeBack();
    kept_ = true;
}

TInstallFolder::~TInstallFolder() {
    DisarmSignalTakeBack();
    if (kept_) return;
    // Files go first, since a folder can only be removed once it is empty.
    for (const std::string& file : added_) DeleteFile(root_ + file);
    RemoveCreatedFolders(created_);
}

}  // namespace qor
