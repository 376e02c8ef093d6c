/*
 * Exercises file streams through Windows-style paths while the files themselves lie in a temporary
 * directory on the host. A test opens a stream by its drive path, moves data, and checks the
 * outcome through the stream or by reading the host file. Failures are turned into short strings
 * naming the kind of exception and its message, so they can be compared like values. The copy
 * tests add a large patterned source on top of the small digits file.
 */
#include "platform/win/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include "platform/win/Exceptions.h"
#include "tests/support/TempPrefix.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

// Bytes whose period is not a power of two, so a chunk copied to the wrong
// place or twice shows.
std::string Pattern(std::int64_t size) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // The pattern also shifts against large binary sizes: the byte at offset 0 is 0, the one at 1
    // MiB is 149.
    for (std::int64_t i = 0; i < size; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(i % 251);
    return bytes;
}

// Where two byte strings first differ, -1 when they are equal; a readable
// failure where printing megabytes would not be.
std::int64_t FirstDifference(const std::string& a, const std::string& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        if (a[i] != b[i]) return static_cast<std::int64_t>(i);
    // When one string is the start of the other, the difference is at the shorter one's end: "ab"
    // against "abc" gives 2.
    return a.size() == b.size() ? -1 : static_cast<std::int64_t>(common);
}

// Kind and text of the stream error an action raises, "none" without one.
template <typename Action>
std::string StreamErrorOf(Action action) {
    // The prefix tells which exception type was caught, so a right message from the wrong type
    // still fails. Exceptions of other kinds pass through and fail the test.
    try {
        action();
    } catch (const qor::EFCreateError& e) {
        return "create: " + e.Message();
    } catch (const qor::EFOpenError& e) {
        return "open: " + e.Message();
    } catch (const qor::EReadError& e) {
        return "read: " + e.Message();
    } catch (const qor::EWriteError& e) {
        return "write: " + e.Message();
    }
    return "none";
}

class FileStreamTest : public testing::Test {
protected:
    // The host path TEMP/Digits.txt is what streams open as C:\TEMP\Digits.txt. It is written anew
    // for every test, and since each digit equals its offset, expected results can be read off
    // directly.
    void SetUp() override { qor::test::WriteFile(prefix.Host("TEMP/Digits.txt"), "0123456789"); }
    std::string Contents(const std::string& relative) const {
        return qor::test::ReadFile(prefix.Host(relative));
    }
    qor::test::TempPrefix prefix;
};

TEST_F(FileStreamTest, WritesAndReadsBack) {
    {
        qor::TFileStream out("C:\\TEMP\\out.bin", qor::fmCreate);
        out.WriteBuffer("hello", 5);
        out.WriteBuffer(" world", 6);
        EXPECT_EQ(out.Size(), 11);
        EXPECT_EQ(out.Position(), 11);
    }
    // The name differs in case from the one used to create the file but must reach the same file,
    // and FileName must return it as given. The writing stream closes at the end of its block,
    // before this one opens.
    qor::TFileStream in("c:\\temp\\OUT.BIN", qor::fmOpenRead);
    EXPECT_EQ(in.FileName(), "c:\\temp\\OUT.BIN");
    std::string text(11, '\0');
    in.ReadBuffer(text.data(), text.size());
    EXPECT_EQ(text, "hello world");
    EXPECT_EQ(Contents("TEMP/out.bin"), "hello world");
}

// A created stream can read as well as write. The host file is read while the stream is still
// open, so written bytes must already have reached it and not wait in a buffer for the close.
TEST_F(FileStreamTest, CreateTruncatesAnExistingFile) {
    qor::TFileStream stream("C:\\TEMP\\Digits.txt", qor::fmCreate);
    EXPECT_EQ(stream.Size(), 0);
    stream.WriteBuffer("ab", 2);
    stream.SetPosition(0);
    char back[2] = {};
    stream.ReadBuffer(back, 2);
    EXPECT_EQ(std::string(back, 2), "ab");
    EXPECT_EQ(Contents("TEMP/Digits.txt"), "ab");
}

// Unlike fmCreate, this mode keeps the old contents: just the bytes at offsets 2 and 3 change.
TEST_F(FileStreamTest, OpenWriteOverwritesInPlace) {
    {
        qor::TFileStream stream("C:\\TEMP\\Digits.txt", qor::fmOpenWrite);
        stream.Seek(2, qor::soBeginning);
        stream.WriteBuffer("ab", 2);
    }
    EXPECT_EQ(Contents("TEMP/Digits.txt"), "01ab456789");
}

TEST_F(FileStreamTest, OpenReadWriteReadsWhatItWrote) {
    qor::TFileStream stream("C:\\TEMP\\Digits.txt", qor::fmOpenReadWrite);
    // Three before the end of ten bytes is offset 7, so "789" becomes "XYZ" and the five bytes
    // from offset 5 read "56XYZ".
    stream.Seek(-3, qor::soEnd);
    stream.WriteBuffer("XYZ", 3);
    stream.SetPosition(5);
    char back[5] = {};
    stream.ReadBuffer(back, 5);
    EXPECT_EQ(std::string(back, 5), "56XYZ");
}

struct OpenCase {
    const char* name;
    unsigned mode;
    const char* error;
};
// Found by GoogleTest when it prints a parameter; without it the struct would appear as raw bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name << " mode " << c.mode; }

class OpenErrorTest : public FileStreamTest, public testing::WithParamInterface<OpenCase> {};

// The message must repeat the path exactly as passed, keeping its case and any trailing backslash,
// not the host path. The last check makes sure that a failed open does not leave a new file
// behind.
TEST_P(OpenErrorTest, NamesTheFileAsGiven) {
    EXPECT_EQ(StreamErrorOf([] { qor::TFileStream stream(GetParam().name, GetParam().mode); }),
              GetParam().error);
    EXPECT_FALSE(fs::exists(prefix.Host("TEMP/missing.bin")));
}

// Besides missing files, the cases cover a folder opened as a file, an existing file with an
// access mode of 3, a missing parent folder and a file used as a folder. Creating and opening fail
// with different exception types.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenErrorTest,
    testing::Values(
        OpenCase{"C:\\TEMP\\missing.bin", qor::fmOpenRead, "open: Cannot open file C:\\TEMP\\missing.bin"},
        OpenCase{"c:\\temp\\missing.bin", qor::fmOpenWrite, "open: Cannot open file c:\\temp\\missing.bin"},
        OpenCase{"C:\\TEMP\\missing.bin", qor::fmOpenReadWrite,
                 "open: Cannot open file C:\\TEMP\\missing.bin"},
        OpenCase{"C:\\TEMP", qor::fmOpenRead, "open: Cannot open file C:\\TEMP"},
        OpenCase{"C:\\TEMP\\", qor::fmOpenReadWrite, "open: Cannot open file C:\\TEMP\\"},
        OpenCase{"C:\\TEMP\\Digits.txt", 3, "open: Cannot open file C:\\TEMP\\Digits.txt"},
        OpenCase{"C:\\TEMP", qor::fmCreate, "create: Cannot create file C:\\TEMP"},
        OpenCase{"C:\\No Folder\\new.bin", qor::fmCreate,
                 "create: Cannot create file C:\\No Folder\\new.bin"},
        OpenCase{"C:\\TEMP\\Digits.txt\\x", qor::fmCreate,
                 "create: Cannot create file C:\\TEMP\\Digits.txt\\x"}));

TEST_F(FileStreamTest, ShareFlagsDoNotChangeTheAccess) {
    constexpr unsigned fmShareDenyWrite = 0x20;
    // The extra bit has to be masked out before the access mode is examined. The refused write
    // shows that the stream is still read-only.
    qor::TFileStream stream("C:\\TEMP\\Digits.txt", qor::fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(stream.Size(), 10);
    EXPECT_EQ(StreamErrorOf([&] { stream.WriteBuffer("x", 1); }), "write: Stream write error");
}

// Write reports failure by returning 0 bytes, and WriteBuffer turns that shortfall into an
// exception. The file must be unchanged after both.
TEST_F(FileStreamTest, AReadOnlyStreamRefusesWrites) {
    qor::TFileStream stream("C:\\TEMP\\Digits.txt", qor::fmOpenRead);
    EXPECT_EQ(stream.Write("ab", 2), 0u);
    EXPECT_EQ(StreamErrorOf([&] { stream.WriteBuffer("ab", 2); }), "write: Stream write error");
    EXPECT_EQ(Contents("TEMP/Digits.txt"), "0123456789");
}

TEST_F(FileStreamTest, AWriteOnlyStreamRefusesReads) {
    qor::TFileStream stream("C:\\TEMP\\Digits.txt", qor::fmOpenWrite);
    char byte = 0;
    EXPECT_EQ(StreamErrorOf([&] { stream.ReadBuffer(&byte, 1); }), "read: Stream read error");
}

// From offset 6 of 10, Read delivers the 4 bytes left and then 0 at the end, neither being an
// error. ReadBuffer demands the full amount, so 5 bytes throw and 4 succeed.
TEST_F(FileStreamTest, ReadStopsAtTheEndAndReadBufferThrows) {
    qor::TFileStream stream("C:\\TEMP\\Digits.txt", qor::fmOpenRead);
    stream.SetPosition(6);
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(stream.Read(buffer, sizeof buffer), 0u);

    stream.SetPosition(6);
    EXPECT_EQ(StreamErrorOf([&] { stream.ReadBuffer(buffer, 5); }), "read: Stream read error");
    // The position is set again because the failed read may have moved it.
    stream.SetPosition(6);
    EXPECT_EQ(StreamErrorOf([&] { stream.ReadBuffer(buffer, 4); }), "none");
}

// With ten bytes the steps give 3, 3 + 4 = 7, 7 - 2 = 5 and 10 - 1 = 9. A seek to before the start
// returns -1 and must leave the position at 9.
TEST_F(FileStreamTest, SeeksFromEachOrigin) {
    qor::TFileStream stream("C:\\TEMP\\Digits.txt", qor::fmOpenRead);
    EXPECT_EQ(stream.Seek(3, qor::soBeginning), 3);
    EXPECT_EQ(stream.Seek(4, qor::soCurrent), 7);
    EXPECT_EQ(stream.Seek(-2, qor::soCurrent), 5);
    EXPECT_EQ(stream.Seek(-1, qor::soEnd), 9);
    EXPECT_EQ(stream.Position(), 9);
    EXPECT_EQ(stream.Seek(-1, qor::soBeginning), -1);
    EXPECT_EQ(stream.Position(), 9);
}

TEST_F(FileStreamTest, OffsetsAndSizesBeyondFourGigabytes) {
    // This is 5368709127; cut to 32 bits it would become 1073741831, so a narrow offset anywhere
    // on the way shows. Seeking past the end leaves a gap, which a file system with sparse files
    // need not store.
    constexpr std::int64_t far = 5 * (std::int64_t{1} << 30) + 7;
    qor::TFileStream stream("C:\\TEMP\\sparse.bin", qor::fmCreate);
    EXPECT_EQ(stream.Seek(far, qor::soBeginning), far);
    stream.WriteBuffer("z", 1);
    EXPECT_EQ(stream.Size(), far + 1);
    EXPECT_EQ(stream.Seek(-1, qor::soEnd), far);
    char byte = 0;
    stream.ReadBuffer(&byte, 1);
    EXPECT_EQ(byte, 'z');
}

TEST_F(FileStreamTest, CreatedFilesGetMode0644UnderTheUmask) {
    // Mode 0644 under a mask of 027 leaves 0640, hence no rights for others below. The mask
    // belongs to the whole process, so it is put back before the check.
    const mode_t previous = umask(027);
    { qor::TFileStream stream("C:\\TEMP\\masked.bin", qor::fmCreate); }
    umask(previous);
    EXPECT_EQ(fs::status(prefix.Host("TEMP/masked.bin")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FileStreamTest, TheDescriptorClosesOnExec) {
    qor::TFileStream stream("C:\\TEMP\\Digits.txt", qor::fmOpenRead);
    const fs::path target = prefix.Host("TEMP/Digits.txt");
    int found = -1;
    // The stream's descriptor is found by looking for the link in /proc/self/fd that leads to the
    // file. The links hold resolved paths, so the host path has to be free of symbolic links to
    // match. The error code keeps an unreadable entry from throwing.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(entry.path(), ec) == target) found = std::stoi(entry.path().filename().string());
    }
    ASSERT_GE(found, 0);
    EXPECT_TRUE(fcntl(found, F_GETFD) & FD_CLOEXEC);
}

TEST_F(FileStreamTest, TheDescriptorIsReleased) {
    const fs::path target = prefix.Host("TEMP/Digits.txt");
    // Counts this process's descriptors that lead to the file, so 0 after the stream's block means
    // its descriptor was given back.
    const auto openCount = [&] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            count += fs::read_symlink(entry.path(), ec) == target;
        }
        return count;
    };
    { qor::TFileStream stream("C:\\TEMP\\Digits.txt", qor::fmOpenRead); }
    StreamErrorOf([] { qor::TFileStream stream("C:\\TEMP", qor::fmOpenRead); });
    EXPECT_EQ(openCount(), 0);
}

// A source of 3 MiB + 123 bytes read from offset 1000, so copies start and
// end off any chunk boundary.
class CopyFromTest : public FileStreamTest, public testing::WithParamInterface<std::int64_t> {
protected:
    static constexpr std::int64_t kSourceSize = 3 * kMiB + 123;
    static constexpr std::int64_t kStart = 1000;
    void SetUp() override {
        FileStreamTest::SetUp();
        source = Pattern(kSourceSize);
        qor::test::WriteFile(prefix.Host("TEMP/source.bin"), source);
    }
    std::string source;
};

// The four bytes of "head" put the target at a different offset from the source, so both positions
// must be tracked separately and each advance by count. A count of 0 copies nothing, leaving the
// positions at 1000 and 4.
TEST_P(CopyFromTest, CopiesCountBytesFromTheSourcePosition) {
    const std::int64_t count = GetParam();
    {
        qor::TFileStream in("C:\\TEMP\\source.bin", qor::fmOpenRead);
        qor::TFileStream out("C:\\TEMP\\copy.bin", qor::fmCreate);
        out.WriteBuffer("head", 4);
        in.SetPosition(kStart);
        out.CopyFrom(in, count);
        EXPECT_EQ(in.Position(), kStart + count);
        EXPECT_EQ(out.Position(), 4 + count);
    }
    const std::string expected =
        "head" + source.substr(static_cast<std::size_t>(kStart), static_cast<std::size_t>(count));
    EXPECT_EQ(FirstDifference(Contents("TEMP/copy.bin"), expected), -1);
}

// The counts lie on and around 1 MiB, with one uneven size in between; the last is exactly what
// remains after offset 1000.
INSTANTIATE_TEST_SUITE_P(Counts, CopyFromTest,
                         testing::Values(std::int64_t{0}, std::int64_t{1}, kMiB - 1, kMiB, kMiB + 1,
                                         2 * kMiB + 777, 3 * kMiB + 123 - 1000));

// Asks for one byte more than is left. With 0 the source has 3144851 bytes to go and 3144852 are
// wanted; with the largest parameter it already stands at its end and a single byte is wanted.
// Both must raise the reader's error, not the writer's.
TEST_P(CopyFromTest, AShortSourceRaisesReadError) {
    const std::int64_t rest = kSourceSize - kStart;
    qor::TFileStream in("C:\\TEMP\\source.bin", qor::fmOpenRead);
    qor::TFileStream out("C:\\TEMP\\copy.bin", qor::fmCreate);
    in.SetPosition(kStart + GetParam());
    EXPECT_EQ(StreamErrorOf([&] { out.CopyFrom(in, rest - GetParam() + 1); }), "read: Stream read error");
}

}  // namespace
