#pragma once
// The wizard's texts in English, as translations/sfx_en.ts gives them: the
// build turns that file into a table (translations/ts_to_cpp.py), so every
// program that speaks English carries it, the static launcher included.

#include <span>

namespace qor {

struct TTranslatedText {
    const char* Context;
    const char* Source;  // as written in the code, in Russian
    const char* Translation;
};

std::span<const TTranslatedText> EnglishTexts();

}  // namespace qor
