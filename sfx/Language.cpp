/*
 * Keeps the language and the translator of the process in two variables and picks texts and
 * install scripts by them. The two are independent: Tr looks only at the translator and
 * LocalizedScriptPath only at the language, so a program that wants English throughout must set
 * both.
 */
#include "sfx/Language.h"

#include <utility>
#include <vector>

#include "platform/win/Files.h"

namespace qor {

namespace {

TLanguage gLanguage = TLanguage::Russian;
TTextTranslator gTranslator;

// Never returns an empty list, and keeps empty items: "en::ru" gives "en", "" and "ru".
std::vector<std::string> SplitColons(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (std::size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
        items.push_back(text.substr(start, colon - start));
    items.push_back(text.substr(start));
    return items;
}

}  // namespace

// Cuts at the first separator and compares exactly: "en_GB@euro" becomes "en", while "C" stays
// whole and matches nothing.
std::optional<TLanguage> LocaleLanguage(const std::string& locale) {
    // language[_territory][.codeset][@modifier]
    const std::string language = locale.substr(0, locale.find_first_of("_.@"));
    if (language == "en") return TLanguage::English;
    if (language == "ru") return TLanguage::Russian;
    return std::nullopt;
}

TLanguage EnvironmentLanguage(const std::function<const char*(const char*)>& getenv) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(name);
        if (!value || !*value) continue;
        const std::vector<std::string> preferences =
            std::string(name) == "LANGUAGE" ? SplitColons(value) : std::vector<std::string>{value};
        // "de:en" passes over "de" and gives English.
        for (const std::string& preference : preferences)
            if (const std::optional<TLanguage> language = LocaleLanguage(preference)) return *language;
        // Later variables are not asked: LANGUAGE=de with LANG=en_US gives Russian.
        return TLanguage::Russian;
    }
    return TLanguage::Russian;
}

std::optional<TLanguage> ParseLanguageOption(const std::string& value) {
    if (value == "en") return TLanguage::English;
    if (value == "ru") return TLanguage::Russian;
    return std::nullopt;
}

TLanguage WizardLanguage() { return gLanguage; }

void SetWizardLanguage(TLanguage language) { gLanguage = language; }

void SetTextTranslator(TTextTranslator translator) { gTranslator = std::move(translator); }

std::string Tr(const char* context, const char* text) {
    if (!gTranslator) return text;
    std::string translated = gTranslator(context, text);
    return translated.empty() ? std::string(text) : translated;
}

// The name is appended directly, so folder must end with its separator.
std::string LocalizedScriptPath(const std::string& folder) {
    const std::string english = folder + "install.en.qis";
    if (gLanguage == TLanguage::English && FileExists(english)) return english;
    return folder + "install.qis";
}

}  // namespace qor
