// One installation done with the keyboard alone in a real window: the
// installer runs on an X server of its own (Xvfb) and xdotool types what a
// user types. Skipped where Xvfb or xdotool is missing.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "tests/support/InstallerKit.h"
#include "tests/support/PackageFixture.h"
#include "tests/support/TempPrefix.h"


namespace qor::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kFirstDisplay = 90;
constexpr int kLastDisplay = 160;
// Time for the window to take in one key before the next comes.
constexpr auto kKeyPause = 400ms;

bool OnPath(const std::string& program) {
    std::istringstream path(getenv("PATH") ? getenv("PATH") : "");
    for (std::string dir; std::getline(path, dir, ':');)
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// A program started in the background; stopped when this goes.
class Background {
public:
    Background(std::vector<std::string> arguments, const std::map<std::string, std::string>& environment) {
        std::vector<std::string> env = EnvironmentWith(environment);
        const std::vector<char*> argv = Pointers(arguments), envp = Pointers(env);
        if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    }
    ~Background() { Stop(); }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    pid_t Pid() const { return pid_; }
    // Notes the exit status once the program has ended.
    bool Running() {
        int status = 0;
        if (pid_ > 0 && !status_ && waitpid(pid_, &status, WNOHANG) == pid_)
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return pid_ > 0 && !status_;
    }

    // The exit status when the program ended within the time.
    std::optional<int> WaitFor(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (Running() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(50ms);
        return status_;
    }

    void Stop() {
        if (!Running()) return;
        kill(pid_, SIGTERM);
        if (!WaitFor(5s)) {
            kill(pid_, SIGKILL);
            WaitFor(5s);
        }
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

class WindowKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed: no real-window test";
        // Another run may take the same free number at the same moment: then
        // that server fails to start and the next number is tried.
        for (int n = kFirstDisplay; n <= kLastDisplay && display_.empty(); ++n)
            if (StartServer(n)) display_ = ":" + std::to_string(n);
        ASSERT_FALSE(display_.empty()) << "no X server could be started";
    }

    bool StartServer(int n) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) return false;
        server_ = std::make_unique<Background>(
            std::vector<std::string>{"Xvfb", ":" + std::to_string(n), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
            std::map<std::string, std::string>{});
        for (int i = 0; i < 100 && server_->Running() && !fs::exists(socket); ++i) std::this_thread::sleep_for(100ms);
        if (server_->Running() && fs::exists(socket)) return true;
        server_.reset();
        return false;
    }

    void TearDown() override { server_.reset(); }

    RunResult Xdotool(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"timeout", "20", "xdotool"});
        return RunProgram(arguments, {{"DISPLAY", display_}});
    }

    // The visible windows of a running process, optionally only those whose
    // title matches; waits until there is one.
    std::vector<std::string> WindowsOf(Background& process, const std::string& title = {}) const {
        std::vector<std::string> arguments{"search", "--sync", "--onlyvisible", "--pid", std::to_string(process.Pid())};
        if (!title.empty()) arguments.insert(arguments.end(), {"--name", title});
        std::vector<std::string> windows;
        if (!process.Running()) return windows;
        std::istringstream lines(Xdotool(arguments).Out);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) windows.push_back(line);
        return windows;
    }

    // Gives the window the keyboard and types one key into it.
    void KeyInto(const std::string& window, const std::string& key) const {
        Xdotool({"windowfocus", "--sync", window});
        const RunResult typed = Xdotool({"key", key});
        EXPECT_EQ(typed.Status, 0) << typed.Err;
        std::this_thread::sleep_for(kKeyPause);
    }

    TempPrefix prefix;
    std::string display_;
    std::unique_ptr<Background> server_;
};

TEST_F(WindowKeysTest, ANormalInstallationWithTheKeyboardAlone) {
    ScriptSpec spec;
    spec.AppName = "Window App";
    spec.Folder = "Window App";
    spec.Features = {{"Base", {"base.txt", "bin\\tool.exe"}, {}}, {"Docs", {"doc\\readme.txt"}, {}}};
    spec.Normal = {"Base", "Docs"};
    spec.Minimal = {"Base"};
    spec.CustomDefaults = {"Base"};
    spec.Mandatory = {"Base"};
    spec.License = {"Licence text."};
    const std::string stage = prefix.Dir() + "/stage";
    MakeArchive(stage, stage + ".tar", ListedFiles(spec));
    const std::string package = prefix.Dir() + "/window.qsm";
    WriteSealedPackage(package, {{"install.qis", ScriptText(spec)},
                                 {spec.Archive, ReadFile(stage + ".tar")},
                                 {"expand.exe", ReadFile(QOR_EXPAND_BIN)}});

    Background setup({SFX_BIN, package},
                     {{"DISPLAY", display_}, {"QT_QPA_PLATFORM", "xcb"}, {"QOR_PREFIX", prefix.Dir()}});
    ASSERT_GT(setup.Pid(), 0);
    const std::vector<std::string> windows = WindowsOf(setup, "^Window App Setup$");
    ASSERT_FALSE(windows.empty()) << "the wizard's window did not show";
    const std::string wizard = windows.front();

    // Welcome, licence, setup type, summary: Return on each; the last installs.
    for (int page = 0; page < 4; ++page) KeyInto(wizard, "Return");
    // Then the success box: Return presses its button and the installer ends.
    for (int i = 0; i < 20 && !setup.WaitFor(500ms); ++i)
        for (const std::string& window : WindowsOf(setup))
            if (window != wizard) KeyInto(window, "Return");
    const std::optional<int> status = setup.WaitFor(10s);
    ASSERT_TRUE(status) << "the installer did not end";
    EXPECT_EQ(*status, 0);
    for (const std::string file : {"base.txt", "bin\\tool.exe", "doc\\readme.txt"})
        EXPECT_EQ(ReadFile(ToHostPath("C:\\Program Files\\Window App\\" + std::string(file))), ContentOf(file))
            << file;
}

}  // namespace
}  // namespace qor::test
