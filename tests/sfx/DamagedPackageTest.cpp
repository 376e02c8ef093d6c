// Packages the installer cannot use: cut short, missing, no file, a false
// directory or a checksum that does not match. In the window and run
// unattended as its users run it, the installer says the package is damaged,
// installs nothing and leaves no temporary folder. Also the read-only
// commands on packages: --check and --list, and the usage errors around them.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "installer/Package.h"
#include "platform/win/Paths.h"
#include "tests/support/InstallerKit.h"
#include "tests/sfx/WizardFixture.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// Makes sound packages with qorpack, spoils them in known ways and checks how the installer reacts
// on the command line and in its window. BadPackages holds the spoiled bytes and PathOf puts one
// case at a time on disk, so a case must be used before the next is asked for. Sfx runs either the
// bare installer on such a file or an installer with a package already appended. The command-line
// tests tell the outcomes apart by exit status, 1 for an unusable package and 2 for a usage error,
// and by the message.
constexpr const char* kDamaged = "Ошибка: Пакет повреждён. Установка невозможна";

// The label is more than a name for messages: PathOf compares it to decide whether to make a
// folder or hand out the device.
struct BadPackage {
    std::string label;
    std::string bytes;  // written as the package file; none for "missing" and "folder"
};

// Least significant byte first: 65536, which is 0x00010000, gives the bytes 00 00 01 00. The cast
// to unsigned comes before the shift, so a negative value shifts in zeros.
std::string Le32(std::int32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(std::uint32_t(value) >> (8 * i) & 0xFF));
    return out;
}

class DamagedPackageTest : public testing::Test {
protected:
    std::map<std::string, std::string> Environment() const {
        return {{"QOR_PREFIX", prefix.Dir()}, {"QT_QPA_PLATFORM", "offscreen"}};
    }
    std::string Material(const std::string& name) const { return prefix.Dir() + "/build/" + name; }

    // A package file of an install script and one data file, by the real qorpack.
    std::string Pack(const std::string& out, const std::vector<std::string>& names = {"install.qis", "data.bin"}) {
        std::vector<std::string> arguments = {QORPACK_BIN, "build", "-o", out};
        for (const std::string& name : names) {
            // A file that already exists is packed as it stands, so a test can prepare its own.
            // Otherwise data.bin gets 70000 bytes, enough for the cuts and flips made up to 1000
            // bytes from the package's end not to reach back past its data.
            if (!fs::exists(Material(name)))
                WriteFile(Material(name), name == "install.qis" ? InstallScript({}) : std::string(70000, 'd'));
            arguments.push_back(Material(name));
        }
        const RunResult pack = RunProgram(arguments, Environment());
        // ASSERT_EQ needs a function that returns void, so a failed pack is only recorded here and
        // the test runs on.
        EXPECT_EQ(pack.Status, 0) << pack.Err;
        return ReadFile(out);
    }

    // Every way a package file can be unusable.
    std::vector<BadPackage> BadPackages() {
        const std::string good = Pack(Material("good.qsm"));
        std::string flipped = good;
        flipped[good.size() - 100] ^= 0x20;  // inside data.bin
        // Empty bytes mean that PathOf writes no file. The count case is 3 + 4 + 64 = 71 bytes
        // long and announces 65536 entries, far more than the 64 bytes after the count can
        // describe. The flipped case keeps its length and its directory, so it takes the checksum
        // to find it.
        return {
            {"header cut short", good.substr(0, 10)},
            {"data cut short", good.substr(0, good.size() - 1000)},
            {"missing", ""},
            {"a folder", ""},
            {"/dev/null", ""},
            {"directory count 65536", "QSM" + Le32(65536) + std::string(64, '\0')},
            {"checksum mismatch", flipped},
        };
    }

    std::string PathOf(const BadPackage& bad) const {
        // Returned before the removal below, which must not touch the device.
        if (bad.label == "/dev/null") return "/dev/null";
        const std::string path = prefix.Dir() + "/bad.qsm";
        // The other cases share this path, so whatever the last one left goes first, be it a file
        // or a folder. For "missing" this removal is all that happens.
        fs::remove_all(path);
        if (bad.label == "a folder") fs::create_directory(path);
        if (!bad.bytes.empty()) WriteFile(path, bad.bytes);
        return path;
    }

    // The program goes in front as argument zero. The bare installer needs a package among the
    // arguments; one built with --sfx carries its own and is passed as program.
    RunResult Sfx(std::vector<std::string> arguments, const std::string& program = SFX_BIN) const {
        arguments.insert(arguments.begin(), program);
        return RunProgram(arguments, Environment());
    }

    std::vector<std::string> TempLeftovers() const { return TreeOf(prefix.Host("TEMP")); }

    TempPrefix prefix;
};

TEST_F(DamagedPackageTest, UnattendedRunsOnUnusablePackagesSayDamagedAndLeaveNothing) {
    for (const BadPackage& bad : BadPackages()) {
        SCOPED_TRACE(bad.label);
        const RunResult run = Sfx({"--silent", "--accept-license", PathOf(bad)});
        EXPECT_EQ(run.Status, 1) << run.Err;
        EXPECT_NE(run.Err.find(kDamaged), std::string::npos) << run.Err;
        // The run gives no --dir, so this complaint about a missing installation folder would mean
        // that the options were judged before the package was found damaged.
        EXPECT_EQ(run.Err.find("Не указана папка установки"), std::string::npos) << run.Err;
        // The C++ runtime prints this word when an exception goes uncaught; without it, the error
        // was handled and the status 1 is the installer's own.
        EXPECT_EQ(run.Err.find("terminate"), std::string::npos) << run.Err;
        EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
        EXPECT_FALSE(ReadRecord("Test App"));
    }
}

TEST_F(DamagedPackageTest, AnInstallerWhoseAppendedPackageWasChangedRefusesToInstall) {
    const std::string installer = prefix.Dir() + "/setup";
    Pack(Material("p.qsm"));  // writes the two files
    const RunResult pack = RunProgram(
        {QORPACK_BIN, "build", "--sfx", SFX_BIN, "-o", installer, Material("install.qis"), Material("data.bin")},
        Environment());
    ASSERT_EQ(pack.Status, 0) << pack.Err;
    // The untouched installer passes first, so the failure below can only come from the flipped
    // byte.
    EXPECT_EQ(Sfx({"--check"}, installer).Status, 0);

    std::string bytes = ReadFile(installer);
    // Counted from the end, the byte falls in the appended package, which is over 70000 bytes
    // long, and not in the installer's code before it.
    bytes[bytes.size() - 200] ^= 0x01;
    WriteFile(installer, bytes);
    const RunResult check = Sfx({"--check"}, installer);
    EXPECT_EQ(check.Status, 1);
    EXPECT_NE(check.Err.find("checksum does not match"), std::string::npos) << check.Err;
    const RunResult run = Sfx({"--silent", "--accept-license"}, installer);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find(kDamaged), std::string::npos) << run.Err;
    EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
}

// A flipped byte in the installer's own code is found by its stub checksum.
TEST_F(DamagedPackageTest, AnInstallerWhoseStubWasChangedRefusesToInstall) {
    const std::string installer = prefix.Dir() + "/setup";
    Pack(Material("p.qsm"));
    const RunResult pack = RunProgram(
        {QORPACK_BIN, "build", "--sfx", SFX_BIN, "-o", installer, Material("install.qis"), Material("data.bin")},
        Environment());
    ASSERT_EQ(pack.Status, 0) << pack.Err;
    std::string bytes = ReadFile(installer);
    // Three quarters into the stub, such as byte 750 of 1000, and so ahead of the appended
    // package. The program must still start after the change, because it is the one that reports
    // the damage.
    bytes[std::size_t(StubLength(SFX_BIN)) * 3 / 4] ^= 0x01;
    WriteFile(installer, bytes);

    const RunResult check = Sfx({"--check"}, installer);
    EXPECT_EQ(check.Status, 1);
    EXPECT_NE(check.Err.find("damaged package: the installer's stub does not match its checksum"), std::string::npos)
        << check.Err;
    // The package behind the stub is whole, so its entries are still listed; the status and the
    // message alone tell of the damage.
    const RunResult list = Sfx({"--list"}, installer);
    EXPECT_EQ(list.Status, 1);
    EXPECT_NE(list.Out.find("data.bin"), std::string::npos) << list.Out;
    EXPECT_NE(list.Err.find("stub does not match"), std::string::npos) << list.Err;
    const RunResult run = Sfx({"--silent", "--accept-license"}, installer);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find(kDamaged), std::string::npos) << run.Err;
    EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
}

// A package without a trailer (an old one, one joined by hand or one whose
// trailer was cut off) installs, but not without a word.
TEST_F(DamagedPackageTest, AnInstallerWithoutChecksumWarnsThatItCannotBeVerified) {
    Pack(Material("p.qsm"));
    const std::string installer = prefix.Dir() + "/setup";
    // Joined by hand from the stub and a package without a trailer, since qorpack would add the
    // checksums. WriteFile makes a plain file, so the right to execute it has to be added before
    // it can run.
    WriteFile(installer, ReadFile(SFX_BIN) + PackageBytes({{"install.qis", ReadFile(Material("install.qis"))}}));
    fs::permissions(installer, fs::perms::owner_exec, fs::perm_options::add);
    const std::map<std::string, std::string> lines = {
        {"ru", "Предупреждение: Пакет не несёт контрольной суммы: его содержимое не может быть проверено"},
        {"en", "Warning: The package carries no checksum: its contents cannot be verified"}};
    for (const auto& [language, line] : lines) {
        const RunResult run = Sfx({"--silent", "--lang", language}, installer);
        EXPECT_NE(run.Err.find(line), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find(kDamaged), std::string::npos) << run.Err;
    }
    // qorpack's own installers carry their checksums: no warning.
    const std::string sealed = prefix.Dir() + "/sealed";
    ASSERT_EQ(RunProgram({QORPACK_BIN, "build", "--sfx", SFX_BIN, "-o", sealed, Material("install.qis")}, Environment())
                  .Status,
              0);
    // Without --lang the messages are in Russian, so the Russian word is the one to look for.
    EXPECT_EQ(Sfx({"--silent"}, sealed).Err.find("Предупреждение"), std::string::npos);
}

// The listings print what they read, then say the package is damaged.
TEST_F(DamagedPackageTest, ListingsOfAPackageWhoseChecksumFailsExitOne) {
    std::string bytes = Pack(Material("good.qsm"));
    // Only the copy in memory changes; good.qsm stays sound on disk for the last check of the
    // test.
    bytes[bytes.size() - 100] ^= 0x20;
    const std::string bad = Material("bad.qsm");
    WriteFile(bad, bytes);
    const std::vector<std::vector<std::string>> listings = {
        {SFX_BIN, "--list", bad}, {QORPACK_BIN, "list", bad}, {QORPACK_BIN, "show", bad}};
    // Element 1 is the command, "--list", "list" or "show", and names the failing case in the
    // messages.
    for (const std::vector<std::string>& listing : listings) {
        const RunResult run = RunProgram(listing, Environment());
        EXPECT_EQ(run.Status, 1) << listing[1];
        EXPECT_NE(run.Out.find("data.bin"), std::string::npos) << listing[1] << ": " << run.Out;
        EXPECT_NE(run.Err.find("damaged package: its checksum does not match its contents"), std::string::npos)
            << listing[1] << ": " << run.Err;
    }
    // The same command on the sound package ends with 0, so the status 1 above comes from the
    // damage and not from the command.
    EXPECT_EQ(RunProgram({QORPACK_BIN, "show", Material("good.qsm")}, Environment()).Status, 0);
}

TEST_F(DamagedPackageTest, CheckVerifiesWithoutInstalling) {
    const std::string good = Material("good.qsm");
    Pack(good);
    const RunResult ok = Sfx({"--check", good});
    EXPECT_EQ(ok.Status, 0) << ok.Err;
    // The two entries are install.qis and data.bin, the default names of Pack.
    EXPECT_NE(ok.Out.find("2 entries"), std::string::npos) << ok.Out;
    EXPECT_NE(ok.Out.find("checksum XXH3-128 ok"), std::string::npos) << ok.Out;

    // Without a trailer the data is all there, but nothing says it is right.
    const std::string old = Material("old.qsm");
    WriteFile(old, PackageBytes({{"install.qis", "App\r\n"}}));
    const RunResult unverifiable = Sfx({"--check", old});
    EXPECT_EQ(unverifiable.Status, 1);
    EXPECT_NE(unverifiable.Err.find("carries no checksum"), std::string::npos) << unverifiable.Err;

    for (const BadPackage& bad : BadPackages()) {
        const RunResult check = Sfx({"--check", PathOf(bad)});
        EXPECT_EQ(check.Status, 1) << bad.label << ": " << check.Out;
        // The prefix shows that the installer itself reported the error; the wording after it
        // differs from case to case and is left open.
        EXPECT_NE(check.Err.find("sfx: "), std::string::npos) << bad.label;
    }
    // A missing TEMP folder is as good as an empty one here, as checking a package need not create
    // it.
    EXPECT_FALSE(fs::exists(prefix.Host("TEMP")) && !TempLeftovers().empty());
    EXPECT_FALSE(ReadRecord("Test App"));
}

TEST_F(DamagedPackageTest, ListEscapesControlBytesAndRefusesDataCutShort) {
    // These files exist before Pack is called, so it packs their single bytes and does not fill
    // them with 70000. The first name holds the escape sequence that clears a terminal, which a
    // listing must not send out raw.
    WriteFile(Material("\x1b[2Jclear"), "x");
    WriteFile(Material("bell\a.txt"), "y");
    WriteFile(Material("файл.txt"), "z");
    const std::string package = Material("names.qsm");
    Pack(package, {"\x1b[2Jclear", "bell\a.txt", "файл.txt"});
    // The size is right-aligned in 12 columns, here 11 spaces and a 1, and two spaces follow.
    // Control bytes become \x and two hex digits, while the UTF-8 bytes of the Cyrillic name pass
    // unchanged.
    const std::string expected = "           1  \\x1B[2Jclear\n           1  bell\\x07.txt\n           1  файл.txt\n";
    const RunResult list = Sfx({"--list", package});
    EXPECT_EQ(list.Status, 0) << list.Err;
    EXPECT_EQ(list.Out, expected);
    const RunResult qorpackList = RunProgram({QORPACK_BIN, "list", package}, Environment());
    EXPECT_EQ(qorpackList.Out, expected);

    const std::string bytes = ReadFile(package);
    // Takes off the whole checksum record and one byte more. The three files hold one byte each,
    // so 2 of the 3 bytes remain, which are the numbers in the message below.
    WriteFile(package, bytes.substr(0, bytes.size() - kChecksumRecordSize - 1));
    const RunResult cut = Sfx({"--list", package});
    EXPECT_EQ(cut.Status, 1);
    // Nothing is listed at all, unlike with a wrong checksum, where the entries are printed before
    // the error.
    EXPECT_EQ(cut.Out, "");
    EXPECT_NE(cut.Err.find("need 3 bytes of data, 2 follow"), std::string::npos) << cut.Err;
}

TEST_F(DamagedPackageTest, ConflictingArgumentsAreUsageErrors) {
    const std::string good = Material("good.qsm");
    Pack(good);
    // The package is sound, so status 2 can only come from the arguments. Each case needs at least
    // two of them, because the loop names it by the second.
    const std::vector<std::vector<std::string>> cases = {
        {"--silent", good, good},
        {"--silent", "--remove", "--modify", "A"},
        {"--list", good, good},
        {"--list", "--check", good},
        {"--check", "--silent", good},
    };
    for (const auto& arguments : cases) {
        const RunResult run = Sfx(arguments);
        EXPECT_EQ(run.Status, 2) << arguments[1];
        EXPECT_NE(run.Err.find("Usage: sfx"), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
    }
    EXPECT_FALSE(fs::exists(prefix.Host("TEMP")) && !TempLeftovers().empty());
}

// In the window: the damaged-package box, then the wizard closes cleanly.
class DamagedPackageWindowTest : public WizardTest {};

TEST_F(DamagedPackageWindowTest, EveryUnusablePackageShowsTheBoxAndClosesTheWizard) {
    const std::string good = PackageBytes({{"install.qis", InstallScript({})}, {"data.bin", "payload"}});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"missing", prefix.Dir() + "/missing.qsm"},
        {"a folder", prefix.Dir()},
        {"/dev/null", "/dev/null"},
        {"data cut short", prefix.Dir() + "/short.qsm"},
    };
    // This package has no trailer, so the cut goes straight into the data: 4 of the 7 bytes of
    // "payload" are left.
    WriteFile(prefix.Dir() + "/short.qsm", good.substr(0, good.size() - 3));
    for (const auto& [label, path] : cases) {
        SCOPED_TRACE(label);
        // The list of boxes grows over all the cases, so each one is measured against the count
        // before it and must add exactly one.
        const std::size_t asked = dialogs->Asked().size();
        TSfxForm* wizard = app->CreateForm<TSfxForm>(std::vector<std::string>{path}, "/bin/true");
        wizard->Show();
        ASSERT_EQ(dialogs->Asked().size(), asked + 1);
        // The same sentence as in kDamaged, without the "Ошибка: " that the unattended run puts
        // before it; in the window the error icon takes that part.
        EXPECT_EQ(dialogs->Asked().back().Text, "Пакет повреждён. Установка невозможна");
        EXPECT_EQ(dialogs->Asked().back().Flags, unsigned(MB_OK | MB_ICONERROR));
        EXPECT_FALSE(wizard->Visible());
        // TempDir is a Windows path and has to be turned into a host path before the file system
        // can be asked about it.
        EXPECT_FALSE(fs::exists(ToHostPath(wizard->TempDir())));
    }
}

// The window's warning comes before the welcome page, which then shows.
TEST_F(DamagedPackageWindowTest, APackageWithoutChecksumIsInstalledAfterAWarning) {
    const std::string package = prefix.Dir() + "/old.qsm";
    WriteFile(package, PackageBytes({{"install.qis", InstallScript({})}}));
    form = app->CreateForm<TSfxForm>(std::vector<std::string>{package}, "/bin/true");
    form->Show();
    // One box in all: the warning must not be followed by the damaged-package error.
    ASSERT_EQ(dialogs->Asked().size(), 1u);
    EXPECT_EQ(dialogs->Asked()[0].Text, "Пакет не несёт контрольной суммы: его содержимое не может быть проверено. "
                                        "Установка продолжится без проверки");
    EXPECT_EQ(dialogs->Asked()[0].Caption, "Предупреждение");
    EXPECT_EQ(dialogs->Asked()[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(Page(), pgWelcome);
    EXPECT_EQ(form->Script.AppName, "Test App");
}

}  // namespace
}  // namespace qor::test
