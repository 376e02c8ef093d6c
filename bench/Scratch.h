/*
 * Creates a uniquely named directory on construction and deletes its whole tree on destruction, so
 * the object must outlive every use of the paths it hands out.
 */
#pragma once
// A benchmark's scratch folder below $TMPDIR (or /tmp), removed however the
// run ends.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace qor::bench {

class TScratch {
public:
    explicit TScratch(const std::string& benchName) {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset; mkdtemp then overwrites the six trailing X's in place,
        // so pattern ends up holding the real path.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qor-" + benchName + "-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
        dir_ = pattern;
    }
    ~TScratch() {
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor, which would terminate the program.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // A copy's destructor would delete the folder while the other object still uses it.
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;

    const std::string& Dir() const { return dir_; }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

}  // namespace qor::bench
