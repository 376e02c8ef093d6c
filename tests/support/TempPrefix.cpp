/*
 * Redirects the environment to a new temporary folder and puts it back on destruction, with
 * helpers that read and write whole files. The environment belongs to the process, so nested
 * objects must end in reverse order for the outer values to return.
 */
#include "tests/support/TempPrefix.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace qor::test {

TempPrefix::TempPrefix() {
    // mkdtemp replaces the X's in this very buffer, so the string holds the real path only
    // afterwards.
    std::string pattern = (fs::temp_directory_path() / "qor-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    // The user's desktop menu is as much off limits as the user's prefix.
    for (const auto& [name, value] : {std::pair<const char*, std::string>{"QOR_PREFIX", dir_},
                                      std::pair<const char*, std::string>{"XDG_DATA_HOME", dir_ + "/xdg-data"}}) {
        const char* old = std::getenv(name);
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value.c_str(), 1);
    }
}

TempPrefix::~TempPrefix() {
    for (const auto& [name, previous] : saved_) {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }
    // A destructor must not throw, so a failed removal is passed over.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

std::string TempPrefix::Host(const std::string& relative) const {
    return dir_ + "/drive_c/" + relative;
}

void WriteFile(const std::string& hostPath, const std::string& bytes) {
    fs::create_directories(fs::path(hostPath).parent_path());
    std::ofstream out(hostPath, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + hostPath);
}

std::string ReadFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + hostPath);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace qor::test
