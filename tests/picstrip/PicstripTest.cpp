// The picture-data stripper: the copy on its own, and the window that does
// it when shown.

#include <gtest/gtest.h>

#include <sys/resource.h>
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
#include "tests/support/TempPrefix.h"

namespace qor::picstrip {
namespace {

namespace fs = std::filesystem;

std::string Bytes(std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = char((i * 7 + i / 256) & 0xFF);
    return bytes;
}

class PicstripTest : public ::testing::Test {
protected:
    void SetUp() override {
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
    for (std::size_t n : {4, 5, 6, 1000, 3 * 1024 * 1024 + 17}) {
        const std::string input = Bytes(n);
        Write(kInputName, input);
        StripHeader(kInputName, kOutputName);
        EXPECT_EQ(Read(kOutputName), input.substr(4)) << n;
        EXPECT_EQ(Read(kInputName), input) << n;
    }
}

TEST_F(PicstripTest, ReplacesALongerOutput) {
    Write(kOutputName, Bytes(5000));
    Write(kInputName, "HEADBM-short");
    StripHeader(kInputName, kOutputName);
    EXPECT_EQ(Read(kOutputName), "BM-short");
}

TEST_F(PicstripTest, InputShorterThanTheHeaderWritesNothing) {
    for (std::size_t n : {0, 1, 3}) {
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
    EXPECT_FALSE(fs::exists(kOutputName));
}

TEST_F(PicstripTest, OutputThatCannotBeCreated) {
    Write(kInputName, Bytes(100));
    fs::create_directory(kOutputName);
    try {
        StripHeader(kInputName, kOutputName);
        FAIL() << "no error";
    } catch (const EFCreateError& error) {
        EXPECT_STREQ(error.what(), "Cannot create file i1pd.bmp");
    }
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(PicstripTest, MemoryDoesNotGrowWithTheFile) {
    constexpr std::int64_t kSize = std::int64_t{96} << 20;
    {
        // Sparse: the disk holds next to nothing, reading gives zeros.
        std::ofstream(kInputName, std::ios::binary) << "HEAD";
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
    Write(kInputName, "\x11\x22\x33\x44" "BM picture");
    const int status = std::system("timeout 3 '" PICSTRIP_BIN "' >out 2>err");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 124) << Read("err");
    EXPECT_EQ(Read(kOutputName), "BM picture");
}

class PicstripWindowTest : public PicstripTest {
protected:
    void SetUp() override {
        PicstripTest::SetUp();
        auto scripted = std::make_unique<TScriptedDialogs>();
        dialogs = scripted.get();
        SetDialogs(std::move(scripted));
        app = std::make_unique<TApplication>(argc, argv);
        form = app->CreateForm<TForm1>();
    }
    void TearDown() override {
        app.reset();
        SetDialogs(std::make_unique<TScriptedDialogs>());
        PicstripTest::TearDown();
    }

    // As the loop shows the main form at start: a failure goes to the error box.
    void ShowAtStart() { GuardedCall([this] { form->Show(); }); }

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
    const Case cases[] = {
        {"missing input", [] {}, "Cannot open file image1picturedata.bmp."},
        {"output a folder",
         [] {
             Write(kInputName, Bytes(10));
             fs::create_directory(kOutputName);
         },
         "Cannot create file i1pd.bmp."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        form->Hide();
        const std::size_t asked = dialogs->Asked().size();
        ShowAtStart();
        ASSERT_EQ(dialogs->Asked().size(), asked + 1);
        EXPECT_EQ(dialogs->Asked().back().Text, c.message);
        EXPECT_EQ(dialogs->Asked().back().Flags, unsigned(MB_OK | MB_ICONERROR));
        EXPECT_TRUE(form->Widget()->isVisible());
    }
}

TEST_F(PicstripWindowTest, ShortInputIsReportedWithoutAnOutput) {
    Write(kInputName, "abc");
    ShowAtStart();
    ASSERT_EQ(dialogs->Asked().size(), 1u);
    EXPECT_NE(dialogs->Asked()[0].Text.find("fewer than its 4-byte header"), std::string::npos);
    EXPECT_FALSE(fs::exists(kOutputName));
    EXPECT_TRUE(form->Widget()->isVisible());
}

}  // namespace
}  // namespace qor::picstrip
