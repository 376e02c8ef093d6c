// The launcher's reader of the runtime archive: what the build makes it
// unpacks whole, with modes; what could write outside the folder, link
// anywhere or was cut short it refuses.

#include <sys/stat.h>

#include <zstd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/FileStream.h"
#include "tests/support/TempPrefix.h"
#include "tools/launcher/RuntimeArchive.h"

namespace fs = std::filesystem;
using qor::test::ReadFile;
using qor::test::TempPrefix;
using qor::test::WriteFile;

namespace {

// One archive entry; type is the ustar type flag: '0' a file, '5' a folder, '1' a hard link, '2' a
// symbolic link, '3' a character device, '6' a fifo.
struct Member {
    std::string name;
    char type = '0';
    std::string data;
    unsigned mode = 0644;
};

// Fills the field with length - 1 zero-padded digits, lowest last, and leaves its final byte
// alone: 0755 in a field of 8 becomes "0000755" before the zero byte already there.
void PutOctal(std::string& block, std::size_t offset, std::size_t length, std::uint64_t value) {
    std::string digits(length - 1, '0');
    for (std::size_t i = length - 1; i-- > 0; value /= 8) digits[i] = static_cast<char>('0' + value % 8);
    block.replace(offset, length - 1, digits);
}

std::string UstarHeader(const Member& member) {
    std::string block(512, '\0');
    block.replace(0, std::min<std::size_t>(member.name.size(), 100), member.name.substr(0, 100));
    PutOctal(block, 100, 8, member.mode);
    PutOctal(block, 108, 8, 0);
    PutOctal(block, 116, 8, 0);
    PutOctal(block, 124, 12, member.data.size());
    PutOctal(block, 136, 12, 0);
    block[156] = member.type;
    block.replace(257, 6, std::string("ustar\0", 6));
    block.replace(263, 2, "00");
    // The checksum is taken with its own field counted as eight spaces, so this must come after
    // the other fields are set and before the sum.
    block.replace(148, 8, std::string(8, ' '));
    std::uint64_t sum = 0;
    for (unsigned char c : block) sum += c;
    // Length 7 writes six digits and keeps the last two spaces. Six are enough, as 512 bytes of
    // 255 add up to 130560, or 377000 in octal.
    PutOctal(block, 148, 7, sum);
    return block;
}

// Without end the two closing zero blocks are left out, to make an unfinished archive or the first
// part of a longer one.
std::string Tar(const std::vector<Member>& members, bool end = true) {
    std::string tar;
    for (const Member& member : members) {
        tar += UstarHeader(member) + member.data;
        // Pads the data to whole blocks: 5000 bytes leave 392 in the last one and get 120 zeros.
        // The outer remainder keeps full or empty data from getting 512 more.
        tar.append((512 - member.data.size() % 512) % 512, '\0');
    }
    if (end) tar.append(1024, '\0');
    return tar;
}

std::string Zstd(const std::string& data) {
    std::string out(ZSTD_compressBound(data.size()), '\0');
    const std::size_t size = ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3);
    EXPECT_FALSE(ZSTD_isError(size));
    out.resize(size);
    return out;
}

class RuntimeArchiveTest : public ::testing::Test {
protected:
    // Unpacks compressed (written to a file at an offset, as in an installer)
    // into a fresh folder; the error text, empty on success.
    std::string Unpack(const std::string& compressed) {
        const std::string file = prefix.Dir() + "/installer";
        // The bytes on both sides show that reading starts at the stream's position, 4 after
        // "stub", and stops after the given size.
        WriteFile(file, "stub" + compressed + "trailer");
        fs::create_directories(folder);
        try {
            qor::TFileStream stream(file, qor::fmOpenRead);
            stream.SetPosition(4);
            qor::UnpackRuntime(stream, static_cast<std::int64_t>(compressed.size()), folder);
            return {};
        } catch (const std::exception& error) {
            return error.what();
        }
    }

    TempPrefix prefix;
    // Uses prefix, which must therefore be declared first.
    std::string folder = prefix.Dir() + "/runtime";
};

TEST_F(RuntimeArchiveTest, UnpacksFoldersAndFilesWithTheirModes) {
    const std::string big(300000, 'x');  // across many reads and blocks
    // No entry names lib/, so the reader has to make that parent folder itself.
    ASSERT_EQ(Unpack(Zstd(Tar({{"./", '5', "", 0755},
                               {"./bin/", '5', "", 0755},
                               {"./bin/wizard", '0', "#!wizard", 0755},
                               {"./lib/libbig.so", '0', big, 0644},
                               {"./empty", '0', "", 0600}}))),
              "");
    EXPECT_EQ(ReadFile(folder + "/bin/wizard"), "#!wizard");
    EXPECT_EQ(ReadFile(folder + "/lib/libbig.so"), big);
    EXPECT_EQ(fs::file_size(folder + "/empty"), 0u);
    struct stat info {};
    ASSERT_EQ(stat((folder + "/bin/wizard").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    ASSERT_EQ(stat((folder + "/empty").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RuntimeArchiveTest, ReadsSeveralFramesAsOneArchive) {
    // The build compresses the libraries and the wizard apart.
    const std::string first = Tar({{"lib/a", '0', "first"}}, false);
    const std::string second = Tar({{"bin/b", '0', "second"}});
    ASSERT_EQ(Unpack(Zstd(first) + Zstd(second)), "");
    EXPECT_EQ(ReadFile(folder + "/lib/a"), "first");
    EXPECT_EQ(ReadFile(folder + "/bin/b"), "second");
}

TEST_F(RuntimeArchiveTest, RefusesWhatCouldWriteOutsideOrLink) {
    const std::vector<Member> refused = {
        {"../escaped", '0', "x"},  {"/tmp/absolute", '0', "x"}, {"lib/../../escaped", '0', "x"},
        {"link", '2', ""},         {"hard", '1', ""},           {"device", '3', ""},
        {"fifo", '6', ""},
    };
    for (const Member& member : refused) {
        SCOPED_TRACE(member.name);
        // Starts clean, so that nothing an earlier entry left behind can affect this one.
        fs::remove_all(folder);
        EXPECT_NE(Unpack(Zstd(Tar({member}))), "");
        // Both names with ".." would lead here, one level above the folder.
        EXPECT_FALSE(fs::exists(prefix.Dir() + "/escaped"));
        EXPECT_FALSE(fs::exists(folder + "/link"));
    }
}

TEST_F(RuntimeArchiveTest, RefusesANameGivenTwiceInsteadOfOverwriting) {
    EXPECT_NE(Unpack(Zstd(Tar({{"a", '0', "first"}, {"a", '0', "second"}}))), "");
    // The refusal comes at the second entry, and the file already unpacked stays.
    EXPECT_EQ(ReadFile(folder + "/a"), "first");
}

TEST_F(RuntimeArchiveTest, RefusesArchivesCutShortOrDamaged) {
    const std::string whole = Tar({{"lib/a", '0', std::string(5000, 'a')}});
    const std::string compressed = Zstd(whole);
    EXPECT_NE(Unpack(compressed.substr(0, compressed.size() / 2)), "") << "compressed stream cut short";
    // A lib/a left over from the last case would be refused as a repeated name and hide the reason
    // under test.
    fs::remove_all(folder);
    // The zstd frame is complete here; the tar inside it ends after the 512-byte header and 1536
    // of the 5000 data bytes.
    EXPECT_NE(Unpack(Zstd(whole.substr(0, 2048))), "") << "tar cut inside a file";
    fs::remove_all(folder);
    EXPECT_NE(Unpack(Zstd(Tar({{"lib/a", '0', "a"}}, false))), "") << "no end blocks";
    fs::remove_all(folder);
    std::string badSum = whole;
    // Changes the name but not the stored sum; "Xib/a" would be an acceptable name, so only the
    // checksum can give it away.
    badSum[0] = 'X';
    EXPECT_NE(Unpack(Zstd(badSum)), "") << "header checksum";
    fs::remove_all(folder);
    EXPECT_NE(Unpack("not zstd at all"), "") << "no zstd frame";
    fs::remove_all(folder);
    EXPECT_NE(Unpack(""), "") << "nothing";
}

}  // namespace
