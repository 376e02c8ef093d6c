// The installation log (--log) and the progress line, with the real
// installer built by qorpack run as its users run it: through pipes, and on
// a pseudo-terminal as on a console; the wizard's log headless.

#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "installer/InstallLog.h"
#include "installer/InstallScript.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "tests/sfx/BuiltInstallerFixture.h"
#include "tests/sfx/WizardFixture.h"
#include "tests/support/InstallerKit.h"
#include "tests/support/TempPrefix.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kApp = "Log App";
// Ends in the same name as kApp; the two must change together, as the log lines are compared
// whole.
constexpr const char* kRecordKey = "HKEY_CLASSES_ROOT\\Qor Installer\\Installed Apps\\Log App";

// Two features with three files in all and one shortcut each. The counts in the progress tests,
// such as "0/3 files", follow from this list, so a file added here changes them.
ScriptSpec LogScript() {
    ScriptSpec spec;
    spec.AppName = kApp;
    spec.Group = "Default Group";
    spec.Archive = "app.tar.gz";
    spec.Features = {
        {"A", {"a\\one.txt", "a\\deep\\two.txt"}, {{"A Tool", "a\\one.txt", "Tool A"}}},
        {"B", {"b\\three.txt"}, {{"B Tool", "b\\three.txt", "Tool B"}}},
    };
    spec.Normal = {"A", "B"};
    spec.Minimal = {"A"};
    spec.CustomDefaults = {"A"};
    spec.Folder = "Log App";
    return spec;
}

// Gives setup type, features, folder and shortcut group outright, so the expected log lines do not
// depend on the script's defaults.
const std::vector<std::string> kInstall = {"--silent",       "--type", "custom",           "--components", "A,B",
                                           "--dir", "C:\\Apps\\Log", "--shortcut-group", "G"};

// Works on its own copy, so the shared kInstall is never changed.
std::vector<std::string> With(std::vector<std::string> arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// A line break at the end of the text adds no empty line, so back() is the last line written.
// Carriage returns stay in the lines.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A log line without its time stamp; the stamp itself must be one.
std::vector<std::string> Steps(const std::string& log) {
    static const std::regex kStamp(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )");
    std::vector<std::string> steps;
    for (const std::string& line : LinesOf(log)) {
        std::smatch match;
        EXPECT_TRUE(std::regex_search(line, match, kStamp)) << "no time stamp: " << line;
        // A line without a stamp is recorded as a failure but kept whole, so the steps still match
        // the log line for line.
        steps.push_back(match.empty() ? line : line.substr(std::size_t(match.length(0))));
    }
    return steps;
}

// Compares whole lines, not parts of them: a wrong size or a longer path does not match.
bool Has(const std::vector<std::string>& steps, const std::string& step) {
    return std::find(steps.begin(), steps.end(), step) != steps.end();
}

// A run of a program on a pseudo-terminal: what it wrote there and how it ended.
struct PtyResult {
    int Status = -1;
    std::string Output;
};

// The strings are copied because execve wants writable pointers. The vectors own the bytes and
// must live as long as argv and envp do, so they are built before the fork, which also leaves the
// child nothing to do but start the program.
PtyResult RunOnTerminal(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& variables) {
    std::vector<std::string> args = arguments, env = EnvironmentWith(variables);
    const std::vector<char*> argv = Pointers(args), envp = Pointers(env);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        execve(argv[0], argv.data(), envp.data());
        // Reached when execve fails. _exit skips the exit handlers and buffered output that the
        // child inherited from the test process.
        _exit(127);
    }
    PtyResult result;
    if (pid < 0) return result;
    char buffer[4096];
    // The terminal is read to its end before waiting for the child; waiting first could block for
    // good, with the child stuck writing to a full terminal buffer.
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // EIO once the child's side is closed
        result.Output.append(buffer, std::size_t(n));
    }
    close(master);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Follows the shell's convention for a death by signal: SIGKILL, number 9, gives 137. A failed
    // fork returns earlier and leaves the status at -1.
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

class LogTest : public BuiltInstallerTest {
protected:
    std::string LogFile() const { return prefix.Dir() + "/logs/setup.log"; }

    // Hides the fixture's own BuildInstaller to fix the script, and makes the log's folder, since
    // a log in a missing folder is refused.
    void BuildInstaller(const std::string& expander = QOR_EXPAND_BIN) {
        BuiltInstallerTest::BuildInstaller(LogScript(), expander);
        fs::create_directories(prefix.Dir() + "/logs");
    }

    PtyResult SetupOnTerminal(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), Installer());
        return RunOnTerminal(arguments, Environment());
    }

    std::string Host(const std::string& windowsPath) const { return ToHostPath(windowsPath); }
    std::string Link(const std::string& name) const { return GetProgramsFolder() + "\\G\\" + name + ".lnk"; }
    std::string Size(const std::string& relative) const { return std::to_string(ContentOf(relative).size()); }
};

// ---- An unwritable log ------------------------------------------------------

struct UnwritableCase {
    const char* label;
    std::string logUnderPrefix;  // relative to the prefix's folder
    // Chooses between a run with --silent and the wizard, and with it between the two spellings
    // "--log path" and "--log=path".
    bool unattended;
};

class UnwritableLog : public LogTest, public testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableLog, IsRefusedBeforeAnythingIsUnpacked) {
    BuildInstaller();
    fs::create_directories(prefix.Dir() + "/a-folder");
    const std::string log = prefix.Dir() + "/" + GetParam().logUnderPrefix;
    // A wizard that got past the log would wait for its user: timeout ends it.
    const RunResult run = GetParam().unattended
                              ? Setup(With(kInstall, {"--log", log}))
                              : RunProgram({"timeout", "60", Installer(), "--log=" + log}, Environment());
    // timeout itself ends with 124 when its minute is up, so status 1 also shows that the wizard
    // stopped by its own decision.
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_NE(run.Err.find("sfx: cannot write the log " + log + ": "), std::string::npos) << run.Err;
    // The folder may not exist at all after an early refusal, so its contents are looked at only
    // when it does.
    EXPECT_FALSE(fs::exists(prefix.Host("TEMP")) && !TempLeftovers().empty()) << "nothing unpacked";
    EXPECT_FALSE(fs::exists(Host("C:\\Apps\\Log")));
    EXPECT_FALSE(ReadRecord(kApp));
}

INSTANTIATE_TEST_SUITE_P(Log, UnwritableLog,
                         testing::Values(UnwritableCase{"MissingFolderUnattended", "no/such/setup.log", true},
                                         UnwritableCase{"AFolderUnattended", "a-folder", true},
                                         UnwritableCase{"MissingFolderWizard", "no/such/setup.log", false},
                                         UnwritableCase{"AFolderWizard", "a-folder", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- What the log tells -----------------------------------------------------

TEST_F(LogTest, InstallModifyAndRemoveNameEachFileShortcutAndOutcome) {
    BuildInstaller();
    RunResult run = Setup(With(kInstall, {"--log", LogFile()}));
    ASSERT_EQ(run.Status, 0) << run.Err;
    std::vector<std::string> steps = Steps(ReadFile(LogFile()));
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.front(), "start unattended, installer " + Installer());
    EXPECT_TRUE(Has(steps, "package " + Installer() + ": unpacked, checksum XXH3-128 ok"));
    EXPECT_TRUE(Has(steps, "chosen install, setup type custom, install folder C:\\Apps\\Log, shortcut folder " +
                               GetProgramsFolder() + "\\G, features A, B"));
    for (const std::string file : {"a\\one.txt", "a\\deep\\two.txt", "b\\three.txt"})
        EXPECT_TRUE(Has(steps, "file made C:\\Apps\\Log\\" + file + " (" + Size(file) + " bytes)")) << file;
    EXPECT_TRUE(Has(steps, "shortcut made " + Link("A Tool")));
    EXPECT_TRUE(Has(steps, "shortcut made " + Link("B Tool")));
    EXPECT_TRUE(Has(steps, "record written " + std::string(kRecordKey)));
    EXPECT_TRUE(Has(steps, "outcome done"));
    EXPECT_EQ(steps.back(), "exit 0");
    // The log grows with each run, so the number of lines so far marks where the next run's lines
    // begin. The removal's part starts at this count plus that of the modification.
    const std::size_t installed = steps.size();

    // The next runs append to the same log.
    run = Setup({"--silent", "--modify", "B", "--log", LogFile()});
    ASSERT_EQ(run.Status, 0) << run.Err;
    steps = Steps(ReadFile(LogFile()));
    ASSERT_GT(steps.size(), installed);
    std::vector<std::string> modified(steps.begin() + std::ptrdiff_t(installed), steps.end());
    EXPECT_TRUE(Has(modified, "chosen modify, features added none, features removed A"));
    for (const std::string file : {"a\\one.txt", "a\\deep\\two.txt"})
        EXPECT_TRUE(Has(modified, "file removed C:\\Apps\\Log\\" + file + " (" + Size(file) + " bytes)")) << file;
    EXPECT_TRUE(Has(modified, "shortcut removed " + Link("A Tool")));
    // B was installed before and stays chosen, so its shortcut must not be touched.
    EXPECT_FALSE(Has(modified, "shortcut removed " + Link("B Tool")));
    EXPECT_TRUE(Has(modified, "record written " + std::string(kRecordKey)));
    EXPECT_TRUE(Has(modified, "outcome done"));
    EXPECT_EQ(modified.back(), "exit 0");

    run = Setup({"--silent", "--remove", "--log", LogFile()});
    ASSERT_EQ(run.Status, 0) << run.Err;
    steps = Steps(ReadFile(LogFile()));
    ASSERT_GT(steps.size(), installed + modified.size());
    const std::vector<std::string> removed(steps.begin() + std::ptrdiff_t(installed + modified.size()), steps.end());
    EXPECT_TRUE(Has(removed, "chosen remove"));
    EXPECT_TRUE(Has(removed, "file removed C:\\Apps\\Log\\b\\three.txt (" + Size("b\\three.txt") + " bytes)"));
    EXPECT_TRUE(Has(removed, "shortcut removed " + Link("B Tool")));
    EXPECT_TRUE(Has(removed, "record removed " + std::string(kRecordKey)));
    EXPECT_TRUE(Has(removed, "outcome done"));
    EXPECT_EQ(removed.back(), "exit 0");
}

TEST_F(LogTest, AFailedRunLogsWhyAndItsExitStatus) {
    BuildInstaller();
    // Nothing has been installed in this prefix, which is what makes the removal fail.
    const RunResult run = Setup({"--silent", "--remove", "--log", LogFile()});
    ASSERT_EQ(run.Status, 1) << run.Err;
    const std::vector<std::string> steps = Steps(ReadFile(LogFile()));
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(Has(steps, "said sfx: \"Log App\" is not installed")) << ReadFile(LogFile());
    EXPECT_EQ(steps.back(), "exit 1");
}

TEST_F(LogTest, AKilledRunLeavesTheLinesWrittenSoFar) {
    // This expander stays running after it has unpacked, which holds the installer before its end
    // and gives the test time to kill it there.
    BuildInstaller(ExpandThenWait());
    std::vector<std::string> arguments = With(kInstall, {"--log", LogFile()});
    arguments.insert(arguments.begin(), Installer());
    std::vector<std::string> env = EnvironmentWith(Environment());
    const std::vector<char*> argv = Pointers(arguments), envp = Pointers(env);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    const bool expanded = WaitFor([&] { return fs::exists(Material("started")); });
    // Polls the log while the installer is still alive, for the last of the three files. That
    // proves lines reach the file as they are written and not when the program closes it. If the
    // expander never started, the wait is skipped.
    const bool allLogged = expanded && WaitFor([&] {
        return Has(Steps(ReadFile(LogFile())), "file made C:\\Apps\\Log\\b\\three.txt (" + Size("b\\three.txt") + " bytes)");
    });
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // SIGKILL ends the installer alone, so the waiting expander has to be ended by the process
    // number it left in the "started" file. The assertions come after this, because a failing one
    // would return early and leave processes behind.
    if (expanded) kill(std::stoi(ReadFile(Material("started"))), SIGKILL);
    ASSERT_TRUE(expanded);
    EXPECT_TRUE(allLogged) << "each file is in the log while the run goes on";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const std::vector<std::string> steps = Steps(ReadFile(LogFile()));
    EXPECT_TRUE(Has(steps, "package " + Installer() + ": unpacked, checksum XXH3-128 ok"));
    for (const std::string file : {"a\\one.txt", "a\\deep\\two.txt", "b\\three.txt"})
        EXPECT_TRUE(Has(steps, "file made C:\\Apps\\Log\\" + file + " (" + Size(file) + " bytes)")) << file;
    EXPECT_FALSE(Has(steps, "outcome done"));
    ASSERT_FALSE(steps.empty());
    // "exit " is five characters long; a killed run has no chance to write its exit line.
    EXPECT_NE(steps.back().substr(0, 5), "exit ");
}

// ---- The progress line ------------------------------------------------------

// The states a progress line went through: the texts between carriage returns.
std::vector<std::string> ProgressStates(const std::string& output) {
    // The escape sequence at the end clears the rest of the terminal line, so a shorter state
    // leaves nothing of a longer one behind. The inner group picks out the text between the two.
    static const std::regex kState(R"(\r(\d+/\d+ files, \d+\.\d/\d+\.\d MB, \d+%)\x1b\[K)");
    std::vector<std::string> states;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), kState); it != std::sregex_iterator(); ++it)
        states.push_back((*it)[1]);
    return states;
}

TEST_F(LogTest, OnATerminalAnInstallAndARemovalShowAnUpdatingLine) {
    BuildInstaller();
    PtyResult run = SetupOnTerminal(kInstall);
    ASSERT_EQ(run.Status, 0) << run.Output;
    std::vector<std::string> states = ProgressStates(run.Output);
    // At least the start and one state for each of the three files; an install may show more.
    ASSERT_GE(states.size(), 4u) << run.Output;
    EXPECT_TRUE(states.front().starts_with("0/3 files, 0.0/")) << states.front();
    EXPECT_TRUE(states.back().starts_with("3/3 files, ")) << states.back();
    EXPECT_TRUE(states.back().ends_with(" MB, 100%")) << states.back();
    EXPECT_NE(run.Output.find("Установка успешно завершена!"), std::string::npos) << run.Output;

    run = SetupOnTerminal({"--silent", "--remove"});
    ASSERT_EQ(run.Status, 0) << run.Output;
    states = ProgressStates(run.Output);
    // One state at the start, three for the files and one at the end. These files are so small
    // that the sizes round to 0.0 MB throughout, while the percentage still runs from 0 to 100.
    ASSERT_EQ(states.size(), 5u) << "the start, each file and the end: " << run.Output;
    EXPECT_EQ(states.front(), "0/3 files, 0.0/0.0 MB, 0%");
    EXPECT_EQ(states.back(), "3/3 files, 0.0/0.0 MB, 100%");
}

TEST_F(LogTest, QuietShowsNoProgressOnATerminal) {
    BuildInstaller();
    PtyResult run = SetupOnTerminal(With(kInstall, {"--quiet"}));
    ASSERT_EQ(run.Status, 0) << run.Output;
    // Looks for the bare start of a progress line as well, since ProgressStates would also come
    // back empty if the line's format had merely changed.
    EXPECT_EQ(run.Output.find('\r' + std::string("0/")), std::string::npos) << run.Output;
    EXPECT_TRUE(ProgressStates(run.Output).empty()) << run.Output;
    run = SetupOnTerminal({"--silent", "--remove", "--quiet"});
    ASSERT_EQ(run.Status, 0) << run.Output;
    EXPECT_TRUE(ProgressStates(run.Output).empty()) << run.Output;
}

TEST_F(LogTest, WithoutATerminalOnlyTheResultLinesAreWritten) {
    BuildInstaller();
    RunResult run = Setup(kInstall);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    // A single line on the error stream and nothing on standard output: a script that captures
    // either gets no progress text and no carriage returns.
    ASSERT_EQ(LinesOf(run.Err).size(), 1u) << run.Err;
    EXPECT_NE(run.Err.find("Установка успешно завершена!"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find('\r'), std::string::npos) << run.Err;
    run = Setup({"--silent", "--remove"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.find('\r'), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find(" files, "), std::string::npos) << run.Err;
}

// ---- The wizard's log -------------------------------------------------------

class WizardLogTest : public WizardTest {};

TEST_F(WizardLogTest, TheWizardLogsItsInstallation) {
    ScriptSpec spec = LogScript();
    spec.SetupTypes = 0;
    const std::string stage = prefix.Dir() + "/stage";
    MakeArchive(stage, stage + ".tar.gz", ListedFiles(spec));
    const std::string logFile = prefix.Dir() + "/wizard.log";
    // The wizard is handed the address of this local log through the fixture's member of the same
    // name, hence the this->. It must be set before Start, so that unpacking the package is logged
    // too.
    TInstallLog log(logFile);
    this->log = &log;
    Start({{"install.qis", ScriptText(spec)}, {spec.Archive, ReadFile(stage + ".tar.gz")},
           {"expand.exe", ReadFile(QOR_EXPAND_BIN)}});
    // At most six presses, so a wizard stuck on a page fails the assertion below instead of
    // looping forever.
    for (int step = 0; step < 6 && Page() != pgInstallFolder; ++step) Next();
    ASSERT_EQ(Page(), pgInstallFolder);
    Next();
    ASSERT_FALSE(form->Visible()) << "the wizard closes after installing";

    const std::vector<std::string> steps = Steps(ReadFile(logFile));
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(Has(steps, "package " + packagePath + ": unpacked, checksum XXH3-128 ok")) << ReadFile(logFile);
    const std::string folder = DefaultProgramsRoot() + "Log App";
    for (const std::string file : {"a\\one.txt", "a\\deep\\two.txt", "b\\three.txt"})
        EXPECT_TRUE(Has(steps, "file made " + folder + "\\" + file + " (" + std::to_string(ContentOf(file).size()) +
                                   " bytes)"))
            << file << "\n" << ReadFile(logFile);
    EXPECT_TRUE(Has(steps, "chosen install, setup type normal, install folder " + folder + ", shortcut folder " +
                               GetProgramsFolder() + "\\Default Group, features all"));
    EXPECT_TRUE(Has(steps, "shortcut made " + GetProgramsFolder() + "\\Default Group\\A Tool.lnk"));
    EXPECT_TRUE(Has(steps, "record written " + std::string(kRecordKey)));
    // The wizard runs inside the test here and no installer process ends, so the log closes with
    // the outcome and has no exit line after it.
    EXPECT_EQ(steps.back(), "outcome done");
}

}  // namespace
}  // namespace qor::test
