#pragma once
// The wizard's English texts from Qt's translation files: the compiled
// sfx_en.qm that the build embeds in the program. QtCore only, so it serves
// unattended runs before any window system is there.

#include <string>

#include "sfx/Language.h"

namespace qor {

// The embedded translation of the wizard's texts into English.
inline constexpr const char* kEnglishTranslation = ":/i18n/sfx_en.qm";

// Makes language the wizard's language; for English the texts come from the
// translation file qmFile. A file that cannot be loaded leaves the texts
// Russian (false then); the English install script is still preferred.
bool UseLanguage(TLanguage language, const std::string& qmFile = kEnglishTranslation);

}  // namespace qor
