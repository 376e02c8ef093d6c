#pragma once
// TFileStream: a file opened by Windows path, with the library's stream errors.

#include <cstdint>
#include <cstdio>
#include <string>

namespace qor {

enum TFileMode : unsigned {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmCreate = 0xFFFF,  // create or truncate, read and write
};

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TFileStream {
public:
    // Opening fails with EFOpenError("Cannot open file <name>"), creating with
    // EFCreateError("Cannot create file <name>"); <name> is the name as given.
    TFileStream(const std::string& fileName, unsigned mode);
    ~TFileStream();
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    const std::string& FileName() const { return fileName_; }

    // Reads or writes up to count bytes and returns how many were moved.
    std::size_t Read(void* buffer, std::size_t count);
    std::size_t Write(const void* buffer, std::size_t count);
    // All or nothing: EReadError / EWriteError when fewer bytes move.
    void ReadBuffer(void* buffer, std::size_t count);
    void WriteBuffer(const void* buffer, std::size_t count);
    // Copies count bytes from source's position in bounded chunks.
    void CopyFrom(TFileStream& source, std::int64_t count);
    // The system's error number for the last Read or Write that moved fewer
    // bytes than asked (ENOSPC for a write that moved none); 0 when a read
    // met the end of the file.
    int LastError() const { return error_; }

    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin);
    std::int64_t Position() const;
    void SetPosition(std::int64_t position) { Seek(position, soBeginning); }
    std::int64_t Size() const;

private:
    std::string fileName_;
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace qor
