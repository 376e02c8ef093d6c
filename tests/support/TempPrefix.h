#pragma once
// A fresh prefix folder for one test: QOR_PREFIX points at it while the
// object lives, and the folder is removed with it.

#include <string>

namespace qor::test {

class TempPrefix {
public:
    TempPrefix();
    ~TempPrefix();
    TempPrefix(const TempPrefix&) = delete;
    TempPrefix& operator=(const TempPrefix&) = delete;

    const std::string& Dir() const { return dir_; }
    // <prefix>/drive_c/<relative>, relative written with slashes.
    std::string Host(const std::string& relative) const;

private:
    std::string dir_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// Writes bytes to a host path, creating parent folders.
void WriteFile(const std::string& hostPath, const std::string& bytes);
std::string ReadFile(const std::string& hostPath);

}  // namespace qor::test
