#pragma once
// What an installation, modification or removal tells as it goes, for the
// log and the progress line. Paths are Windows paths. Every event has a
// default that ignores it.

#include <cstdint>
#include <string>

namespace qor {

class TInstallEvents {
public:
    virtual ~TInstallEvents() = default;
    // What is about to be done, as chosen: the operation, the setup type, the
    // folders and the features, in words.
    virtual void Chosen(const std::string& /*choices*/) {}
    // The work ahead: the files to unpack or remove and their bytes. For an
    // unpacking the bytes are the archive's, read as the files come out of it.
    virtual void Begin(std::int64_t /*files*/, std::int64_t /*bytes*/) {}
    // bytesDone: the bytes of Begin's total done so far.
    virtual void FileMade(const std::string& /*path*/, std::int64_t /*size*/, std::int64_t /*bytesDone*/) {}
    virtual void FileRemoved(const std::string& /*path*/, std::int64_t /*size*/, std::int64_t /*bytesDone*/) {}
    virtual void ShortcutMade(const std::string& /*path*/) {}
    virtual void ShortcutRemoved(const std::string& /*path*/) {}
    // key: the record's registry key.
    virtual void RecordWritten(const std::string& /*key*/) {}
    virtual void RecordRemoved(const std::string& /*key*/) {}
    // The unpacking or removal of files is over.
    virtual void End() {}
};

}  // namespace qor
