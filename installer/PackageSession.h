#pragma once
// One run's package: the temporary folder it is unpacked into (marked as
// this process's, cleaned on termination signals), the unpacking of the
// package appended to the installer and of a package file named on the
// command line, and the clean-up that deletes the unpacked files and the
// folder again. Unless told not to, it checks the free space first: of the
// temporary folder for the packages' entries, and of an install folder for
// the files the packages record they install.

#include <cstdint>
#include <optional>
#include <string>

#include "installer/FreeSpace.h"
#include "installer/Package.h"

namespace qor {

class TPackageSession {
public:
    // exePath: the running installer, whose appended package is unpacked;
    // packageFile: a package file to unpack as well, or empty.
    TPackageSession(std::string exePath, std::string packageFile);
    ~TPackageSession();
    TPackageSession(const TPackageSession&) = delete;
    TPackageSession& operator=(const TPackageSession&) = delete;

    // Without it, neither free-space check refuses anything.
    void SkipSpaceCheck() { checkSpace_ = false; }

    // Makes the temporary folder and unpacks the appended package, then the
    // package file. NoPackage when there is nothing to install (the folder
    // is gone again); Damaged when a package cannot be read or does not
    // verify. A failing write raises the library's stream error; either way
    // the failed package leaves nothing unpacked. ENotEnoughSpace, before
    // anything is made, when C:\TEMP's file system cannot take the entries.
    TExtractResult Open(TUnpackProgress& progress);

    // After an Open that unpacked: whether every package unpacked carried a
    // checksum (and so was verified).
    bool Verified() const { return verified_; }
    // The size the unpacked packages record for the files they install
    // (added up); none when none records it.
    std::optional<std::int64_t> UnpackedSize() const { return unpackedSize_; }
    // The shortage when installFolder's file system cannot take the files
    // the packages install; none when it can, when their size is not
    // recorded or when the check is skipped.
    std::optional<TSpaceShortage> InstallFolderShortage(const std::string& installFolder) const;

    // The temporary folder ("C:\TEMP\QORINSTALLER.TMP.<n>\"); empty before
    // Open. It keeps its name after the close.
    const std::string& Folder() const { return folder_; }
    const std::string& ExePath() const { return exePath_; }
    const std::string& PackageFile() const { return packageFile_; }
    // The install script's path in the folder.
    std::string ScriptPath() const { return folder_ + "install.qis"; }

    // Deletes the unpacked files and removes the folder; once only.
    void Close();

private:
    std::string exePath_;
    std::string packageFile_;
    std::string folder_;
    bool closed_ = false;
    bool checkSpace_ = true;
    bool verified_ = true;
    std::optional<std::int64_t> unpackedSize_;
};

}  // namespace qor
