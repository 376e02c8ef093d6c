#include "tools/qor-expand/Unpacker.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "tools/qor-expand/DiskWriter.h"
#include "installer/ExpanderScript.h"
#include "tools/qor-expand/ExpandFailure.h"

namespace qor {
namespace {

using Parts = std::vector<std::string>;

std::vector<std::string_view> Split(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('/', start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The components of a relative name, empty and "." ones dropped. Nothing
// when the name is absolute or has a ".." component.
std::optional<Parts> InsideParts(std::string_view name) {
    if (!name.empty() && name.front() == '/') return std::nullopt;
    Parts parts;
    for (std::string_view part : Split(name)) {
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") parts.emplace_back(part);
    }
    return parts;
}

std::string Join(const Parts& parts, std::size_t count) {
    std::string joined;
    for (std::size_t k = 0; k < count; ++k) joined += (k ? "/" : "") + parts[k];
    return joined;
}

std::string Join(const Parts& parts) { return Join(parts, parts.size()); }

// A listed name is a Windows path relative to the install folder.
std::optional<std::string> ListedKey(std::string name) {
    if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // a drive
    for (char& c : name)
        if (c == '\\') c = '/';
    const std::optional<Parts> parts = InsideParts(name);
    return parts ? std::optional(Join(*parts)) : std::nullopt;
}

// A link target stays inside when it is relative and climbs, with leading
// ".." only, no higher than the link's own folder. A ".." after another
// component could climb out of a linked folder, so it is not accepted.
bool TargetStaysInside(const Parts& link, std::string_view target) {
    if (target.empty() || target.front() == '/') return false;
    std::size_t climbs = 0;
    bool descended = false;
    for (std::string_view part : Split(target)) {
        if (part.empty() || part == ".") continue;
        if (part != "..") {
            descended = true;
        } else if (descended) {
            return false;
        } else {
            ++climbs;
        }
    }
    return climbs < link.size();
}

bool IsLinkOnDisk(const std::string& relative) {
    struct stat info;
    return lstat(relative.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

void Warn(const std::string& message) { std::cerr << "qor-expand: " << message << '\n'; }

std::string ErrorOf(archive* handle) {
    const char* text = archive_error_string(handle);
    return text ? text : "unknown error";
}

// Only the formats packages use: others (mtree, for one) can name host
// files as their contents.
ArchiveReader NewReader() {
    ArchiveReader reader(archive_read_new(), archive_read_free);
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_filter_xz(reader.get());
    archive_read_support_filter_zstd(reader.get());
    archive_read_support_format_tar(reader.get());
    archive_read_support_format_zip(reader.get());
    return reader;
}

// The kinds of entry refused whatever their names. A hard link (of no kind
// of its own) may only name a regular file, checked when it is made.
const char* ForbiddenKind(archive_entry* entry) {
    if (archive_entry_hardlink(entry)) return nullptr;
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
    case AE_IFLNK:
        return nullptr;
    case AE_IFCHR:
        return "a character device";
    case AE_IFBLK:
        return "a block device";
    case AE_IFIFO:
        return "a FIFO";
    case AE_IFSOCK:
        return "a socket";
    default:
        return "of an unknown kind";
    }
}

class Unpacker {
public:
    Unpacker(const TExpanderScript& script, FileReport report)
        : listedOnly_(script.ListedOnly), report_(std::move(report)) {
        for (const std::string& name : script.Files) {
            const std::optional<std::string> key = ListedKey(name);
            if (!key) {
                Refuse(name);
            } else if (wanted_.emplace(*key, name).second) {
                order_.push_back(*key);
            }
        }
    }

    // True when every entry and every listed file went in.
    bool Unpack(archive* in) {
        archive_entry* entry = nullptr;
        for (;;) {
            const int status = archive_read_next_header(in, &entry);
            if (status == ARCHIVE_EOF) break;
            if (status < ARCHIVE_WARN) throw ExpandFailure("cannot read the archive: " + ErrorOf(in));
            if (status == ARCHIVE_WARN) Warn(ErrorOf(in));
            Consider(in, entry);
        }
        Write([&] { disk_.Finish(); });
        for (const std::string& key : order_)
            if (!found_.contains(key)) Fail("'" + wanted_.at(key) + "' is not in the archive");
        return ok_;
    }

private:
    void Consider(archive* in, archive_entry* entry) {
        const std::string name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
        const std::optional<Parts> parts = InsideParts(name);
        if (!parts) return Refuse(name);
        const std::string key = Join(*parts);
        if (archive_entry_filetype(entry) == AE_IFLNK) links_.insert(key);
        if (key.empty() || (listedOnly_ && !wanted_.contains(key))) return;  // "" is the folder itself
        found_.insert(key);
        if (const char* kind = ForbiddenKind(entry))
            return Fail("refusing entry '" + name + "': " + kind + " is not unpacked");
        if (!Inside(*parts, entry)) return Refuse(name);
        Extract(in, entry, key);
    }

    // The entry's own checks beyond its name: its folders, link target and
    // hard link target.
    bool Inside(const Parts& parts, archive_entry* entry) {
        if (ThroughLink(parts, parts.size() - 1)) return false;
        if (archive_entry_filetype(entry) == AE_IFLNK) {
            const char* target = archive_entry_symlink(entry);
            return target && TargetStaysInside(parts, target);
        }
        const char* hardlink = archive_entry_hardlink(entry);
        if (!hardlink) return true;
        const std::optional<Parts> targetParts = InsideParts(hardlink);
        return targetParts && !targetParts->empty() && !ThroughLink(*targetParts, targetParts->size());
    }

    // Whether one of the first count components is a symbolic link, on disk
    // or named by the archive (refused ones too).
    bool ThroughLink(const Parts& parts, std::size_t count) const {
        for (std::size_t k = 1; k <= count; ++k) {
            const std::string prefix = Join(parts, k);
            if (links_.contains(prefix) || IsLinkOnDisk(prefix)) return true;
        }
        return false;
    }

    void Extract(archive* in, archive_entry* entry, const std::string& key) {
        const bool written = Write([&] {
            if (const char* hardlink = archive_entry_hardlink(entry))
                return disk_.HardLink(key, Join(*InsideParts(hardlink)));
            const mode_t mode = archive_entry_perm(entry);
            switch (archive_entry_filetype(entry)) {
            case AE_IFDIR:
                return disk_.Folder(key, mode);
            case AE_IFLNK:
                return disk_.Symlink(key, archive_entry_symlink(entry));
            default:
                const std::int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
                return disk_.File(key, mode, size, archive_entry_mtime(entry), ReadBlocks(in));
            }
        });
        if (written && report_ && archive_entry_filetype(entry) != AE_IFDIR)
            report_(archive_filter_bytes(in, -1), archive_entry_size(entry), key);
    }

    static DiskWriter::BlockReader ReadBlocks(archive* in) {
        return [in](const void*& block, std::size_t& size, std::int64_t& offset) {
            la_int64_t at = 0;
            const int status = archive_read_data_block(in, &block, &size, &at);
            if (status == ARCHIVE_EOF) return false;
            if (status < ARCHIVE_WARN) throw ExpandFailure("cannot read the archive: " + ErrorOf(in));
            offset = at;
            return true;
        };
    }

    // A write that fails is reported; one the disk itself refuses ends the
    // run. True when it went through.
    template <typename Action>
    bool Write(const Action& action) {
        try {
            action();
            return true;
        } catch (const DiskError& error) {
            if (error.Fatal()) throw ExpandFailure(error.what());
            Fail(error.what());
            return false;
        }
    }

    void Refuse(const std::string& name) { Fail("refusing entry '" + name + "': outside the install folder"); }

    void Fail(const std::string& message) {
        Warn(message);
        ok_ = false;
    }

    bool listedOnly_;
    std::map<std::string, std::string> wanted_;  // key: the name as in the archive
    std::vector<std::string> order_;             // the listed keys in script order
    std::set<std::string> found_;
    std::set<std::string> links_;
    FileReport report_;
    DiskWriter disk_;
    bool ok_ = true;
};

}  // namespace

ArchiveReader OpenArchiveFile(const std::string& hostPath, const std::string& name) {
    ArchiveReader reader = NewReader();
    if (archive_read_open_filename(reader.get(), hostPath.c_str(), 64 * 1024) != ARCHIVE_OK)
        throw ExpandFailure("cannot open the archive '" + name + "': " + ErrorOf(reader.get()));
    return reader;
}

ArchiveReader OpenArchiveMemory(const void* data, std::size_t size) {
    ArchiveReader reader = NewReader();
    if (archive_read_open_memory(reader.get(), data, size) != ARCHIVE_OK)
        throw ExpandFailure("cannot open the archive: " + ErrorOf(reader.get()));
    return reader;
}

bool Unpack(archive* in, const TExpanderScript& script, const FileReport& report) {
    return Unpacker(script, report).Unpack(in);
}

}  // namespace qor
