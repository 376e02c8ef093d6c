// The install script on the wizard form: LoadScript on real script files in
// a throw-away prefix, hostile scripts included.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/Exceptions.h"
#include "sfx/smain.h"
#include "tests/support/TempPrefix.h"

namespace qor {
namespace {

using namespace std::string_literals;
using test::TempPrefix;
using test::WriteFile;

// Copies the lines out by index into a plain vector, so that one EXPECT_EQ can compare a whole
// memo with the expected list and print both on failure.
std::vector<std::string> Items(const TMemoLines& lines) {
    std::vector<std::string> items;
    for (int i = 0; i < lines.Count(); ++i) items.push_back(lines[i]);
    return items;
}

// ---- LoadScript --------------------------------------------------------

const std::string kScriptFolder = "C:\\TEMP\\QORINSTALLER.TMP.7\\";
// Built from kScriptFolder while the program starts. Within one source file such constants are set
// up from top to bottom, so this must stay below kScriptFolder. The folder's closing backslash
// matters too, because file names are appended to it directly.
const std::string kScriptPath = kScriptFolder + "install.qis";

// Pictures a script names, each of its own width so that a test can tell
// which file went where.
struct Picture {
    std::string Name;
    int Width;
};
// The widths run from 11 to 17 without a repeat. A new picture needs a width of its own, or a swap
// of two pictures would pass unnoticed.
const Picture kSide{"side.bmp", 11};
const Picture kBanner{"banner.bmp", 12};
const Picture kIcon{"icon.bmp", 13};
const Picture kBack{"back.bmp", 14};
const Picture kNext{"next.bmp", 15};
const Picture kBackPressed{"backpr.bmp", 16};
const Picture kNextPressed{"nextpr.bmp", 17};

// One shortcut takes three lines in the script, in the order of these members. An empty
// description still takes its own blank line.
struct Shortcut {
    std::string Name, Target, Description;
};

// A feature is not written in one piece: Text() puts the names of all features first and each
// one's files and shortcuts after them.
struct Feature {
    std::string Name;
    std::vector<std::string> Files;
    std::vector<Shortcut> Shortcuts;
};

// An install script, written item by item with CR LF line ends.
struct Script {
    // The defaults form a complete script with pictures, skins, setup type 3 and a licence, so a
    // test changes just the items it is about. Normal, Minimal, CustomDefaults and Mandatory refer
    // to features by name, so replacing Features may call for new lists as well.
    std::string AppName = "Demo Suite";
    std::vector<std::string> Info = {"Demo Suite 2.0", "by Demo Soft"};
    std::string Caption = "Demo Suite Setup";
    bool Pictures = true;
    bool Skins = true;
    std::string BackCaption = "<< Back";
    std::string NextCaption = "Next >>";
    std::vector<std::string> Welcome = {"Welcome!", "", "  This installs Demo Suite."};
    std::string Archive = "demo.tar.gz";
    // Decides which lists follow the normal one: 2 and 3 bring the minimal list, 1 and 3 bring the
    // custom defaults and the mandatory list.
    std::int32_t SetupTypes = 3;
    std::string Group = "Demo Suite";
    std::vector<Feature> Features = {
        {"Program", {"demo.exe", "lib\\core.dll"}, {{"Demo", "demo.exe", "Starts Demo"}}},
        {"Help",
         {"help\\demo.chm"},
         {{"Demo Help", "help\\demo.chm", "Demo help"}, {"Read Me", "readme.txt", ""}}},
    };
    std::vector<std::string> Normal = {"Program", "Help"};
    std::vector<std::string> Minimal = {"Program"};
    std::vector<std::string> CustomDefaults = {"Program", "Help"};
    std::vector<std::string> Mandatory = {"Program"};
    // Writes the minimal, custom-default and mandatory lists whatever the
    // setup type, as a careless script author would.
    bool WriteAllLists = false;
    std::int32_t LicenseFlag = 1;
    std::vector<std::string> License = {"Demo licence.", "", "  Use at your own risk."};
    std::string Folder = "Demo Suite";

    // Writes the items in the order in which LoadScript takes them. Nothing in the file marks an
    // item: a line's meaning follows from its place and from the counts and flags before it, so a
    // line added, left out or moved here shifts the meaning of those after it.
    std::string Text() const {
        std::string s;
        const auto line = [&s](const std::string& text) { s += text + "\r\n"; };
        const auto number = [&](std::int64_t n) { line(std::to_string(n)); };
        const auto lines = [&](const std::vector<std::string>& texts) {
            number(std::int64_t(texts.size()));
            for (const auto& text : texts) line(text);
        };
        line(AppName);
        lines(Info);
        line(Caption);
        // Any flag but 0 brings its picture.
        const std::array<std::pair<int, Picture>, 3> pictures = {{{1, kSide}, {2, kBanner}, {-1, kIcon}}};
        // Each of the three pictures has its own flag, followed by a file name if the flag is not
        // 0. Without pictures this leaves three lines of 0 and no names.
        for (const auto& [flag, picture] : pictures) {
            number(Pictures ? flag : 0);
            if (Pictures) line(picture.Name);
        }
        // One flag stands for the whole skin. With 0, the four button pictures and both captions
        // are left out together.
        number(Skins ? 5 : 0);
        if (Skins) {
            for (const Picture& picture : {kBack, kNext, kBackPressed, kNextPressed}) line(picture.Name);
            line(BackCaption);
            line(NextCaption);
        }
        lines(Welcome);
        line(Archive);
        number(SetupTypes);
        line(Group);
        number(std::int64_t(Features.size()));
        // The names come in a block of their own before any details. The default features give 2,
        // Program, Help, and then Program's part: 2, demo.exe, lib\core.dll, 1, Demo, demo.exe,
        // Starts Demo. Help's part follows in the same form.
        for (const Feature& feature : Features) line(feature.Name);
        for (const Feature& feature : Features) {
            lines(feature.Files);
            number(std::int64_t(feature.Shortcuts.size()));
            for (const Shortcut& shortcut : feature.Shortcuts) {
                line(shortcut.Name);
                line(shortcut.Target);
                line(shortcut.Description);
            }
        }
        lines(Normal);
        if (WriteAllLists || SetupTypes == 2 || SetupTypes == 3) lines(Minimal);
        if (WriteAllLists || SetupTypes == 1 || SetupTypes == 3) {
            lines(CustomDefaults);
            lines(Mandatory);
        }
        number(LicenseFlag);
        // For a flag other than 1 not even a licence count is written, so the install folder comes
        // straight after the flag.
        if (LicenseFlag == 1) lines(License);
        line(Folder);
        return s;
    }
};

// Builds the caption expected from a list of lines. The order is line feed and then carriage
// return, the reverse of the line ends in the script file, and the last line gets the pair too. No
// lines give an empty string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n\r";
    return text;
}

// The size check has to stop this function, because the loop indexes the form's features by the
// expected count. ASSERT_EQ returns from this helper alone; the calling test goes on with its next
// statement.
void ExpectFeaturesRead(const TSfxForm& form, const std::vector<Feature>& features) {
    ASSERT_EQ(form.Script.Features.size(), features.size());
    for (std::size_t i = 0; i < features.size(); ++i) {
        const Feature& feature = features[i];
        const TFeature& read = form.Script.Features[i];
        SCOPED_TRACE(feature.Name);
        EXPECT_EQ(read.Name, feature.Name);
        EXPECT_EQ(read.Files, feature.Files);
        // The expected and the read shortcuts are of different types, so each is split into three
        // string vectors. A wrong number of shortcuts then shows up as unequal vectors, with no
        // index running past the end.
        std::vector<std::string> names, targets, descriptions;
        for (const Shortcut& shortcut : feature.Shortcuts) {
            names.push_back(shortcut.Name);
            targets.push_back(shortcut.Target);
            descriptions.push_back(shortcut.Description);
        }
        std::vector<std::string> readNames, readTargets, readDescriptions;
        for (const TShortcut& shortcut : read.Shortcuts) {
            readNames.push_back(shortcut.Name);
            readTargets.push_back(shortcut.Target);
            readDescriptions.push_back(shortcut.Description);
        }
        EXPECT_EQ(readNames, names);
        EXPECT_EQ(readTargets, targets);
        EXPECT_EQ(readDescriptions, descriptions);
    }
}

// Whatever the script, the features stay within the most a script holds.
void ExpectFeatureListsConsistent(const TSfxForm& form) {
    // An upper bound is all that can be asked of any input, garbage included. Tests that know
    // their script compare the contents with ExpectFeaturesRead.
    EXPECT_LE(form.Script.Features.size(), std::size_t(kMaxFeatures));
}

// Each test gets its own prefix, scripted dialogs and a fresh form. A test writes the pictures
// first if its script names any, then calls Load and inspects the form; a test with several cases
// calls NewForm before each.
class LoadScriptTest : public testing::Test {
protected:
    void SetUp() override {
        auto scripted = std::make_unique<TScriptedDialogs>();
        // The plain pointer is taken before the move, which leaves the unique_ptr empty. It lets
        // TearDown ask later which boxes were shown.
        dialogs = scripted.get();
        SetDialogs(std::move(scripted));
        NewForm();
    }

    void TearDown() override {
        // The script reports nothing in boxes: failures are raised.
        EXPECT_TRUE(dialogs->Asked().empty());
        // The form goes first, while the scripted dialogs are still installed. The dialogs pointer
        // is not to be used after SetDialogs(nullptr), which is why the check on Asked() stands
        // above both.
        form.reset();
        SetDialogs(nullptr);
    }

    void NewForm() {
        // Destroys the old form before the new one is built. With the assignment alone,
        // make_unique would construct the second form while the first still existed.
        form.reset();
        form = std::make_unique<TSfxForm>(nullptr, std::vector<std::string>{}, std::string());
    }

    std::string Host(const std::string& name) const {
        // The same folder as kScriptFolder, seen from the host's side. The two spellings must be
        // changed together, or the tests would write files where LoadScript does not look.
        return prefix.Host("TEMP/QORINSTALLER.TMP.7/" + name);
    }

    // The folder is made through its host path and the bitmaps are saved through the C: path,
    // which lead to the same place. All pictures are 5 high, so the width alone tells them apart.
    void WritePictures() const {
        for (const Picture& picture : {kSide, kBanner, kIcon, kBack, kNext, kBackPressed, kNextPressed}) {
            TBitmap bitmap(picture.Width, 5);
            std::filesystem::create_directories(std::filesystem::path(Host(picture.Name)).parent_path());
            bitmap.SaveToFile(kScriptFolder + picture.Name);
        }
    }

    // Goes through a real file, so the bytes reach the reader unchanged, NUL and cut line ends
    // included. Whatever LoadScript raises passes on to the test, and the form keeps what was set
    // until then.
    void Load(const std::string& bytes) {
        WriteFile(Host("install.qis"), bytes);
        form->LoadScript(kScriptPath);
    }

    std::string EditText() const { return form->O2kEdit1->Edit()->Text(); }

    // Declared before the form, so it is destroyed after it.
    TempPrefix prefix;
    TScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TSfxForm> form;
};

TEST_F(LoadScriptTest, FullScriptSetsEveryItem) {
    const Script script;
    WritePictures();
    // A script has no item for the disabled pictures. They are copied before loading to show below
    // that the new skin leaves them alone.
    const TBitmap disabledBack = form->BackBtn->DisabledImage();
    const TBitmap disabledNext = form->NextBtn->DisabledImage();

    Load(script.Text());

    EXPECT_EQ(form->ScriptDir, kScriptFolder);
    EXPECT_EQ(form->Script.AppName, script.AppName);
    EXPECT_EQ(form->HelloInfoL->Caption(), Joined(script.Info));
    EXPECT_EQ(form->Caption(), script.Caption);
    // The order in the script is not the order of the image numbers: the first picture goes to
    // Image3, the second to Image1 and the third to Image2.
    EXPECT_EQ(form->Image3->Picture().Width(), kSide.Width);
    EXPECT_EQ(form->Image1->Picture().Width(), kBanner.Width);
    EXPECT_EQ(form->Image2->Picture().Width(), kIcon.Width);
    // One picture serves both the normal and the hover state of a button; the pressed state has a
    // file of its own.
    EXPECT_EQ(form->BackBtn->NormalImage().Width(), kBack.Width);
    EXPECT_EQ(form->BackBtn->HoverImage().Width(), kBack.Width);
    EXPECT_EQ(form->NextBtn->NormalImage().Width(), kNext.Width);
    EXPECT_EQ(form->NextBtn->HoverImage().Width(), kNext.Width);
    EXPECT_EQ(form->BackBtn->PressedImage().Width(), kBackPressed.Width);
    EXPECT_EQ(form->NextBtn->PressedImage().Width(), kNextPressed.Width);
    EXPECT_TRUE(form->BackBtn->DisabledImage().SamePixels(disabledBack));
    EXPECT_TRUE(form->NextBtn->DisabledImage().SamePixels(disabledNext));
    EXPECT_EQ(form->BackBtn->Caption(), script.BackCaption);
    EXPECT_EQ(form->NextBtn->Caption(), script.NextCaption);
    EXPECT_EQ(form->WindowText1L->Caption(), Joined(script.Welcome));
    EXPECT_EQ(form->Script.ArchiveName, script.Archive);
    EXPECT_EQ(std::int32_t(form->Script.SetupTypes), script.SetupTypes);
    EXPECT_EQ(form->Script.ShortcutGroup, script.Group);
    // The group is stored twice, once as the script's item and once as the current choice.
    EXPECT_EQ(form->State.Choices.ShortcutGroup, script.Group);
    ExpectFeaturesRead(*form, script.Features);
    EXPECT_EQ(form->Script.NormalFeatures, script.Normal);
    EXPECT_EQ(form->Script.MinimalFeatures, script.Minimal);
    EXPECT_EQ(form->Script.CustomDefaults, script.CustomDefaults);
    EXPECT_EQ(form->Script.MandatoryFeatures, script.Mandatory);
    EXPECT_TRUE(form->Script.HasLicense);
    EXPECT_EQ(Items(form->LicenseMemo->Lines()), script.License);
    // The folder name is appended to the programs root with nothing in between. The same sum is
    // expected wherever a test reads a script to its end.
    EXPECT_EQ(EditText(), DefaultProgramsRoot() + script.Folder);
}

// Codes other than 1, 2 and 3 count as 0. The case -1 shows that the code is not simply masked:
// its two lowest bits are set, so a mask would give 3 and make the reader expect lists that Text()
// did not write.
TEST_F(LoadScriptTest, SetupTypeCodeDecidesWhichListsAreRead) {
    struct Case {
        std::int32_t code;
        std::uint8_t setupTypes;
        bool minimal;
        bool customAndMandatory;
    };
    const std::vector<Case> cases = {
        {0, 0, false, false}, {1, 1, false, true}, {2, 2, true, false},
        {3, 3, true, true},   {4, 0, false, false}, {-1, 0, false, false},
    };
    const std::vector<std::string> none;
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        NewForm();
        Script script;
        script.Pictures = script.Skins = false;
        script.SetupTypes = c.code;
        Load(script.Text());

        EXPECT_EQ(std::uint8_t(form->Script.SetupTypes), c.setupTypes);
        EXPECT_EQ(form->Script.NormalFeatures, script.Normal);
        EXPECT_EQ(form->Script.MinimalFeatures, c.minimal ? script.Minimal : none);
        EXPECT_EQ(form->Script.CustomDefaults, c.customAndMandatory ? script.CustomDefaults : none);
        EXPECT_EQ(form->Script.MandatoryFeatures, c.customAndMandatory ? script.Mandatory : none);
        // The items after the lists are where they belong only if the right
        // lists were read.
        EXPECT_TRUE(form->Script.HasLicense);
        EXPECT_EQ(Items(form->LicenseMemo->Lines()), script.License);
        EXPECT_EQ(EditText(), DefaultProgramsRoot() + script.Folder);
    }
}

// The flag is compared as a whole number, not tested for being non-zero as the picture flags are.
// The folder sits where a licence would begin, so a wrongly read licence would change both the
// memo and the edit field.
TEST_F(LoadScriptTest, OnlyLicenseFlagOneCarriesALicence) {
    for (const std::int32_t flag : {0, 2, -1, 100}) {
        SCOPED_TRACE("flag " + std::to_string(flag));
        NewForm();
        Script script;
        script.Pictures = script.Skins = false;
        script.LicenseFlag = flag;
        script.Folder = "Licence text";  // the line after the flag
        Load(script.Text());

        EXPECT_FALSE(form->Script.HasLicense);
        EXPECT_EQ(form->LicenseMemo->Lines().Count(), 0);
        EXPECT_EQ(EditText(), DefaultProgramsRoot() + "Licence text");
    }
}

TEST_F(LoadScriptTest, StrayListsWithSetupTypeZeroAreMisread) {
    Script script;
    script.Pictures = script.Skins = false;
    // After the normal list the file goes on with 1, Program, 2, Program, Help, but the reader,
    // having seen type 0, expects the licence flag and the folder there.
    script.SetupTypes = 0;
    script.WriteAllLists = true;
    // The misreading depends on this count being 1, the one value that counts as a licence flag.
    // The folder then comes out as the next count, 2.
    ASSERT_EQ(script.Minimal.size(), 1u);
    Load(script.Text());

    // The minimal list's count 1 is taken for the licence flag, its name for
    // a licence count that is no number (the 1 stays), so the name becomes
    // the licence text and the custom list's count the install folder.
    EXPECT_EQ(int(form->Script.MinimalFeatures.size()), 0);
    EXPECT_EQ(int(form->Script.CustomDefaults.size()), 0);
    EXPECT_TRUE(form->Script.HasLicense);
    EXPECT_EQ(Items(form->LicenseMemo->Lines()), script.Minimal);
    EXPECT_EQ(EditText(), DefaultProgramsRoot() + std::to_string(script.CustomDefaults.size()));
}

// Such a feature is its name and two counts of 0. It is tried at both ends of the list, where a
// slip would move the files of Program to a neighbour or upset the lists that follow.
TEST_F(LoadScriptTest, FeatureWithoutFilesOrShortcutsIsValid) {
    Script script;
    script.Pictures = script.Skins = false;
    script.Features = {
        {"Empty first", {}, {}},
        {"Program", {"demo.exe"}, {{"Demo", "demo.exe", "Starts Demo"}}},
        {"Empty last", {}, {}},
    };
    script.Normal = {"Empty first", "Program"};
    Load(script.Text());

    ExpectFeaturesRead(*form, script.Features);
    EXPECT_EQ(form->Script.NormalFeatures, script.Normal);
    EXPECT_EQ(form->Script.MandatoryFeatures, script.Mandatory);
    EXPECT_EQ(EditText(), DefaultProgramsRoot() + script.Folder);
}

TEST_F(LoadScriptTest, InfoAndWelcomeLinesEachEndWithLineFeedAndCarriageReturn) {
    struct Case {
        std::vector<std::string> lines;
        std::string caption;
    };
    const std::vector<Case> cases = {
        {{"a", "b"}, "a\n\rb\n\r"},
        {{}, ""},
        {{"x", "", "y"}, "x\n\r\n\ry\n\r"},
        // Blanks after a count belong to the count; later lines keep theirs.
        {{"   lead", "  kept"}, "lead\n\r  kept\n\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        NewForm();
        Script script;
        script.Pictures = script.Skins = false;
        // The same lines go into both places, since both captions are built by the same rule. The
        // caption and the archive name that follow the two lists show that each list ended at the
        // right line.
        script.Info = script.Welcome = c.lines;
        Load(script.Text());

        EXPECT_EQ(form->HelloInfoL->Caption(), c.caption);
        EXPECT_EQ(form->WindowText1L->Caption(), c.caption);
        EXPECT_EQ(form->Caption(), script.Caption);
        EXPECT_EQ(form->Script.ArchiveName, script.Archive);
    }
}

TEST_F(LoadScriptTest, MalformedNumberKeepsThePreviousNumber) {
    WritePictures();
    // The side-picture flag is missing: the info count 1 stays in force, so
    // the next line is taken for the side picture.
    Load("App\r\n1\r\nInfo\r\nCaption\r\n" + kSide.Name + "\r\n0\r\n0\r\n0\r\n0\r\nArchive\r\n");

    EXPECT_EQ(form->Caption(), "Caption");
    EXPECT_EQ(form->Image3->Picture().Width(), kSide.Width);
    EXPECT_EQ(form->Script.ArchiveName, "Archive");
}

// The pictures load in script order, so with the second one gone the first is already on the form
// and the third is not reached. Nothing is rolled back, and the items after the pictures keep the
// values of a new form.
TEST_F(LoadScriptTest, MissingPictureRaisesAndKeepsEarlierEffects) {
    Script script;
    WritePictures();
    std::filesystem::remove(Host(kBanner.Name));
    const TBitmap banner = form->Image1->Picture();
    const TBitmap icon = form->Image2->Picture();

    EXPECT_THROW(Load(script.Text()), EFOpenError);

    EXPECT_EQ(form->Script.AppName, script.AppName);
    EXPECT_EQ(form->HelloInfoL->Caption(), Joined(script.Info));
    EXPECT_EQ(form->Caption(), script.Caption);
    EXPECT_EQ(form->Image3->Picture().Width(), kSide.Width);
    EXPECT_TRUE(form->Image1->Picture().SamePixels(banner));
    EXPECT_TRUE(form->Image2->Picture().SamePixels(icon));
    EXPECT_EQ(form->WindowText1L->Caption(), "");
    EXPECT_EQ(form->Script.ArchiveName, "");
    EXPECT_TRUE(form->Script.Features.empty());
    EXPECT_EQ(EditText(), "");
}

// The button pictures come in the order back, next, back pressed, next pressed. The third is
// missing, so two are in place, while the captions, which follow the fourth, are not read.
TEST_F(LoadScriptTest, MissingButtonPictureStopsInsideTheSkins) {
    Script script;
    WritePictures();
    std::filesystem::remove(Host(kBackPressed.Name));
    const TBitmap pressed = form->BackBtn->PressedImage();
    const std::string backCaption = form->BackBtn->Caption();

    EXPECT_THROW(Load(script.Text()), EFOpenError);

    EXPECT_EQ(form->Image2->Picture().Width(), kIcon.Width);
    EXPECT_EQ(form->BackBtn->NormalImage().Width(), kBack.Width);
    EXPECT_EQ(form->NextBtn->NormalImage().Width(), kNext.Width);
    EXPECT_TRUE(form->BackBtn->PressedImage().SamePixels(pressed));
    EXPECT_EQ(form->BackBtn->Caption(), backCaption);
}

// A missing script raises nothing and even leaves ScriptDir empty. An empty but existing script
// does set ScriptDir, as the first case of the next test shows.
TEST_F(LoadScriptTest, NoScriptFileChangesNothing) {
    const std::string caption = form->Caption();
    form->LoadScript(kScriptFolder + "absent.qis");
    EXPECT_EQ(form->ScriptDir, "");
    EXPECT_EQ(form->Script.AppName, "");
    EXPECT_EQ(form->Caption(), caption);
}

// ---- Hostile scripts ---------------------------------------------------

// The items of a script up to its feature count: no pictures, type 3.
const std::string kHead = "App\r\n0\r\nCap\r\n0\r\n0\r\n0\r\n0\r\n0\r\nArc\r\n3\r\nGroup\r\n";

// The end of the file has to end every loop, whatever count was announced; trusting 2147483647
// would mean endless reading or a huge allocation. Each case cuts the script inside a different
// list, and one has a count too large even for 64 bits.
TEST_F(LoadScriptTest, ScriptEndingEarlyStopsAtItsEnd) {
    struct Case {
        std::string name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"name only", "App"},
        {"a million info lines announced", "App\r\n1000000\r\n"},
        {"largest info count", "App\r\n2147483647\r\nonly line\r\n"},
        {"count beyond the range", "App\r\n99999999999999999999\r\n"},
        {"features announced without end", kHead + "2147483647\r\nA\r\nB\r\n"},
        {"file count announced without end", kHead + "1\r\nA\r\n1000000\r\nf\r\n"},
        {"shortcut count announced without end", kHead + "1\r\nA\r\n0\r\n2147483647\r\nn\r\nt\r\nd\r\n"},
        {"list announced without end", kHead + "0\r\n1000000\r\nA\r\n"},
        {"licence announced without end", kHead + "0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1000000\r\nterms\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewForm();
        EXPECT_NO_THROW(Load(c.bytes));
        ExpectFeatureListsConsistent(*form);
        EXPECT_EQ(form->ScriptDir, kScriptFolder);
        EXPECT_EQ(form->Script.AppName, c.bytes.empty() ? "" : "App");
        // The folder is the script's last item, so none of these cases gets as far as setting it.
        EXPECT_EQ(EditText(), "");
    }
}

// A list cut short keeps the lines it has. The caption holds both lines although 2147483647 were
// announced, and the licence counts as present as soon as its flag is read.
TEST_F(LoadScriptTest, ItemsReadBeforeTheEndStay) {
    Load("App\r\n2147483647\r\nfirst\r\n  second\r\n");
    EXPECT_EQ(form->HelloInfoL->Caption(), "first\n\r  second\n\r");

    NewForm();
    Load(kHead + "0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1000000\r\nterms\r\n");
    EXPECT_TRUE(form->Script.HasLicense);
    EXPECT_EQ(Items(form->LicenseMemo->Lines()), std::vector<std::string>{"terms"});
}

// The second shortcut has a name and a target but no description when the file ends. A shortcut is
// kept once all three lines are there, so the feature ends up with one of the two announced.
TEST_F(LoadScriptTest, ShortcutCutInItsMiddleIsDropped) {
    Load(kHead + "1\r\nA\r\n1\r\nf\r\n2\r\nname\r\ntarget\r\ndescription\r\nname 2\r\ntarget 2\r\n");
    ExpectFeaturesRead(*form, {{"A", {"f"}, {{"name", "target", "description"}}}});
}

TEST_F(LoadScriptTest, EveryCutOfAScriptStopsCleanly) {
    Script script;
    script.Pictures = script.Skins = false;
    const std::string text = script.Text();
    // The cuts fall at every byte, also inside a number and between CR and LF. The bound is <= so
    // that the last round loads the whole text; the checks after the loop rely on the form from
    // that round.
    for (std::size_t length = 0; length <= text.size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        NewForm();
        ASSERT_NO_THROW(Load(text.substr(0, length)));
        ExpectFeatureListsConsistent(*form);
    }
    ExpectFeaturesRead(*form, script.Features);
    EXPECT_EQ(EditText(), DefaultProgramsRoot() + script.Folder);
}

TEST_F(LoadScriptTest, FeaturesBeyondTheArraysAreReadAndDropped) {
    // Must be at least kMaxFeatures, because the expected features are taken as a range of that
    // length from the start of this list.
    constexpr int kScriptFeatures = 2000;
    Script script;
    script.Pictures = script.Skins = false;
    script.Features.clear();
    for (int i = 0; i < kScriptFeatures; ++i) {
        const std::string n = std::to_string(i);
        script.Features.push_back({"F" + n, {"f" + n + ".dat"}, {{"S" + n, "f" + n + ".dat", "D" + n}}});
    }
    script.Normal = {"F1", "F1500"};
    Load(script.Text());

    ExpectFeaturesRead(*form, {script.Features.begin(), script.Features.begin() + kMaxFeatures});
    // The dropped features' files and shortcuts were read past: what
    // follows them lands where it belongs.
    EXPECT_EQ(form->Script.NormalFeatures, script.Normal);
    // Each dropped feature still takes six lines for its file and shortcut. Had the reader skipped
    // them, one of those lines would have been taken for the count of the normal list.
    EXPECT_EQ(form->Script.MandatoryFeatures, script.Mandatory);
    EXPECT_EQ(Items(form->LicenseMemo->Lines()), script.License);
    EXPECT_EQ(EditText(), DefaultProgramsRoot() + script.Folder);
}

TEST_F(LoadScriptTest, GarbageNeverBreaksTheForm) {
    Script script;
    script.Pictures = script.Skins = false;
    const std::string valid = script.Text();
    // The fixed seed repeats the same inputs on each run with the same standard library, so the
    // input number in a failure message can be used to find the case again.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    // Bytes that steer the reader: digits, signs, blanks, line ends, NUL, 0x1A.
    const std::string steering = "0123456789-+ \t\n\r\0\x1A"s;
    // The s suffix on the literal keeps its full length of 18. A string made from a plain char
    // pointer would end at the NUL and lose both it and 0x1A.
    std::uniform_int_distribution<std::size_t> pick(0, steering.size() - 1);

    std::vector<std::string> inputs;
    // Pure noise mostly tests the first few items. The second batch starts from a valid script, so
    // its inputs can get deep into the lists before something is wrong.
    for (int i = 0; i < 20; ++i) {
        std::string noise(4096, '\0');
        for (char& c : noise) c = char(byte(random));
        inputs.push_back(noise);
    }
    for (int i = 0; i < 100; ++i) {
        std::string mutated = valid;
        std::uniform_int_distribution<std::size_t> at(0, mutated.size() - 1);
        // Even rounds put in a steering byte and odd rounds a byte of any value, two of each per
        // script. The length stays the same, and two changes may hit the same place.
        for (int k = 0; k < 4; ++k) mutated[at(random)] = k % 2 ? char(byte(random)) : steering[pick(random)];
        inputs.push_back(mutated);
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE("input " + std::to_string(i));
        NewForm();
        // Exception alone is accepted. An error of another kind, such as std::bad_alloc from a
        // huge count, is not caught here and fails the test. The feature check runs in either
        // case, since a form must also be usable after a load that broke off.
        try {
            Load(inputs[i]);
        } catch (const Exception&) {
            // A garbled picture flag may name a picture that cannot load.
        }
        ExpectFeatureListsConsistent(*form);
    }
}

}  // namespace
}  // namespace qor
