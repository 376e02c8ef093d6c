#include "sfx/Translator.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "sfx/EnglishTexts.h"

namespace qor {

namespace {

// A text's key: its context and its source, which no text contains a NUL of.
std::string Key(const char* context, const char* source) { return std::string(context) + '\0' + source; }

}  // namespace

void UseLanguage(TLanguage language) {
    SetWizardLanguage(language);
    SetTextTranslator(nullptr);
    if (language != TLanguage::English) return;
    auto texts = std::make_shared<std::unordered_map<std::string, std::string>>();
    for (const TTranslatedText& text : EnglishTexts()) texts->emplace(Key(text.Context, text.Source), text.Translation);
    SetTextTranslator([texts](const char* context, const char* source) {
        const auto found = texts->find(Key(context, source));
        return found == texts->end() ? std::string() : found->second;
    });
}

}  // namespace qor
