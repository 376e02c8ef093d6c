/*
 * Unpacks up to two packages, the one behind the executable and an optional package file, into one
 * temporary folder and clears it away again. Open reads the layouts first, for the sizes, the
 * verified flag and the space check, and only then makes the folder and extracts. Close judges by
 * folder_ and closed_ whether anything is left to undo. The destructor calls it, so an Open that
 * ended in an exception is cleaned up too.
 */
#include "installer/PackageSession.h"

#include "installer/RuntimeEntry.h"
#include "installer/TempFolders.h"

namespace qor {

namespace {

constexpr const char* kTempRoot = "C:\\TEMP";

// The bytes unpacking a package writes: every entry but the wizard's runtime.
std::int64_t UnpackedEntriesSize(const TPackageLayout& layout) {
    std::int64_t size = 0;
    for (const TPackageEntry& entry : layout.Entries)
        if (entry.Name != kRuntimeEntry) size += entry.Size;
    return size;
}

}  // namespace

TPackageSession::TPackageSession(std::string exePath, std::string packageFile)
    : exePath_(std::move(exePath)), packageFile_(std::move(packageFile)) {}

TPackageSession::~TPackageSession() { Close(); }

TExtractResult TPackageSession::Open(TUnpackProgress& progress) {
    // What the packages say of themselves; a package that cannot be read is
    // found damaged by its extraction below.
    std::vector<TPackageLayout> layouts;
    if (std::optional<TPackageLayout> appended = AppendedPackageLayout(exePath_)) layouts.push_back(*appended);
    if (!packageFile_.empty())
        if (std::optional<TPackageLayout> file = PackageFileLayout(packageFile_)) layouts.push_back(*file);
    std::int64_t entries = 0;
    for (const TPackageLayout& layout : layouts) {
        entries += UnpackedEntriesSize(layout);
        verified_ = verified_ && layout.Checksum.has_value();
        // The sum stays empty until a package records a size: 100 and no record give 100, two
        // without a record give none.
        if (layout.UnpackedSize) unpackedSize_ = unpackedSize_.value_or(0) + *layout.UnpackedSize;
    }
    if (checkSpace_)
        if (const std::optional<TSpaceShortage> shortage = SpaceShortage(kTempRoot, entries))
            throw ENotEnoughSpace(*shortage);

    folder_ = MakeTempDir();
    ClaimTempFolder(folder_);
    const TExtractResult appended = ExtractPackage(exePath_, folder_, progress);
    // The package file is not tried after this, and the folder stays until Close.
    if (appended == TExtractResult::Damaged) return appended;
    if (packageFile_.empty()) {
        // Nothing to install: the folder goes again at once.
        if (appended == TExtractResult::NoPackage) Close();
        return appended;
    }
    const TExtractResult file = ExtractPackageFile(packageFile_, folder_, progress);
    return file == TExtractResult::Damaged ? file : TExtractResult::Unpacked;
}

std::optional<TSpaceShortage> TPackageSession::InstallFolderShortage(const std::string& installFolder) const {
    if (!checkSpace_ || !unpackedSize_ || installFolder.empty()) return std::nullopt;
    return SpaceShortage(installFolder, *unpackedSize_);
}

void TPackageSession::Close() {
    if (folder_.empty() || closed_) return;
    // Marked here because folder_ keeps its name: the destructor's call after an explicit Close
    // must delete nothing more.
    closed_ = true;
    DeletePackageFiles(exePath_, folder_);
    if (!packageFile_.empty()) DeletePackageFileFiles(packageFile_, folder_);
    RemoveTempFolder(folder_);
}

}  // namespace qor
