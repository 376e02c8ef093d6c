// The batch command line: each command's result, and every failure ending
// with a non-zero code, one line on stderr and no output file left behind.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "p32/Composite.h"
#include "p32/P32.h"
#include "p32tool/CommandLine.h"
#include "p32tool/Pictures.h"
#include "platform/gfx/Canvas.h"
#include "tests/support/Pixels.h"
#include "tests/support/TempPrefix.h"

#ifndef P32TOOL_BINARY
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
                colour.Canvas().SetPixel(x, y, RGB(60 * x, 100 * y, 200 - 50 * x));
                const int a = (x * 3 + y) * 23;
                alpha.Canvas().SetPixel(x, y, RGB(a, a, a));
            }
    }
};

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
        out.str({});
        err.str({});
        return RunCommandLine(args, out, err);
    }

    // The folder's files, to see that nothing was left behind.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempPrefix prefix;
    std::string dir;
    std::ostringstream out, err;
};

TEST_F(CommandLineTest, MergeWritesThePairAndSplitGivesItBack) {
    ASSERT_EQ(Run({"--merge", Path("colour.bmp"), Path("alpha.bmp"), "-o", Path("out.p32")}), 0) << err.str();
    TBitmap colour, alpha;
    ReadP32(Path("out.p32"), colour, alpha);
    const Pair p;
    EXPECT_TRUE(colour.SamePixels(p.colour));
    EXPECT_TRUE(alpha.SamePixels(p.alpha));

    ASSERT_EQ(Run({"--split", Path("out.p32"), Path("c.bmp"), Path("a.bmp")}), 0) << err.str();
    EXPECT_TRUE(LoadPicture24(Path("c.bmp")).SamePixels(p.colour));
    EXPECT_TRUE(LoadPicture24(Path("a.bmp")).SamePixels(p.alpha));
    EXPECT_EQ(test::ReadFile(Path("c.bmp")).substr(28, 2), std::string("\x18\0", 2));  // 24 bits
    EXPECT_TRUE(err.str().empty());

    // Written under a temporary name first, yet with the rights of any new file.
    const mode_t mask = umask(0);
    umask(mask);
    for (const char* name : {"out.p32", "c.bmp", "a.bmp"})
        EXPECT_EQ(unsigned(fs::status(Path(name)).permissions()), 0666u & ~unsigned(mask)) << name;
}

TEST_F(CommandLineTest, MergeTakesTheAlphaFromTheRedChannel) {
    Filled(4, 3, RGB(77, 0, 255)).SaveToFile(Path("red.bmp"));
    ASSERT_EQ(Run({"--merge", Path("colour.bmp"), Path("red.bmp"), "-o", Path("out.p32")}), 0) << err.str();
    TBitmap colour, alpha;
    ReadP32(Path("out.p32"), colour, alpha);
    EXPECT_TRUE(alpha.SamePixels(Filled(4, 3, RGB(77, 77, 77))));
}

TEST_F(CommandLineTest, CompositeBlendsOverTheColourByTheRule) {
    ASSERT_EQ(Run({"--merge", Path("colour.bmp"), Path("alpha.bmp"), "-o", Path("in.p32")}), 0) << err.str();
    for (const std::string hex : {"12ab9F", "12AB9f"}) {
        ASSERT_EQ(Run({"--composite", Path("in.p32"), "--background", hex, "-o", Path("out.bmp")}), 0) << err.str();
        const Pair p;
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
    EXPECT_EQ(picture.Pixel(1, 0), RGB(127, 127, 127));
    EXPECT_EQ(picture.Pixel(2, 1), RGB(48, 48, 48));
}

TEST_F(CommandLineTest, MergeAcceptsAnEmptyBmp) {
    test::WriteFile(Path("empty.bmp"), std::string("BM\x36\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\0\0\0\0\x05\0\0\0\x01\0\x18\0", 30) +
                                           std::string(24, '\0'));
    ASSERT_EQ(Run({"--merge", Path("empty.bmp"), Path("empty.bmp"), "-o", Path("out.p32")}), 0) << err.str();
    EXPECT_EQ(test::ReadFile(Path("out.p32")), std::string(8, '\0'));
}

TEST_F(CommandLineTest, HelpAndVersion) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out.str().find("--merge COLOR ALPHA -o OUT.p32"), std::string::npos);
    EXPECT_EQ(Run({"--version"}), 0);
    EXPECT_EQ(out.str().rfind("p32tool ", 0), 0u);
}

TEST_F(CommandLineTest, FailuresSayWhyAndLeaveNoOutput) {
    test::WriteFile(Path("bad.txt"), "2 x 2\n00 01 02");
    test::WriteFile(Path("bad.p32"), std::string("\x02\0\0\0\x02\0\0\0", 8));
    Filled(2, 2, clWhite).SaveToFile(Path("small.bmp"));
    test::WriteFile(Path("keep.p32"), "keep me");
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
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
        EXPECT_EQ(test::ReadFile(Path("keep.p32")), "keep me");
    }
}

// The program itself: batch work needs no window and reports through the
// exit code; a picture merged by it is composited by it exactly by the rule.
TEST_F(CommandLineTest, TheProgramRunsTheSameCommands) {
    const std::string tool = P32TOOL_BINARY;
    const auto run = [&](const std::string& args) {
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

}  // namespace
}  // namespace qor
