// qor-expand: the expander an installer package carries as "expand.exe".
// It reads an expander script and unpacks the archive the script names into
// the install folder, every file or only the listed ones. Nothing may land
// outside the install folder: such entries are refused, and the rest of the
// archive is still unpacked.

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/Paths.h"

namespace qor {
namespace {

constexpr std::string_view kUsage =
    "Usage: qor-expand SCRIPT\n"
    "Unpacks the archive an expander script names into its install folder.\n"
    "The script's lines: a caption, the install folder, the archive, \"0\" to\n"
    "unpack every file or \"1\" to unpack only the listed ones, then with \"1\"\n"
    "the number of listed files and the files, relative to the install folder.\n"
    "Archives: tar (plain, gzip, xz, zstd) and zip.\n";

// Ends the run with a message and exit status 1.
class Failure : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ExpanderScript {
    std::string installFolder;
    std::string archive;
    bool listedOnly = false;
    std::vector<std::string> files;
};

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(ToHostPath(path), std::ios::binary);
    if (!in) throw Failure("cannot read the script '" + path + "'");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

std::size_t ParseCount(const std::string& text) {
    std::size_t count = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, count);
    if (text.empty() || error != std::errc() || stop != end)
        throw Failure("line 5 of the script must be the number of files, not '" + text + "'");
    return count;
}

ExpanderScript ReadScript(const std::string& path) {
    const std::vector<std::string> lines = ReadLines(path);
    if (lines.size() < 4) throw Failure("the script '" + path + "' ends before its fourth line");
    ExpanderScript script{lines[1], lines[2], false, {}};
    if (lines[3] == "0") return script;
    if (lines[3] != "1") throw Failure("line 4 of the script must be 0 or 1, not '" + lines[3] + "'");
    script.listedOnly = true;
    const std::size_t count = ParseCount(lines.size() > 4 ? lines[4] : std::string());
    if (lines.size() - 5 < count) throw Failure("the script lists fewer files than its count says");
    script.files.assign(lines.begin() + 5, lines.begin() + 5 + static_cast<std::ptrdiff_t>(count));
    return script;
}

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

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

Reader OpenArchive(const std::string& path) {
    Reader reader(archive_read_new(), archive_read_free);
    // Only the formats packages use: others (mtree, for one) can name host
    // files as their contents.
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_filter_xz(reader.get());
    archive_read_support_filter_zstd(reader.get());
    archive_read_support_format_tar(reader.get());
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), ToHostPath(path).c_str(), 64 * 1024) != ARCHIVE_OK)
        throw Failure("cannot open the archive '" + path + "': " + ErrorOf(reader.get()));
    return reader;
}

Writer OpenDiskWriter() {
    Writer writer(archive_write_disk_new(), archive_write_free);
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);
    return writer;
}

// Entries are written relative to the install folder, our working folder.
void EnterInstallFolder(const std::string& folder) {
    const std::string host = ToHostPath(folder);
    std::error_code error;
    std::filesystem::create_directories(host, error);
    if (error || chdir(host.c_str()) != 0)
        throw Failure("cannot enter the install folder '" + folder + "'");
}

class Unpacker {
public:
    explicit Unpacker(const ExpanderScript& script) : listedOnly_(script.listedOnly) {
        for (const std::string& name : script.files) {
            const std::optional<std::string> key = ListedKey(name);
            if (!key) {
                Refuse(name);
            } else if (wanted_.emplace(*key, name).second) {
                order_.push_back(*key);
            }
        }
    }

    // True when every entry and every listed file went in.
    bool Unpack(archive* in, archive* out) {
        archive_entry* entry = nullptr;
        for (;;) {
            const int status = archive_read_next_header(in, &entry);
            if (status == ARCHIVE_EOF) break;
            if (status < ARCHIVE_WARN) throw Failure("cannot read the archive: " + ErrorOf(in));
            if (status == ARCHIVE_WARN) Warn(ErrorOf(in));
            Consider(in, out, entry);
        }
        if (archive_write_close(out) != ARCHIVE_OK) Fail(ErrorOf(out));
        for (const std::string& key : order_)
            if (!found_.contains(key)) Fail("'" + wanted_.at(key) + "' is not in the archive");
        return ok_;
    }

private:
    void Consider(archive* in, archive* out, archive_entry* entry) {
        const std::string name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
        const std::optional<Parts> parts = InsideParts(name);
        if (!parts) return Refuse(name);
        const std::string key = Join(*parts);
        if (archive_entry_filetype(entry) == AE_IFLNK) links_.insert(key);
        if (key.empty() || (listedOnly_ && !wanted_.contains(key))) return;  // "" is the folder itself
        found_.insert(key);
        if (!Inside(*parts, entry)) return Refuse(name);
        archive_entry_set_pathname(entry, key.c_str());
        archive_entry_set_perm(entry, archive_entry_perm(entry) & ~(S_ISUID | S_ISGID));
        Extract(in, out, entry);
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
        if (!targetParts || targetParts->empty() || ThroughLink(*targetParts, targetParts->size())) return false;
        archive_entry_set_hardlink(entry, Join(*targetParts).c_str());
        return true;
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

    void Extract(archive* in, archive* out, archive_entry* entry) {
        const int status = archive_write_header(out, entry);
        if (status == ARCHIVE_FATAL) throw Failure(ErrorOf(out));
        if (status == ARCHIVE_WARN) Warn(ErrorOf(out));
        if (status < ARCHIVE_WARN) return Fail(ErrorOf(out));
        CopyData(in, out);
        if (archive_write_finish_entry(out) < ARCHIVE_WARN) Fail(ErrorOf(out));
    }

    void CopyData(archive* in, archive* out) {
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int status = archive_read_data_block(in, &block, &size, &offset);
            if (status == ARCHIVE_EOF) return;
            if (status < ARCHIVE_WARN) throw Failure("cannot read the archive: " + ErrorOf(in));
            if (archive_write_data_block(out, block, size, offset) < ARCHIVE_WARN) return Fail(ErrorOf(out));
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
    bool ok_ = true;
};

int Expand(const std::string& scriptPath) {
    const ExpanderScript script = ReadScript(scriptPath);
    const Reader reader = OpenArchive(script.archive);
    EnterInstallFolder(script.installFolder);
    const Writer writer = OpenDiskWriter();
    Unpacker unpacker(script);
    return unpacker.Unpack(reader.get(), writer.get()) ? 0 : 1;
}

}  // namespace
}  // namespace qor

int main(int argc, char** argv) {
    // Names in archives and scripts are UTF-8, the system code page here.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "");
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        std::cout << qor::kUsage;
        return 0;
    }
    if (argc != 2) {
        std::cerr << qor::kUsage;
        return 1;
    }
    try {
        return qor::Expand(argv[1]);
    } catch (const qor::Failure& failure) {
        qor::Warn(failure.what());
        return 1;
    }
}
