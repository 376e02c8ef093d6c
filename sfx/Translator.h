#pragma once
// Switches the wizard's own texts to a language: English comes from the
// table built from the translation file (EnglishTexts), Russian is how the
// code writes them. Nothing of Qt, so unattended runs of a static program
// speak English too.

#include "sfx/Language.h"

namespace qor {

// Makes language the wizard's language and its texts' translator.
void UseLanguage(TLanguage language);

}  // namespace qor
