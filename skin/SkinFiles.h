#pragma once
// The names of the skin's files, shared by the generator that writes them and
// the programs that load them. The pictures lie in "skin/" beside a program
// in the build folder and in share/qor/skin installed; the demo's alpha
// picture lies in the folder the demo starts in.

#include <string>

#include "platform/gfx/Bitmap.h"

namespace qor::skin {

enum TLook { lkNormal, lkHover, lkPressed };

constexpr const char* kSkinFolder = "skin";
constexpr const char* kLabelBarFile = "label_blue_active.p32";
constexpr const char* kAboutFile = "about.bmp";

inline std::string LookName(TLook look) {
    switch (look) {
        case lkHover: return "hover";
        case lkPressed: return "pressed";
        default: return "normal";
    }
}

inline std::string ArrowFile(bool up, TLook look) {
    return std::string("scroll_") + (up ? "up_" : "down_") + LookName(look) + ".bmp";
}
inline std::string ThumbFile(int capHeight, TLook look) {
    return "scroll_thumb" + std::to_string(capHeight) + "_" + LookName(look) + ".bmp";
}
inline std::string ShaftFile(int height) { return "scroll_shaft" + std::to_string(height) + ".bmp"; }
inline std::string CheckFile(bool checked, TLook look) {
    return std::string("check_") + (checked ? "on_" : "off_") + LookName(look) + ".bmp";
}
inline std::string ButtonFile(TLook look) { return "button_" + LookName(look) + ".bmp"; }
inline std::string XPButtonFile(TLook look) { return "xpbutton_" + LookName(look) + ".bmp"; }
inline std::string GlyphFile(bool pack) { return pack ? "glyph_pack.bmp" : "glyph_unpack.bmp"; }

// The skin folder beside a program.
std::string SkinFolder(const std::string& programFolder);
// The skin folder of the running program, built or installed.
std::string ProgramSkinFolder();
// Loads one picture of a skin folder; a missing file raises EFOpenError.
TBitmap SkinPicture(const std::string& skinFolder, const std::string& name);

}  // namespace qor::skin
