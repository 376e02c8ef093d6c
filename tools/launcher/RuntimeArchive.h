#pragma once
// The wizard's runtime as a portable installer carries it: a zstd-compressed
// ustar archive of folders and regular files, made by the build
// (tools/runtime). The reader takes nothing else: no links, no devices, no
// name that is absolute or climbs with "..", no number it cannot parse.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/win/FileStream.h"

namespace qor {

// What an archive holds that must not be unpacked, or a stream that ends early.
class ERuntimeArchive : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Receives the archive's members in order; names are relative, with '/'.
class TRuntimeSink {
public:
    virtual ~TRuntimeSink();
    virtual void Folder(const std::string& name) = 0;
    virtual void FileStart(const std::string& name, unsigned mode, std::uint64_t size) = 0;
    virtual void FileData(std::string_view bytes) = 0;
    virtual void FileEnd() = 0;
};

// Reads the uncompressed tar stream in pieces of any size.
class TTarReader {
public:
    explicit TTarReader(TRuntimeSink& sink) : sink_(sink) {}
    void Feed(std::string_view bytes);
    // ERuntimeArchive unless the end-of-archive blocks were seen.
    void Finish() const;

private:
    void Header(std::string_view block);
    void Data(std::string_view& bytes);

    TRuntimeSink& sink_;
    std::string block_;            // a header gathered across pieces
    std::uint64_t dataLeft_ = 0;   // of the current file
    std::uint64_t paddingLeft_ = 0;
    int zeroBlocks_ = 0;
    bool ended_ = false;
};

// Decompresses count bytes of zstd data from source's position and feeds them
// to reader; ERuntimeArchive for data that is no complete zstd stream.
void DecompressInto(TFileStream& source, std::int64_t count, TTarReader& reader);
// The same over bytes in memory (the fuzz target's way in).
void DecompressInto(std::string_view compressed, TTarReader& reader);

// Unpacks the archive of count bytes at source's position into hostFolder,
// which exists and is empty.
void UnpackRuntime(TFileStream& source, std::int64_t count, const std::string& hostFolder);

}  // namespace qor
