#pragma once
// The language of the wizard's own texts: Russian, as the installer always
// spoke, or English when the user's locale or --lang asks for it. The texts
// are written in Russian in the code; a translator that the program sets
// turns them into English. Without one (a build without Qt) they stay Russian.

#include <functional>
#include <optional>
#include <string>

namespace qor {

enum class TLanguage { Russian, English };

// The language a locale setting names: "en", "en_US.UTF-8", "en_GB@euro" are
// English, "ru..." Russian; none for "C", "POSIX" and every other language.
std::optional<TLanguage> LocaleLanguage(const std::string& locale);

// The language the environment asks for: LANGUAGE, LC_ALL, LC_MESSAGES, LANG
// in that order, the first one set and not empty deciding. LANGUAGE is a
// colon list of preferences, its first entry of a language we have deciding.
// Russian when the deciding one names no language we have. getenv: the
// environment's lookup (nullptr for a variable not set).
TLanguage EnvironmentLanguage(const std::function<const char*(const char*)>& getenv);

// The value of --lang: "en" or "ru"; none for anything else.
std::optional<TLanguage> ParseLanguageOption(const std::string& value);

// The language this run speaks; Russian until set.
TLanguage WizardLanguage();
void SetWizardLanguage(TLanguage language);

// Turns a text of the wizard, as written in the code under its context, into
// the chosen language; an empty result keeps the text as written.
using TTextTranslator = std::function<std::string(const char* context, const char* text)>;
void SetTextTranslator(TTextTranslator translator);

// The wizard's text in the chosen language. lupdate knows Tr as "translate":
// every Tr("Context", "literal") is a message of sfx/translations.
std::string Tr(const char* context, const char* text);

// The install script to read from an unpacked package's folder: the package
// author's English one ("install.en.qis") when English is chosen and the
// package carries it, else "install.qis".
std::string LocalizedScriptPath(const std::string& folder);

}  // namespace qor
