// The install-script model: what the writer writes reads back to the same
// model, and what the format cannot carry is refused with a message.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "installer/InstallScript.h"
#include "tests/support/TempPrefix.h"

namespace qor {
namespace {

using namespace std::string_literals;
using test::TempPrefix;
using test::WriteFile;

// Writes install-script models with InstallScriptText, reads them back with ReadInstallScript and
// expects the same model. FullScript supplies a model that the writer accepts for the given setup
// types, and most tests start from it and change a few fields. The refusal table relies on that:
// the change a row makes is the one cause of the error it expects. Other tests pin the exact order
// of the written items and what is left of a script that is cut short.
TInstallScript FullScript(TSetupTypes types) {
    TInstallScript s;
    s.AppName = "Демо Suite";
    s.InfoLines = {"Demo Suite 2.0", "", "  by Demo Soft"};
    s.Caption = "Установка Demo Suite";
    s.SidePicture = "side.bmp";
    s.BannerPicture = "pictures\\banner.bmp";
    s.IconPicture = "icon.bmp";
    s.ButtonSkin = TButtonSkin{"back.bmp", "next.bmp", "backpr.bmp", "nextpr.bmp", "< Назад", "Далее >"};
    s.WelcomeLines = {"Welcome!", "  indented", ""};
    s.ArchiveName = "demo.tar.gz";
    s.SetupTypes = types;
    s.ShortcutGroup = "Demo\\Suite";
    // The rows include an empty description, one that begins with a blank, and a feature without
    // files or links; all must survive the round trip.
    s.Features = {
        {"Program", {"demo.exe", "lib\\core.dll"}, {{"Demo", "demo.exe", "Starts Demo"}}},
        {"Help", {"help\\demo.chm"}, {{"Demo Help", "help\\demo.chm", ""}, {"Read Me", "readme.txt", " x"}}},
        {"Empty", {}, {}},
    };
    s.NormalFeatures = {"Program", "Help"};
    // The lists are filled just where the setup types offer them, because the writer refuses a
    // minimal or custom list that its type has no place for.
    if (OffersMinimal(types)) s.MinimalFeatures = {"Program"};
    if (OffersCustom(types)) {
        s.CustomDefaults = {"Program", "Empty"};
        s.MandatoryFeatures = {"Program"};
    }
    s.HasLicense = true;
    s.LicenseLines = {"Terms.", "", "  Use at your own risk."};
    s.InstallFolder = "Demo Suite";
    return s;
}

class InstallScriptTest : public testing::Test {
protected:
    TInstallScript ReadBack(const std::string& text) {
        // The host path under the prefix and the C: path given to the reader name the same file.
        WriteFile(prefix.Host("TEMP/install.qis"), text);
        return ReadInstallScript("C:\\TEMP\\install.qis");
    }

    TempPrefix prefix;
};

TEST_F(InstallScriptTest, WrittenScriptsReadBackToTheSameModel) {
    std::vector<std::pair<std::string, TInstallScript>> cases;
    for (TSetupTypes types : {TSetupTypes::None, TSetupTypes::NormalCustom, TSetupTypes::NormalMinimal, TSetupTypes::All})
        cases.emplace_back(SetupTypesName(types), FullScript(types));
    TInstallScript plain = FullScript(TSetupTypes::All);
    plain.SidePicture = plain.BannerPicture = plain.IconPicture = std::nullopt;
    plain.ButtonSkin = std::nullopt;
    plain.HasLicense = false;
    plain.LicenseLines.clear();
    plain.InfoLines.clear();
    plain.Features.clear();
    plain.NormalFeatures = plain.MinimalFeatures = plain.CustomDefaults = plain.MandatoryFeatures = {};
    cases.emplace_back("no pictures, licence, info or features", plain);
    TInstallScript licenceWithoutLines = plain;
    // A licence of no lines and no licence at all are different models, so the text has to keep
    // them apart.
    licenceWithoutLines.HasLicense = true;
    cases.emplace_back("a licence of no lines", licenceWithoutLines);
    // Scripts that end early: read, written and read again alike.
    TInstallScript noFolder = FullScript(TSetupTypes::All);
    noFolder.InstallFolder = std::nullopt;
    cases.emplace_back("no install folder", noFolder);
    // A missing caption can be written here because no later item is set; the refusal table has
    // the opposite case, a full script without a caption.
    TInstallScript noCaption;
    noCaption.AppName = "App";
    noCaption.InfoLines = {"Info"};
    cases.emplace_back("nothing from the caption on", noCaption);

    for (const auto& [name, script] : cases) {
        SCOPED_TRACE(name);
        const std::string text = InstallScriptText(script);
        EXPECT_EQ(ReadBack(text), script) << text;
    }
}

TEST_F(InstallScriptTest, WriterLaysOutTheItemsInTheirOrder) {
    TInstallScript s;
    s.AppName = "App";
    s.Caption = "Cap";
    s.ArchiveName = "a.tar";
    s.SetupTypes = TSetupTypes::NormalMinimal;
    s.ShortcutGroup = "G";
    s.Features = {{"F", {"f.txt"}, {{"S", "f.txt", "D"}}}};
    s.NormalFeatures = {"F"};
    s.InstallFolder = "App";
    // After the caption come five zeros: three pictures, the button skin and the count of welcome
    // lines. The 2 is the NormalMinimal type. The normal list is "1, F"; the two zeros after it
    // are the empty minimal list and the absent licence. The custom lists take no line at all
    // under this type.
    EXPECT_EQ(InstallScriptText(s),
              "App\r\n0\r\nCap\r\n0\r\n0\r\n0\r\n0\r\n0\r\na.tar\r\n2\r\nG\r\n"
              "1\r\nF\r\n1\r\nf.txt\r\n1\r\nS\r\nf.txt\r\nD\r\n"
              "1\r\nF\r\n0\r\n0\r\nApp\r\n");
}

TEST_F(InstallScriptTest, WriterRefusesWhatTheFormatCannotCarry) {
    struct Case {
        std::string name;
        std::function<void(TInstallScript&)> change;
        std::string message;  // a part of the refusal's text
    };
    // Each row spoils a full script in one respect. The NUL row needs the s suffix, since a plain
    // literal would end at the NUL when turned into a string.
    const std::vector<Case> cases = {
        {"line feed in a text", [](TInstallScript& s) { s.AppName = "a\nb"; }, "application name \"a\nb\" holds a line break"},
        {"carriage return", [](TInstallScript& s) { s.WelcomeLines[1] = "a\rb"; }, "welcome line"},
        {"NUL", [](TInstallScript& s) { s.Features[0].Files[0] = "a\0b"s; }, "file of feature \"Program\""},
        {"0x1A", [](TInstallScript& s) { s.LicenseLines[0] = "end\x1A"; }, "licence line"},
        {"no UTF-8", [](TInstallScript& s) { s.Caption = "\xCF\xF0\xE8"; }, "is no UTF-8"},
        {"empty text after a number", [](TInstallScript& s) { s.InfoLines[0] = ""; }, "info line cannot be empty"},
        {"blank-led text after a number", [](TInstallScript& s) { s.InfoLines[0] = " x"; }, "cannot begin with white space"},
        {"tab-led feature name", [](TInstallScript& s) { s.Features[0].Name = "\tF"; }, "feature name"},
        {"empty archive after an empty welcome", [](TInstallScript& s) {
             // Without welcome lines the archive name comes right after their count of 0, and an
             // empty text cannot follow a number.
             s.WelcomeLines.clear();
             s.ArchiveName = "";
         }, "archive name cannot be empty"},
        {"empty shortcut group", [](TInstallScript& s) { s.ShortcutGroup = ""; }, "shortcut group cannot be empty"},
        {"empty install folder after a licence count of 0", [](TInstallScript& s) {
             // HasLicense stays true, so the folder comes right after a licence count of 0.
             s.LicenseLines.clear();
             s.InstallFolder = "";
         }, "install folder cannot be empty"},
        {"empty picture name", [](TInstallScript& s) { s.IconPicture = ""; }, "icon picture"},
        {"minimal list without a minimal type", [](TInstallScript& s) { s.SetupTypes = TSetupTypes::NormalCustom; },
         "minimal list is not empty"},
        {"custom lists without a custom type", [](TInstallScript& s) {
             // Just the type changes: the minimal list still fits it, while the custom lists
             // filled by FullScript no longer do.
             s.SetupTypes = TSetupTypes::NormalMinimal;
         }, "custom defaults list is not empty"},
        {"licence lines without a licence", [](TInstallScript& s) { s.HasLicense = false; }, "carries no licence"},
        {"too many features", [](TInstallScript& s) { s.Features.resize(kMaxFeatures + 1, {"F", {}, {}}); },
         "at most 1024"},
        {"no caption before other items", [](TInstallScript& s) { s.Caption = std::nullopt; },
         "without a window caption"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh script for each row, so that no earlier change can cause the refusal.
        TInstallScript script = FullScript(TSetupTypes::All);
        c.change(script);
        try {
            InstallScriptText(script);
            ADD_FAILURE() << "written";
        } catch (const EScriptNotWritable& error) {
            // An exception of another type is not caught here and fails the test.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// The counterpart of the refusals above: an empty text that follows another text can be carried.
// The description, for one, comes after the shortcut's target.
TEST_F(InstallScriptTest, EmptyTextsAfterTextsAreWritten) {
    TInstallScript script = FullScript(TSetupTypes::All);
    script.Caption = "";                          // after the last info line
    script.Features[1].Shortcuts[0].Description = "";
    script.InstallFolder = "";                    // after the last licence line
    EXPECT_EQ(ReadBack(InstallScriptText(script)), script);
}

TEST_F(InstallScriptTest, ScriptCutShortLeavesCaptionAndFolderUnread) {
    const TInstallScript full = FullScript(TSetupTypes::All);
    const std::string text = InstallScriptText(full);
    // The first "Установка" is the start of the caption, so the cut falls right after the last
    // info line.
    const TInstallScript head = ReadBack(text.substr(0, text.find("Установка")));
    EXPECT_EQ(head.AppName, full.AppName);
    EXPECT_EQ(head.InfoLines, full.InfoLines);
    EXPECT_FALSE(head.Caption);
    EXPECT_FALSE(head.InstallFolder);

    // A skin cut inside its six texts is dropped.
    const TInstallScript skinCut = ReadBack(text.substr(0, text.find("backpr.bmp")));
    // The icon stands ahead of the skin in the script, so it is kept although the skin is lost.
    EXPECT_EQ(skinCut.IconPicture, full.IconPicture);
    EXPECT_FALSE(skinCut.ButtonSkin);
}

}  // namespace
}  // namespace qor
