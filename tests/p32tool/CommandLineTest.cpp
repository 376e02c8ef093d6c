// The batch command line: each command's result, and every failure ending
// with a non-zero code, one line on stderr and no output file left behind.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "p32/Composite.h"
#include "p32/P32.h"
#include "p32tool/CommandLine.h"
#include "p32tool/Pictures.h"
#include "platform/gfx/Canvas.h"
#include "tests/platform/FullDisk.h"
#include "tests/support/Pixels.h"
#include "tests/support/TempPrefix.h"

#ifndef P32TOOL_BINARY
// The fallback must be a string literal, since RunProgram joins it to its neighbours at compile
// time. A bare name like this one is looked up along PATH.
#define P32TOOL_BINARY "p32tool"
#endif

namespace fs = std::filesystem;

namespace qor {
namespace {

using test::Filled;

// A 4 × 3 colour picture and a grey alpha picture with every kind of alpha.
struct Pair {
    TBitmap colour = TBitmap(4, 3), alpha = TBitmap(4, 3);
    Pair() {
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                // Red grows with x and green with y, so swapped axes or channels show up in a
                // comparison. The largest values are 180 and 200, which fit a byte.
                colour.Canvas().SetPixel(x, y, RGB(60 * x, 100 * y, 200 - 50 * x));
                // x * 3 + y runs from 0 to 11 without repeating, so the twelve alphas differ: 0,
                // 23, 46 and so on up to 11 * 23 = 253.
                const int a = (x * 3 + y) * 23;
                // Grey matters for the round trip: merging keeps the red channel alone and the
                // alpha comes back as grey, so just a grey picture can return unchanged.
                alpha.Canvas().SetPixel(x, y, RGB(a, a, a));
            }
    }
};

// Gives each test a work folder holding a fresh colour.bmp and alpha.bmp. Run calls the command
// line inside the test process and catches its streams, while RunProgram starts the built program
// through the shell. Tests take a snapshot with Files or Contents once their inputs are written,
// run a command that must fail, and compare the folder with the snapshot.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = prefix.Dir() + "/work";
        fs::create_directories(dir);
        const Pair p;
        p.colour.SaveToFile(Path("colour.bmp"));
        p.alpha.SaveToFile(Path("alpha.bmp"));
    }

    std::string Path(const std::string& name) const { return dir + "/" + name; }

    int Run(std::vector<std::string> args) {
        // Both streams are emptied first, so they hold the text of the latest command alone. The
        // tests compare err as a whole, and text from an earlier run would break that.
        out.str({});
        err.str({});
        return RunCommandLine(args, out, err);
    }

    // The folder's files, to see that nothing was left behind.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        // A directory iterator promises no order, so without sorting two listings of the same
        // folder could compare unequal.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Every file of the folder with its bytes, to see that nothing changed.
    std::map<std::string, std::string> Contents() const {
        std::map<std::string, std::string> contents;
        // Entries that are not regular files are left out because reading a FIFO would block. The
        // check follows symlinks, so a link to a regular file counts with its target's bytes.
        // Subfolders are not entered.
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file()) contents[entry.path().filename().string()] = test::ReadFile(entry.path());
        return contents;
    }

    // Runs the program itself; its exit status, stderr in `err`. A guard
    // ends a run that blocks (status 124), so that it fails instead of hanging.
    int RunProgram(const std::vector<std::string>& args) {
        // Each argument is put in single quotes for the shell, so blanks are fine but an argument
        // must not itself contain a single quote.
        std::string command = "timeout 20 '" P32TOOL_BINARY "'";
        for (const auto& a : args) command += " '" + a + "'";
        // std::system returns a wait status, not an exit code, which is why the W macros unpack it
        // below. Exit code 1, for instance, arrives on Linux as 256.
        const int status = std::system((command + " 2>'" + Path("stderr.txt") + "'").c_str());
        err.str(test::ReadFile(Path("stderr.txt")));
        // The capture file lies in the work folder, so it has to go before the caller compares
        // Files with an earlier listing.
        fs::remove(Path("stderr.txt"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The pair merged into in.p32 and a hex text in.txt, as inputs.
    void WriteInputs() {
        // ASSERT_EQ needs a function that returns void, and a failure here leaves this helper
        // alone, not the test that called it.
        ASSERT_EQ(Run({"--merge", Path("colour.bmp"), Path("alpha.bmp"), "-o", Path("in.p32")}), 0) << err.str();
        test::WriteFile(Path("in.txt"), "2 x 1\nff 00\n");
    }

    // Each command writing to output (the first of --split's two).
    std::vector<std::vector<std::string>> CommandsWriting(const std::string& output) const {
        // Call WriteInputs first, since three of these commands read in.p32 or in.txt. The inputs
        // are all good, so when a command fails the output is the reason. The split also names
        // second.bmp, a second file that must stay untouched when the first output fails.
        return {
            {"--merge", Path("colour.bmp"), Path("alpha.bmp"), "-o", output},
            {"--split", Path("in.p32"), output, Path("second.bmp")},
            {"--composite", Path("in.p32"), "--background", "123456", "-o", output},
            {"--hex2bmp", Path("in.txt"), "-o", output},
        };
    }

    test::TempPrefix prefix;
    std::string dir;
    // Run fills both streams. RunProgram replaces err alone, so out then still holds what the last
    // Run wrote.
    std::ostringstream out, err;
};

TEST_F(CommandLineTest, MergeWritesThePairAndSplitGivesItBack) {
    ASSERT_EQ(Run({"--merge", Path("colour.bmp"), Path("alpha.bmp"), "-o", Path("out.p32")}), 0) << err.str();
    TBitmap colour, alpha;
    // The file is read with ReadP32 directly, so the merge is checked without relying on --split,
    // which is tested on the same file afterwards.
    ReadP32(Path("out.p32"), colour, alpha);
    const Pair p;
    EXPECT_TRUE(colour.SamePixels(p.colour));
    EXPECT_TRUE(alpha.SamePixels(p.alpha));

    ASSERT_EQ(Run({"--split", Path("out.p32"), Path("c.bmp"), Path("a.bmp")}), 0) << err.str();
    EXPECT_TRUE(LoadPicture24(Path("c.bmp")).SamePixels(p.colour));
    EXPECT_TRUE(LoadPicture24(Path("a.bmp")).SamePixels(p.alpha));
    // The bits per pixel of a BMP are a little-endian 16-bit number at byte 28. The length 2 is
    // spelled out because the second byte is NUL, which would otherwise end the string.
    EXPECT_EQ(test::ReadFile(Path("c.bmp")).substr(28, 2), std::string("\x18\0", 2));  // 24 bits
    EXPECT_TRUE(err.str().empty());

    // Written under a temporary name first, yet with the rights of any new file.
    const mode_t mask = umask(0);
    // The mask can be read through umask only by setting it, so it is put back at once; otherwise
    // files created later would get wider rights.
    umask(mask);
    // With a mask of 022 each output must have 0644. A temporary file made by mkstemp starts with
    // 0600, so a rename alone would fail this check.
    for (const char* name : {"out.p32", "c.bmp", "a.bmp"})
        EXPECT_EQ(unsigned(fs::status(Path(name)).permissions()), 0666u & ~unsigned(mask)) << name;
}

TEST_F(CommandLineTest, MergeTakesTheAlphaFromTheRedChannel) {
    // Red, green and blue all differ, so an alpha taken from another channel or from a mean of the
    // three could not come out as 77.
    Filled(4, 3, RGB(77, 0, 255)).SaveToFile(Path("red.bmp"));
    ASSERT_EQ(Run({"--merge", Path("colour.bmp"), Path("red.bmp"), "-o", Path("out.p32")}), 0) << err.str();
    TBitmap colour, alpha;
    ReadP32(Path("out.p32"), colour, alpha);
    EXPECT_TRUE(alpha.SamePixels(Filled(4, 3, RGB(77, 77, 77))));
}

TEST_F(CommandLineTest, CompositeBlendsOverTheColourByTheRule) {
    ASSERT_EQ(Run({"--merge", Path("colour.bmp"), Path("alpha.bmp"), "-o", Path("in.p32")}), 0) << err.str();
    // Two spellings of one colour, to show that the case of the digits does not matter. The pairs
    // are red, green and blue in that order: 12, ab, 9f.
    for (const std::string hex : {"12ab9F", "12AB9f"}) {
        ASSERT_EQ(Run({"--composite", Path("in.p32"), "--background", hex, "-o", Path("out.bmp")}), 0) << err.str();
        const Pair p;
        // CompositeP32 draws into the picture it is given, so the expected background is filled
        // afresh on each pass.
        TBitmap expected = Filled(4, 3, RGB(0x12, 0xab, 0x9f));
        CompositeP32(expected, {0, 0}, p.colour, p.alpha);
        EXPECT_TRUE(LoadPicture24(Path("out.bmp")).SamePixels(expected)) << hex;
    }
}

TEST_F(CommandLineTest, HexToBmpConvertsTheText) {
    test::WriteFile(Path("in.txt"), "3 x 2\n00 7f ff\n10 20 30\n");
    ASSERT_EQ(Run({"--hex2bmp", Path("in.txt"), "-o", Path("out.bmp")}), 0) << err.str();
    const TBitmap picture = LoadPicture24(Path("out.bmp"));
    ASSERT_EQ(picture.Width(), 3);
    // Values fill the picture row by row: the second of row 0 is 7f, or 127, and the third of row
    // 1 is 30, or 48.
    EXPECT_EQ(picture.Pixel(1, 0), RGB(127, 127, 127));
    EXPECT_EQ(picture.Pixel(2, 1), RGB(48, 48, 48));
}

// A picture 0 pixels wide keeps its height in the P32 header.
TEST_F(CommandLineTest, MergeAcceptsAnEmptyBmp) {
    // A bare 54-byte header: file size and pixel offset are both 0x36, the width is 0, the height
    // 5, with 24 bits per pixel. The length 30 is explicit because the literal is full of NUL
    // bytes.
    test::WriteFile(Path("empty.bmp"), std::string("BM\x36\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\0\0\0\0\x05\0\0\0\x01\0\x18\0", 30) +
                                           std::string(24, '\0'));
    ASSERT_EQ(Run({"--merge", Path("empty.bmp"), Path("empty.bmp"), "-o", Path("out.p32")}), 0) << err.str();
    // Two little-endian 32-bit numbers, width 0 and height 5, with no pixel bytes after them.
    EXPECT_EQ(test::ReadFile(Path("out.p32")), std::string("\0\0\0\0\x05\0\0\0", 8));
}

TEST_F(CommandLineTest, HelpAndVersion) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out.str().find("--merge COLOR ALPHA -o OUT.p32"), std::string::npos);
    EXPECT_EQ(Run({"--version"}), 0);
    // rfind with position 0 can match at the start alone, so this asks whether the text begins
    // with the name.
    EXPECT_EQ(out.str().rfind("p32tool ", 0), 0u);
}

TEST_F(CommandLineTest, FailuresSayWhyAndLeaveNoOutput) {
    test::WriteFile(Path("bad.txt"), "2 x 2\n00 01 02");
    // A header promising 2 × 2 pixels with nothing behind it.
    test::WriteFile(Path("bad.p32"), std::string("\x02\0\0\0\x02\0\0\0", 8));
    Filled(2, 2, clWhite).SaveToFile(Path("small.bmp"));
    test::WriteFile(Path("keep.p32"), "keep me");
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // Code 1 means that the work failed, code 2 that the command line itself was wrong. The
    // composite cases with code 2 name an x.p32 that does not exist, so they also show that the
    // options are checked before the input is opened.
    const Case cases[] = {
        {{"--merge", Path("missing.bmp"), Path("alpha.bmp"), "-o", Path("x.p32")}, 1, "Cannot open file"},
        {{"--merge", Path("colour.bmp"), Path("bad.txt"), "-o", Path("x.p32")}, 1, "Unknown picture file extension"},
        {{"--merge", Path("colour.bmp"), Path("small.bmp"), "-o", Path("keep.p32")}, 1, "is smaller than"},
        {{"--merge", Path("colour.bmp"), Path("alpha.bmp"), "-o", dir + "/no/such/x.p32"}, 1, "Cannot create file"},
        {{"--split", Path("bad.p32"), Path("c.bmp"), Path("a.bmp")}, 1, "not a P32 picture"},
        {{"--split", Path("missing.p32"), Path("c.bmp"), Path("a.bmp")}, 1, "Cannot open file"},
        {{"--composite", Path("bad.p32"), "--background", "000000", "-o", Path("x.bmp")}, 1, "not a P32 picture"},
        {{"--composite", Path("x.p32"), "--background", "12345", "-o", Path("x.bmp")}, 2, "six hexadecimal digits"},
        {{"--composite", Path("x.p32"), "--background", "#123456", "-o", Path("x.bmp")}, 2, "six hexadecimal digits"},
        {{"--composite", Path("x.p32"), "-o", Path("x.bmp")}, 2, "needs --background"},
        {{"--hex2bmp", Path("bad.txt"), "-o", Path("x.bmp")}, 1, "holds fewer than the 4 values"},
        {{"--hex2bmp", Path("missing.txt"), "-o", Path("x.bmp")}, 1, "Cannot open file"},
        {{"--hex2bmp", Path("bad.txt")}, 2, "needs -o OUT"},
        {{"--merge", Path("colour.bmp"), "-o", Path("x.p32")}, 2, "takes 2 file names"},
        {{"--merge", Path("colour.bmp"), Path("alpha.bmp"), "-o"}, 2, "-o needs a value"},
        {{"--split", Path("bad.p32"), Path("c.bmp"), Path("a.bmp"), "-x"}, 2, "unknown option -x"},
        {{"--frobnicate"}, 2, "unknown command --frobnicate"},
    };
    // Taken after the bad inputs are written, so that they count as part of the folder and only
    // what a command adds or removes makes a difference.
    const std::vector<std::string> before = Files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.message);
        EXPECT_EQ(Run(c.args), c.code);
        const std::string message = err.str();
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(message.rfind("p32tool: ", 0), 0u) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_TRUE(out.str().empty());
        EXPECT_EQ(Files(), before);
        // Files compares names only, so the bytes of the existing output are checked separately.
        EXPECT_EQ(test::ReadFile(Path("keep.p32")), "keep me");
    }
}

// The program itself: batch work needs no window and reports through the
// exit code; a picture merged by it is composited by it exactly by the rule.
TEST_F(CommandLineTest, TheProgramRunsTheSameCommands) {
    const std::string tool = P32TOOL_BINARY;
    const auto run = [&](const std::string& args) {
        // The raw wait status is returned, which is good only for comparing with 0. Arguments are
        // not quoted here, so the paths must hold no blanks. Each call overwrites stderr.txt.
        return std::system((tool + " " + args + " 2>" + Path("stderr.txt")).c_str());
    };
    ASSERT_EQ(run("--merge " + Path("colour.bmp") + " " + Path("alpha.bmp") + " -o " + Path("p.p32")), 0);
    ASSERT_EQ(run("--composite " + Path("p.p32") + " --background 336699 -o " + Path("c.bmp")), 0);
    const Pair p;
    TBitmap expected = Filled(4, 3, RGB(0x33, 0x66, 0x99));
    CompositeP32(expected, {0, 0}, p.colour, p.alpha);
    EXPECT_TRUE(LoadPicture24(Path("c.bmp")).SamePixels(expected));
    EXPECT_NE(run("--composite " + Path("p.p32") + " --background nope -o " + Path("d.bmp")), 0);
    EXPECT_NE(test::ReadFile(Path("stderr.txt")).find("six hexadecimal digits"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("d.bmp")));
}

TEST_F(CommandLineTest, OutputsThatAreNoRegularFileAreRefusedAndLeftAlone) {
    WriteInputs();
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    // A relative link target is resolved from the link's own folder, so "fifo" means the one
    // beside it.
    fs::create_symlink("fifo", Path("link-to-fifo"));
    fs::create_directory(Path("folder"));
    struct Target {
        std::string name;
        std::string kind;
        // Contents passes over anything that is not a regular file, so each target brings its own
        // check. For the link, is_symlink looks at the link itself and is_fifo at what it points
        // to, so both must have survived.
        std::function<bool(const fs::path&)> unchanged;
    };
    std::vector<Target> targets = {
        {"fifo", "a FIFO", [](const fs::path& p) { return fs::is_fifo(p); }},
        {"link-to-fifo", "a FIFO", [](const fs::path& p) { return fs::is_symlink(p) && fs::is_fifo(p); }},
        {"folder", "a folder", [](const fs::path& p) { return fs::is_directory(p) && fs::is_empty(p); }},
    };
    // A device of the null device's numbers, where the user may make one.
    if (::mknod(Path("device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        targets.push_back({"device", "a device", [](const fs::path& p) { return fs::is_character_file(p); }});
    const auto before = Contents();
    for (const Target& t : targets)
        for (const auto& args : CommandsWriting(Path(t.name))) {
            SCOPED_TRACE(args[0] + " -> " + t.name);
            // Run has no time limit. Opening a FIFO for writing waits for a reader, so the kind of
            // the output has to be found out without such an open, or this test would hang.
            EXPECT_EQ(Run(args), 1);
            EXPECT_EQ(err.str(), "p32tool: Cannot create file " + Path(t.name) + ": it is " + t.kind +
                                     ", not a regular file\n");
            EXPECT_TRUE(t.unchanged(Path(t.name)));
            // This also catches a split that refuses its first output but still writes second.bmp.
            EXPECT_EQ(Contents(), before);
        }
}

TEST_F(CommandLineTest, ASymlinkOutputIsFollowedAndItsTargetReplaced) {
    WriteInputs();
    fs::create_directory(Path("real"));
    test::WriteFile(Path("real/target.p32"), "old");
    fs::create_symlink("real/target.p32", Path("link.p32"));
    ASSERT_EQ(Run({"--merge", Path("colour.bmp"), Path("alpha.bmp"), "-o", Path("link.p32")}), 0) << err.str();
    // Renaming a finished file onto the link's own name would replace the link, so the new file
    // has to go to the path the link leads to.
    EXPECT_TRUE(fs::is_symlink(Path("link.p32")));
    // in.p32 was merged from the same pair, so the bytes must be equal.
    EXPECT_EQ(test::ReadFile(Path("real/target.p32")), test::ReadFile(Path("in.p32")));
    // One entry means that no temporary file stays beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("real")), fs::directory_iterator()), 1);
}

// The same file by device and inode, whatever its name.
TEST_F(CommandLineTest, AnOutputThatIsAnInputIsRefused) {
    WriteInputs();
    ASSERT_EQ(::link(Path("colour.bmp").c_str(), Path("hard.bmp").c_str()), 0);
    fs::create_symlink("in.p32", Path("soft.p32"));
    // The output is named in different ways: by the same path, a hard link, a path with "/./" in
    // it, and a symlink on either the input or the output side. Both output positions of --split
    // are tried.
    const std::vector<std::vector<std::string>> cases = {
        {"--merge", Path("colour.bmp"), Path("alpha.bmp"), "-o", Path("colour.bmp")},
        {"--merge", Path("colour.bmp"), Path("alpha.bmp"), "-o", Path("hard.bmp")},
        {"--merge", Path("colour.bmp"), Path("alpha.bmp"), "-o", dir + "/./alpha.bmp"},
        {"--composite", Path("in.p32"), "--background", "000000", "-o", Path("in.p32")},
        {"--composite", Path("soft.p32"), "--background", "000000", "-o", Path("in.p32")},
        {"--hex2bmp", Path("in.txt"), "-o", Path("in.txt")},
        {"--split", Path("in.p32"), Path("in.p32"), Path("a.bmp")},
        {"--split", Path("in.p32"), Path("c.bmp"), Path("soft.p32")},
    };
    const auto before = Contents();
    for (const auto& args : cases) {
        // The outputs of --split are its last two arguments; the other commands have a single
        // output at the end.
        SCOPED_TRACE(args[0] + " -> " + (args[0] == "--split" ? args[2] + " " + args[3] : args.back()));
        EXPECT_EQ(Run(args), 1);
        EXPECT_NE(err.str().find(": it is one of the inputs\n"), std::string::npos) << err.str();
        EXPECT_EQ(Contents(), before);
    }
}

// A write that fails (here the file size limit, as a full disk would) ends
// in exit 1 with the output's name and the reason, and the old file stays.
TEST_F(CommandLineTest, AFailedWriteKeepsTheOldOutput) {
    WriteInputs();
    test::WriteFile(Path("old.out"), "old output");
    // The second output of --split exists beforehand too, so Contents shows whether a failure on
    // the first one leaves it alone.
    test::WriteFile(Path("second.bmp"), "old second");
    const auto before = Contents();
    for (const auto& args : CommandsWriting(Path("old.out"))) {
        SCOPED_TRACE(args[0]);
        int code = 0;
        {
            // Sixteen bytes are too few for any of these outputs; a BMP header alone takes 54. The
            // inner block ends the limit's life before the checks run, which is why code is
            // declared outside it.
            test::FileSizeLimit limit(16);
            code = Run(args);
        }
        EXPECT_EQ(code, 1);
        EXPECT_EQ(err.str(), "p32tool: Cannot write file " + Path("old.out") + ": File too large\n");
        EXPECT_EQ(Contents(), before);
    }
}

TEST_F(CommandLineTest, TheProgramReportsAFullDisk) {
    test::SmallTmpfs disk(Path("small"));
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    std::string text = "200 x 200\n";
    // 40000 values, which as a 24-bit BMP would take 54 + 40000 * 3 = 120054 bytes. The text
    // itself lies in the work folder, off the small disk.
    for (int i = 0; i < 200 * 200; ++i) text += "7f ";
    test::WriteFile(Path("big.txt"), text);
    test::WriteFile(Path("small/out.bmp"), "old picture");
    EXPECT_EQ(RunProgram({"--hex2bmp", Path("big.txt"), "-o", Path("small/out.bmp")}), 1);
    EXPECT_EQ(err.str(), "p32tool: Cannot write file " + Path("small/out.bmp") + ": No space left on device\n");
    EXPECT_EQ(test::ReadFile(Path("small/out.bmp")), "old picture");
    // Only the old picture may remain: a partly written temporary file would be a second entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("small")), fs::directory_iterator()), 1);
}

// Reading a FIFO would wait for a writer for ever.
TEST_F(CommandLineTest, TheProgramRefusesAFifoAsInput) {
    WriteInputs();
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    const std::vector<std::vector<std::string>> cases = {
        {"--merge", Path("fifo"), Path("alpha.bmp"), "-o", Path("x.p32")},
        {"--merge", Path("colour.bmp"), Path("fifo"), "-o", Path("x.p32")},
        {"--split", Path("fifo"), Path("c.bmp"), Path("a.bmp")},
        {"--composite", Path("fifo"), "--background", "000000", "-o", Path("x.bmp")},
        {"--hex2bmp", Path("fifo"), "-o", Path("x.bmp")},
    };
    const auto before = Files();
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2]);
        // These cases use the real program because of its time guard: a command that blocks on the
        // FIFO ends with 124 instead of 1.
        EXPECT_EQ(RunProgram(args), 1);
        EXPECT_EQ(err.str(), "p32tool: Cannot open file " + Path("fifo") + ": it is a FIFO, not a regular file\n");
        EXPECT_EQ(Files(), before);
    }
}

// A 20 × 10 BMP cut short, or whose pixels start past its end, would merge
// whatever memory held; it is refused and nothing is written.
TEST_F(CommandLineTest, MergeRefusesABmpCutShort) {
    Filled(20, 10, RGB(1, 2, 3)).SaveToFile(Path("whole.bmp"));
    const std::string whole = test::ReadFile(Path("whole.bmp"));
    // A row of 20 pixels takes 60 bytes, already a multiple of 4, so there is no padding and the
    // file has 54 + 600 = 654 bytes.
    ASSERT_EQ(whole.size(), 54u + 10 * 60);
    std::string pastTheEnd = whole;
    // Bytes 10 to 13 hold the pixel offset, lowest byte first. It was 54, so the two upper bytes
    // are already 0 and the result is 0x7fff, far beyond the 654 bytes.
    pastTheEnd[10] = char(0xff), pastTheEnd[11] = char(0x7f);  // pixels from byte 32767
    const std::map<std::string, std::string> cases = {
        {"cut at 100 bytes", whole.substr(0, 100)},
        {"one byte short", whole.substr(0, whole.size() - 1)},
        {"pixels past the end", pastTheEnd},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        test::WriteFile(Path("cut.bmp"), bytes);
        EXPECT_EQ(Run({"--merge", Path("cut.bmp"), Path("alpha.bmp"), "-o", Path("x.p32")}), 1);
        // The message matters as much as the code here: alpha.bmp is smaller than 20 × 10, which
        // is itself a reason for exit 1, so the text has to show that the cut file was the cause.
        EXPECT_EQ(err.str().rfind("p32tool: " + Path("cut.bmp") + ": file cut short", 0), 0u) << err.str();
        EXPECT_FALSE(fs::exists(Path("x.p32")));
    }
}

TEST_F(CommandLineTest, SplitRefusesWhatIsNoP32Picture) {
    // Read as a header these bytes give width 0 and height 0, with 12 bytes left over that belong
    // to no picture.
    test::WriteFile(Path("zeros.p32"), std::string(20, '\0'));
    for (const std::string name : {"colour.bmp", "zeros.p32"}) {
        SCOPED_TRACE(name);
        const auto before = Files();
        EXPECT_EQ(Run({"--split", Path(name), Path("c.bmp"), Path("a.bmp")}), 1);
        EXPECT_NE(err.str().find(Path(name) + " is not a P32 picture"), std::string::npos) << err.str();
        EXPECT_EQ(Files(), before);
    }
}

}  // namespace
}  // namespace qor
