#include "platform/win/FindFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/win/NameCase.h"
#include "platform/win/Paths.h"

namespace fs = std::filesystem;

namespace qor {

// The listing taken at FindFirst; FindNext walks it.
struct FindState {
    struct Entry {
        std::string name;
        int attr = 0;
        std::int64_t size = 0;
    };
    std::vector<Entry> entries;
    std::size_t next = 0;
};

namespace {

using Entry = FindState::Entry;

constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kNoMoreFiles = 18;

// One character on from i; a UTF-8 sequence counts as one, for '?'.
std::size_t NextChar(std::string_view text, std::size_t i) {
    do {
        ++i;
    } while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80);
    return i;
}

// '*' and '?' against a whole name; both come folded, so the match is
// without regard to case. On a mismatch the last '*' takes one more
// character and matching resumes after it.
bool FoldedWildMatch(std::string_view mask, std::string_view name) {
    std::size_t m = 0, n = 0;
    std::size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = ++m;
            starName = n;
        } else if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
            n = mask[m] == '?' ? NextChar(name, n) : n + 1;
            ++m;
        } else if (starMask != std::string_view::npos) {
            m = starMask;
            n = starName = NextChar(name, starName);
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

// Windows lets a final ".*" match no extension at all: "*.*" finds "README".
bool MaskMatches(std::string_view mask, std::string_view name) {
    const std::string foldedMask = FoldedName(mask), foldedName = FoldedName(name);
    const std::string_view folded(foldedMask);
    if (folded.ends_with(".*") && FoldedWildMatch(folded.substr(0, folded.size() - 2), foldedName)) return true;
    return FoldedWildMatch(folded, foldedName);
}

bool IsHidden(const std::string& name) {
    return name.size() > 1 && name[0] == '.' && name != "..";
}

// A dangling link cannot be followed; it still shows, as a file, so a folder
// emptied by name really empties.
std::optional<Entry> Describe(const std::string& folder, const std::string& name) {
    const std::string path = folder + '/' + name;
    struct stat info;
    if (stat(path.c_str(), &info) != 0 && lstat(path.c_str(), &info) != 0) return std::nullopt;
    const bool isFolder = S_ISDIR(info.st_mode);
    Entry entry{name, isFolder ? faDirectory : faArchive, isFolder ? 0 : info.st_size};
    if (!(info.st_mode & S_IWUSR)) entry.attr |= faReadOnly;
    if (IsHidden(name)) entry.attr |= faHidden;
    return entry;
}

// As the old FindFirst: read-only and archive never exclude; any other
// attribute of an entry must be asked for.
bool Wanted(int entryAttr, int attr) {
    return (entryAttr & ~(faReadOnly | faArchive) & ~attr) == 0;
}

void Consider(std::vector<Entry>& out, const std::string& folder, const std::string& name,
              std::string_view mask, int attr) {
    if (!MaskMatches(mask, name)) return;
    const std::optional<Entry> entry = Describe(folder, name);
    if (entry && Wanted(entry->attr, attr)) out.push_back(*entry);
}

// The folded name with ASCII letters as capitals: Windows lists "_x" after
// "Z" and "z" alike.
std::string OrderKey(std::string_view name) {
    std::string key = FoldedName(name);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

// Case-insensitive order; names equal but for case go bytewise, so the
// order never depends on the listing.
bool NameBefore(const Entry& a, const Entry& b) {
    const std::string foldedA = OrderKey(a.name), foldedB = OrderKey(b.name);
    return foldedA != foldedB ? foldedA < foldedB : a.name < b.name;
}

// The folder to list and the mask for the names in it.
std::pair<std::string, std::string> SplitPattern(const std::string& pattern) {
    const std::size_t cut = pattern.find_last_of("\\/");
    if (cut == std::string::npos) return {".", pattern};
    return {pattern.substr(0, cut + 1), pattern.substr(cut + 1)};
}

bool IsDriveRoot(const std::string& hostFolder) {
    const std::string windows = ToWindowsPath(hostFolder);
    return windows.size() == 3 && windows[1] == ':' && windows[2] == '\\';
}

int Report(TSearchRec& rec) {
    FindState& state = *rec.State;
    if (state.next >= state.entries.size()) return kNoMoreFiles;
    const Entry& entry = state.entries[state.next++];
    rec.Name = entry.name;
    rec.Attr = entry.attr;
    rec.Size = entry.size;
    return 0;
}

}  // namespace

int FindFirst(const std::string& pattern, int attr, TSearchRec& rec) {
    FindClose(rec);
    const auto [folderPart, mask] = SplitPattern(pattern);
    const std::string folder = ToHostPath(folderPart);
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return kPathNotFound;

    // "." and ".." lead, as Windows lists them; a drive root has neither.
    auto state = std::make_shared<FindState>();
    if (!IsDriveRoot(folder))
        for (const char* dots : {".", ".."}) Consider(state->entries, folder, dots, mask, attr);
    const auto others = static_cast<std::ptrdiff_t>(state->entries.size());
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        Consider(state->entries, folder, it->path().filename().string(), mask, attr);
    std::sort(state->entries.begin() + others, state->entries.end(), NameBefore);

    if (state->entries.empty()) return kFileNotFound;
    rec.State = std::move(state);
    return Report(rec);
}

int FindNext(TSearchRec& rec) {
    return rec.State ? Report(rec) : kNoMoreFiles;
}

void FindClose(TSearchRec& rec) {
    rec.State.reset();
}

}  // namespace qor
