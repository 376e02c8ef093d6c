#pragma once
// Whether a folder's file system can take what is about to be written there:
// the package's entries in the temporary folder before unpacking, the
// installed files in the install folder before installing.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/win/Exceptions.h"

namespace qor {

// Too little room: the folder asked about, the bytes needed, the bytes free.
struct TSpaceShortage {
    std::string Folder;
    std::int64_t Needed = 0;
    std::int64_t Free = 0;
};

// The bytes an unprivileged user may still write on the file system that
// holds folder (a drive path; a folder that does not exist yet is on the file
// system of the nearest folder above it that does). None when that cannot be
// told: then nothing is refused.
std::optional<std::int64_t> FreeSpace(const std::string& folder);

// The shortage when folder's file system has fewer than needed bytes free.
std::optional<TSpaceShortage> SpaceShortage(const std::string& folder, std::int64_t needed);

// Raised where a shortage stops the work before anything is written; the
// wizard and an unattended run tell it in their own words.
class ENotEnoughSpace : public Exception {
public:
    explicit ENotEnoughSpace(TSpaceShortage shortage);
    const TSpaceShortage& Shortage() const { return shortage_; }

private:
    TSpaceShortage shortage_;
};

}  // namespace qor
