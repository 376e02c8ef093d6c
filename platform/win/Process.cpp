#include "platform/win/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <string_view>
#include <utility>

#include "platform/win/Paths.h"

extern char** environ;

namespace qor {
namespace {

enum class Lookup { Exact, SearchPath };

std::atomic<pid_t> gWaitedProgram{0};
static_assert(std::atomic<pid_t>::is_always_lock_free, "read from signal handlers");

// Files unpacked from a package carry no run bit; Windows needs none.
void GiveRunBit(const std::string& hostPath) {
    constexpr mode_t kRunBits = S_IXUSR | S_IXGRP | S_IXOTH;
    struct stat info;
    if (stat(hostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if ((info.st_mode & kRunBits) == kRunBits) return;
    chmod(hostPath.c_str(), (info.st_mode & 07777) | kRunBits);  // a failure shows when it starts
}

// Built before any fork: the forked child must not allocate.
std::vector<char*> ArgumentPointers(const std::vector<std::string>& arguments) {
    std::vector<char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Starts program with argv, never through a shell; stdoutFd, when not -1,
// becomes its standard output. The child's id, or -1.
pid_t Spawn(const char* program, char* const* argv, Lookup lookup, int stdoutFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    pid_t pid = -1;
    const int error = lookup == Lookup::SearchPath ? posix_spawnp(&pid, program, &actions, nullptr, argv, environ)
                                                   : posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Hands what arrives on fd to output until its end.
void ReadAll(int fd, const TOutputReader& output) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        output(std::string_view(buffer, std::size_t(n)));
    }
}

// The exit status; a child ended by a signal gives 128 + the signal, as
// shells report it.
int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts arguments[0] without waiting for it. A middle process spawns it and
// ends at once, so the program is adopted and reaped by init: no zombie is
// left with us. The middle process's status tells whether it started.
bool StartDetached(const std::vector<std::string>& arguments, Lookup lookup) {
    const std::vector<char*> argv = ArgumentPointers(arguments);
    const pid_t middle = fork();
    if (middle < 0) return false;
    if (middle == 0) _exit(Spawn(argv[0], argv.data(), lookup) < 0 ? 1 : 0);
    return WaitFor(middle) == 0;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != prefix[i]) return false;
    }
    return true;
}

bool IsUrl(std::string_view file) {
    constexpr std::array<std::string_view, 3> kSchemes = {"mailto:", "http://", "https://"};
    for (std::string_view scheme : kSchemes)
        if (StartsWithIgnoringCase(file, scheme)) return true;
    return false;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// How many times c repeats from text[i] on.
std::size_t RunLength(const std::string& text, std::size_t i, char c) {
    const std::size_t end = text.find_first_not_of(c, i);
    return (end == std::string::npos ? text.size() : end) - i;
}

}  // namespace

int RunAndWait(const std::string& program, const std::vector<std::string>& arguments, const TOutputReader& output) {
    const std::string host = ToHostPath(program);
    GiveRunBit(host);
    const std::vector<std::string> strings = arguments.empty() ? std::vector{host} : arguments;
    const std::vector<char*> argv = ArgumentPointers(strings);
    int pipeEnds[2] = {-1, -1};
    if (output && pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
    const pid_t pid = Spawn(host.c_str(), argv.data(), Lookup::Exact, pipeEnds[1]);
    if (output) close(pipeEnds[1]);
    if (pid < 0) {
        if (output) close(pipeEnds[0]);
        return -1;
    }
    gWaitedProgram = pid;
    if (output) {
        ReadAll(pipeEnds[0], output);
        close(pipeEnds[0]);
    }
    const int status = WaitFor(pid);
    gWaitedProgram = 0;
    return status;
}

pid_t WaitedProgram() { return gWaitedProgram; }

std::vector<std::string> SplitParameters(const std::string& parameters) {
    // Quotes count as Windows counts them: a third quote in a row is a
    // literal one, and a second one ends the quoted part.
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < parameters.size();) {
        const char c = parameters[i];
        if (IsBlank(c) && !quoted) {
            if (inArgument) arguments.push_back(std::exchange(current, {}));
            inArgument = false;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == '\\') {
            const std::size_t run = RunLength(parameters, i, '\\');
            i += run;
            const bool beforeQuote = i < parameters.size() && parameters[i] == '"';
            current.append(beforeQuote ? run / 2 : run, '\\');
            if (beforeQuote && run % 2 == 1) {
                current += '"';
                ++i;
            }
        } else if (c == '"') {
            const std::size_t run = RunLength(parameters, i, '"');
            i += run;
            const std::size_t count = (quoted ? 1 : 0) + run;
            current.append(count / 3, '"');
            quoted = count % 3 == 1;
        } else {
            current += c;
            ++i;
        }
    }
    if (inArgument) arguments.push_back(std::move(current));
    return arguments;
}

bool ShellExecute(const std::string& file, const std::string& parameters) {
    if (IsUrl(file)) return StartDetached({"xdg-open", file}, Lookup::SearchPath);
    const std::string host = ToHostPath(file);
    GiveRunBit(host);
    std::vector<std::string> arguments{host};
    for (std::string& parameter : SplitParameters(parameters)) arguments.push_back(std::move(parameter));
    return StartDetached(arguments, Lookup::Exact);
}

}  // namespace qor
