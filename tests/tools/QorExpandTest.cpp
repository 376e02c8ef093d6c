// qor-expand run as the installer runs it: an expander script in C:\TEMP,
// real archives made with tar, zip and Python's tarfile/zipfile.

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TempPrefix.h"

namespace fs = std::filesystem;
using qor::test::ReadFile;
using qor::test::WriteFile;

namespace {

// How one run of the expander ended and what it printed. The status stays -1 unless the command
// ended by a normal exit, so no expected exit code can match it by accident.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Single quotes make the shell pass backslashes and spaces through untouched, which names such as
// C:\TEMP\script need. The text itself must hold no single quote, as that would end the quoting.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// lstat looks at a link itself and not at its target. The mask keeps the permission, set-id and
// sticky bits and drops the file type, so the result compares directly with octal numbers such as
// 0755.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Every path below root, relative, with its mode; links as "-> target".
std::map<std::string, std::string> Listing(const fs::path& root) {
    // The value is the link's target, the word "folder" or the bytes of the file. Modes are not
    // part of it, so tests that care about them call ModeOf as well.
    std::map<std::string, std::string> listing;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(item.path(), root).string();
        // Links are asked about first because is_directory() follows them: a link to a folder
        // would otherwise be listed as a folder and its target never compared.
        if (item.is_symlink())
            listing[name] = "-> " + fs::read_symlink(item.path()).string();
        else if (item.is_directory())
            listing[name] = "folder";
        else
            listing[name] = ReadFile(item.path().string());
    }
    return listing;
}

// The same folder as Install() in the fixture, written the way the script names it. The two must
// change together, or the tests would look where nothing is unpacked.
constexpr const char* kInstall = "C:\\Program Files\\App";

// Runs the real program in a child process and judges it by exit status, output and what is on
// disk. ExpandWith writes a script and hands it to Expand; the child finds the same drive C
// because it inherits QOR_PREFIX. A sentinel folder beside the install folder shows whether
// something was written outside.
class QorExpandTest : public testing::Test {
protected:
    void SetUp() override {
        // This also creates "Program Files", which ExpectUnchangedOutside lists later.
        WriteFile(Sentinel() + "/keep.txt", "original");
        // The shell opens the redirected output files in TEMP and does not create folders, so TEMP
        // has to exist before the first run.
        fs::create_directories(prefix.Host("TEMP"));
    }

    std::string Install() const { return prefix.Host("Program Files/App"); }
    std::string Sentinel() const { return prefix.Host("Program Files/Sentinel"); }
    std::string Source() const { return prefix.Host("src"); }
    std::string Temp(const std::string& name) const { return prefix.Host("TEMP/" + name); }

    // Runs a shell command line of the test's own making.
    static void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

    // Goes through the shell to redirect both output streams into files in TEMP, which are read
    // back once the program has ended. Each run overwrites them, so a Result holds the output of
    // its own run only.
    Result Expand(const std::vector<std::string>& arguments) const {
        std::string command = Quoted(QOR_EXPAND_BIN);
        for (const std::string& argument : arguments) command += " " + Quoted(argument);
        command += " >" + Quoted(Temp("stdout")) + " 2>" + Quoted(Temp("stderr"));
        Result result;
        const int raw = std::system(command.c_str());
        // system() returns a wait status, not an exit code: the code has to be taken out of it,
        // and means something only after a normal exit.
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = ReadFile(Temp("stdout"));
        result.err = ReadFile(Temp("stderr"));
        return result;
    }

    // Writes C:\TEMP\script as the installer does (CR LF) and runs on it.
    Result ExpandWith(const std::string& archive, const std::string& mode,
                      const std::vector<std::string>& files = {}, const std::string& install = kInstall) {
        std::string script = "Отмена\r\n" + install + "\r\nC:\\TEMP\\" + archive + "\r\n" + mode + "\r\n";
        if (mode == "1") script += std::to_string(files.size()) + "\r\n";
        for (const std::string& file : files) script += file + "\r\n";
        WriteFile(Temp("script"), script);
        return Expand({"C:\\TEMP\\script"});
    }

    // The source tree: sub-folders, a Cyrillic name, an executable, modes
    // that a umask would change, set-id bits the expander must drop.
    void MakeSource() {
        const std::vector<std::pair<std::string, mode_t>> files = {
            {"App.exe", 0755},         {"readme.txt", 0664},         {"data/Уровни/level 1.dat", 0640},
            {"bin/tool", 0750},        {"bin/suid", 04755},          {"bin/sgid", 02711}};
        for (const auto& [name, mode] : files) {
            WriteFile(Source() + "/" + name, "content of " + name);
            // Set after writing, for two reasons: the umask applies when a file is created but not
            // to an explicit change, and writing to a file can clear its set-id bits.
            fs::permissions(Source() + "/" + name, static_cast<fs::perms>(mode));
        }
    }

    // Expects both App and Sentinel in "Program Files", so it fits only tests in which the install
    // folder has come into being. A third name there, or any change in the sentinel folder, fails
    // it.
    void ExpectUnchangedOutside() const {
        EXPECT_EQ(Listing(Sentinel()), (std::map<std::string, std::string>{{"keep.txt", "original"}}));
        std::vector<std::string> programFiles;
        for (const auto& item : fs::directory_iterator(prefix.Host("Program Files")))
            programFiles.push_back(item.path().filename().string());
        // A directory iterator promises no order, so the names are sorted before the comparison.
        std::sort(programFiles.begin(), programFiles.end());
        EXPECT_EQ(programFiles, (std::vector<std::string>{"App", "Sentinel"}));
    }

    // As a member it is set up before SetUp runs and removed after the test body is done,
    // including objects local to that body.
    qor::test::TempPrefix prefix;
};

// --- every file ---

struct FormatCase {
    const char* archive;
    const char* command;  // {A}: the archive, {S}: the source folder
};
// GoogleTest finds this overload by the argument's type and shows the archive name in its messages
// instead of raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.archive; }

// Puts quoted paths in place of the marks, as often as they occur: with an archive /t/p.tar, "tar
// -cf {A}" becomes "tar -cf '/t/p.tar'". Each search starts again at the front, so a path that
// held a mark itself would keep the loop going for ever.
std::string Fill(std::string text, const std::string& archive, const std::string& source) {
    for (std::size_t at; (at = text.find("{A}")) != std::string::npos;) text.replace(at, 3, Quoted(archive));
    for (std::size_t at; (at = text.find("{S}")) != std::string::npos;) text.replace(at, 3, Quoted(source));
    return text;
}

// Runs the same test once for each archive format. The source tree is the same each time, so a
// difference in the result comes from the format.
class FormatTest : public QorExpandTest, public testing::WithParamInterface<FormatCase> {
protected:
    void SetUp() override {
        QorExpandTest::SetUp();
        MakeSource();
        // Comes last, since the command packs the tree MakeSource has just written. If it fails,
        // GoogleTest does not run the test body.
        Shell(Fill(GetParam().command, Temp(GetParam().archive), Source()));
    }
};

TEST_P(FormatTest, UnpacksEveryFileWithItsFoldersAndMode) {
    const Result result = ExpandWith(GetParam().archive, "0");
    ASSERT_EQ(result.status, 0) << result.err;
    // One comparison covers names, folders and contents in both directions: a missing file fails
    // it as much as an extra one.
    EXPECT_EQ(Listing(Install()), Listing(Source()));
    for (const auto& item : fs::recursive_directory_iterator(Source())) {
        if (item.is_directory()) continue;
        const fs::path unpacked = Install() / fs::relative(item.path(), Source());
        // Masking with ~06000 takes away set-user-id and set-group-id and nothing else: 04755 is
        // expected as 0755 and 02711 as 0711, while 0664 must arrive whole even under a umask that
        // would cut it.
        EXPECT_EQ(ModeOf(unpacked), ModeOf(item.path()) & ~06000u) << unpacked;
    }
    EXPECT_EQ(access((Install() + "/App.exe").c_str(), X_OK), 0);
    ExpectUnchangedOutside();
}

// zip names its entries from the current folder, hence the cd; the archive path is absolute, so it
// still points into TEMP from there. The tar commands get the same effect from -C.
INSTANTIATE_TEST_SUITE_P(Cases, FormatTest,
                         testing::Values(FormatCase{"pkg.tar", "tar -cf {A} -C {S} ."},
                                         FormatCase{"pkg.tar.gz", "tar -czf {A} -C {S} ."},
                                         FormatCase{"pkg.tar.xz", "tar -cJf {A} -C {S} ."},
                                         FormatCase{"pkg.tar.zst", "tar --zstd -cf {A} -C {S} ."},
                                         FormatCase{"pkg.zip", "cd {S} && zip -qry {A} ."}));

// Installs over a folder that already has content. The trailing backslash on the install folder
// checks in passing that this spelling leads to the same place.
TEST_F(QorExpandTest, OverwritesExistingFilesAndKeepsOthers) {
    MakeSource();
    Shell(Fill("tar -czf {A} -C {S} .", Temp("pkg.tgz"), Source()));
    // Longer than the new content, so that writing over it without cutting it short would leave a
    // visible tail.
    WriteFile(Install() + "/readme.txt", "an older and longer readme that must go entirely");
    // Read-only, so for a user other than root, opening the old file for writing would fail; the
    // file has to be replaced.
    fs::permissions(Install() + "/readme.txt", fs::perms::owner_read);
    WriteFile(Install() + "/settings.ini", "the user's own");
    const Result result = ExpandWith("pkg.tgz", "0", {}, std::string(kInstall) + "\\");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(Install() + "/readme.txt"), "content of readme.txt");
    EXPECT_EQ(ReadFile(Install() + "/settings.ini"), "the user's own");
}

// --- listed files ---

class ListedTest : public QorExpandTest {
protected:
    // Packs one tree twice because the two tools name entries differently: "./bin/tool" in the tar
    // and "bin/tool" in the zip. The list in the script says bin\tool for both, so the match has
    // to bridge the prefix and the slashes.
    void SetUp() override {
        QorExpandTest::SetUp();
        MakeSource();
        Shell(Fill("tar -cJf {A} -C {S} .", Temp("pkg.txz"), Source()));  // entries start with "./"
        Shell(Fill("cd {S} && zip -qry {A} .", Temp("pkg.zip"), Source()));
    }
};

TEST_F(ListedTest, UnpacksOnlyTheListedFiles) {
    for (const char* archive : {"pkg.txz", "pkg.zip"}) {
        // Without this the files from the first archive would still be there and could hide a
        // failure with the second.
        fs::remove_all(Install());
        const Result result = ExpandWith(archive, "1", {"bin\\tool", "data\\Уровни\\level 1.dat"});
        ASSERT_EQ(result.status, 0) << archive << ": " << result.err;
        // The folders on the way to a listed file are created though no line of the list names
        // them, and unlisted files such as App.exe must not appear.
        EXPECT_EQ(Listing(Install()), (std::map<std::string, std::string>{
                                          {"bin", "folder"},
                                          {"bin/tool", "content of bin/tool"},
                                          {"data", "folder"},
                                          {"data/Уровни", "folder"},
                                          {"data/Уровни/level 1.dat", "content of data/Уровни/level 1.dat"}}))
            << archive;
        EXPECT_EQ(ModeOf(Install() + "/bin/tool"), 0750u) << archive;
    }
}

// The missing name stands between two good ones, so readme.txt shows that the run went on after
// it. The message quotes the name as the script spells it, with a backslash.
TEST_F(ListedTest, ReportsAMissingNameAfterUnpackingTheRest) {
    const Result result = ExpandWith("pkg.txz", "1", {"bin\\tool", "bin\\missing.exe", "readme.txt"});
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.err.find("'bin\\missing.exe'"), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(Install() + "/bin/tool"), "content of bin/tool");
    EXPECT_EQ(ReadFile(Install() + "/readme.txt"), "content of readme.txt");
    EXPECT_FALSE(fs::exists(Install() + "/App.exe"));
}

// Four ways out of the folder: a parent step at the start, parent steps after a real folder, a
// drive letter and a leading backslash. Each needs its own refusal in the output, while the
// harmless fifth name is still unpacked.
TEST_F(ListedTest, RefusesListedNamesThatLeaveTheFolder) {
    const Result result = ExpandWith("pkg.txz", "1",
                                     {"..\\Sentinel\\keep.txt", "bin\\..\\..\\x", "C:\\WINDOWS\\win.ini",
                                      "\\readme.txt", "readme.txt"});
    EXPECT_NE(result.status, 0);
    for (const char* name : {"..\\Sentinel\\keep.txt", "bin\\..\\..\\x", "C:\\WINDOWS\\win.ini", "\\readme.txt"})
        EXPECT_NE(result.err.find(std::string("refusing entry '") + name + "': outside the install folder"),
                  std::string::npos)
            << name << "\n" << result.err;
    EXPECT_EQ(ReadFile(Install() + "/readme.txt"), "content of readme.txt");
    ExpectUnchangedOutside();
}

// --- hostile archives ---

// Python helpers for archives tar and zip would not make. argv: archive,
// sentinel folder (absolute).
constexpr const char* kPythonHelpers = R"(import io, sys, tarfile, zipfile
out, sentinel = sys.argv[1], sys.argv[2]
def tar_file(t, name, data=b"planted"):
    info = tarfile.TarInfo(name); info.size = len(data); t.addfile(info, io.BytesIO(data))
def tar_link(t, name, target, kind=tarfile.SYMTYPE):
    info = tarfile.TarInfo(name); info.type = kind; info.linkname = target; t.addfile(info)
def zip_file(z, name, data=b"planted"):
    z.writestr(zipfile.ZipInfo(name), data)
def zip_link(z, name, target):
    info = zipfile.ZipInfo(name); info.create_system = 3; info.external_attr = 0o120777 << 16
    z.writestr(info, target)
)";

// One archive with an entry that tries to leave the install folder. The Python text has to end
// inside its "with" block, where the archive is open as "a", because the test appends one more
// statement at that indentation.
struct HostileCase {
    const char* label;
    const char* archive;
    const char* python;   // builds the archive in out; "good.txt" comes last
    const char* refused;  // the entry named in the refusal; {S}: the sentinel folder
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.label; }

class HostileTest : public QorExpandTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileTest, RefusesTheEntryWritesNothingOutsideAndUnpacksTheRest) {
    // The script is put together from the helpers, the case's own lines and a last statement that
    // adds good.txt. The archive's extension picks the helper, tar_file or zip_file, so the name
    // in a case must match the kind of archive it builds.
    WriteFile(Temp("make.py"), std::string(kPythonHelpers) + GetParam().python +
                                   "\n    "
                                   "(tar_file if out.endswith('.tar') else zip_file)(a, 'good.txt', b'good')\n");
    Shell("python3 " + Quoted(Temp("make.py")) + " " + Quoted(Temp(GetParam().archive)) + " " +
          Quoted(Sentinel()));
    const Result result = ExpandWith(GetParam().archive, "0");
    EXPECT_NE(result.status, 0);
    std::string refused = GetParam().refused;
    // Replaces one mark at most. The sentinel's path is known only at run time, since the prefix
    // is a new temporary folder for each test.
    if (const std::size_t at = refused.find("{S}"); at != std::string::npos) refused.replace(at, 3, Sentinel());
    EXPECT_NE(result.err.find("refusing entry '" + refused + "': outside the install folder"), std::string::npos)
        << result.err;
    ExpectUnchangedOutside();
    // good.txt comes after the refused entry, so it proves that a refusal does not end the run. It
    // also makes sure the install folder exists for the check above.
    EXPECT_EQ(ReadFile(Install() + "/good.txt"), "good");
}

// Where a case plants a link and then a file behind it, the expected name says which refusal is
// under test. TarLinkOutAbsolute checks the link "out" itself, while TarFileThroughLinkOut checks
// the file "out/through.txt", which needs a refusal of its own. The label of a case becomes part
// of the test's name, so labels must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileTest,
    testing::Values(
        HostileCase{"TarAbsolute", "h.tar",
                    "with tarfile.open(out, 'w') as a:\n    tar_file(a, sentinel + '/abs.txt')",
                    "{S}/abs.txt"},
        HostileCase{"TarDotDot", "h.tar",
                    "with tarfile.open(out, 'w') as a:\n    tar_file(a, '../Sentinel/up.txt')", "../Sentinel/up.txt"},
        HostileCase{"TarDotDotInside", "h.tar",
                    "with tarfile.open(out, 'w') as a:\n    tar_file(a, 'sub/../../Sentinel/up.txt')",
                    "sub/../../Sentinel/up.txt"},
        HostileCase{"TarLinkOutAbsolute", "h.tar",
                    "with tarfile.open(out, 'w') as a:\n    tar_link(a, 'out', sentinel)", "out"},
        HostileCase{"TarFileThroughLinkOut", "h.tar",
                    "with tarfile.open(out, 'w') as a:\n    tar_link(a, 'out', sentinel)\n"
                    "    tar_file(a, 'out/through.txt')",
                    "out/through.txt"},
        HostileCase{"TarLinkClimbingOut", "h.tar",
                    "with tarfile.open(out, 'w') as a:\n    tar_link(a, 'sub/out', '../../Sentinel')\n"
                    "    tar_file(a, 'sub/out/through.txt')",
                    "sub/out"},
        HostileCase{"TarFileThroughLinkInside", "h.tar",
                    "with tarfile.open(out, 'w') as a:\n    tar_link(a, 'in', 'sub')\n"
                    "    tar_file(a, 'in/through.txt')",
                    "in/through.txt"},
        HostileCase{"TarLinkClimbingThroughALink", "h.tar",
                    // sub/esc names sub lexically, but sub/up is the install folder: its ".." is outside
                    "with tarfile.open(out, 'w') as a:\n    tar_link(a, 'sub/up', '..')\n"
                    "    tar_link(a, 'sub/esc', 'up/..')\n    tar_file(a, 'sub/esc/Sentinel/x.txt')",
                    "sub/esc"},
        HostileCase{"TarHardLinkAbsolute", "h.tar",
                    "with tarfile.open(out, 'w') as a:\n    tar_link(a, 'victim', sentinel + '/keep.txt', "
                    "tarfile.LNKTYPE)\n    tar_file(a, 'victim', b'overwritten')",
                    "victim"},
        HostileCase{"TarHardLinkDotDot", "h.tar",
                    "with tarfile.open(out, 'w') as a:\n    tar_link(a, 'victim', '../Sentinel/keep.txt', "
                    "tarfile.LNKTYPE)",
                    "victim"},
        HostileCase{"TarHardLinkThroughLink", "h.tar",
                    "with tarfile.open(out, 'w') as a:\n    tar_link(a, 'out', sentinel)\n"
                    "    tar_link(a, 'victim', 'out/keep.txt', tarfile.LNKTYPE)",
                    "victim"},
        HostileCase{"ZipAbsolute", "h.zip",
                    "with zipfile.ZipFile(out, 'w') as a:\n    zip_file(a, sentinel + '/abs.txt')", "{S}/abs.txt"},
        HostileCase{"ZipDotDot", "h.zip",
                    "with zipfile.ZipFile(out, 'w') as a:\n    zip_file(a, '../Sentinel/up.txt')",
                    "../Sentinel/up.txt"},
        HostileCase{"ZipFileThroughLinkOut", "h.zip",
                    "with zipfile.ZipFile(out, 'w') as a:\n    zip_link(a, 'out', '../Sentinel')\n"
                    "    zip_file(a, 'out/through.txt')",
                    "out/through.txt"}),
    [](const testing::TestParamInfo<HostileCase>& info) { return info.param.label; });

TEST_F(QorExpandTest, RefusesAnAbsoluteEntryMadeByTar) {
    // tar -P keeps the leading slash: the entry names the sentinel folder.
    const std::string planted = Sentinel() + "/planted.txt";
    // The file has to exist for tar to pack it under its absolute path. It is removed again before
    // the run, so if it is there afterwards the expander wrote it.
    WriteFile(planted, "planted");
    WriteFile(Source() + "/good.txt", "good");
    Shell("tar -cPf " + Quoted(Temp("abs.tar")) + " " + Quoted(planted) + " -C " + Quoted(Source()) + " good.txt");
    fs::remove(planted);
    const Result result = ExpandWith("abs.tar", "0");
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.err.find("refusing entry '" + planted + "': outside the install folder"), std::string::npos)
        << result.err;
    ExpectUnchangedOutside();
    EXPECT_EQ(ReadFile(Install() + "/good.txt"), "good");
}

// Here the link was in the install folder before the run, so no check of the archive's own links
// can notice it.
TEST_F(QorExpandTest, RefusesToWriteThroughALinkAlreadyInTheFolder) {
    fs::create_directories(Install());
    // Leads to the sentinel folder, and the packed file has the name of the file kept there: a
    // write through the link would turn "original" into "overwritten".
    fs::create_directory_symlink(Sentinel(), Install() + "/data");
    WriteFile(Source() + "/data/keep.txt", "overwritten");
    Shell(Fill("tar -cf {A} -C {S} data/keep.txt", Temp("pkg.tar"), Source()));  // no entry for the folder
    const Result result = ExpandWith("pkg.tar", "0");
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.err.find("refusing entry 'data/keep.txt'"), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(Sentinel() + "/keep.txt"), "original");
}

// The counterpart of the test before: the link now stands at the file's own place, not at a folder
// on the way. Such a link is replaced by the new file, the run succeeds and the link's target
// keeps its content.
TEST_F(QorExpandTest, ReplacesALinkInTheFolderRatherThanWritingThroughIt) {
    fs::create_directories(Install());
    fs::create_symlink(Sentinel() + "/keep.txt", Install() + "/readme.txt");
    WriteFile(Source() + "/readme.txt", "new readme");
    Shell(Fill("tar -cf {A} -C {S} .", Temp("pkg.tar"), Source()));
    const Result result = ExpandWith("pkg.tar", "0");
    ASSERT_EQ(result.status, 0) << result.err;
    // Reading readme.txt would give the new text even if it had been written through the link, so
    // the kind of entry is checked too.
    EXPECT_FALSE(fs::is_symlink(Install() + "/readme.txt"));
    EXPECT_EQ(ReadFile(Install() + "/readme.txt"), "new readme");
    ExpectUnchangedOutside();
}

TEST_F(QorExpandTest, KeepsLinksThatStayInside) {
    WriteFile(Source() + "/lib/libapp.so.1", "library");
    fs::create_symlink("libapp.so.1", Source() + "/lib/libapp.so");
    fs::create_directories(Source() + "/bin");
    // Climbs one level from bin and comes down in lib, so it stays inside the install folder
    // although it contains "..". It also points at another link, which makes the read below follow
    // two in a row.
    fs::create_symlink("../lib/libapp.so", Source() + "/bin/libapp.so");
    fs::create_hard_link(Source() + "/lib/libapp.so.1", Source() + "/bin/libapp.copy");
    Shell(Fill("tar -cf {A} -C {S} .", Temp("pkg.tar"), Source()));
    const Result result = ExpandWith("pkg.tar", "0");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Listing(Install()), Listing(Source()));
    EXPECT_EQ(ReadFile(Install() + "/bin/libapp.so"), "library");
    // The listing shows equal bytes for a copy as well as for a hard link; only equivalent() tells
    // that both names are one file.
    EXPECT_TRUE(fs::equivalent(Install() + "/lib/libapp.so.1", Install() + "/bin/libapp.copy"));
}

// --- kinds of entry and modes ---

TEST_F(QorExpandTest, RefusesDevicesAndFifosAndKeepsNoRiskyModes) {
    // One archive holds three special files, two folders, five files with different modes, a file
    // inside the read-only folder and a hard link to a folder. The special files come first, so
    // the modes checked at the end also show that the refusals did not stop the run.
    WriteFile(Temp("make.py"), std::string(kPythonHelpers) + R"(
def special(t, name, kind, major=0, minor=0):
    info = tarfile.TarInfo(name); info.type = kind; info.devmajor = major; info.devminor = minor; t.addfile(info)
def folder(t, name, mode):
    info = tarfile.TarInfo(name); info.type = tarfile.DIRTYPE; info.mode = mode; t.addfile(info)
with tarfile.open(out, 'w') as a:
    special(a, 'sda', tarfile.BLKTYPE, 8, 0)
    special(a, 'null', tarfile.CHRTYPE, 1, 3)
    special(a, 'pipe', tarfile.FIFOTYPE)
    folder(a, 'shared', 0o1777)
    folder(a, 'locked', 0o555)
    for name, mode in [('suid', 0o4755), ('sgid', 0o2755), ('everyone', 0o666), ('all', 0o7777), ('plain', 0o640)]:
        info = tarfile.TarInfo(name); info.mode = mode; info.size = 1; a.addfile(info, io.BytesIO(b'x'))
    info = tarfile.TarInfo('locked/inside'); info.size = 1; a.addfile(info, io.BytesIO(b'x'))
    tar_link(a, 'folder-link', 'shared', tarfile.LNKTYPE)
)");
    Shell("python3 " + Quoted(Temp("make.py")) + " " + Quoted(Temp("kinds.tar")) + " " + Quoted(Sentinel()));
    const Result result = ExpandWith("kinds.tar", "0");
    EXPECT_EQ(result.status, 1);
    for (const char* refused : {"'sda': a block device", "'null': a character device", "'pipe': a FIFO"})
        EXPECT_NE(result.err.find(std::string("refusing entry ") + refused + " is not unpacked"), std::string::npos)
            << refused << "\n" << result.err;
    // A hard link may only make another name for a regular file.
    EXPECT_NE(result.err.find("cannot write 'folder-link': Operation not permitted"), std::string::npos) << result.err;
    // symlink_status does not follow links, so a link left dangling would count as present here,
    // while a plain exists() would miss it.
    for (const char* name : {"sda", "null", "pipe", "folder-link"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(Install() + "/" + name))) << name;
    // Set-id and sticky bits go, and so does write permission for others: 01777 becomes 0775, 0666
    // becomes 0664 and 07777 becomes 0775. The folder "locked" must end as 0555 although a file
    // was put into it after its entry. That file has 0644, which is what tarfile gives an entry
    // without a mode.
    const std::map<std::string, mode_t> modes = {{"shared", 0775}, {"locked", 0555}, {"suid", 0755}, {"sgid", 0755},
                                                 {"everyone", 0664}, {"all", 0775}, {"plain", 0640},
                                                 {"locked/inside", 0644}};
    for (const auto& [name, mode] : modes) EXPECT_EQ(ModeOf(Install() + "/" + name), mode) << name;
}

// The zip reader knows no FIFOs: such an entry arrives as an empty file.
TEST_F(QorExpandTest, AFifoInAZipBecomesAPlainFile) {
    // The upper half of external_attr carries the Unix mode, here a FIFO with permissions 0644,
    // and create_system 3 marks it as a Unix entry.
    WriteFile(Temp("make.py"), std::string(kPythonHelpers) + R"(
with zipfile.ZipFile(out, 'w') as a:
    info = zipfile.ZipInfo('pipe'); info.create_system = 3; info.external_attr = 0o010644 << 16
    a.writestr(info, '')
    zip_file(a, 'good.txt', b'good')
)");
    Shell("python3 " + Quoted(Temp("make.py")) + " " + Quoted(Temp("fifo.zip")) + " " + Quoted(Sentinel()));
    const Result result = ExpandWith("fifo.zip", "0");
    EXPECT_EQ(result.status, 0) << result.err;
    // Checks the kind without opening it, as reading from a real FIFO would wait for a writer.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Install() + "/pipe")));
    EXPECT_EQ(ReadFile(Install() + "/good.txt"), "good");
}

// --- write errors ---

// Whatever is left in a folder: names, and the bytes of files.
std::map<std::string, std::string> Leftovers(const std::string& folder) {
    // Listing throws on a folder that does not exist; here that simply means nothing was left.
    return fs::exists(folder) ? Listing(folder) : std::map<std::string, std::string>{};
}

// One entry cannot be written because a folder holds its place. The files before and after it must
// both arrive, so this error, unlike a full disk, does not end the run.
TEST_F(QorExpandTest, AFolderWhereAFileGoesIsReportedAndTheRestUnpacked) {
    WriteFile(Source() + "/a.txt", "a");
    WriteFile(Source() + "/blocked", "file");
    WriteFile(Source() + "/z.txt", "z");
    Shell(Fill("tar -cf {A} -C {S} a.txt blocked z.txt", Temp("pkg.tar"), Source()));
    // The inner folder makes "blocked" non-empty, so it cannot be removed with a simple rmdir to
    // make room for the file.
    fs::create_directories(Install() + "/blocked/inside");
    const Result result = ExpandWith("pkg.tar", "0");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot write 'blocked': Is a directory"), std::string::npos) << result.err;
    EXPECT_EQ(Leftovers(Install()), (std::map<std::string, std::string>{
                                        {"a.txt", "a"}, {"blocked", "folder"}, {"blocked/inside", "folder"}, {"z.txt", "z"}}));
}

// A small tmpfs mounted on the install folder for one test.
class SmallDisk {
public:
    // Creates the mount point first, then mounts only as root; for other users the test sees
    // Mounted() as false and skips. What was in the folder before is hidden while the mount lasts.
    SmallDisk(const std::string& where, const std::string& size) : where_(where) {
        fs::create_directories(where_);
        mounted_ = getuid() == 0 && mount("tmpfs", where_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~SmallDisk() {
        // MNT_DETACH takes the mount away even if something still uses it. A SmallDisk is local to
        // the test body, so this happens before the fixture removes the prefix folder around it.
        if (mounted_) umount2(where_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }

private:
    std::string where_;
    bool mounted_ = false;
};

TEST_F(QorExpandTest, AFullDiskIsReportedAndLeavesNoPartialFile) {
    std::mt19937 noise(7);  // incompressible: it must not fit
    // 2 MiB against a disk of 1 MiB. The fixed seed gives the same bytes on each run.
    std::string big(2 << 20, '\0');
    for (char& c : big) c = static_cast<char>(noise());
    WriteFile(Source() + "/first.txt", "first");
    WriteFile(Source() + "/big.bin", big);
    WriteFile(Source() + "/last.txt", "last");
    Shell(Fill("tar -czf {A} -C {S} first.txt big.bin last.txt", Temp("pkg.tgz"), Source()));

    // Mounted after packing, as only the install folder should be short of space; the source and
    // the archive lie outside it.
    SmallDisk disk(Install(), "1m");
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    // The version already installed must survive a failed replacement.
    WriteFile(Install() + "/big.bin", "the old big.bin");
    const Result result = ExpandWith("pkg.tgz", "0");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("qor-expand: cannot write 'big.bin': No space left on device"), std::string::npos)
        << result.err;
    // Three things are checked at once: first.txt arrived, big.bin still has its old bytes, and
    // last.txt is absent because a full disk ends the run.
    EXPECT_EQ(Leftovers(Install()), (std::map<std::string, std::string>{{"big.bin", "the old big.bin"},
                                                                         {"first.txt", "first"}}))
        << "a partial file was left, or the run went on past the full disk";
}

// The same failure by way of the list of files, with nothing installed before.
TEST_F(QorExpandTest, AFullDiskDuringAListedFileFailsToo) {
    std::string big(3 << 20, 'b');  // compresses well, unpacks too big
    WriteFile(Source() + "/data/big.dat", big);
    Shell(Fill("tar -cJf {A} -C {S} data", Temp("pkg.txz"), Source()));
    SmallDisk disk(Install(), "1m");
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const Result result = ExpandWith("pkg.txz", "1", {"data\\big.dat"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot write 'data/big.dat': No space left on device"), std::string::npos) << result.err;
    // The folder "data" was made for the file and stays, but no part of big.dat may be left in it.
    EXPECT_EQ(Leftovers(Install()), (std::map<std::string, std::string>{{"data", "folder"}}));
}

// --- usage and failures ---

TEST_F(QorExpandTest, ReportsADamagedArchive) {
    MakeSource();
    std::mt19937 noise(1);  // incompressible, so the cut falls inside the file's data
    std::string big(4 << 20, '\0');
    for (char& c : big) c = static_cast<char>(noise());
    WriteFile(Source() + "/big.dat", big);
    Shell(Fill("tar -czf {A} -C {S} .", Temp("pkg.tgz"), Source()));
    // Half of a little over 4 MiB leaves a valid beginning, so the archive can be opened and the
    // damage shows only while reading.
    fs::resize_file(Temp("pkg.tgz"), fs::file_size(Temp("pkg.tgz")) / 2);
    const Result result = ExpandWith("pkg.tgz", "0");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot read the archive"), std::string::npos) << result.err;
}

// --- ending with the installer ---

// Names in the install folder that are the expander's scratch files.
std::vector<std::string> ScratchFiles(const std::string& folder) {
    std::vector<std::string> scratch;
    std::error_code ec;
    // With an error code a missing folder gives an empty loop instead of an exception. The signal
    // test needs that, as it starts asking before the expander has made the install folder.
    for (const auto& item : fs::directory_iterator(folder, ec))
        if (item.path().filename().string().starts_with(".qor-expand-")) scratch.push_back(item.path().string());
    return scratch;
}

// The archive comes through a pipe and stops halfway through a large file:
// the expander is writing that file's scratch copy when the signal comes.
TEST_F(QorExpandTest, ATerminationSignalRemovesTheFileBeingWritten) {
    WriteFile(Source() + "/big.bin", std::string(4 << 20, 'x'));
    Shell("tar -cf " + Quoted(Temp("big.tar")) + " -C " + Quoted(Source()) + " big.bin");
    const std::string tar = ReadFile(Temp("big.tar"));
    // The pipe lies in TEMP under the name the script gives as the archive, so the expander opens
    // it like a file.
    ASSERT_EQ(mkfifo(Temp("pipe.tar").c_str(), 0600), 0);
    WriteFile(Temp("script"), "Отмена\r\n" + std::string(kInstall) + "\r\nC:\\TEMP\\pipe.tar\r\n0\r\n");

    // Started with fork and not through Expand, because the test needs the process id for the
    // signal and has to go on while the expander runs.
    const pid_t expander = fork();
    if (expander == 0) {
        execl(QOR_EXPAND_BIN, QOR_EXPAND_BIN, "C:\\TEMP\\script", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves at once, so the child does not run the test
        // program's own clean-up, such as removing the prefix folder.
        _exit(127);
    }
    // Opening a FIFO for writing waits until the other side opens it for reading, so from here on
    // the expander has begun on the archive.
    const int pipe = open(Temp("pipe.tar").c_str(), O_WRONLY);
    ASSERT_GE(pipe, 0);
    // 1 MiB of an archive of more than 4 MiB. It is more than a pipe holds by default, so the call
    // returns only after the expander has read a good part of it.
    ASSERT_EQ(write(pipe, tar.data(), 1 << 20), 1 << 20);
    bool writing = false;
    // Asks up to 200 times with 20 ms between, about 4 seconds in all, and stops as soon as a
    // scratch file shows.
    for (int i = 0; i < 200 && !writing; ++i, usleep(20000)) writing = !ScratchFiles(Install()).empty();
    EXPECT_TRUE(writing) << "the scratch copy of big.bin never appeared";

    kill(expander, SIGTERM);
    int status = 0;
    waitpid(expander, &status, 0);
    // The pipe stays open until the expander has ended. Closed earlier, it would look like the end
    // of a cut archive, and the clean-up could come from that error and not from the signal.
    close(pipe);
    // The process must die of SIGTERM itself: cleaning up and then leaving with an exit code would
    // not pass.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(ScratchFiles(Install()).empty());
    EXPECT_FALSE(fs::exists(Install() + "/big.bin"));
}

// An installer killed outright before its expander began: the expander
// writes nothing.
TEST_F(QorExpandTest, AnExpanderWhoseInstallerHasEndedWritesNothing) {
    MakeSource();
    Shell("tar -cf " + Quoted(Temp("app.tar")) + " -C " + Quoted(Source()) + " .");
    // A child that ends at once supplies a process id that was real and is now finished.
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    // Until it is waited for, an ended child remains as a zombie and its id still counts as a
    // process.
    waitpid(ended, nullptr, 0);
    ASSERT_EQ(setenv("QOR_INSTALLER_PID", std::to_string(ended).c_str(), 1), 0);
    const Result result = ExpandWith("app.tar", "0");
    // Removed straight after the run, since the variable would otherwise reach the expanders that
    // later tests start from this process.
    unsetenv("QOR_INSTALLER_PID");
    EXPECT_NE(result.status, 0);
    EXPECT_FALSE(fs::exists(Install() + "/App.exe"));
}

TEST_F(QorExpandTest, HelpExitsWithZero) {
    const Result result = Expand({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Usage: qor-expand SCRIPT"), std::string::npos) << result.out;
    // No script at all is an error, unlike asking for help.
    EXPECT_NE(Expand({}).status, 0);
}

TEST_F(QorExpandTest, VersionExitsWithZero) {
    const Result result = Expand({"--version"});
    EXPECT_EQ(result.status, 0);
    // The whole output is compared, so a new version number has to be changed here too.
    EXPECT_EQ(result.out, "qor-expand (QOR) 1.0.0\n");
}

// One way to fail before unpacking begins. A null archive means the file is absent, while ""
// creates an empty one, so that cases about a bad script do not also lack their archive.
struct FailureCase {
    const char* label;
    const char* script;   // nullptr: no script file at all
    const char* archive;  // the bytes of C:\TEMP\pkg.tar; nullptr: no archive
    const char* message;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

class FailureTest : public QorExpandTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, SaysWhyAndExitsWithOne) {
    if (GetParam().archive) WriteFile(Temp("pkg.tar"), GetParam().archive);
    if (GetParam().script) WriteFile(Temp("script"), GetParam().script);
    const Result result = Expand({"C:\\TEMP\\script"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    // The failure has to come before the install folder is created, not just before the first
    // file.
    EXPECT_FALSE(fs::exists(Install()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureTest,
    testing::Values(
        FailureCase{"NoScript", nullptr, nullptr, "cannot read the script 'C:\\TEMP\\script'"},
        FailureCase{"NoArchive", "Отмена\r\nC:\\Program Files\\App\r\nC:\\TEMP\\pkg.tar\r\n0\r\n", nullptr,
                    "cannot open the archive 'C:\\TEMP\\pkg.tar'"},
        FailureCase{"NotAnArchive", "Отмена\r\nC:\\Program Files\\App\r\nC:\\TEMP\\pkg.tar\r\n0\r\n",
                    "plain text, not an archive\n", "cannot open the archive 'C:\\TEMP\\pkg.tar'"},
        FailureCase{"ShortScript", "Отмена\r\nC:\\Program Files\\App\r\n", "", "ends before its fourth line"},
        FailureCase{"BadMode", "Отмена\r\nC:\\Program Files\\App\r\nC:\\TEMP\\pkg.tar\r\n2\r\n", "", "line 4"},
        FailureCase{"BadCount", "Отмена\r\nC:\\Program Files\\App\r\nC:\\TEMP\\pkg.tar\r\n1\r\nthree\r\n", "",
                    "line 5"},
        FailureCase{"FewerNames", "Отмена\r\nC:\\Program Files\\App\r\nC:\\TEMP\\pkg.tar\r\n1\r\n3\r\na\r\nb\r\n", "",
                    "fewer files"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.label; });

}  // namespace
