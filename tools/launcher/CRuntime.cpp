/*
 * Picks the C and C++ runtime the wizard starts on and builds the command line for it.
 * WizardCommand asks HostRuntimeSuffices, which finds the host's libraries, searches their mapped
 * bytes for version strings and compares the highest ones with those of the carried copies.
 * Versions are vectors of ints compared part by part; an empty vector means that the file was
 * unreadable or held no match.
 */
#include "tools/launcher/CRuntime.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace qor {

namespace {

constexpr const char* kLibraryFolders[] = {
    "/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib64", "/usr/lib64", "/usr/lib", "/lib",
};
constexpr const char* kLoader = "ld-linux-x86-64.so.2";

// "2.36" into {2, 36}; stops at the first byte that is neither digit nor dot.
std::vector<int> ParseVersion(std::string_view text) {
    std::vector<int> parts;
    // -1 means that the current part has no digit yet, so a second dot in a row ends the parse and
    // a trailing dot adds nothing.
    int value = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            // Stops long before int can overflow; the part read so far is still kept.
            if (value > 100000) break;
        } else if (c == '.' && value >= 0) {
            parts.push_back(value);
            value = -1;
        } else {
            break;
        }
    }
    if (value >= 0) parts.push_back(value);
    return parts;
}

// A file's bytes, mapped: the wizard's start waits for four libraries to be
// searched, and a mapping spares copying their megabytes. Empty when the file
// cannot be read.
class TMappedFile {
public:
    explicit TMappedFile(const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat status {};
        // mmap refuses a length of zero, so an empty file stays an empty view.
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
            void* data = mmap(nullptr, std::size_t(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (data != MAP_FAILED) {
                data_ = static_cast<const char*>(data);
                size_ = std::size_t(status.st_size);
            }
        }
        // The mapping outlives its descriptor, which can be closed on success and failure alike.
        close(fd);
    }
    ~TMappedFile() {
        if (data_) munmap(const_cast<char*>(data_), size_);
    }
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;
    std::string_view Bytes() const { return {data_, size_}; }

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

// An unknown host version does not suffice; an empty need is met by any version found.
bool AtLeast(const std::vector<int>& have, const std::vector<int>& need) {
    return !have.empty() && have >= need;
}

}  // namespace

std::vector<int> NewestVersion(const std::string& hostPath, const std::string& prefix) {
    const TMappedFile file(hostPath);
    const std::string_view bytes = file.Bytes();
    std::vector<int> newest;
    for (std::size_t at = bytes.find(prefix); at != std::string_view::npos; at = bytes.find(prefix, at + 1)) {
        // With the prefix "GLIBC_2.", "GLIBC_2.36" gives {36} and "GLIBC_2.2.5" gives {2, 5}.
        // Comparing numbers ranks 36 above 4, which comparing text would not.
        const std::vector<int> version = ParseVersion(bytes.substr(at + prefix.size(), 16));
        if (version > newest) newest = version;
    }
    return newest;
}

std::string HostLibrary(const std::string& soname) {
    for (const char* folder : kLibraryFolders) {
        const std::string path = std::string(folder) + "/" + soname;
        if (access(path.c_str(), R_OK) == 0) return path;
    }
    return {};
}

bool HostRuntimeSuffices(const std::string& runtimeLibc) {
    const std::string libc = HostLibrary("libc.so.6");
    const std::string cxx = HostLibrary("libstdc++.so.6");
    if (libc.empty() || cxx.empty() || HostLibrary(kLoader).empty()) return false;
    return AtLeast(NewestVersion(libc, "GLIBC_2."), NewestVersion(runtimeLibc + "/libc.so.6", "GLIBC_2.")) &&
           AtLeast(NewestVersion(cxx, "GLIBCXX_3.4."), NewestVersion(runtimeLibc + "/libstdc++.so.6", "GLIBCXX_3.4."));
}

std::vector<std::string> WizardCommand(const std::string& runtimeFolder, const std::vector<std::string>& args) {
    const std::string wizard = runtimeFolder + "/bin/qor-wizard";
    const std::string libc = runtimeFolder + "/libc";
    std::vector<std::string> command;
    // The loader must come first, with its own options before the wizard's path; what follows that
    // path goes to the wizard.
    if (!HostRuntimeSuffices(libc))
        command = {libc + "/" + kLoader, "--library-path", libc, "--argv0", "qor-wizard"};
    command.push_back(wizard);
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

}  // namespace qor
