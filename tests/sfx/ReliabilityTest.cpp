// The installer where things go wrong: an expander that fails, a folder that
// cannot be written, a full disk, paths that try to climb out of the prefix,
// a damaged or unwritable registry, signals and kill -9, two installers at
// once. Real installers built with qorpack, run as their users run them.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <thread>

#include "platform/win/Exceptions.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"
#include "installer/TempFolders.h"
#include "tests/sfx/BuiltInstallerFixture.h"
#include "tests/support/InstallerKit.h"
#include "tests/support/TempPrefix.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// Builds real installers from a small script, runs them as separate processes and inspects what
// they leave: exit status, messages, files, shortcuts, the registry record and temporary folders.
// Most tests go through the fixture, which turns Windows paths into host paths under a private
// prefix and supplies expanders that fail or wait on purpose. For tests about timing, a background
// process and marker files fix the moment at which a signal or a second installer arrives. Tests
// that need a mount skip themselves when it cannot be made.
constexpr const char* kApp = "Reliable App";

// The two-feature script the tests start from. Several tests change feature B through Features[1],
// so the order of the features matters, and the file names return as host paths in the checks:
// a\deep\two.txt becomes a/deep/two.txt.
ScriptSpec Script() {
    ScriptSpec spec;
    spec.AppName = kApp;
    spec.Group = "Reliable Group";
    spec.Features = {
        {"A", {"a\\one.txt", "a\\deep\\two.txt"}, {{"A Tool", "a\\one.txt", "Tool A"}}},
        {"B", {"b\\three.txt"}, {{"B Tool", "b\\three.txt", "Tool B"}}},
    };
    // The normal set takes both features and the minimal one only A, which leaves B to be added by
    // the modification test.
    spec.Normal = {"A", "B"};
    spec.Minimal = {"A"};
    spec.CustomDefaults = {"A"};
    spec.Folder = "Reliable App";
    return spec;
}

// The folder and group here are the ones InstallHost and GroupHost("G") look at, so they have to
// change together. No --type is given, and the tests using this expect the files of both features.
const std::vector<std::string> kInstall = {"--silent", "--dir", "C:\\Apps\\Rel", "--shortcut-group", "G"};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A program started in the background, its output going to a file.
class Child {
public:
    Child(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
          const std::string& outputFile) {
        // The pointer arrays refer to the strings in args and env, so these copies must stay alive
        // and unchanged until posix_spawn has returned.
        std::vector<std::string> args = arguments, env = EnvironmentWith(environment);
        const std::vector<char*> argv = Pointers(args), envp = Pointers(env);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The order counts: stderr is made a copy of stdout after stdout has been opened on the
        // file, so both streams end up in it.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        // posix_spawn does not search PATH, so the first argument must be a path to the program.
        // On failure the pid stays -1 and the destructor has nothing to end.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // A test that leaves early through a failed ASSERT still ends and reaps its installer here, so
    // it does not run on into the next test.
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
    }
    pid_t Pid() const { return pid_; }
    void Signal(int signal) const { kill(pid_, signal); }
    // The exit status; 128 + signal when a signal ended it.
    int Wait() {
        int status = 0;
        // A signal to the test process can interrupt the wait, which is then simply resumed.
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // Once reaped, the pid may be given to another process; forgetting it keeps the destructor
        // from killing a stranger.
        pid_ = -1;
        // Death by SIGKILL gives 128 + 9 = 137. A program that exits with 128 plus the signal
        // number by itself yields the same value, so callers cannot tell the two apart.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
};

// Whether a process has ended: gone, or a zombie nobody reaped yet.
bool ProcessEnded(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The state letter follows the program name in parentheses, and that name may itself contain a
    // closing one, hence the search from the end. If the file is gone the text is empty, nothing
    // is found, and the process counts as ended.
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || stat.compare(close, 3, ") Z") == 0;
}

// A mount for one test, gone with it: a small tmpfs, or a folder bound onto
// itself read-only (which even root cannot write).
class Mount {
public:
    static Mount SmallDisk(const std::string& where, const std::string& size) {
        fs::create_directories(where);
        // Without root no mount is attempted, and the object comes back unmounted; callers must
        // ask Mounted() and skip.
        return Mount(where, getuid() == 0 && mount("tmpfs", where.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0);
    }
    static Mount ReadOnly(const std::string& where) {
        // The bind and the read-only flag take two calls, because Linux ignores MS_RDONLY when a
        // bind mount is first made. If the second call fails, the writable bind is taken off again
        // before the failure is reported. The path must exist already, and it may be a single
        // file, such as the registry.
        const bool bound = getuid() == 0 && mount(where.c_str(), where.c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (bound && mount(nullptr, where.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            umount2(where.c_str(), MNT_DETACH);
            return Mount(where, false);
        }
        return Mount(where, bound);
    }
    // The source gives up the mount, so that only one of the two objects unmounts it.
    Mount(Mount&& other) noexcept : where_(other.where_), mounted_(other.mounted_) { other.mounted_ = false; }
    ~Mount() { Release(); }
    // Can be called early, when a test wants to look at the path or write to it again; the cleared
    // flag turns the destructor's second call into a no-op. The lazy detach works even while
    // something still holds the mount open.
    void Release() {
        if (mounted_) umount2(where_.c_str(), MNT_DETACH);
        mounted_ = false;
    }
    bool Mounted() const { return mounted_; }

private:
    Mount(std::string where, bool mounted) : where_(std::move(where)), mounted_(mounted) {}
    std::string where_;
    bool mounted_;
};

class ReliabilityTest : public BuiltInstallerTest {
protected:
    // An expander that unpacks every file and then fails with status 4.
    std::string LateFailingExpander() const {
        // Status 9 stands for a failure of the real expander. A test that finds code 4 in the
        // message therefore knows that the files had been unpacked first.
        const std::string path = Material("late-failing-expand");
        WriteFile(path, std::string("#!/bin/sh\n") + QOR_EXPAND_BIN + " \"$@\" || exit 9\nexit 4\n");
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    // An expander that says it has started (its pid in $STARTED), waits for
    // $GO to exist, then runs the real one.
    std::string SlowExpander() const {
        // The pid is written under another name and then renamed, so whoever sees the started file
        // also finds the pid in it. The final exec keeps that pid for the real expander, so a
        // signal sent to it later still hits the right process.
        const std::string path = Material("slow-expand");
        WriteFile(path, std::string("#!/bin/sh\necho $$ > \"$STARTED.new\"; mv \"$STARTED.new\" \"$STARTED\"\n"
                                    "while [ ! -e \"$GO\" ]; do sleep 0.05; done\nexec ") +
                            QOR_EXPAND_BIN + " \"$@\"\n");
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    // The Child is built in the return statement itself, so no copy is made and a single object
    // owns the pid.
    Child StartSetup(std::vector<std::string> arguments, const std::string& output) const {
        arguments.insert(arguments.begin(), Installer());
        return Child(arguments, Environment(), output);
    }
    // Waits until the slow expander has started.
    bool ExpanderStarted() const {
        return WaitFor([&] { return fs::exists(Material("started")); });
    }
    // Has to come before a foreground Setup with the slow expander, which would otherwise wait for
    // the go file without end.
    void LetExpanderGo() const { WriteFile(Material("go"), ""); }
    // The expander is the installer's child, not the test's, so it cannot be reaped here, only
    // killed by its recorded pid. The check for empty text keeps std::stoi from throwing when no
    // expander has started.
    void StopSlowExpander() const {
        const std::string pid = ReadFile(Material("started"));
        if (!pid.empty()) kill(std::stoi(pid), SIGKILL);
    }

    std::string InstallHost(const std::string& relative = "") const { return prefix.Host("Apps/Rel/" + relative); }

    // What a refused or failed run has in common: status 1, no record, no success message, no
    // shortcut folder "G" and no temporary files. The install folder is left to the caller, since
    // some tests put things there beforehand.
    void ExpectNothingInstalled(const RunResult& run) const {
        EXPECT_EQ(run.Status, 1) << run.Err;
        EXPECT_FALSE(ReadRecord(kApp)) << run.Err;
        EXPECT_FALSE(Contains(run.Err, "Установка успешно завершена!")) << run.Err;
        EXPECT_FALSE(fs::exists(GroupHost("G"))) << "no shortcuts";
        EXPECT_TRUE(TempLeftovers().empty());
    }
    static std::string GroupHost(const std::string& group) { return ToHostPath(GetProgramsFolder() + "\\" + group); }
};

// ---- No false success --------------------------------------------------

TEST_F(ReliabilityTest, AnExpanderThatFailsLeavesNoRecordAndFailsTheRun) {
    const std::string failing = Material("failing-expand");
    // Fails without unpacking anything; its status has to come through to the user's message as
    // code 3.
    WriteFile(failing, "#!/bin/sh\nexit 3\n");
    fs::permissions(failing, fs::perms::owner_all);
    BuildInstaller(Script(), failing);
    const RunResult run = Setup(kInstall);
    ExpectNothingInstalled(run);
    EXPECT_TRUE(Contains(run.Err, "код 3")) << run.Err;
}

// The expander writes every file and then fails: what it added goes again,
// what was there before stays.
TEST_F(ReliabilityTest, AnExpanderThatFailsLateTakesBackTheFilesItAdded) {
    BuildInstaller(Script(), LateFailingExpander());

    // Into a folder made for it: the folder goes.
    RunResult run = Setup(kInstall);
    ExpectNothingInstalled(run);
    EXPECT_TRUE(Contains(run.Err, "код 4")) << run.Err;
    EXPECT_FALSE(fs::exists(InstallHost())) << testing::PrintToString(TreeOf(InstallHost()));

    // Into a folder holding one listed file and one of the user's own.
    WriteFile(InstallHost("a/one.txt"), "there before");
    WriteFile(InstallHost("notes.txt"), "the user's own");
    run = Setup(kInstall);
    ExpectNothingInstalled(run);
    // The deep folder and b, which the run had added, are gone. The file a/one.txt stays because
    // it was there before, even though the archive holds a file of that name; only the user's own
    // file has its content compared.
    EXPECT_EQ(TreeOf(InstallHost()), (std::vector<std::string>{"a", "a/one.txt", "notes.txt"}));
    EXPECT_EQ(ReadFile(InstallHost("notes.txt")), "the user's own");
}

TEST_F(ReliabilityTest, AModificationWhoseExpanderFailsTakesBackTheFilesItAdded) {
    BuildInstaller(Script());
    std::vector<std::string> minimal = kInstall;
    minimal.insert(minimal.end(), {"--type", "minimal"});
    ASSERT_EQ(Setup(minimal).Status, 0);
    const std::optional<RecordValues> before = ReadRecord(kApp);
    const std::vector<std::string> installed = TreeOf(InstallHost());

    // The same script is built again around the failing expander, so the modification meets the
    // record and files of the earlier minimal installation and tries to add feature B.
    BuildInstaller(Script(), LateFailingExpander());
    const RunResult run = Setup({"--silent", "--modify", "A,B"});
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_TRUE(Contains(run.Err, "код 4")) << run.Err;
    EXPECT_EQ(TreeOf(InstallHost()), installed) << "b\\three.txt and its folder went again";
    EXPECT_EQ(ReadRecord(kApp), before);
}

TEST_F(ReliabilityTest, AnArchiveTheExpanderCannotReadLeavesNoRecord) {
    // The real expander is used here, with an archive of plain text, so the failure comes from
    // reading the archive and not from a script.
    BuildInstaller(Script(), QOR_EXPAND_BIN, std::string("this is no tar archive at all"));
    const RunResult run = Setup(kInstall);
    ExpectNothingInstalled(run);
    EXPECT_FALSE(fs::exists(InstallHost())) << "the folder made for it goes again";
}

TEST_F(ReliabilityTest, AnInstallFolderThatIsAFileIsRefused) {
    BuildInstaller(Script());
    WriteFile(prefix.Host("Apps/Rel"), "a file in the way");
    const RunResult run = Setup(kInstall);
    ExpectNothingInstalled(run);
    EXPECT_TRUE(Contains(run.Err, "C:\\Apps\\Rel")) << run.Err;
    EXPECT_EQ(ReadFile(prefix.Host("Apps/Rel")), "a file in the way");
}

TEST_F(ReliabilityTest, AReadOnlyInstallFolderIsRefused) {
    BuildInstaller(Script());
    // The folder must exist before it can be bound onto itself.
    fs::create_directories(InstallHost());
    Mount readOnly = Mount::ReadOnly(InstallHost());
    if (!readOnly.Mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
    const RunResult run = Setup(kInstall);
    // Unmounted before the checks, so that they and the fixture's cleanup meet an ordinary folder
    // again.
    readOnly.Release();
    ExpectNothingInstalled(run);
    EXPECT_TRUE(TreeOf(InstallHost()).empty());
}

TEST_F(ReliabilityTest, AFullDiskLeavesNoRecord) {
    ScriptSpec spec = Script();
    spec.Features[1].Files = {"b\\big.bin"};
    BuildInstaller(spec);
    // An incompressible big file in the archive that cannot fit.
    std::mt19937 noise(11);
    // 3 << 20 is 3,145,728 bytes against a disk of 1 MiB, so the file cannot fit. The fixed seed
    // gives the same bytes in every run.
    std::string big(3 << 20, '\0');
    for (char& c : big) c = static_cast<char>(noise());
    WriteFile(prefix.Dir() + "/stage/b/big.bin", big);
    // The script's archive is replaced by one holding the big file, and the installer is then
    // packed again by hand from the same script and expander.
    ASSERT_EQ(RunProgram({"tar", "-cf", Material(spec.Archive), "-C", prefix.Dir() + "/stage", "."}).Status, 0);
    fs::remove(Installer());
    ASSERT_EQ(RunProgram({QORPACK_BIN, "build", "--sfx", SFX_BIN, "-o", Installer(), Material("install.qis"),
                          Material(spec.Archive), Material("expand.exe")},
                         Environment())
                  .Status,
              0);
    Mount disk = Mount::SmallDisk(InstallHost(), "1m");
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const RunResult run = Setup(kInstall);
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_TRUE(Contains(run.Err, "No space left on device")) << run.Err;
    EXPECT_FALSE(ReadRecord(kApp));
    // The install folder is the mount point itself and cannot be removed while mounted, so the
    // test asks only about the file.
    EXPECT_FALSE(fs::exists(InstallHost("b/big.bin"))) << "no partial file";
    EXPECT_TRUE(TempLeftovers().empty());
}

// ---- Paths stay inside ----------------------------------------------------

TEST(PathsInside, DotDotNeverClimbsAboveTheDriveRoot) {
    TempPrefix prefix;
    const std::string c = prefix.Dir() + "/drive_c";
    // A step up at the drive root stays there. In the third case a\.\b gives a/b, the three steps
    // up lead to a, to the root and to the root again, and c then lands directly under the drive.
    const std::pair<const char*, std::string> cases[] = {
        {"C:\\..\\..\\..\\..\\tmp\\X", c + "/tmp/X"},
        {"C:\\a\\..\\b", c + "/b"},
        {"C:\\a\\.\\b\\..\\..\\..\\c", c + "/c"},
        {"C:/../x/./y/../z", c + "/x/z"},
        {"C:\\..", c},
        {"D:\\..\\..\\etc", prefix.Dir() + "/drive_d/etc"},
    };
    for (const auto& [windows, host] : cases) EXPECT_EQ(ToHostPath(windows), host) << windows;
}

TEST(PathsInside, StaysInsideTable) {
    // Whole components are what counts: "a..b" and "..a" are ordinary names, but each row with a
    // component of exactly ".." expects false, even a/../x, which would end up inside. Empty
    // names, leading separators and drive prefixes are refused as well.
    const std::pair<const char*, bool> cases[] = {
        {"a.txt", true},       {"a\\b\\c.txt", true}, {"a..b", true},         {"..a", true},
        {"", false},           {"..", false},         {"..\\x", false},      {"a\\..\\..\\x", false},
        {"a/../x", false},     {"\\x", false},        {"/x", false},          {"C:x", false},
        {"C:\\x", false},      {"a\\..", false},
    };
    for (const auto& [name, inside] : cases) EXPECT_EQ(StaysInside(name), inside) << name;
}

TEST_F(ReliabilityTest, DotDotInTheFolderAndGroupStaysOnTheDrive) {
    // The test looks for these names in the real root and beside the prefix, so the pid keeps them
    // from matching something another run left there.
    const std::string unique = "escape-" + std::to_string(getpid());
    ScriptSpec spec = Script();
    spec.Group = "..\\..\\..\\..\\..\\..\\..\\..\\..\\" + unique + "-group";
    spec.Folder = "..\\..\\..\\..\\..\\..\\..\\" + unique + "-default";
    BuildInstaller(spec);
    const fs::path outside = fs::path(prefix.Dir()).parent_path();

    // The given folder and group.
    RunResult run = Setup({"--silent", "--dir", "C:\\..\\..\\..\\..\\" + unique, "--shortcut-group",
                           "..\\..\\..\\..\\..\\..\\..\\..\\" + unique + "-g"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadFile(prefix.Host(unique + "/a/one.txt")), ContentOf("a\\one.txt"));
    EXPECT_TRUE(fs::exists(prefix.Host(unique + "-g/A Tool.lnk")));
    // A path that climbed too far would show up in the folder above the prefix or in the host's
    // own root; neither may hold the names.
    for (const std::string& name : {unique, unique + "-g"}) {
        EXPECT_FALSE(fs::exists(outside / name)) << name;
        EXPECT_FALSE(fs::exists("/" + name)) << name;
    }
    // Removed in between, so that the second run is a fresh installation that takes folder and
    // group from the script.
    ASSERT_EQ(Setup({"--silent", "--remove"}).Status, 0);
    EXPECT_FALSE(fs::exists(prefix.Host(unique)));

    // The script's default folder and group.
    run = Setup({"--silent"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadFile(prefix.Host(unique + "-default/a/one.txt")), ContentOf("a\\one.txt"));
    EXPECT_TRUE(fs::exists(prefix.Host(unique + "-group/A Tool.lnk")));
    for (const std::string& name : {unique + "-default", unique + "-group"}) {
        EXPECT_FALSE(fs::exists(outside / name)) << name;
        EXPECT_FALSE(fs::exists("/" + name)) << name;
    }
}

TEST_F(ReliabilityTest, AShortcutNameThatClimbsOutIsRefused) {
    ScriptSpec spec = Script();
    spec.Features[1].Shortcuts = {{"..\\..\\..\\..\\..\\..\\x", "b\\three.txt", "out"}};
    BuildInstaller(spec);
    const RunResult run = Setup(kInstall);
    ExpectNothingInstalled(run);
    EXPECT_TRUE(Contains(run.Err, "..\\..\\..\\..\\..\\..\\x")) << run.Err;
    EXPECT_FALSE(fs::exists(InstallHost()));
    // Looks through the whole prefix, because a climbing link could have landed anywhere in it,
    // not just near the shortcut folder.
    for (const std::string& item : TreeOf(prefix.Dir())) EXPECT_FALSE(item.ends_with(".lnk")) << item;
}

// Folders that were there before the installation are the machine's: its
// removal takes away only what it made, even when they are left empty.
TEST_F(ReliabilityTest, RemovalKeepsTheFoldersTheInstallationDidNotMake) {
    fs::create_directories(InstallHost("a"));
    fs::create_directories(GroupHost("G"));
    BuildInstaller(Script());
    ASSERT_EQ(Setup(kInstall).Status, 0);
    // The install folder, a and the shortcut folder existed already, so only a\deep and b are
    // recorded as made. This list decides what the removal below may take away.
    EXPECT_EQ(MadeFolders(kApp), (std::vector<std::string>{"C:\\Apps\\Rel\\a\\deep\\", "C:\\Apps\\Rel\\b\\"}));

    const RunResult run = Setup({"--silent", "--remove"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(TreeOf(InstallHost()), std::vector<std::string>{"a"}) << "the folders it made are gone, a stays";
    EXPECT_TRUE(fs::exists(GroupHost("G")));
    EXPECT_TRUE(TreeOf(GroupHost("G")).empty());
}

TEST_F(ReliabilityTest, RemovalTakesTheFoldersItMadeWithTheFiles) {
    BuildInstaller(Script());
    ASSERT_EQ(Setup(kInstall).Status, 0);
    EXPECT_EQ(MadeFolders(kApp).size(), 5u) << "the install folder, a, a\\deep, b and the shortcut folder";
    ASSERT_EQ(Setup({"--silent", "--remove"}).Status, 0);
    EXPECT_FALSE(fs::exists(InstallHost()));
    EXPECT_FALSE(fs::exists(GroupHost("G")));
    EXPECT_TRUE(fs::exists(prefix.Host("Apps"))) << "made by create_directories on the way, but not the folder asked for";
}

// A path the host cannot name could be neither written nor removed: refused
// before anything is written.
TEST_F(ReliabilityTest, AFolderNameTooLongForTheHostIsRefusedUpFront) {
    BuildInstaller(Script());
    // A single name of 300 characters exceeds the 255 bytes that common Linux file systems allow.
    // That even Apps is missing afterwards shows the refusal came before any folder was made.
    const std::string folder = "C:\\Apps\\" + std::string(300, 'x');
    const RunResult run = Setup({"--silent", "--dir", folder, "--shortcut-group", "G"});
    ExpectNothingInstalled(run);
    EXPECT_TRUE(Contains(run.Err, "слишком длинный")) << run.Err;
    EXPECT_FALSE(fs::exists(prefix.Host("Apps")));
}

// ---- The record and the registry ---------------------------------------

// A record cut short, as an older installer killed half-way left it: its
// counts promise more than there is, and its folders may be missing.
struct DamagedRecord {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ between the cases.
    const char* label;
    // When set, InstallPath and ShortcutPath are deleted too, and the removal no longer knows
    // where the listed files lie.
    bool dropFolders;
};

class DamagedRecordRemoval : public ReliabilityTest, public testing::WithParamInterface<DamagedRecord> {};

TEST_P(DamagedRecordRemoval, RemovesWhatItListsAndTheKey) {
    BuildInstaller(Script());
    ASSERT_EQ(Setup(kInstall).Status, 0);
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_CLASSES_ROOT);
        ASSERT_TRUE(registry.OpenKey(std::string("Qor Installer\\Installed Apps\\") + kApp, false));
        // Three files were installed, but the count now claims 3001, and File1 is missing from the
        // middle. Removal has to pass over the gap and still reach b\three.txt behind it, without
        // failing on the entries that do not exist.
        registry.WriteInteger("InstalledFilesCount", 3001);
        ASSERT_TRUE(registry.DeleteValue("File1"));
        if (GetParam().dropFolders) {
            registry.DeleteValue("InstallPath");
            registry.DeleteValue("ShortcutPath");
        }
    }
    const RunResult run = Setup({"--silent", "--remove"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_FALSE(ReadRecord(kApp));
    // Without folders only the key can go and the files stay; with them, each file still listed
    // goes and the unlisted one stays.
    if (GetParam().dropFolders) {
        EXPECT_TRUE(fs::exists(InstallHost("a/one.txt"))) << "nowhere to look for it";
    } else {
        EXPECT_FALSE(fs::exists(InstallHost("a/one.txt")));
        EXPECT_FALSE(fs::exists(InstallHost("b/three.txt")));
        EXPECT_TRUE(fs::exists(InstallHost("a/deep/two.txt"))) << "no longer listed";
        EXPECT_FALSE(fs::exists(GroupHost("G")));
    }
    EXPECT_TRUE(TempLeftovers().empty());
}

INSTANTIATE_TEST_SUITE_P(Reliability, DamagedRecordRemoval,
                         testing::Values(DamagedRecord{"CountTooLarge", false}, DamagedRecord{"NoFolders", true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ReliabilityTest, ARegistryThatCannotBeReadIsNeverTakenForEmpty) {
    BuildInstaller(Script());
    WriteFile(prefix.Dir() + "/registry.db", std::string(8192, 'x'));
    // Installing, removing and modifying must each stop at the unreadable registry. A message
    // saying "is not installed" would mean that it had been read as empty.
    for (const std::vector<std::string>& arguments :
         {kInstall, std::vector<std::string>{"--silent", "--remove"}, std::vector<std::string>{"--silent", "--modify", "A"}}) {
        const RunResult run = Setup(arguments);
        EXPECT_EQ(run.Status, 1) << arguments[1] << run.Err;
        EXPECT_TRUE(Contains(run.Err, "The registry cannot be read")) << run.Err;
        EXPECT_FALSE(Contains(run.Err, "is not installed")) << run.Err;
        EXPECT_FALSE(fs::exists(InstallHost())) << run.Err;
        EXPECT_TRUE(TempLeftovers().empty());
    }
    // The damaged file must be the same byte for byte: an installer that started a new registry in
    // its place would destroy every other application's record.
    EXPECT_EQ(ReadFile(prefix.Dir() + "/registry.db"), std::string(8192, 'x'));
}

TEST_F(ReliabilityTest, RemovalWithARegistryThatCannotBeWrittenFailsAndKeepsTheFiles) {
    BuildInstaller(Script());
    ASSERT_EQ(Setup(kInstall).Status, 0);
    const std::optional<RecordValues> before = ReadRecord(kApp);
    // Mounted only after the installation, which needs to write its record. The removal can then
    // read the registry but not change it.
    Mount readOnly = Mount::ReadOnly(prefix.Dir() + "/registry.db");
    if (!readOnly.Mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
    const RunResult run = Setup({"--silent", "--remove"});
    readOnly.Release();
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_TRUE(Contains(run.Err, "registry")) << run.Err;
    EXPECT_FALSE(Contains(run.Err, "прошло успешно")) << run.Err;
    // Files, shortcut and record must all survive together; a removal that deleted files before
    // finding the registry unwritable would leave a record of things already gone.
    EXPECT_EQ(ReadFile(InstallHost("a/one.txt")), ContentOf("a\\one.txt"));
    EXPECT_TRUE(fs::exists(GroupHost("G") + "/A Tool.lnk"));
    EXPECT_EQ(ReadRecord(kApp), before);
}

// ---- Signals, kills and company -----------------------------------------

class SignalledInstaller : public ReliabilityTest, public testing::WithParamInterface<int> {};

TEST_P(SignalledInstaller, RunsTheCloseSequence) {
    // Nobody writes the go file here, so the expander is still waiting when the signal arrives and
    // no file has been unpacked.
    BuildInstaller(Script(), SlowExpander());
    Child setup = StartSetup(kInstall, Material("setup.out"));
    ASSERT_TRUE(ExpanderStarted());
    // Proves that there is something to clean up; without it the check for no leftovers at the end
    // could pass for nothing.
    ASSERT_FALSE(TempLeftovers().empty()) << "unpacked while it runs";
    const pid_t expander = std::stoi(ReadFile(Material("started")));
    setup.Signal(GetParam());
    EXPECT_EQ(setup.Wait(), 128 + GetParam()) << ReadFile(Material("setup.out"));
    // The expander may end a moment after the installer, and the test is not its parent, so its
    // state is polled instead of waited for.
    EXPECT_TRUE(WaitFor([&] { return ProcessEnded(expander); })) << "the expander got the signal too";
    StopSlowExpander();
    EXPECT_TRUE(TempLeftovers().empty()) << testing::PrintToString(TempLeftovers());
    EXPECT_FALSE(ReadRecord(kApp));
}

// The expander has written every file when the signal comes: the
// installation takes them back, as a failing expander's, and records nothing.
TEST_P(SignalledInstaller, TakesBackTheFilesTheExpanderWrote) {
    // Made beforehand so that the rollback can be seen to stop at it: Rel goes, Apps stays.
    fs::create_directories(prefix.Host("Apps"));
    BuildInstaller(Script(), ExpandThenWait());
    Child setup = StartSetup(kInstall, Material("setup.out"));
    ASSERT_TRUE(ExpanderStarted());
    // Confirms that the files were on disk before the signal; otherwise their absence afterwards
    // would prove no rollback.
    ASSERT_TRUE(fs::exists(InstallHost("a/deep/two.txt")));
    setup.Signal(GetParam());
    EXPECT_EQ(setup.Wait(), 128 + GetParam()) << ReadFile(Material("setup.out"));
    StopSlowExpander();
    EXPECT_FALSE(fs::exists(InstallHost())) << testing::PrintToString(TreeOf(prefix.Host("Apps")));
    EXPECT_TRUE(fs::exists(prefix.Host("Apps"))) << "a folder that was there before stays";
    EXPECT_FALSE(ReadRecord(kApp));
    EXPECT_TRUE(TempLeftovers().empty());
}

// Each test runs once per signal, and sigabbrev_np supplies the name's ending, such as TERM for
// SIGTERM.
INSTANTIATE_TEST_SUITE_P(Reliability, SignalledInstaller, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(ReliabilityTest, FoldersOfKilledInstallersAreCleanedAtTheNextStart) {
    BuildInstaller(Script(), SlowExpander());
    Child killed = StartSetup(kInstall, Material("killed.out"));
    ASSERT_TRUE(ExpanderStarted());
    // SIGKILL cannot be caught, so the installer gets no chance to clean up, and its expander
    // lives on until it is stopped separately.
    killed.Signal(SIGKILL);
    EXPECT_EQ(killed.Wait(), 128 + SIGKILL);
    StopSlowExpander();
    EXPECT_FALSE(ReadRecord(kApp)) << "all or nothing";
    const std::vector<std::string> left = TempLeftovers();
    ASSERT_FALSE(left.empty());

    // Beside it: a folder whose owner runs (this test), and one without a marker.
    const std::string alive = prefix.Host("TEMP/QORINSTALLER.TMP.77");
    // The marker names this running test as owner, so the next installer must leave the folder
    // alone. The unmarked folder tests the other doubtful case: with no owner to be found, it has
    // to stay too.
    WriteFile(alive + "/" + kOwnerMarker, OwnMarker());
    WriteFile(prefix.Host("TEMP/QORINSTALLER.TMP.78/unmarked"), "x");
    EXPECT_FALSE(OwnerGone(OwnMarker()));

    LetExpanderGo();
    const RunResult run = Setup(kInstall);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(ReadRecord(kApp));
    // The exact list shows that the killed installer's folder is gone, that the new run removed
    // its own, and that the two others kept their contents.
    EXPECT_EQ(TempLeftovers(), (std::vector<std::string>{"QORINSTALLER.TMP.77", "QORINSTALLER.TMP.77/" + std::string(kOwnerMarker),
                                                         "QORINSTALLER.TMP.78", "QORINSTALLER.TMP.78/unmarked"}));
}

TEST_F(ReliabilityTest, ASecondInstallerOfTheSameApplicationIsRefused) {
    BuildInstaller(Script(), SlowExpander());
    Child first = StartSetup(kInstall, Material("first.out"));
    ASSERT_TRUE(ExpanderStarted());

    // A different folder and group make no difference: the refusal goes by application. The first
    // installer is still held by its expander, so the two certainly overlap.
    const RunResult second = Setup({"--silent", "--dir", "C:\\Apps\\Other", "--shortcut-group", "Other"});
    EXPECT_EQ(second.Status, 1) << second.Err;
    EXPECT_TRUE(Contains(second.Err, "уже работает")) << second.Err;
    EXPECT_FALSE(fs::exists(prefix.Host("Apps/Other")));

    LetExpanderGo();
    EXPECT_EQ(first.Wait(), 0) << ReadFile(Material("first.out"));
    const std::optional<RecordValues> record = ReadRecord(kApp);
    ASSERT_TRUE(record);
    // The record must show the first installer's folder, in the stored form with a closing
    // backslash, and nothing from the refused one.
    EXPECT_TRUE(std::count(record->begin(), record->end(), std::pair<std::string, std::string>("InstallPath", "C:\\Apps\\Rel\\")));
    EXPECT_TRUE(TempLeftovers().empty());
}

// ---- Many shortcuts -------------------------------------------------------

TEST_F(ReliabilityTest, ThousandsOfShortcutsAreAllMade) {
    ScriptSpec spec = Script();
    // B's own shortcut is dropped, so 3000 numbered links and A's single "A Tool" make the 3001
    // entries counted below.
    spec.Features[1].Shortcuts.clear();
    for (int i = 0; i < 3000; ++i)
        spec.Features[1].Shortcuts.push_back({"Link " + std::to_string(i), "b\\three.txt", "n" + std::to_string(i)});
    BuildInstaller(spec);
    ASSERT_EQ(Setup(kInstall).Status, 0);
    EXPECT_EQ(TreeOf(GroupHost("G")).size(), 3001u);
    const RunResult run = Setup({"--silent", "--remove"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_FALSE(fs::exists(GroupHost("G")));
}

}  // namespace
}  // namespace qor::test
