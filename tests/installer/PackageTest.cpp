/*
 * Tests the reading, unpacking and deleting of packages in process, and the qorpack tool as a
 * child process. The first half writes package bytes, well formed from PackageBytes or field by
 * field from RawPackage, into a temporary prefix, calls the reader and compares the resulting
 * folder tree and the recorded progress events with what was expected. Between the two come
 * hand-made ELF images, which check where a stub ends and its package begins, and the choice of a
 * temporary folder. The second half starts qorpack with Start, collects exit status and output
 * with Finish, and compares the work folder before and after, so leftovers and damaged outputs
 * show.
 */
#include "installer/Package.h"

#include <elf.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <latch>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <random>

#include "installer/InstallScript.h"
#include "platform/win/Exceptions.h"
#include "platform/win/FileStream.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "tests/platform/FullDisk.h"
#include "tests/support/PackageFixture.h"
#include "tests/support/TempPrefix.h"

namespace fs = std::filesystem;

namespace {

using qor::TExtractResult;
using qor::test::PackageBytes;
using qor::test::PackageFiles;
using qor::test::ReadFile;
using qor::test::WriteFile;

constexpr std::size_t kMiB = std::size_t{1} << 20;

// ---- Fixtures ---------------------------------------------------------------

std::string LittleEndian(std::uint64_t value, int bytes) {
    std::string out;
    // The lowest byte goes first whatever the host's byte order: 258 in 4 bytes becomes 02 01 00
    // 00.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    return out;
}

// A package written field by field, for headers no writer would make.
std::string RawPackage(const std::string& magic, std::int32_t count, const std::vector<std::int64_t>& sizes,
                       const std::string& nameTable, const std::string& data) {
    // The count is written as given and never compared with sizes, so a header can promise more
    // entries than it describes. A count of -1 becomes the bytes FF FF FF FF.
    std::string bytes = magic + LittleEndian(static_cast<std::uint32_t>(count), 4);
    // Each size takes 8 bytes, then names and data follow without padding. With count 2, two
    // sizes, the names "a\nb\n" and the data "12345" the package is 3 + 4 + 16 + 4 + 5 = 32 bytes.
    for (std::int64_t size : sizes) bytes += LittleEndian(static_cast<std::uint64_t>(size), 8);
    return bytes + nameTable + data;
}

// Bytes whose period is not a power of two, with every terminator byte in
// them, so data copied to the wrong place or read as names shows.
std::string Pattern(std::size_t size, int seed = 0) {
    std::string bytes(size, '\0');
    // The values run from 0 to 250, which includes 0, 10 and 13, the bytes that end a name. As 251
    // is odd, a shift by a whole chunk shows: the byte at 1 MiB is 149, not the 0 at the start.
    // The seed gives files of one test different contents.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i + std::size_t(seed)) % 251);
    return bytes;
}

std::map<std::string, std::string> AsMap(const PackageFiles& files) {
    // The map drops the package order, so the result compares directly with Tree; of two entries
    // with one name the first would stay.
    return {files.begin(), files.end()};
}

// Every file and folder under root, files with their contents: a test sees
// any write anywhere below it.
std::map<std::string, std::string> Tree(const std::string& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        // Folders are entered with a marker instead of contents, so a stray empty folder makes two
        // trees differ as well.
        tree[relative] = entry.is_directory() ? "<folder>" : ReadFile(entry.path().string());
    }
    return tree;
}

// Table cases show as their label in failure messages.
template <typename Case>
    requires requires(const Case& c) { c.label; }
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.label;
}

// Keeps the calls in one list, percentages as decimal text, so a test checks their values and
// their order between Show and Close with a single comparison.
class RecordingProgress : public qor::TUnpackProgress {
public:
    std::vector<std::string> events;
    void Show() override { events.push_back("Show"); }
    void Step(int percent) override { events.push_back(std::to_string(percent)); }
    void Close() override { events.push_back("Close"); }
};

// A prefix with the unpack folder C:\TEMP\unpack\ in it.
class PackageTest : public testing::Test {
protected:
    void SetUp() override {
        qor::EnsurePrefix();
        fs::create_directories(prefix.Host("TEMP/unpack"));
    }

    // Writes bytes as C:\TEMP\<name>; returns the Windows path.
    std::string Put(const std::string& name, const std::string& bytes) const {
        WriteFile(prefix.Host("TEMP/" + name), bytes);
        return "C:\\TEMP\\" + name;
    }
    // Returns the whole tree, not just the packaged names, so an unexpected extra file fails the
    // comparison.
    std::map<std::string, std::string> Unpacked() const { return Tree(prefix.Host("TEMP/unpack")); }

    qor::test::TempPrefix prefix;
    const std::string folder = "C:\\TEMP\\unpack\\";
    RecordingProgress progress;
};

// ---- Extraction -------------------------------------------------------------

TEST_F(PackageTest, UnpacksEveryEntryWithEmptyFilesAmongThem) {
    // The big entry crosses copy chunks; the empty ones must not shift the data behind them.
    const PackageFiles files = {{"install.qis", "Test App\r\n"},
                                {"empty.txt", ""},
                                {"data.bin", Pattern(2 * kMiB + 3)},
                                {"zero", ""},
                                {"last.dat", std::string("\0\r\n!", 4)}};
    const std::string package = Put("setup.qsm", PackageBytes(files));

    EXPECT_EQ(qor::ExtractPackageFile(package, folder, progress), TExtractResult::Unpacked);
    EXPECT_EQ(Unpacked(), AsMap(files));
}

TEST_F(PackageTest, OverwritesAFileOfTheSameName) {
    // The old text is longer than the new one: if the file were overwritten without being
    // truncated, its tail would remain behind "new".
    Put("unpack/readme.txt", "an older and longer text");
    const std::string package = Put("setup.qsm", PackageBytes({{"readme.txt", "new"}}));

    EXPECT_EQ(qor::ExtractPackageFile(package, folder, progress), TExtractResult::Unpacked);
    EXPECT_EQ(ReadFile(prefix.Host("TEMP/unpack/readme.txt")), "new");
}

// One package is made per case, with one file for each size; events is the complete expected
// record of the progress object.
struct ProgressCase {
    std::vector<std::size_t> sizes;
    std::vector<std::string> events;
};

class ProgressTest : public PackageTest, public testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressTest, StepsWithTheTruncatedShareOfBytesBetweenShowAndClose) {
    PackageFiles files;
    for (std::size_t size : GetParam().sizes)
        files.emplace_back("file" + std::to_string(files.size()), Pattern(size, int(files.size())));
    const std::string package = Put("setup.qsm", PackageBytes(files));

    EXPECT_EQ(qor::ExtractPackageFile(package, folder, progress), TExtractResult::Unpacked);
    EXPECT_EQ(progress.events, GetParam().events);
    EXPECT_EQ(Unpacked(), AsMap(files));
}

// A step is the bytes done so far times 100, divided by the total and rounded down. Three files of
// 1 byte give 100/3 = 33, 200/3 = 66 and 300/3 = 100. In the last case 26,214,400 * 100 =
// 2,621,440,000, more than a signed 32-bit integer holds, and divided by 26,214,401 it gives 99.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ProgressTest,
    testing::Values(ProgressCase{{1, 1, 1}, {"Show", "33", "66", "100", "Close"}},
                    ProgressCase{{0, 3, 0}, {"Show", "0", "100", "100", "Close"}},
                    // Nothing to share: every step is complete.
                    ProgressCase{{0, 0}, {"Show", "100", "100", "Close"}},
                    // No entries: the window comes and goes, nothing is written.
                    ProgressCase{{}, {"Show", "Close"}},
                    // done * 100 passes 32 bits here.
                    ProgressCase{{25 * kMiB, 1}, {"Show", "99", "100", "Close"}}));

TEST_F(PackageTest, ReadsTheDirectoryAndStopsAtTheFirstDataByte) {
    const std::string bytes = PackageBytes({{"a.txt", "12"}, {"bb", ""}, {"c", "3"}});
    qor::TFileStream stream(Put("setup.qsm", bytes), qor::fmOpenRead);

    const std::vector<qor::TPackageEntry> entries = qor::ReadPackageDirectory(stream);

    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(std::make_pair(entries[0].Name, entries[0].Size), std::make_pair(std::string("a.txt"), std::int64_t{2}));
    EXPECT_EQ(std::make_pair(entries[1].Name, entries[1].Size), std::make_pair(std::string("bb"), std::int64_t{0}));
    EXPECT_EQ(std::make_pair(entries[2].Name, entries[2].Size), std::make_pair(std::string("c"), std::int64_t{1}));
    // The three entries hold 2 + 0 + 1 = 3 data bytes, so the first data byte lies 3 before the
    // end. A caller can go on reading contents from this position without seeking.
    EXPECT_EQ(stream.Position(), std::int64_t(bytes.size()) - 3);
}

// ---- Names ------------------------------------------------------------------

struct NameCase {
    std::string label;
    std::string table;
    std::vector<std::string> names;
};

class NameTest : public PackageTest, public testing::WithParamInterface<NameCase> {};

TEST_P(NameTest, ReadsNamesUpToOneTerminatorEach) {
    const std::string& table = GetParam().table;
    qor::TFileStream stream(Put("names", table), qor::fmOpenRead);

    std::vector<std::string> names;
    // The reader is called once per expected name, because the table itself carries no count; the
    // position check below then proves that no byte was left over.
    for (std::size_t i = 0; i < GetParam().names.size(); ++i) names.push_back(qor::ReadPackageName(stream));

    EXPECT_EQ(names, GetParam().names);
    EXPECT_EQ(stream.Position(), std::int64_t(table.size()));
}

// Carriage return, zero and line feed each end a name on their own. In "a\r\nb\r\n" the carriage
// return ends "a" and the line feed at once ends an empty name. The table with the zero byte needs
// its length of 6 spelled out, as a C string would stop there.
INSTANTIATE_TEST_SUITE_P(
    Tables, NameTest,
    testing::Values(NameCase{"LineFeed", "install.qis\n", {"install.qis"}},
                    NameCase{"EveryTerminator", std::string("a\rb\0c\n", 6), {"a", "b", "c"}},
                    NameCase{"CrLfGivesEmptyNames", "a\r\nb\r\n", {"a", "", "b", ""}},
                    NameCase{"OnlyATerminator", "\n", {""}},
                    // The end of the stream stops a name without its last byte.
                    NameCase{"UnterminatedAtTheEnd", "abc", {"ab"}},
                    NameCase{"OneByteAtTheEnd", "x", {""}}),
    [](const auto& info) { return info.param.label; });

TEST_F(PackageTest, ReadingANameAtTheEndOfTheStreamIsAReadError) {
    qor::TFileStream stream(Put("names", "a\n"), qor::fmOpenRead);
    // Position 2 is the end of the file. With no byte left at all the reader throws, whereas a
    // single remaining byte still yields an empty name, as the OneByteAtTheEnd case shows.
    stream.SetPosition(2);
    EXPECT_THROW(qor::ReadPackageName(stream), qor::EReadError);
}

// ---- Damaged packages ---------------------------------------------------------

struct DamagedCase {
    std::string label;
    std::string bytes;
};

// A first entry "ok" the installer could write, then a second one whose name
// is the case.
DamagedCase NamedSecond(const std::string& label, const std::string& name) {
    // Sizes and data agree, two entries of 1 byte and the data "12", so the second name alone can
    // cause the refusal. The valid first name shows whether all names are checked before the first
    // file is touched.
    return {label, RawPackage("QSM", 2, {1, 1}, "ok\n" + name + "\n", "12")};
}

class DamagedTest : public PackageTest, public testing::WithParamInterface<DamagedCase> {
protected:
    void SetUp() override {
        // The base fixture creates the prefix and the unpack folder, which have to exist before
        // the victims are placed.
        PackageTest::SetUp();
        // Victims where a hostile name would land, and where the harmless first entry would.
        Put("x", "victim");
        Put("unpack/ok", "victim");
        // The target of the names a/b and a\b if their separators were followed into a subfolder.
        Put("unpack/a/b", "victim");
    }
};

TEST_P(DamagedTest, WritesAndDeletesNothing) {
    const std::string package = Put("setup.qsm", GetParam().bytes);
    // Taken after the package was written, so the package is in both trees. The whole prefix is
    // compared, not just the unpack folder, because a name such as ../x leads out of it.
    const auto before = Tree(prefix.Dir());

    EXPECT_EQ(qor::ExtractPackageFile(package, folder, progress), TExtractResult::Damaged);
    EXPECT_EQ(progress.events, std::vector<std::string>{});
    EXPECT_EQ(Tree(prefix.Dir()), before);

    // Deleting reads the same header and has to refuse it as a whole: "ok" is a valid name with a
    // file behind it, so deleting entry by entry would remove that victim before the bad name is
    // reached.
    qor::DeletePackageFileFiles(package, folder);
    EXPECT_EQ(Tree(prefix.Dir()), before);
}

// Apart from CrLfTable and the NamedSecond cases, each breaks one header field and keeps the names
// valid. In SizesBeyond64Bits each size alone is legal, but 1 + 9,223,372,036,854,775,807
// overflows a signed sum, so the total has to be checked before adding.
INSTANTIATE_TEST_SUITE_P(
    Headers, DamagedTest,
    testing::Values(DamagedCase{"LowerCaseMagic", RawPackage("qsm", 1, {1}, "ok\n", "1")},
                    DamagedCase{"OtherMagic", RawPackage("QSX", 1, {1}, "ok\n", "1")},
                    DamagedCase{"NegativeCount", RawPackage("QSM", -1, {1}, "ok\n", "1")},
                    DamagedCase{"NegativeSize", RawPackage("QSM", 2, {1, -1}, "ok\nb\n", "1")},
                    DamagedCase{"SizesBeyond64Bits",
                                RawPackage("QSM", 2, {1, std::numeric_limits<std::int64_t>::max()}, "ok\nb\n", "1")},
                    NamedSecond("ParentFolder", "../x"), NamedSecond("Slash", "a/b"),
                    NamedSecond("Backslash", "a\\b"), NamedSecond("DotDot", ".."), NamedSecond("Dot", "."),
                    NamedSecond("DriveColon", "C:x"), NamedSecond("Empty", ""),
                    // The empty second name a CR LF table yields.
                    DamagedCase{"CrLfTable", RawPackage("QSM", 2, {1, 1}, "ok\r\nb\r\n", "12")}),
    [](const auto& info) { return info.param.label; });

// ---- Short packages -----------------------------------------------------------

class ShortTest : public PackageTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(ShortTest, HeaderCutShortIsDamagedBeforeAnythingIsShown) {
    const std::string package = Put("setup.qsm", GetParam().bytes);
    EXPECT_EQ(qor::ExtractPackageFile(package, folder, progress), TExtractResult::Damaged);
    EXPECT_EQ(progress.events, std::vector<std::string>{});
    EXPECT_EQ(Unpacked(), (std::map<std::string, std::string>{}));
    // The call is the check: an exception from it would fail the test.
    qor::DeletePackageFileFiles(package, folder);  // reads nothing it could act on, and says nothing
}

// Each header ends one field further on: after 2 of 3 magic bytes, after 2 of 4 count bytes, after
// one of two sizes, and before the first name. HugeCount promises 2,147,483,647 sizes, about 16
// GiB of them, in a file of 15 bytes.
INSTANTIATE_TEST_SUITE_P(
    Headers, ShortTest,
    testing::Values(DamagedCase{"EmptyFile", ""}, DamagedCase{"InsideMagic", "QS"},
                    DamagedCase{"InsideCount", std::string("QSM\x01\x00", 5)},
                    DamagedCase{"InsideSizes", RawPackage("QSM", 2, {1}, "", "")},
                    // A count far beyond the file must not be allocated first.
                    DamagedCase{"HugeCount", RawPackage("QSM", std::numeric_limits<std::int32_t>::max(), {1}, "", "")},
                    DamagedCase{"NoNames", RawPackage("QSM", 1, {0}, "", "")}),
    [](const auto& info) { return info.param.label; });

TEST_F(PackageTest, DataCutShortIsDamagedBeforeAnythingIsWritten) {
    // The entries need 1 + 10 = 11 data bytes and the file holds 5. The first file could be
    // written in full, so an empty folder proves that the sizes are compared with the file's
    // length before writing starts.
    const std::string package = Put("setup.qsm", RawPackage("QSM", 2, {1, 10}, "a\nb\n", "12345"));

    EXPECT_EQ(qor::ExtractPackageFile(package, folder, progress), TExtractResult::Damaged);
    EXPECT_EQ(progress.events, std::vector<std::string>{});
    EXPECT_EQ(Unpacked(), (std::map<std::string, std::string>{}));
}

TEST_F(PackageTest, APackageThatCannotBeOpenedIsDamagedAndDeletesNothing) {
    Put("unpack/keep.txt", "1");
    // Linux lets a folder be opened for reading and fails only when it is read, so this case can
    // take another path than the missing file.
    fs::create_directory(prefix.Host("TEMP/folder.qsm"));
    for (const std::string path : {"C:\\TEMP\\missing.qsm", "C:\\TEMP\\folder.qsm"}) {
        EXPECT_EQ(qor::ExtractPackageFile(path, folder, progress), TExtractResult::Damaged) << path;
        qor::DeletePackageFileFiles(path, folder);
    }
    // The device opens without error and delivers no bytes, so the failure has to come from the
    // empty header.
    EXPECT_EQ(qor::ExtractPackageFile("/dev/null", folder, progress), TExtractResult::Damaged);
    EXPECT_EQ(progress.events, std::vector<std::string>{});
    EXPECT_EQ(Unpacked(), (std::map<std::string, std::string>{{"keep.txt", "1"}}));
}

// ---- Deleting -----------------------------------------------------------------

TEST_F(PackageTest, DeletesExactlyTheNamedFilesAndIgnoresMissingOnes) {
    // The missing file stands between two existing ones: a deletion that gave up at the first
    // missing name would leave b.txt.
    const std::string package =
        Put("setup.qsm", PackageBytes({{"a.txt", "1"}, {"missing.txt", ""}, {"b.txt", "2"}}));
    Put("unpack/a.txt", "1");
    Put("unpack/b.txt", "2");
    Put("unpack/keep.txt", "written by someone else");
    // Has the name of a packaged file but lies one level up, so it would vanish if names were
    // resolved against the package's own folder.
    Put("a.txt", "outside the folder");

    qor::DeletePackageFileFiles(package, folder);

    EXPECT_EQ(Unpacked(), (std::map<std::string, std::string>{{"keep.txt", "written by someone else"}}));
    EXPECT_EQ(ReadFile(prefix.Host("TEMP/a.txt")), "outside the folder");
}

// ---- Appended packages ----------------------------------------------------------

struct StubCase {
    std::string label;
    std::string executable;
    bool strip;
};

// Works on a copy of a real executable, so the ELF reader meets what a linker produces and not
// just the hand-made images further down. The package is appended by the tests themselves.
class AppendedTest : public PackageTest, public testing::WithParamInterface<StubCase> {
protected:
    void SetUp() override {
        PackageTest::SetUp();
        fs::copy_file(GetParam().executable, stub);
        if (GetParam().strip) {
            // Stripping removes symbol sections and so moves the end of the file that StubLength
            // must find. A failed assertion here keeps the test body from running on an unstripped
            // stub.
            ASSERT_EQ(std::system(("strip '" + stub + "'").c_str()), 0);
        }
    }
    // The prefix belongs to the base class and is therefore built before this initializer uses it.
    // The result is a host path, unlike the Windows paths Put returns.
    const std::string stub = prefix.Dir() + "/setup";
    const PackageFiles files = {{"install.qis", "Test App\r\n"}, {"empty", ""}, {"app.tar", Pattern(70000)}};
};

TEST_P(AppendedTest, AStubAloneCarriesNoPackage) {
    // Bears a name an installer's package usually has: when there is no package, deleting must not
    // fall back on names it might expect.
    Put("unpack/install.qis", "from before");

    EXPECT_EQ(qor::StubLength(stub), std::int64_t(fs::file_size(stub)));
    EXPECT_EQ(qor::ExtractPackage(stub, folder, progress), TExtractResult::NoPackage);
    qor::DeletePackageFiles(stub, folder);

    EXPECT_EQ(progress.events, std::vector<std::string>{});
    EXPECT_EQ(Unpacked(), (std::map<std::string, std::string>{{"install.qis", "from before"}}));
}

TEST_P(AppendedTest, FindsThePackageBehindTheStubAndDeletesItsFiles) {
    // Measured before the next line appends the package; afterwards the file size would include
    // it.
    const auto stubSize = std::int64_t(fs::file_size(stub));
    // The old contents are read completely before WriteFile is called, so the file can be its own
    // source.
    WriteFile(stub, ReadFile(stub) + PackageBytes(files));
    Put("unpack/keep.txt", "keep");

    EXPECT_EQ(qor::StubLength(stub), stubSize);
    EXPECT_EQ(qor::ExtractPackage(stub, folder, progress), TExtractResult::Unpacked);
    auto expected = AsMap(files);
    expected["keep.txt"] = "keep";
    EXPECT_EQ(Unpacked(), expected);

    qor::DeletePackageFiles(stub, folder);
    EXPECT_EQ(Unpacked(), (std::map<std::string, std::string>{{"keep.txt", "keep"}}));
}

TEST_P(AppendedTest, ADamagedAppendedPackageWritesNothing) {
    // Swaps the three magic bytes and keeps everything behind them. Bytes behind the stub that are
    // no valid package count as Damaged; NoPackage is the answer when the file ends with its stub.
    WriteFile(stub, ReadFile(stub) + "QSX" + PackageBytes(files).substr(3));
    EXPECT_EQ(qor::ExtractPackage(stub, folder, progress), TExtractResult::Damaged);
    EXPECT_EQ(Unpacked(), (std::map<std::string, std::string>{}));
}

// The link /proc/self/exe leads to the running test program, and copy_file follows it, so a large
// executable with symbols is tested beside a small system one. The stripped case needs the strip
// command.
INSTANTIATE_TEST_SUITE_P(Executables, AppendedTest,
                         testing::Values(StubCase{"ThisTest", "/proc/self/exe", false},
                                         StubCase{"ThisTestStripped", "/proc/self/exe", true},
                                         StubCase{"True", "/bin/true", false}),
                         [](const auto& info) { return info.param.label; });

// ---- Synthetic ELF images ---------------------------------------------------------

template <typename T>
T InFileOrder(T value, bool swap) {
    // Reverses exactly the bytes of T, so the 16-bit value 0x0003 becomes 0x0300. The value
    // returned is meant for copying into an image, not for further arithmetic.
    if (swap) {
        auto* bytes = reinterpret_cast<unsigned char*>(&value);
        std::reverse(bytes, bytes + sizeof value);
    }
    return value;
}

// Where the parts of a hand-made ELF image end; the furthest is the image's end.
struct ElfCase {
    std::string label;
    bool is64;
    bool bigEndian;
    // The segment starts at offset 0, so its end is also its size in the file.
    std::uint64_t segmentEnd;
    // A file offset, not a size: the data section begins at kSectionStart and gets the difference
    // as its size.
    std::uint64_t sectionEnd;
    // The offset where the table begins. Its end lies three section headers further, 3 * 64 = 0xC0
    // bytes in a 64-bit image and 3 * 40 = 0x78 in a 32-bit one.
    std::uint64_t sectionTable;
};

// Has to stay below each case's sectionEnd, since the section's size is an unsigned difference
// that would wrap to a huge value.
constexpr std::uint64_t kSectionStart = 0x100;

// Header, one loaded segment from 0, three sections (null, data, and a
// NOBITS one claiming far more than the file holds), the section table.
template <typename Ehdr, typename Phdr, typename Shdr>
std::string ElfImage(const ElfCase& c) {
    // The fields are swapped when the image's byte order differs from the host's, so the same
    // cases hold on hosts of either order.
    const bool swap = c.bigEndian != (std::endian::native == std::endian::big);
    Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = c.is64 ? ELFCLASS64 : ELFCLASS32;
    header.e_ident[EI_DATA] = c.bigEndian ? ELFDATA2MSB : ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    // The template argument is the field's own type, so the constant is narrowed to the field's
    // width before its bytes are reversed. Reversing a wider integer first would leave zeros in
    // the bytes that are kept.
    header.e_type = InFileOrder<decltype(header.e_type)>(ET_EXEC, swap);
    header.e_ehsize = InFileOrder<decltype(header.e_ehsize)>(sizeof(Ehdr), swap);
    // The program header follows the ELF header directly, which is where the second memcpy below
    // puts it; the two have to change together.
    header.e_phoff = InFileOrder<decltype(header.e_phoff)>(sizeof(Ehdr), swap);
    header.e_phentsize = InFileOrder<decltype(header.e_phentsize)>(sizeof(Phdr), swap);
    header.e_phnum = InFileOrder<decltype(header.e_phnum)>(1, swap);
    header.e_shoff = InFileOrder<decltype(header.e_shoff)>(c.sectionTable, swap);
    header.e_shentsize = InFileOrder<decltype(header.e_shentsize)>(sizeof(Shdr), swap);
    header.e_shnum = InFileOrder<decltype(header.e_shnum)>(3, swap);

    // Zero initialization leaves p_offset at 0, so the segment covers the file from its first
    // byte, headers included.
    Phdr segment{};
    segment.p_type = InFileOrder<decltype(segment.p_type)>(PT_LOAD, swap);
    segment.p_filesz = InFileOrder<decltype(segment.p_filesz)>(c.segmentEnd, swap);

    // Entry 0 stays all zero, the null section that ELF reserves at this index.
    Shdr sections[3]{};
    sections[1].sh_type = InFileOrder<decltype(sections[1].sh_type)>(SHT_PROGBITS, swap);
    sections[1].sh_offset = InFileOrder<decltype(sections[1].sh_offset)>(kSectionStart, swap);
    sections[1].sh_size = InFileOrder<decltype(sections[1].sh_size)>(c.sectionEnd - kSectionStart, swap);
    sections[2].sh_type = InFileOrder<decltype(sections[2].sh_type)>(SHT_NOBITS, swap);
    sections[2].sh_offset = InFileOrder<decltype(sections[2].sh_offset)>(kSectionStart, swap);
    // Claims 1.75 GiB. A NOBITS section takes no room in the file, so a reader that added this
    // size would place the stub's end far behind the real one and find no package.
    sections[2].sh_size = InFileOrder<decltype(sections[2].sh_size)>(0x7000'0000, swap);

    // For Elf64SectionTableLast this is the largest of 0x200, 0x180 and 0x400 + 0xC0, so the image
    // is 0x4C0 bytes long.
    const std::uint64_t end = std::max({c.segmentEnd, c.sectionEnd, c.sectionTable + sizeof sections});
    // The filler is not zero, so the bytes of the segment and section that nothing writes are not
    // mistaken for empty fields or padding.
    std::string image(end, '\xAA');
    std::memcpy(image.data(), &header, sizeof header);
    std::memcpy(image.data() + sizeof header, &segment, sizeof segment);
    std::memcpy(image.data() + c.sectionTable, sections, sizeof sections);
    return image;
}

class ElfTest : public PackageTest, public testing::WithParamInterface<ElfCase> {};

TEST_P(ElfTest, ThePackageStartsWhereTheFurthestPartEnds) {
    const ElfCase& c = GetParam();
    const std::string image = c.is64 ? ElfImage<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(c)
                                     : ElfImage<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr>(c);
    const PackageFiles files = {{"install.qis", "Test App"}};
    const std::string installer = Put("setup", image + PackageBytes(files));

    // StubLength gets a host path and ExtractPackage the Windows path of the same file, hence the
    // conversion.
    EXPECT_EQ(qor::StubLength(qor::ToHostPath(installer)), std::int64_t(image.size()));
    EXPECT_EQ(qor::ExtractPackage(installer, folder, progress), TExtractResult::Unpacked);
    EXPECT_EQ(Unpacked(), AsMap(files));
}

// Each kind of part is the last one at least once, in both classes and, for 32 bits, both byte
// orders. In Elf32BigEndianSectionLast the section ends at 0x500, behind the segment at 0x200 and
// the table at 0x300 + 0x78 = 0x378.
INSTANTIATE_TEST_SUITE_P(Layouts, ElfTest,
                         testing::Values(ElfCase{"Elf64SectionTableLast", true, false, 0x200, 0x180, 0x400},
                                         ElfCase{"Elf64SegmentLast", true, false, 0x600, 0x180, 0x300},
                                         ElfCase{"Elf32BigEndianSectionLast", false, true, 0x200, 0x500, 0x300},
                                         ElfCase{"Elf32SegmentLast", false, false, 0x700, 0x500, 0x300}),
                         [](const auto& info) { return info.param.label; });

TEST_F(PackageTest, AnImageCutShorterThanItsHeadersSayCarriesNoPackage) {
    const ElfCase c{"Cut", true, false, 0x600, 0x180, 0x300};
    const std::string image = ElfImage<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(c);
    // The headers place the segment's end at 0x600, but the image stops at 0x500 and the small
    // package does not fill the gap. The file therefore ends before its stub should, and the
    // package bytes inside that range must not be taken for one.
    const std::string installer = Put("setup", image.substr(0, 0x500) + PackageBytes({{"a", "1"}}));

    EXPECT_EQ(qor::ExtractPackage(installer, folder, progress), TExtractResult::NoPackage);
    EXPECT_EQ(Unpacked(), (std::map<std::string, std::string>{}));
}

TEST_F(PackageTest, AFileThatIsNoElfExecutableIsAllStub) {
    // Valid package bytes follow the script line, yet without ELF headers there is no stub end to
    // measure, so the stub length is the whole file and nothing remains behind it.
    const std::string file = Put("setup.sh", "#!/bin/sh\n" + PackageBytes({{"a", "1"}}));
    EXPECT_EQ(qor::StubLength(qor::ToHostPath(file)), std::int64_t(fs::file_size(qor::ToHostPath(file))));
    EXPECT_EQ(qor::ExtractPackage(file, folder, progress), TExtractResult::NoPackage);
}

// ---- Temporary folder ---------------------------------------------------------------

std::string TempDirNamed(int n) {
    return "C:\\TEMP\\QORINSTALLER.TMP." + std::to_string(n) + "\\";
}

struct TempCase {
    std::string label;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    // The number the folder name must end in: the entries of TEMP counted with "." and "..", then
    // raised until the name is free.
    int expected;
};

class MakeTempDirTest : public testing::TestWithParam<TempCase> {
protected:
    qor::test::TempPrefix prefix;
};

TEST_P(MakeTempDirTest, CountsTheEntriesOfTempAndCreatesTheFirstFreeFolder) {
    qor::EnsurePrefix();
    for (const std::string& name : GetParam().files) WriteFile(prefix.Host("TEMP/" + name), "x");
    for (const std::string& name : GetParam().folders) fs::create_directories(prefix.Host("TEMP/" + name));

    const std::string dir = qor::MakeTempDir();

    EXPECT_EQ(dir, TempDirNamed(GetParam().expected));
    EXPECT_TRUE(qor::DirectoryExists(dir));
}

// An empty TEMP counts 2 for the dot entries. Two files and two folders, hidden ones included,
// make 6. In SeveralTakenInARow the count is 2 + 2 = 4, but 4 is a folder and 5 a file, so 6 is
// used. Names are compared without regard to case, which is why the lower-case file blocks number
// 3.
INSTANTIATE_TEST_SUITE_P(
    Entries, MakeTempDirTest,
    testing::Values(TempCase{"OnlyDots", {}, {}, 2},
                    TempCase{"FilesFoldersAndHidden", {"a.txt", ".hidden"}, {"sub", ".cache"}, 6},
                    TempCase{"CountedNumberTaken", {}, {"QORINSTALLER.TMP.3"}, 4},
                    TempCase{"TakenByAFileInOtherCase", {"qorinstaller.tmp.3"}, {}, 4},
                    TempCase{"SeveralTakenInARow", {"QORINSTALLER.TMP.5"}, {"QORINSTALLER.TMP.4"}, 6}),
    [](const auto& info) { return info.param.label; });

TEST(MakeTempDir, ADanglingLinkTakesItsNumber) {
    qor::test::TempPrefix prefix;
    qor::EnsurePrefix();
    // The link is the third entry, so 3 is tried first. A check that follows links would report
    // the name as free although no folder can be created there.
    fs::create_symlink(prefix.Dir() + "/nowhere", prefix.Host("TEMP/QORINSTALLER.TMP.3"));
    EXPECT_EQ(qor::MakeTempDir(), TempDirNamed(4));
}

TEST(MakeTempDir, InstallersStartedTogetherGetFoldersOfTheirOwn) {
    qor::test::TempPrefix prefix;
    qor::EnsurePrefix();
    constexpr int kInstallers = 8;
    // Holds the threads back until all eight have arrived, so they count the same entries and
    // compete for the same number.
    std::latch start(kInstallers);
    std::vector<std::string> dirs(kInstallers);
    std::vector<std::thread> threads;
    for (int i = 0; i < kInstallers; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Each thread writes its own element of a vector that already has its full size, so no
            // lock is needed, and the joins below make the results visible.
            dirs[std::size_t(i)] = qor::MakeTempDir();
        });
    for (std::thread& thread : threads) thread.join();

    // Eight different names prove that finding a free number and taking it are one step; otherwise
    // two installers could both see it free and share a folder.
    EXPECT_EQ(std::set<std::string>(dirs.begin(), dirs.end()).size(), std::size_t(kInstallers));
    for (const std::string& dir : dirs) EXPECT_TRUE(qor::DirectoryExists(dir)) << dir;
}

TEST(MakeTempDir, WithoutTempTheCountIsZeroAndNothingIsCreated) {
    qor::test::TempPrefix prefix;
    qor::EnsurePrefix();
    // Without the folder there are not even dot entries to count, so the number is 0. The path is
    // returned although nothing exists there, so a returned path alone does not prove that a
    // folder was made.
    fs::remove_all(prefix.Host("TEMP"));

    EXPECT_EQ(qor::MakeTempDir(), TempDirNamed(0));
    EXPECT_FALSE(fs::exists(prefix.Host("TEMP")));
}

// ---- The qorpack tool ---------------------------------------------------------------

struct ToolRun {
    // Stays -1 for a run that could not be started, a value no finished run reports.
    int status = -1;
    std::string out;
    std::string err;
};

class QorpackTest : public testing::Test {
protected:
    void SetUp() override { fs::create_directories(work); }

    // Starts qorpack in the work folder with the environment's variables
    // replaced as given, its output to files of the prefix; its process id.
    pid_t Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& environment = {},
                const std::vector<std::string>& wrapper = {}) const {
        // Each run gets a numbered pair of files, so two runs alive at the same time do not write
        // into each other's output.
        const std::string outFile = prefix.Dir() + "/stdout." + std::to_string(++runs_);
        const std::string errFile = prefix.Dir() + "/stderr." + std::to_string(runs_);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Applies in the child alone: relative names in args resolve against the work folder while
        // the test's own current folder stays unchanged.
        posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The wrapper's words come first, so the wrapper is the program started and receives
        // qorpack's path and arguments to run.
        std::vector<std::string> command = wrapper;
        command.push_back(QORPACK_PATH);
        command.insert(command.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers refer into the strings of command, which must not be changed from here
        // until the process is spawned. The cast only suits the C signature.
        for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> variables;
        for (char** at = environ; *at; ++at) {
            const std::string variable = *at;
            // Leaves out the inherited variables that environment replaces, so no name occurs
            // twice and the child cannot pick the old value.
            if (!environment.contains(variable.substr(0, variable.find('=')))) variables.push_back(variable);
        }
        for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (const std::string& variable : variables) envp.push_back(const_cast<char*>(variable.c_str()));
        envp.push_back(nullptr);

        pid_t pid = -1;
        // The p variant searches PATH, which a wrapper given by its bare name needs. An error
        // comes back as the return value, not through errno.
        const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        outputs_[pid] = {outFile, errFile};
        return spawned == 0 ? pid : -1;
    }

    // Waits for a started run; one still running after a minute (waiting on
    // a FIFO, say) is killed and fails.
    ToolRun Finish(pid_t pid) const {
        ToolRun run;
        // A run that was not started must not reach waitpid: there -1 means any child, and another
        // run's status would be consumed.
        if (pid <= 0) return run;
        int status = 0;
        // With WNOHANG waitpid returns 0 while the child still runs, so this polls ten times a
        // second; 600 rounds of 100 ms make the minute.
        for (int tenth = 0; waitpid(pid, &status, WNOHANG) == 0; ++tenth) {
            if (tenth == 600) {
                kill(pid, SIGKILL);
                // Collects the killed child, so no zombie remains and status holds the signal used
                // below.
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "qorpack still ran after a minute";
                break;
            }
            usleep(100000);
        }
        // Follows the shell's convention, so a single number covers both endings: exit code 1
        // stays 1, and a death by SIGTERM, signal 15, becomes 143.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.out = ReadFile(outputs_.at(pid).first);
        run.err = ReadFile(outputs_.at(pid).second);
        return run;
    }

    // Runs qorpack in the work folder.
    ToolRun Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& environment = {},
                const std::vector<std::string>& wrapper = {}) const {
        return Finish(Start(args, environment, wrapper));
    }

    void Put(const std::string& name, const std::string& bytes) const { WriteFile(work + "/" + name, bytes); }
    // Gives the host path for calls made by the test itself; arguments to qorpack are mostly
    // relative, as it runs inside the work folder.
    std::string At(const std::string& name) const { return work + "/" + name; }
    void PutAll(const PackageFiles& files) const {
        for (const auto& [name, bytes] : files) Put(name, bytes);
    }

    // "size  name" lines as pairs.
    static std::vector<std::pair<long long, std::string>> Listing(const std::string& out) {
        std::vector<std::pair<long long, std::string>> entries;
        // Splits at white space and stops at the first text that is no number followed by a name,
        // so it suits listings whose names contain no spaces.
        std::istringstream lines(out);
        long long size = 0;
        std::string name;
        while (lines >> size >> name) entries.emplace_back(size, name);
        return entries;
    }
    static std::vector<std::pair<long long, std::string>> ListingOf(const PackageFiles& files) {
        std::vector<std::pair<long long, std::string>> entries;
        // Keeps the order of files, so comparing with Listing also checks that the package lists
        // its entries in the order they were given.
        for (const auto& [name, bytes] : files) entries.emplace_back(static_cast<long long>(bytes.size()), name);
        return entries;
    }

    qor::test::TempPrefix prefix;
    const std::string work = prefix.Dir() + "/work";
    const std::string unpack = prefix.Dir() + "/unpack/";
    // Both mutable members let the const methods Start and Run keep their records.
    mutable int runs_ = 0;
    mutable std::map<pid_t, std::pair<std::string, std::string>> outputs_;  // its stdout and stderr files
    const PackageFiles files = {{"install.qis", "Test App\r\n"}, {"empty", ""}, {"app.tar", Pattern(kMiB + 5)}};
    RecordingProgress progress;
};

TEST_F(QorpackTest, BuildsAPackageThatListsAndUnpacks) {
    PutAll(files);
    ToolRun built = Run({"build", "-o", "setup.qsm", "install.qis", "empty", "app.tar"});
    ASSERT_EQ(built.status, 0) << built.err;

    ToolRun listed = Run({"list", "setup.qsm"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(Listing(listed.out), ListingOf(files));

    fs::create_directories(unpack);
    EXPECT_EQ(qor::ExtractPackageFile(At("setup.qsm"), unpack, progress), TExtractResult::Unpacked);
    EXPECT_EQ(Tree(unpack), AsMap(files));
}

TEST_F(QorpackTest, BuildsAnInstallerThatStillRunsAndFindsItsPackage) {
    PutAll(files);
    fs::copy_file("/bin/true", At("stub"));
    ToolRun built = Run({"build", "--sfx", "stub", "-o", "setup", "install.qis", "empty", "app.tar"});
    ASSERT_EQ(built.status, 0) << built.err;

    // The output is a new file, so it is executable only if qorpack gives it that permission.
    EXPECT_NE(fs::status(At("setup")).permissions() & fs::perms::owner_exec, fs::perms::none);
    // Running the installer runs its stub, here a copy of true, which ends with 0. The appended
    // package must not stop the system from loading it.
    EXPECT_EQ(std::system(('\'' + At("setup") + '\'').c_str()), 0);
    ToolRun listed = Run({"list", "setup"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(Listing(listed.out), ListingOf(files));

    fs::create_directories(unpack);
    EXPECT_EQ(qor::ExtractPackage(At("setup"), unpack, progress), TExtractResult::Unpacked);
    EXPECT_EQ(Tree(unpack), AsMap(files));
}

// The files are put into the work folder before args is run there. A folder named "folder" is
// always added.
struct RefusalCase {
    std::string label;
    PackageFiles files;
    std::vector<std::string> args;
};

class QorpackRefusalTest : public QorpackTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(QorpackRefusalTest, SaysWhyAndWritesNothing) {
    PutAll(GetParam().files);
    fs::create_directories(At("folder"));
    // Includes the input files and the extra folder, so the comparison at the end finds a partial
    // output or a temporary file as well as a changed input.
    const auto before = Tree(work);

    const ToolRun run = Run(GetParam().args);

    // Status 1 stands for a refused input; a wrong command line gives 2, as the usage cases
    // further down expect.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("qorpack: "), std::string::npos) << run.err;
    EXPECT_EQ(Tree(work), before);
}

// Names in a package are the last part of the path, so one/x and two/x collide, and Readme and
// README collide too because case is ignored. The list cases reuse damaged headers: ListHeaderCut
// promises 3 entries and has one size, ListDataCut promises 3 data bytes and has 2.
INSTANTIATE_TEST_SUITE_P(
    Inputs, QorpackRefusalTest,
    testing::Values(RefusalCase{"Backslash", {{"a\\b", "1"}}, {"build", "-o", "out", "a\\b"}},
                    RefusalCase{"Colon", {{"c:d", "1"}}, {"build", "-o", "out", "c:d"}},
                    RefusalCase{"LineFeed", {{"line\nfeed", "1"}}, {"build", "-o", "out", "line\nfeed"}},
                    RefusalCase{"CarriageReturn", {{"cr\r", "1"}}, {"build", "-o", "out", "cr\r"}},
                    RefusalCase{"Duplicate", {{"one/x", "1"}, {"two/x", "2"}}, {"build", "-o", "out", "one/x", "two/x"}},
                    RefusalCase{"DuplicateInOtherCase",
                                {{"one/Readme", "1"}, {"two/README", "2"}},
                                {"build", "-o", "out", "one/Readme", "two/README"}},
                    RefusalCase{"MissingFile", {{"a", "1"}}, {"build", "-o", "out", "a", "missing"}},
                    RefusalCase{"Folder", {{"a", "1"}}, {"build", "-o", "out", "a", "folder"}},
                    RefusalCase{"OutputIsAnInput", {{"a", "1"}}, {"build", "-o", "a", "a"}},
                    RefusalCase{"StubNoElf", {{"a", "1"}, {"stub", "#!/bin/sh\n"}}, {"build", "--sfx", "stub", "-o", "out", "a"}},
                    RefusalCase{"ListNoPackage", {{"a", "just text"}}, {"list", "a"}},
                    RefusalCase{"ListMissing", {}, {"list", "missing"}},
                    RefusalCase{"ListHostileName", {{"p", RawPackage("QSM", 1, {1}, "../x\n", "1")}}, {"list", "p"}},
                    RefusalCase{"ListHeaderCut", {{"p", RawPackage("QSM", 3, {1}, "", "")}}, {"list", "p"}},
                    RefusalCase{"ListDataCut", {{"p", RawPackage("QSM", 1, {3}, "a\n", "12")}}, {"list", "p"}}),
    [](const auto& info) { return info.param.label; });

struct UsageCase {
    std::string label;
    std::vector<std::string> args;
    int status;
};

class QorpackUsageTest : public QorpackTest, public testing::WithParamInterface<UsageCase> {};

TEST_P(QorpackUsageTest, AnswersWithItsUsage) {
    const ToolRun run = Run(GetParam().args);
    EXPECT_EQ(run.status, GetParam().status);
    // Help goes to stdout; wrong usage to stderr, after what was wrong.
    const std::string& text = GetParam().status == 0 ? run.out : run.err;
    EXPECT_NE(text.find("Usage: qorpack"), std::string::npos) << text;
}

// Asking for help succeeds with 0, for the tool and for a single command. A missing or unknown
// command or option, or the wrong number of files, gives 2.
INSTANTIATE_TEST_SUITE_P(Commands, QorpackUsageTest,
                         testing::Values(UsageCase{"Help", {"--help"}, 0}, UsageCase{"BuildHelp", {"build", "--help"}, 0},
                                         UsageCase{"ListHelp", {"list", "-h"}, 0},
                                         UsageCase{"NoCommand", {}, 2}, UsageCase{"UnknownCommand", {"pack"}, 2},
                                         UsageCase{"NoOutput", {"build", "a"}, 2},
                                         UsageCase{"NoFiles", {"build", "-o", "out"}, 2},
                                         UsageCase{"UnknownOption", {"build", "--zip", "-o", "out", "a"}, 2},
                                         UsageCase{"ListTwoFiles", {"list", "a", "b"}, 2}),
                         [](const auto& info) { return info.param.label; });

// ---- qorpack's outputs and inputs -------------------------------------------------

// Every name in a folder, hidden ones too, sorted.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    // Reads one level and no contents, unlike Tree, so it can be used while another process is
    // still writing there.
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Bytes gzip cannot shrink, so packing many of them takes a while.
std::string Incompressible(std::size_t size) {
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937_64 random(42);
    std::string bytes(size, '\0');
    // Fills whole 8-byte words; a remainder would stay zero, which does not arise for the
    // multiples of 1 MiB used here.
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t value = random();
        std::memcpy(bytes.data() + i, &value, 8);
    }
    return bytes;
}

bool HasControlBytes(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the bytes of UTF-8 text are negative and would pass for values
        // below 0x20 without this conversion.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\n') || byte == 0x7F;
    });
}

class QorpackOutputTest : public QorpackTest {
protected:
    // An installer of the folder "payload" with /bin/true as stub and expander.
    // xz keeps a run on a large payload busy for seconds, long enough to be
    // caught writing.
    static std::vector<std::string> InstallerArgs(const std::string& output) {
        return {"installer", "--runtime", "system", "--sfx", "/bin/true", "--expander", "/bin/true", "--compress", "xz",
                "--name", "App", "--from", "payload", "-o", output};
    }

    // Waits until the folder holds a name it did not hold before.
    bool AppearsIn(const std::string& folder, const std::vector<std::string>& before) const {
        // Gives up after 300 rounds of 100 ms, half a minute. The list in before has to come from
        // Names or be sorted like it, since the two are compared element by element.
        for (int tenth = 0; tenth < 300; ++tenth) {
            if (Names(folder) != before) return true;
            usleep(100000);
        }
        return false;
    }
};

TEST_F(QorpackOutputTest, AFailedRunKeepsThePreviousOutput) {
    PutAll(files);
    Put("stub", "#!/bin/sh\n");
    // Leaves a good package under the name the second run is then told to write.
    ASSERT_EQ(Run({"build", "-o", "out", "install.qis", "empty", "app.tar"}).status, 0);
    const auto before = Tree(work);

    // Refused only once written: a stub that would not find its package.
    const ToolRun run = Run({"build", "--sfx", "stub", "-o", "out", "install.qis"});

    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no ELF executable"), std::string::npos) << run.err;
    EXPECT_EQ(Tree(work), before) << "the good package stays, and no temporary file";
}

struct OutputKindCase {
    std::string label;
    // Creates the object under test at the path it is given.
    std::function<void(const std::string&)> make;
    std::string kind;
};

class QorpackOutputKindTest : public QorpackOutputTest, public testing::WithParamInterface<OutputKindCase> {};

TEST_P(QorpackOutputKindTest, IsRefusedAndLeftAlone) {
    PutAll(files);
    WriteFile(At("payload/file.txt"), "payload");
    GetParam().make(At("target"));
    // Looks at the directory entry without opening it: a FIFO would block a reader, and a link
    // would be followed.
    const auto kindOf = [&] { return fs::symlink_status(At("target")).type(); };
    const fs::file_type kind = kindOf();
    // Both commands that write an output are tried on the same target, so the second one also
    // shows that the first left it usable.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"build", "-o", "target", "install.qis"}, InstallerArgs("target")}) {
        SCOPED_TRACE(args.front());
        const ToolRun run = Run(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("qorpack: Cannot create file target: it is " + GetParam().kind + ", not a regular file"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(kindOf(), kind);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, QorpackOutputKindTest,
    testing::Values(OutputKindCase{"EmptyFolder", [](const std::string& path) { fs::create_directory(path); }, "a folder"},
                    OutputKindCase{"Fifo", [](const std::string& path) { mkfifo(path.c_str(), 0644); }, "a FIFO"}),
    [](const auto& info) { return info.param.label; });

TEST_F(QorpackOutputTest, ASymlinkHasItsTargetReplaced) {
    PutAll(files);
    Put("real", "old");
    fs::create_symlink("real", At("link"));
    ASSERT_EQ(Run({"build", "-o", "link", "install.qis"}).status, 0);
    // An output moved into place under the link's own name would turn the link into a regular
    // file, so the tool has to resolve the link first.
    EXPECT_TRUE(fs::is_symlink(At("link")));
    EXPECT_EQ(Listing(Run({"list", "real"}).out), ListingOf({{"install.qis", "Test App\r\n"}}));
}

TEST_F(QorpackOutputTest, FifosAreRefusedAsInputsInsteadOfWaitedOn) {
    PutAll(files);
    // Opening a FIFO for reading waits until somebody opens it for writing, which nobody does
    // here. A tool that opened it before checking its kind would hang until Finish kills it.
    ASSERT_EQ(mkfifo(At("fifo").c_str(), 0644), 0);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"list", "fifo"},
                                                 std::vector<std::string>{"show", "fifo"},
                                                 std::vector<std::string>{"build", "-o", "out", "install.qis", "fifo"}}) {
        SCOPED_TRACE(args.front());
        const ToolRun run = Run(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("fifo"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(At("out")));
}

// Of two runs on one output, the second is refused while the first writes;
// meanwhile the old output stays whole under its name.
TEST_F(QorpackOutputTest, WhileOneRunWritesTheOutputASecondIsRefused) {
    // Large enough to keep the first run compressing while the test looks for its temporary file
    // and stops it.
    WriteFile(At("payload/big.bin"), Incompressible(48 * kMiB));
    Put("setup", "old installer");
    const auto before = Names(work);

    const pid_t first = Start(InstallerArgs("setup"));
    ASSERT_TRUE(AppearsIn(work, before)) << "the first run's temporary file beside its output";
    // Freezes the first run in the middle of its work. It keeps what it has open, so the second
    // run meets an unfinished output however slow or fast the machine is.
    kill(first, SIGSTOP);
    EXPECT_EQ(ReadFile(At("setup")), "old installer");
    const ToolRun second = Run(InstallerArgs("setup"));
    // The first run has to go on before Finish waits for it; a stopped child would count as
    // running until the time limit.
    kill(first, SIGCONT);

    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("qorpack: Cannot create file setup: another program is writing it now"),
              std::string::npos)
        << second.err;
    const ToolRun done = Finish(first);
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(Run({"list", "setup"}).status, 0);
    // The names are those from before the first run, so its temporary file is gone and the refused
    // run left nothing either.
    EXPECT_EQ(Names(work), before);
}

class QorpackSignalTest : public QorpackOutputTest, public testing::WithParamInterface<int> {};

TEST_P(QorpackSignalTest, LeavesNoTemporaryAndTheOldOutput) {
    // A temporary folder of its own, empty at the start, so whatever appears in it comes from this
    // run.
    const std::string temp = prefix.Dir() + "/tmp";
    fs::create_directories(temp);
    WriteFile(At("payload/big.bin"), Incompressible(48 * kMiB));
    Put("setup", "old installer");
    const auto before = Names(work);

    const pid_t run = Start(InstallerArgs("setup"), {{"TMPDIR", temp}});
    ASSERT_TRUE(AppearsIn(temp, {})) << "the run's folder in the temporary folder";
    usleep(200000);  // its archive is being written
    kill(run, GetParam());

    // Finish gives the same number whether qorpack dies by the signal or exits with 128 plus its
    // number: 143 for SIGTERM, 130 for SIGINT, 129 for SIGHUP.
    EXPECT_EQ(Finish(run).status, 128 + GetParam());
    EXPECT_EQ(Names(temp), std::vector<std::string>{});
    EXPECT_EQ(Names(work), before);
    EXPECT_EQ(ReadFile(At("setup")), "old installer");
}

// Builds test names from the first four letters of the signal's description and its number, for
// example Term15, because a test name may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Signals, QorpackSignalTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(strsignal(info.param)).substr(0, 4) + std::to_string(info.param); });

TEST_F(QorpackOutputTest, AFullDiskNamesTheOutputAndTheReasonAndKeepsTheOldOutput) {
    qor::test::SmallTmpfs disk(At("full"), "1m");
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    Put("full/setup.qsm", "old package");
    // Lies in the work folder, outside the 1 MiB disk, so the source is readable in full and only
    // the 4 MiB output runs out of space.
    Put("big", Pattern(4 * kMiB));

    const ToolRun run = Run({"build", "-o", "full/setup.qsm", "big"});

    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("qorpack: Cannot write file full/setup.qsm: No space left on device"), std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFile(At("full/setup.qsm")), "old package");
    // The temporary file was on the full disk beside the output, and it has to be removed after
    // the failure too.
    EXPECT_EQ(Names(At("full")), std::vector<std::string>{"setup.qsm"});
}

// A source that cannot be read says so and why: no "shrank", no library text.
TEST_F(QorpackOutputTest, AnUnreadableSourceIsNamedWithTheReason) {
    std::vector<std::string> wrapper;
    if (geteuid() == 0) {
        // Root reads every file: the run goes as nobody.
        wrapper = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        // The other user must be able to pass through the prefix and to create files in the work
        // folder; otherwise the runs would fail for that reason and not because of the locked
        // sources.
        fs::permissions(prefix.Dir(), fs::perms(0755));
        fs::permissions(work, fs::perms(0777));
    }
    WriteFile(At("payload/secret.txt"), "secret");
    fs::permissions(At("payload/secret.txt"), fs::perms::none);
    Put("secret", "secret");
    fs::permissions(At("secret"), fs::perms::none);
    fs::create_directories(At("folder/locked"));
    // A folder without permissions cannot be listed, so this failure arises while sources are
    // collected, before any file is opened.
    fs::permissions(At("folder/locked"), fs::perms::none);

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {InstallerArgs("setup"), "qorpack: Cannot open file " + At("payload/secret.txt") + ": Permission denied"},
        {{"build", "-o", "out", "secret"}, "qorpack: Cannot open file secret: Permission denied"},
        {{"installer", "--runtime", "system", "--sfx", "/bin/true", "--expander", "/bin/true", "--name", "App",
          "--from", "folder", "-o", "setup"},
         "qorpack: " + At("folder/locked") + ": Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ToolRun run = Run(c.args, {}, wrapper);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // A failed read must not be reported as a file that became shorter, and the next check
        // rejects the wording of the standard library's own filesystem exceptions.
        EXPECT_EQ(run.err.find("shrank"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("filesystem error"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(At("setup")));
    EXPECT_FALSE(fs::exists(At("out")));
}

// A file rewritten while it is packed would go in torn: part old, part new.
TEST_F(QorpackOutputTest, AFileChangedWhileItIsPackedFailsNamingIt) {
    const std::string big = At("payload/big.bin");
    WriteFile(big, Incompressible(16 * kMiB));
    // Set here and read by the writer thread, so a plain bool would be a data race.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // Opened without truncation: the file keeps its 16 MiB throughout, so its size alone
        // cannot give the change away.
        const int fd = open(big.c_str(), O_WRONLY);
        for (char value = 0; !done; ++value) {
            const std::string chunk(kMiB, value);
            // Each pass overwrites the same range with another byte value. The flag is checked
            // before every chunk, so the thread ends soon after the run does.
            for (std::size_t at = 0; at < 16 * kMiB && !done; at += kMiB) pwrite(fd, chunk.data(), chunk.size(), off_t(at));
        }
        close(fd);
    });
    const ToolRun run = Run(InstallerArgs("setup"));
    // Must come before the join, since the writer stops for no other reason.
    done = true;
    writer.join();

    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("qorpack: " + big + " changed while it was read"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(At("setup")));
}

struct ShowRefusalCase {
    std::string label;
    std::string bytes;
};

class QorpackShowTest : public QorpackOutputTest, public testing::WithParamInterface<ShowRefusalCase> {};

TEST_P(QorpackShowTest, RefusesWhatIsNeitherPackageNorScript) {
    Put("file", GetParam().bytes);
    const ToolRun run = Run({"show", "file"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("qorpack: file: neither a package, an installer nor an install script"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
    // The message names the file and must not repeat its contents, or the escape sequences of the
    // ControlBytes case would reach the terminal.
    EXPECT_FALSE(HasControlBytes(run.err));
}

// The first case is an executable with nothing appended. ControlBytes begins with a line that
// could be a script's, so recognizing a script takes more than its first line.
INSTANTIATE_TEST_SUITE_P(
    Files, QorpackShowTest,
    testing::Values(ShowRefusalCase{"Executable", ReadFile("/bin/true")},
                    ShowRefusalCase{"ControlBytes", "App\r\n\x1b[2J\x1b]0;owned\x07\r\n0\r\n"},
                    ShowRefusalCase{"PlainText", "Dear reader,\nthis is a letter.\n"},
                    ShowRefusalCase{"Empty", ""}),
    [](const auto& info) { return info.param.label; });

TEST_F(QorpackOutputTest, ShowPrintsScriptsAndWritesControlCharactersEscaped) {
    qor::TInstallScript script;
    script.AppName = "Shown App";
    // Holds the escape byte 0x1B, which a terminal would interpret as the start of a color
    // sequence.
    script.Caption = "Shown \x1b[31mSetup";
    script.ArchiveName = "app.tar";
    script.ShortcutGroup = "Shown";
    script.InstallFolder = "Shown App";
    Put("install.qis", qor::InstallScriptText(script));
    ASSERT_EQ(Run({"build", "-o", "package", "install.qis"}).status, 0);
    // The same script is shown once as a bare file and once from inside the package, and both have
    // to print alike.
    for (const std::string file : {"install.qis", "package"}) {
        SCOPED_TRACE(file);
        const ToolRun run = Run({"show", file});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("Application:      Shown App\n"), std::string::npos) << run.out;
        // Only the control byte is replaced, by the four characters \x1B; the rest of the sequence
        // stays as ordinary text.
        EXPECT_NE(run.out.find("Caption:          Shown \\x1B[31mSetup\n"), std::string::npos) << run.out;
        EXPECT_FALSE(HasControlBytes(run.out));
    }
}

}  // namespace
