/*
 * Asks statvfs how much room the file system under a folder has and sets it against a need. When
 * that cannot be told the answer is no shortage, so an empty result means "go on" and does not
 * prove there is room.
 */
#include "installer/FreeSpace.h"

#include <sys/statvfs.h>

#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/win/Paths.h"

namespace fs = std::filesystem;

namespace qor {

std::optional<std::int64_t> FreeSpace(const std::string& folder) {
    fs::path path = ToHostPath(folder);
    // With the error code is_directory does not throw: a folder that cannot be looked at counts as
    // missing, and the climb goes on up to the root.
    std::error_code error;
    while (!fs::is_directory(path, error) && path.has_relative_path()) path = path.parent_path();
    struct statvfs info {};
    if (statvfs(path.c_str(), &info) != 0) return std::nullopt;
    const auto blocks = static_cast<std::uint64_t>(info.f_bavail), size = static_cast<std::uint64_t>(info.f_frsize);
    constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // Dividing first keeps the product from wrapping; a larger result is cut to the greatest
    // signed value.
    if (size != 0 && blocks > kMost / size) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(blocks * size);
}

std::optional<TSpaceShortage> SpaceShortage(const std::string& folder, std::int64_t needed) {
    const std::optional<std::int64_t> free = FreeSpace(folder);
    if (!free || *free >= needed) return std::nullopt;
    return TSpaceShortage{folder, needed, *free};
}

ENotEnoughSpace::ENotEnoughSpace(TSpaceShortage shortage)
    : Exception("not enough space for " + shortage.Folder + ": " + std::to_string(shortage.Needed) + " bytes needed, " +
                std::to_string(shortage.Free) + " free"),
      shortage_(std::move(shortage)) {}

}  // namespace qor
