#pragma once
// A fresh prefix folder for one test: QOR_PREFIX points at it while the
// object lives (and XDG_DATA_HOME at "xdg-data" in it, for desktop menu
// entries), and the folder is removed with it.

#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    // The variables set, with the values they had before.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// Writes bytes to a host path, creating parent folders.
void WriteFile(const std::string& hostPath, const std::string& bytes);
std::string ReadFile(const std::string& hostPath);

}  // namespace qor::test
