/*
 * Starts one child process, waits for it and ties the parent's end to the child's. While a child
 * runs, the signal handler forwards to the pid in gChild; before that it stores the signal in
 * gPending, which RunWizard delivers right after its fork. RunWizard returns a raw wait status,
 * and ExitLike turns that into the parent's own exit or death by signal. PassTerminationSignals
 * must come first, or a termination signal takes its default action.
 */
#include "tools/launcher/WizardProcess.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace qor {

namespace {

constexpr int kPassedSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

std::atomic<pid_t> gChild{0};
std::atomic<int> gPending{0};

void OnSignal(int signal, siginfo_t* info, void*) {
    const pid_t child = gChild.load();
    if (child <= 0) {
        // Only the latest signal is kept; a second one overwrites it.
        gPending = signal;
        return;
    }
    // The terminal signals the whole group: the wizard has it already.
    const bool sentToUs = info->si_code == SI_USER || info->si_code == SI_QUEUE || info->si_code == SI_TKILL;
    if (sentToUs) kill(child, signal);
}

// The pointers lead into the strings' own buffers, so strings must outlive the result unchanged.
// execve finds the end by the closing null.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> Environment(const std::vector<std::string>& settings) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        bool replaced = false;
        // The added "=" compares whole names: a setting FOO=1 drops an inherited FOO=0 but keeps
        // FOOBAR=2.
        for (const std::string& setting : settings) replaced = replaced || setting.starts_with(std::string(name) + "=");
        if (!replaced) environment.emplace_back(text);
    }
    environment.insert(environment.end(), settings.begin(), settings.end());
    return environment;
}

[[noreturn]] void BecomeWizard(std::vector<std::string> command, std::vector<std::string> environment, pid_t parent) {
    // Handlers go before the mask opens: OnSignal would only store a signal in the child's copy of
    // gPending, where it is lost.
    for (int signal : kPassedSignals) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The death signal covers only a parent that dies after prctl; a changed parent pid shows an
    // earlier death.
    if (getppid() != parent) _exit(1);  // the launcher is gone already
    std::vector<char*> argv = Pointers(command);
    std::vector<char*> envp = Pointers(environment);
    execve(argv[0], argv.data(), envp.data());
    const std::string message = "cannot start " + command.front() + ": " + std::strerror(errno) + "\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message.data(), message.size());
    _exit(127);
}

}  // namespace

void PassTerminationSignals() {
    struct sigaction action {};
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : kPassedSignals) sigaction(signal, &action, nullptr);
}

int PendingSignal() {
    return gPending;
}

int RunWizard(const std::vector<std::string>& command, const std::vector<std::string>& settings) {
    std::vector<std::string> environment = Environment(settings);
    const pid_t parent = getpid();
    sigset_t passed, previous;
    sigemptyset(&passed);
    for (int signal : kPassedSignals) sigaddset(&passed, signal);
    // No signal between the fork and the child's pid being known.
    sigprocmask(SIG_BLOCK, &passed, &previous);
    const pid_t child = fork();
    if (child == 0) BecomeWizard(command, std::move(environment), parent);
    if (child < 0) {
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        // Reads as an exit with 127, the same as a failed execve.
        return W_EXITCODE(127, 0);
    }
    gChild = child;
    if (const int pending = gPending.exchange(0)) kill(child, pending);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    gChild = 0;
    return status;
}

void ExitLike(int waitStatus) {
    if (WIFSIGNALED(waitStatus)) {
        const int signal = WTERMSIG(waitStatus);
        ::signal(signal, SIG_DFL);
        // While blocked, the signal would stay pending and raise would return.
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(signal);
    }
    std::exit(WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 1);
}

}  // namespace qor
