#pragma once
// One installer at a time changes an application's files and record: the
// engine holds a lock per application name (a lock file in the prefix) while
// it installs, modifies or removes. A second installer of the same
// application meanwhile is refused with a message; installers of other
// applications go on side by side. The lock goes with its process, however
// that ends.

#include <string>

namespace qor {

class TInstallLock {
public:
    // Raises Exception with the message when another installer holds it.
    explicit TInstallLock(const std::string& appName);
    ~TInstallLock();
    TInstallLock(const TInstallLock&) = delete;
    TInstallLock& operator=(const TInstallLock&) = delete;

    // The lock file of an application, a host path.
    static std::string FileOf(const std::string& appName);

private:
    int fd_ = -1;
};

}  // namespace qor
