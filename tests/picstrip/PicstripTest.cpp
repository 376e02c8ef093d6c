// The picture-data stripper: the copy on its own, and the window that does
// it when shown.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "picstrip/PictureData.h"
#include "picstrip/Unit1.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/Exceptions.h"
#include "platform/win/OutputFile.h"
#include "tests/platform/FullDisk.h"
#include "tests/support/TempPrefix.h"

namespace qor::picstrip {
namespace {

namespace fs = std::filesystem;

// The bytes step by 7, and i / 256 shifts each run of 256 by one: byte 0 is 0 and byte 256 is 1. A
// copy with a block lost or swapped therefore shows, which a plain repeating pattern could hide.
std::string Bytes(std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = char((i * 7 + i / 256) & 0xFF);
    return bytes;
}

class PicstripTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The input and output names are relative, so each test works in a folder of its own.
        // TearDown steps back out before prefix_ is destroyed.
        previous_ = fs::current_path();
        fs::current_path(prefix_.Dir());
    }
    void TearDown() override { fs::current_path(previous_); }

    static std::string Read(const std::string& name) { return test::ReadFile(name); }
    static void Write(const std::string& name, const std::string& bytes) {
        test::WriteFile(fs::absolute(name), bytes);
    }

private:
    test::TempPrefix prefix_;
    fs::path previous_;
};

TEST_F(PicstripTest, CopiesEverythingAfterTheHeader) {
    // Four bytes are the header alone and give an empty output. The largest size is no round
    // number, so a copy in blocks has to handle a part-filled last one.
    for (std::size_t n : {4, 5, 6, 1000, 3 * 1024 * 1024 + 17}) {
        const std::string input = Bytes(n);
        Write(kInputName, input);
        StripHeader(kInputName, kOutputName);
        EXPECT_EQ(Read(kOutputName), input.substr(4)) << n;
        EXPECT_EQ(Read(kInputName), input) << n;
    }
}

TEST_F(PicstripTest, ReplacesALongerOutput) {
    // The old output is 5000 bytes and the new one 8, so writing over it without shortening would
    // leave a tail.
    Write(kOutputName, Bytes(5000));
    Write(kInputName, "HEADBM-short");
    StripHeader(kInputName, kOutputName);
    EXPECT_EQ(Read(kOutputName), "BM-short");
}

TEST_F(PicstripTest, InputShorterThanTheHeaderWritesNothing) {
    for (std::size_t n : {0, 1, 3}) {
        // Removes what an earlier pass might have left, so that the check for no output holds for
        // this size alone.
        fs::remove(kOutputName);
        Write(kInputName, Bytes(n));
        try {
            StripHeader(kInputName, kOutputName);
            FAIL() << n << " bytes stripped";
        } catch (const Exception& error) {
            EXPECT_EQ(std::string(error.what()), "image1picturedata.bmp holds " + std::to_string(n) +
                                                     " bytes, fewer than its 4-byte header; i1pd.bmp was not written");
        }
        EXPECT_FALSE(fs::exists(kOutputName)) << n;
    }
    // An output made before stays as it was.
    Write(kOutputName, "earlier");
    // The input is still the 3-byte file of the loop's last pass.
    EXPECT_THROW(StripHeader(kInputName, kOutputName), Exception);
    EXPECT_EQ(Read(kOutputName), "earlier");
}

TEST_F(PicstripTest, MissingInputCreatesNoOutput) {
    try {
        StripHeader(kInputName, kOutputName);
        FAIL() << "no error";
    } catch (const EFOpenError& error) {
        EXPECT_STREQ(error.what(), "Cannot open file image1picturedata.bmp");
    }
    // The input has to be opened before the output is touched, or an empty output would be left
    // here.
    EXPECT_FALSE(fs::exists(kOutputName));
}

TEST_F(PicstripTest, OutputThatCannotBeCreated) {
    Write(kInputName, Bytes(100));
    // A folder under the output's name can't be opened for writing or replaced by a file.
    fs::create_directory(kOutputName);
    try {
        StripHeader(kInputName, kOutputName);
        FAIL() << "no error";
    } catch (const EFCreateError& error) {
        EXPECT_STREQ(error.what(), "Cannot create file i1pd.bmp: it is a folder, not a regular file");
    }
}

// The folder's names, to see that no temporary file is left.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
    // A folder is listed in no fixed order, so the names are sorted for comparison with a list.
    std::sort(names.begin(), names.end());
    return names;
}

// A failed write (the file size limit standing in for a full disk) names the
// output and the reason; the good output of an earlier run stays whole.
TEST_F(PicstripTest, AFailedWriteKeepsTheOldOutput) {
    Write(kInputName, Bytes(100 * 1024));
    Write(kOutputName, "a good picture from before");
    try {
        // The limit ends with the try block, before the handler and the checks run. The input was
        // written earlier, as its 100 KB would break the limit of 4096 bytes too.
        test::FileSizeLimit limit(4096);
        StripHeader(kInputName, kOutputName);
        ADD_FAILURE() << "written beyond the limit";
    } catch (const EOutputError& error) {
        EXPECT_STREQ(error.what(), "Cannot write file i1pd.bmp: File too large");
    }
    EXPECT_EQ(Read(kOutputName), "a good picture from before");
    // Exactly these two names may remain; a temporary file of the broken write would be a third.
    EXPECT_EQ(Names(), (std::vector<std::string>{kOutputName, kInputName}));
}

// A FIFO as input would block the copy for ever once no writer holds it;
// here the test holds the other end, so an unguarded reader would not block.
TEST_F(PicstripTest, AFifoIsRefusedAsInputAndAsOutput) {
    ASSERT_EQ(::mkfifo(kInputName, 0644), 0);
    // Opening for both reading and writing keeps the test from waiting for a second party, and
    // makes it a writer that holds the FIFO open.
    const int fifo = ::open(kInputName, O_RDWR | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    // With these eight bytes waiting, a reader without the check would find a header and data and
    // carry on, so the test fails instead of hanging.
    ASSERT_EQ(::write(fifo, "HEADdata", 8), 8);
    try {
        StripHeader(kInputName, kOutputName);
        ADD_FAILURE() << "read a FIFO";
    } catch (const EInputRefused& error) {
        EXPECT_STREQ(error.what(), "Cannot open file image1picturedata.bmp: it is a FIFO, not a regular file");
    }
    ::close(fifo);
    EXPECT_FALSE(fs::exists(kOutputName));

    fs::remove(kInputName);
    Write(kInputName, "HEADdata");
    ASSERT_EQ(::mkfifo(kOutputName, 0644), 0);
    try {
        StripHeader(kInputName, kOutputName);
        ADD_FAILURE() << "wrote into a FIFO";
    } catch (const EOutputRefused& error) {
        EXPECT_STREQ(error.what(), "Cannot create file i1pd.bmp: it is a FIFO, not a regular file");
    }
    // The refusal must also leave the FIFO in place and not swap it for a regular file.
    EXPECT_TRUE(fs::is_fifo(kOutputName));
}

// i1pd.bmp as a symlink: followed, its target replaced; but never the input.
TEST_F(PicstripTest, ASymlinkOutputIsFollowedButNeverToTheInput) {
    Write(kInputName, "HEADpicture");
    // The target doesn't exist yet, so the link dangles until the first strip creates the file
    // behind it.
    fs::create_symlink("target.bmp", kOutputName);
    StripHeader(kInputName, kOutputName);
    EXPECT_TRUE(fs::is_symlink(kOutputName));
    EXPECT_EQ(Read("target.bmp"), "picture");

    fs::remove(kOutputName);
    // Now the output leads back to the input. Writing through it would destroy the data being
    // read, so the two names must be compared by the file they reach.
    fs::create_symlink(kInputName, kOutputName);
    try {
        StripHeader(kInputName, kOutputName);
        ADD_FAILURE() << "wrote over its input";
    } catch (const EOutputRefused& error) {
        EXPECT_STREQ(error.what(), "Cannot create file i1pd.bmp: it is one of the inputs");
    }
    EXPECT_EQ(Read(kInputName), "HEADpicture");
}

// The figure is the highest memory use of the process so far, in kilobytes on Linux. It never
// falls, so only a difference of two readings says something about the code between them.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(PicstripTest, MemoryDoesNotGrowWithTheFile) {
    // 96 MiB, six times the 16 MiB of growth allowed below, so holding the whole file in memory
    // would stand out.
    constexpr std::int64_t kSize = std::int64_t{96} << 20;
    {
        // Sparse: the disk holds next to nothing, reading gives zeros.
        std::ofstream(kInputName, std::ios::binary) << "HEAD";
        // The stream above is a temporary, closed at the end of its statement, so the header is on
        // disk before the file is stretched.
        fs::resize_file(kInputName, kSize);
    }
    const long before = PeakKilobytes();
    StripHeader(kInputName, kOutputName);
    EXPECT_EQ(std::int64_t(fs::file_size(kOutputName)), kSize - 4);
    EXPECT_LT(PeakKilobytes() - before, 16 * 1024) << "kilobytes more at the peak";
}

// The real program, offscreen: it strips at start and its window stays open
// until it is ended from outside (timeout's status 124).
TEST_F(PicstripTest, RealProgramStripsAndStaysOpen) {
    // The text is split because B is a hex digit: written in one piece, \x44B would be read as a
    // single escape.
    Write(kInputName, "\x11\x22\x33\x44" "BM picture");
    // The program inherits the test's folder, so it finds the input there and its own messages
    // land in out and err beside it.
    const int status = std::system("timeout 3 '" PICSTRIP_BIN "' >out 2>err");
    // The exit status is meaningful only if the shell ended normally, so this is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 124) << Read("err");
    EXPECT_EQ(Read(kOutputName), "BM picture");
}

class PicstripWindowTest : public PicstripTest {
protected:
    void SetUp() override {
        // The base class comes first, as it moves into the scratch folder where the form will look
        // for its files.
        PicstripTest::SetUp();
        auto scripted = std::make_unique<TScriptedDialogs>();
        dialogs = scripted.get();
        SetDialogs(std::move(scripted));
        app = std::make_unique<TApplication>(argc, argv);
        // The form is created but not shown, because showing it starts the strip and the tests
        // must write the input first.
        form = app->CreateForm<TForm1>();
    }
    void TearDown() override {
        // Taken down in reverse: the application first, while the dialogs still exist, and the
        // folder last.
        app.reset();
        SetDialogs(std::make_unique<TScriptedDialogs>());
        PicstripTest::TearDown();
    }

    // As the loop shows the main form at start: a failure goes to the error box.
    void ShowAtStart() { GuardedCall([this] { form->Show(); }); }

    // Held as members because the application refers to them throughout its life; arg0 has room
    // for eight letters and the terminator.
    int argc = 1;
    char arg0[9] = "picstrip";
    char* argv[2] = {arg0, nullptr};
    TScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TApplication> app;
    TForm1* form = nullptr;
};

TEST_F(PicstripWindowTest, ShowingTheWindowStripsAndLeavesItOpenAndEmpty) {
    Write(kInputName, "\x01\x02\x03\x04" "BMdata");
    ShowAtStart();
    EXPECT_EQ(Read(kOutputName), "BMdata");
    // No box at all was asked for, so a successful strip is silent.
    EXPECT_TRUE(dialogs->Asked().empty());
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(form->Widget()->isVisible());
    EXPECT_EQ(form->ControlCount(), 0);
    EXPECT_EQ(form->Caption(), "Form1");
    EXPECT_EQ(form->Width(), 688);  // 696 by 480 with the frame and caption
    EXPECT_EQ(form->Height(), 453);
}

TEST_F(PicstripWindowTest, ErrorsGoToTheErrorBoxAndTheWindowStillOpens) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string message;
    };
    // The order matters: the first case relies on a folder with no input yet, and the second then
    // creates it. The expected texts end in a full stop, which the error box adds to the
    // exception's message.
    const Case cases[] = {
        {"missing input", [] {}, "Cannot open file image1picturedata.bmp."},
        {"output a folder",
         [] {
             Write(kInputName, Bytes(10));
             fs::create_directory(kOutputName);
         },
         "Cannot create file i1pd.bmp: it is a folder, not a regular file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        // The strip runs when the form is shown, so it has to be hidden between the cases for Show
        // to start another.
        form->Hide();
        // Messages pile up over the cases, so each is measured against the count just before it.
        const std::size_t asked = dialogs->Asked().size();
        ShowAtStart();
        ASSERT_EQ(dialogs->Asked().size(), asked + 1);
        EXPECT_EQ(dialogs->Asked().back().Text, c.message);
        EXPECT_EQ(dialogs->Asked().back().Flags, unsigned(MB_OK | MB_ICONERROR));
        EXPECT_TRUE(form->Widget()->isVisible());
    }
}

TEST_F(PicstripWindowTest, AFailedWriteGoesToTheErrorBox) {
    Write(kInputName, Bytes(100 * 1024));
    Write(kOutputName, "a good picture from before");
    {
        // The limit covers the showing alone; the 100 KB input is written before it and the old
        // output read after it.
        test::FileSizeLimit limit(4096);
        ShowAtStart();
    }
    ASSERT_EQ(dialogs->Asked().size(), 1u);
    EXPECT_EQ(dialogs->Asked()[0].Text, "Cannot write file i1pd.bmp: File too large.");
    EXPECT_EQ(Read(kOutputName), "a good picture from before");
    EXPECT_TRUE(form->Widget()->isVisible());
}

TEST_F(PicstripWindowTest, ShortInputIsReportedWithoutAnOutput) {
    // Three bytes, one fewer than the header. The window reports this through the same box and
    // still opens.
    Write(kInputName, "abc");
    ShowAtStart();
    ASSERT_EQ(dialogs->Asked().size(), 1u);
    EXPECT_NE(dialogs->Asked()[0].Text.find("fewer than its 4-byte header"), std::string::npos);
    EXPECT_FALSE(fs::exists(kOutputName));
    EXPECT_TRUE(form->Widget()->isVisible());
}

}  // namespace
}  // namespace qor::picstrip
