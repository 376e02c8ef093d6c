/*
 * Builds the path of the skin folder, beside a given program or through SuiteFile for the running
 * one, and loads single pictures from it by name.
 */
#include "skin/SkinFiles.h"

#include <filesystem>

#include "platform/win/SuiteFiles.h"

namespace qor::skin {

std::string SkinFolder(const std::string& programFolder) {
    return (std::filesystem::path(programFolder) / kSkinFolder).string();
}

std::string ProgramSkinFolder() { return SuiteFile(TSuitePlace::Data, kSkinFolder, kSkinFolder); }

TBitmap SkinPicture(const std::string& skinFolder, const std::string& name) {
    TBitmap picture;
    picture.LoadFromFile((std::filesystem::path(skinFolder) / name).string());
    return picture;
}

}  // namespace qor::skin
