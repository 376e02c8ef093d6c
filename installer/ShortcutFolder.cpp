#include "installer/ShortcutFolder.h"

#include <filesystem>
#include <system_error>

#include "platform/win/NameCase.h"
#include "platform/win/Paths.h"

namespace qor {

TShortcutFolder::TShortcutFolder(const std::string& folder) : folder_(folder) {
    while (!folder_.empty() && folder_.back() == '\\') folder_.pop_back();
    host_ = ToHostPath(folder_);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(host_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The bytewise first of several spellings, as the path lookup takes.
        auto [place, added] = spellings_.emplace(FoldedName(name), name);
        if (!added && name < place->second) place->second = name;
    }
}

std::string TShortcutFolder::LinkPath(const std::string& name) {
    const std::string file = name + ".lnk";
    // A name with a folder part lies below this folder's listing.
    if (file.find_first_of("\\/") != std::string::npos) return ToHostPath(folder_ + "\\" + file);
    const auto [place, added] = spellings_.emplace(FoldedName(file), file);
    return host_ + "/" + place->second;
}

}  // namespace qor
