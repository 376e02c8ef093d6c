/*
 * Unpacks a zstd-compressed ustar archive while it is still being decompressed. One thread pulls
 * compressed pieces and puts the output into a TChunkChannel; the calling thread takes the chunks
 * and feeds them to TTarReader, which turns them into folder and file calls on a sink. TDiskSink
 * carries these out below its root folder. A failure on either thread reaches the caller as an
 * exception once the decompressing thread is joined, and what was written until then stays on
 * disk.
 */
#include "tools/launcher/RuntimeArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace qor {

namespace {

constexpr std::size_t kBlock = 512;
// Compressed input is handed over in pieces of at most 256 KiB.
constexpr std::size_t kChunk = 1 << 18;
// The runtime is packed with a 2 MiB window (make-runtime.py); a much larger one is no
// archive of ours, and would only cost memory.
constexpr int kWindowLogMax = 27;

// ---- Tar headers -----------------------------------------------------------

std::string_view Field(std::string_view block, std::size_t offset, std::size_t length) {
    // A header field ends at its first zero byte or, when it fills its whole width, at that width.
    std::string_view field = block.substr(offset, length);
    return field.substr(0, std::min(field.find('\0'), field.size()));
}

std::uint64_t Octal(std::string_view block, std::size_t offset, std::size_t length, const char* what) {
    std::string_view field = Field(block, offset, length);
    while (!field.empty() && (field.back() == ' ')) field.remove_suffix(1);
    while (!field.empty() && (field.front() == ' ')) field.remove_prefix(1);
    // Eleven octal digits make 33 bits, so the sum below cannot overflow and a size stays below 8
    // GiB. A field with nothing but spaces or zero bytes is refused rather than read as 0.
    if (field.empty() || field.size() > 11) throw ERuntimeArchive(std::string("runtime archive: bad ") + what);
    std::uint64_t value = 0;
    for (char c : field) {
        if (c < '0' || c > '7') throw ERuntimeArchive(std::string("runtime archive: bad ") + what);
        value = value * 8 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// Adds up the header's bytes as unsigned values, counting the eight bytes of the checksum field
// itself as spaces, because the sum was formed before it was filled in.
void CheckSum(std::string_view block) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < kBlock; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(block[i]);
    if (Octal(block, 148, 8, "header checksum") != sum) throw ERuntimeArchive("runtime archive: header checksum mismatch");
}

// The member's name without its leading "./"; empty for the archive's root.
std::string MemberName(std::string_view block) {
    if (Field(block, 257, 6) != "ustar") throw ERuntimeArchive("runtime archive: not a ustar archive");
    // ustar splits a long name into a prefix at 345 and the rest at 100, joined by a slash.
    std::string name(Field(block, 345, 155));
    if (!name.empty()) name += '/';
    name += Field(block, 0, 100);
    while (name.starts_with("./")) name.erase(0, 2);
    while (name.ends_with('/')) name.pop_back();
    if (name == ".") name.clear();
    if (name.starts_with('/')) throw ERuntimeArchive("runtime archive: absolute name " + name);
    // Checks the name part by part, so that joining it to the root cannot climb out: "a/b" passes
    // as "a" and "b", while "a/../b" stops at ".." and "a//b" at the empty part. This runs after
    // the leading "./" is stripped, which is why "./bin" is accepted.
    for (std::size_t start = 0; start <= name.size() && !name.empty();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part(name.data() + start, end - start);
        if (part.empty() || part == "." || part == "..")
            throw ERuntimeArchive("runtime archive: name " + name + " leaves its folder");
        start = end + 1;
    }
    return name;
}

// ---- Writing into the folder -----------------------------------------------

class TDiskSink : public TRuntimeSink {
public:
    explicit TDiskSink(std::string root) : root_(std::move(root)) {}
    ~TDiskSink() override {
        if (fd_ >= 0) ::close(fd_);
    }

    // Folders the archive does not list come into being with their members.
    void Folder(const std::string& name) override {
        // Creates the parents from the top down: for "a/b/c" first "a", then "a/b", and the whole
        // name last. One that exists already is no error in MakeFolder.
        for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
            MakeFolder(name.substr(0, slash));
        if (!name.empty()) MakeFolder(name);
    }
    void FileStart(const std::string& name, unsigned mode, std::uint64_t) override {
        if (name.empty()) throw ERuntimeArchive("runtime archive: a file without a name");
        if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) Folder(name.substr(0, slash));
        // The folder is fresh: a name met twice, or a link, is refused.
        fd_ = ::open(Path(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0755);
        if (fd_ < 0) Fail(name);
        // Kept for the error messages of FileData and FileEnd, which are not given the name.
        name_ = name;
    }
    void FileData(std::string_view bytes) override {
        while (!bytes.empty()) {
            // write may take fewer bytes than offered; the loop goes on with the rest, and repeats
            // a call that a signal interrupted.
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) Fail(name_);
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    void FileEnd() override {
        // fd_ is cleared before closing, so that the destructor does not close the same number
        // again when Fail throws. The result is checked because some write errors appear only at
        // close.
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0) Fail(name_);
    }

private:
    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    void MakeFolder(const std::string& name) const {
        if (::mkdir(Path(name).c_str(), 0755) != 0 && errno != EEXIST) Fail(name);
    }
    [[noreturn]] void Fail(const std::string& name) const {
        throw ERuntimeArchive("cannot write " + Path(name) + ": " + std::strerror(errno));
    }

    std::string root_;
    std::string name_;
    int fd_ = -1;
};

struct TDctxFree {
    void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

// Decompressed bytes on their way from the thread that decompresses to the
// one that writes the files, so that both run at once; a few chunks at most
// wait between them.
class TChunkChannel {
public:
    // Waits for room; false once the taker has given up.
    bool Put(std::vector<char> chunk) {
        std::unique_lock lock(mutex_);
        // Blocks the decompressor while 16 chunks wait, which bounds the memory used when the disk
        // is slower. Cancel must end this wait too, since nobody would take a chunk any more.
        changed_.wait(lock, [&] { return chunks_.size() < kMaxWaiting || cancelled_; });
        if (cancelled_) return false;
        chunks_.push_back(std::move(chunk));
        // Both sides wait on the one condition variable, each for its own condition, so every
        // change of state wakes all of them.
        changed_.notify_all();
        return true;
    }
    // The next chunk; none once everything was taken, then rethrowing the
    // putter's error if it ended in one.
    std::optional<std::vector<char>> Take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !chunks_.empty() || finished_; });
        // Chunks still queued are handed out before the end or the error is reported, so the
        // reader sees all output that came before a failure.
        if (chunks_.empty()) {
            if (error_) std::rethrow_exception(error_);
            return std::nullopt;
        }
        std::vector<char> chunk = std::move(chunks_.front());
        chunks_.pop_front();
        changed_.notify_all();
        return chunk;
    }
    // Must be called once the putter is done, with or without an error; otherwise Take would wait
    // forever on an empty queue.
    void Finish(std::exception_ptr error = nullptr) {
        const std::lock_guard lock(mutex_);
        finished_ = true;
        error_ = std::move(error);
        changed_.notify_all();
    }
    void Cancel() {
        const std::lock_guard lock(mutex_);
        cancelled_ = true;
        changed_.notify_all();
    }

private:
    static constexpr std::size_t kMaxWaiting = 16;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<char>> chunks_;
    bool finished_ = false;
    bool cancelled_ = false;
    std::exception_ptr error_;
};

// Feeds one piece of compressed input through the decompressor, putting all
// the output it yields; true when it ends exactly at the end of a frame.
// False in stopped: the taker has given up.
bool Decompress(ZSTD_DCtx* context, std::string_view piece, TChunkChannel& channel, bool& stopped) {
    ZSTD_inBuffer in{piece.data(), piece.size(), 0};
    std::vector<char> out(ZSTD_DStreamOutSize());
    std::size_t result = 0;
    bool full = false;
    do {
        ZSTD_outBuffer buffer{out.data(), out.size(), 0};
        result = ZSTD_decompressStream(context, &buffer, &in);
        if (ZSTD_isError(result)) throw ERuntimeArchive(std::string("runtime archive: ") + ZSTD_getErrorName(result));
        // A full output buffer may mean that the decompressor holds back more, so the loop runs
        // again even with the input used up. Result 0 says that the frame is complete and flushed,
        // which ends that repetition.
        full = buffer.pos == buffer.size;
        if (buffer.pos > 0 && !channel.Put(std::vector<char>(out.data(), out.data() + buffer.pos))) {
            stopped = true;
            return false;
        }
    } while (in.pos < in.size || (full && result != 0));
    return result == 0;
}

// Decompresses the pieces that next returns, to its first empty one, into
// the channel: on a thread of its own.
template <typename NextPiece>
void DecompressPieces(NextPiece& next, TChunkChannel& channel) {
    try {
        std::unique_ptr<ZSTD_DCtx, TDctxFree> context(ZSTD_createDCtx());
        if (!context) throw std::bad_alloc();
        ZSTD_DCtx_setParameter(context.get(), ZSTD_d_windowLogMax, kWindowLogMax);
        bool frameDone = false, stopped = false;
        // Each piece is used up before next is called again, so next may reuse its buffer.
        // frameDone keeps the state after the last piece; with no piece at all it stays false, and
        // empty input counts as ending early.
        for (std::string_view piece; !stopped && !(piece = next()).empty();)
            frameDone = Decompress(context.get(), piece, channel, stopped);
        if (!stopped && !frameDone) throw ERuntimeArchive("runtime archive: the compressed data ends early");
        channel.Finish();
    } catch (...) {
        // An exception must not leave the thread function, which would terminate the program; Take
        // rethrows it on the other thread.
        channel.Finish(std::current_exception());
    }
}

// Decompresses on one thread while the reader takes the output on this one.
template <typename NextPiece>
void DecompressPiecesInto(NextPiece next, TTarReader& reader) {
    TChunkChannel channel;
    // The thread uses next and channel by reference, both local to this call, so each way out has
    // to join it first.
    std::thread decompressor([&] { DecompressPieces(next, channel); });
    try {
        while (const std::optional<std::vector<char>> chunk = channel.Take())
            reader.Feed({chunk->data(), chunk->size()});
    } catch (...) {
        // Cancel comes before join: the decompressor may be waiting for room in a full channel,
        // and the join would then never return.
        channel.Cancel();
        decompressor.join();
        throw;
    }
    // Take has reported the end by now, so the thread has no more to put. The check for the end
    // blocks follows only after all output was fed.
    decompressor.join();
    reader.Finish();
}

}  // namespace

TRuntimeSink::~TRuntimeSink() = default;

// Accepts chunks cut at any place. A header is collected in block_ until it has 512 bytes: after a
// chunk of 300 bytes, the next one of 500 gives 212 to the header and its other 288 go on as file
// data or the next header.
void TTarReader::Feed(std::string_view bytes) {
    while (!bytes.empty()) {
        if (ended_) return;  // the record's zero padding behind the end blocks
        if (dataLeft_ > 0 || paddingLeft_ > 0) {
            Data(bytes);
            continue;
        }
        const std::size_t take = std::min(kBlock - block_.size(), bytes.size());
        block_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (block_.size() == kBlock) {
            Header(block_);
            block_.clear();
        }
    }
}

void TTarReader::Finish() const {
    if (!ended_) throw ERuntimeArchive("runtime archive: it ends without its end blocks");
}

void TTarReader::Header(std::string_view block) {
    if (std::all_of(block.begin(), block.end(), [](char c) { return c == '\0'; })) {
        // Two zero blocks end the archive. They have to follow each other, since a member after
        // the first one is refused below.
        ended_ = ++zeroBlocks_ == 2;
        return;
    }
    if (zeroBlocks_ > 0) throw ERuntimeArchive("runtime archive: a member behind an end block");
    // The checksum is verified before name, mode and size are used, so a damaged header is
    // reported as such.
    CheckSum(block);
    const std::string name = MemberName(block);
    const unsigned mode = static_cast<unsigned>(Octal(block, 100, 8, "mode"));
    const std::uint64_t size = Octal(block, 124, 12, "size");
    switch (block[156]) {
    case '5':
        if (size != 0) throw ERuntimeArchive("runtime archive: a folder with data: " + name);
        sink_.Folder(name);
        return;
    case '0':
    case '\0':
        sink_.FileStart(name, mode, size);
        dataLeft_ = size;
        // Data is filled up to whole blocks: 700 bytes leave 512 - 188 = 324 to skip, and the
        // outer remainder turns 512 into 0 for a size of 1024.
        paddingLeft_ = (kBlock - size % kBlock) % kBlock;
        // Data ends a file when its last byte arrives, which does not happen for an empty one, so
        // it is ended here.
        if (size == 0) sink_.FileEnd();
        return;
    default:
        throw ERuntimeArchive("runtime archive: " + name + " is neither a file nor a folder");
    }
}

// Consumes either file data or padding, not both in one call; Feed calls again while bytes remain.
// Shortening the caller's view is what moves Feed forward.
void TTarReader::Data(std::string_view& bytes) {
    if (dataLeft_ > 0) {
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(dataLeft_, bytes.size()));
        sink_.FileData(bytes.substr(0, take));
        bytes.remove_prefix(take);
        dataLeft_ -= take;
        if (dataLeft_ == 0) sink_.FileEnd();
        return;
    }
    const std::size_t skip = static_cast<std::size_t>(std::min<std::uint64_t>(paddingLeft_, bytes.size()));
    bytes.remove_prefix(skip);
    paddingLeft_ -= skip;
}

// Reads count bytes from where source stands, without seeking, so the caller positions it first.
// The reads happen on the decompressing thread; source must not be used elsewhere until this
// returns.
void DecompressInto(TFileStream& source, std::int64_t count, TTarReader& reader) {
    std::vector<char> buffer(kChunk);
    DecompressPiecesInto(
        [&]() -> std::string_view {
            // For a count of 600000 the pieces are 262144, 262144 and 75712 bytes; then count is 0
            // and the empty view ends the input.
            const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(count, buffer.size()));
            if (want == 0) return {};
            source.ReadBuffer(buffer.data(), want);
            count -= static_cast<std::int64_t>(want);
            return {buffer.data(), want};
        },
        reader);
}

void DecompressInto(std::string_view compressed, TTarReader& reader) {
    DecompressPiecesInto(
        [&]() -> std::string_view {
            // The pieces are views into the caller's memory, which must stay valid until the call
            // returns.
            const std::string_view piece = compressed.substr(0, std::min(compressed.size(), kChunk));
            compressed.remove_prefix(piece.size());
            return piece;
        },
        reader);
}

void UnpackRuntime(TFileStream& source, std::int64_t count, const std::string& hostFolder) {
    TDiskSink sink(hostFolder);
    TTarReader reader(sink);
    DecompressInto(source, count, reader);
}

}  // namespace qor
