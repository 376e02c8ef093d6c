#include "installer/PackageSession.h"

#include "installer/TempFolders.h"

namespace qor {

TPackageSession::TPackageSession(std::string exePath, std::string packageFile)
    : exePath_(std::move(exePath)), packageFile_(std::move(packageFile)) {}

TPackageSession::~TPackageSession() { Close(); }

TExtractResult TPackageSession::Open(TUnpackProgress& progress) {
    folder_ = MakeTempDir();
    ClaimTempFolder(folder_);
    const TExtractResult appended = ExtractPackage(exePath_, folder_, progress);
    if (appended == TExtractResult::Damaged) return appended;
    if (packageFile_.empty()) {
        // Nothing to install: the folder goes again at once.
        if (appended == TExtractResult::NoPackage) Close();
        return appended;
    }
    const TExtractResult file = ExtractPackageFile(packageFile_, folder_, progress);
    return file == TExtractResult::Damaged ? file : TExtractResult::Unpacked;
}

void TPackageSession::Close() {
    if (folder_.empty() || closed_) return;
    closed_ = true;
    DeletePackageFiles(exePath_, folder_);
    if (!packageFile_.empty()) DeletePackageFileFiles(packageFile_, folder_);
    RemoveTempFolder(folder_);
}

}  // namespace qor
