#pragma once
// Directory search with FindFirst/FindNext semantics: a pattern with * and ?
// in its last component, "." and ".." reported for every folder but a drive
// root, entries in the case-insensitive order of their names.

#include <cstdint>
#include <memory>
#include <string>

namespace qor {

enum TFileAttr : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0x3F,
};

struct FindState;

struct TSearchRec {
    std::string Name;
    int Attr = 0;
    std::int64_t Size = 0;
    std::shared_ptr<FindState> State;
};

// 0 on success, otherwise an error code (ERROR_FILE_NOT_FOUND = 2,
// ERROR_PATH_NOT_FOUND = 3, ERROR_NO_MORE_FILES = 18). Plain files always
// match; folders and hidden files only when attr asks for them.
int FindFirst(const std::string& pattern, int attr, TSearchRec& rec);
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);

}  // namespace qor
