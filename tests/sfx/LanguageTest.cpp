// The language rule: which locale settings make the wizard speak English,
// the --lang values, and the translation hook's fall-back to the Russian
// texts. Without Qt: this is the installer's core.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/win/Files.h"
#include "sfx/Language.h"
#include "sfx/Translator.h"
#include "sfx/WizardMessages.h"
#include "tests/support/TempPrefix.h"

namespace qor::test {
namespace {

using Environment = std::map<std::string, std::string>;

// Stands in for getenv: a variable absent from the map gives a null pointer, one set to nothing
// gives an empty string, and the rule has to treat both. The returned pointers belong to the map,
// which outlives the call.
TLanguage LanguageOf(const Environment& environment) {
    return EnvironmentLanguage([&](const char* name) -> const char* {
        const auto at = environment.find(name);
        return at == environment.end() ? nullptr : at->second.c_str();
    });
}

struct LocaleCase {
    Environment environment;
    TLanguage expected;
};

TEST(LanguageTest, TheFirstLocaleVariableSetDecides) {
    const TLanguage en = TLanguage::English, ru = TLanguage::Russian;
    // LC_ALL comes before LC_MESSAGES and that before LANG, with empty values passed over. A
    // LANGUAGE list that is not empty outranks them all, and its first entry in a known language
    // decides: "de:en_GB:ru" gives English. "de:fr" gives Russian even with an English LANG, so an
    // exhausted list does not fall through. "en" counts when nothing, or a separator such as "_"
    // or "@", follows it, which leaves "english" out.
    const std::vector<LocaleCase> cases = {
        {{}, ru},
        {{{"LANG", "en_US.UTF-8"}}, en},
        {{{"LANG", "en"}}, en},
        {{{"LANG", "en_GB"}}, en},
        {{{"LANG", "en_IE@euro"}}, en},
        {{{"LANG", "ru_RU.UTF-8"}}, ru},
        {{{"LANG", "de_DE.UTF-8"}}, ru},
        {{{"LANG", "english"}}, ru},
        {{{"LANG", "C"}}, ru},
        {{{"LANG", "C.UTF-8"}}, ru},
        {{{"LANG", "POSIX"}}, ru},
        {{{"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "ru_RU.UTF-8"}}, en},
        {{{"LC_ALL", "ru_RU.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "en_US.UTF-8"}}, ru},
        {{{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, ru},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "en_US.UTF-8"}}, en},
        {{{"LANGUAGE", "en"}, {"LC_ALL", "ru_RU.UTF-8"}}, en},
        {{{"LANGUAGE", ""}, {"LANG", "en_US.UTF-8"}}, en},
        {{{"LANGUAGE", "de:en_GB:ru"}, {"LANG", "ru_RU.UTF-8"}}, en},
        {{{"LANGUAGE", "ru:en"}, {"LANG", "en_US.UTF-8"}}, ru},
        {{{"LANGUAGE", ":fr::en"}}, en},
        {{{"LANGUAGE", "de:fr"}, {"LANG", "en_US.UTF-8"}}, ru},
    };
    for (const LocaleCase& c : cases) {
        std::string described;
        for (const auto& [name, value] : c.environment) described += name + "=" + value + " ";
        EXPECT_EQ(LanguageOf(c.environment), c.expected) << described;
    }
}

TEST(LanguageTest, LangOptionTakesEnOrRu) {
    EXPECT_EQ(ParseLanguageOption("en"), TLanguage::English);
    EXPECT_EQ(ParseLanguageOption("ru"), TLanguage::Russian);
    // The option is stricter than the locale rule: case matters and no region is accepted, so
    // "en_US" is refused here though it selects English as a locale.
    for (const char* bad : {"", "xx", "EN", "en_US", "english", "de"})
        EXPECT_EQ(ParseLanguageOption(bad), std::nullopt) << bad;
}

class TranslationHookTest : public testing::Test {
protected:
    // The translator and the language are shared by the whole process, so without this reset one
    // test's English would reach the tests run after it.
    void TearDown() override {
        SetTextTranslator(nullptr);
        SetWizardLanguage(TLanguage::Russian);
    }
};

TEST_F(TranslationHookTest, TextsStayRussianWithoutATranslatorOrATranslation) {
    EXPECT_EQ(Tr("Messages", "Ошибка"), "Ошибка");
    EXPECT_EQ(RemovedBox().Caption, "Информация");
    // An empty string from the translator means that it has no translation, and Tr then returns
    // the Russian text it was given. The context is compared too, so the same word under "Other"
    // stays Russian.
    SetTextTranslator([](const char* context, const char* text) {
        return std::string(context) == "Messages" && std::string(text) == "Ошибка" ? std::string("Error")
                                                                                 : std::string();
    });
    EXPECT_EQ(Tr("Messages", "Ошибка"), "Error");
    EXPECT_EQ(DamagedPackageBox().Caption, "Error");
    EXPECT_EQ(DamagedPackageBox().Text, "Пакет повреждён. Установка невозможна") << "no translation: Russian";
    EXPECT_EQ(Tr("Other", "Ошибка"), "Ошибка");
}

// The table made from the translation file at build time: its entities and
// quotes come out as text, its contexts keep apart, and Russian drops it.
TEST_F(TranslationHookTest, EnglishComesFromTheTranslationFilesTable) {
    UseLanguage(TLanguage::English);
    EXPECT_EQ(WizardLanguage(), TLanguage::English);
    EXPECT_EQ(DamagedPackageBox().Text, "The package is damaged. It cannot be installed");
    EXPECT_EQ(Tr("TSfxForm", "< Назад"), "< Back");
    EXPECT_EQ(Tr("TSfxForm", "Обычная установка - самая \"незаметная\" для пользователя"),
              "Normal installation - the least \"noticeable\" for the user");
    // The text has a translation under another context, as the box above shows, but a lookup must
    // not cross contexts.
    EXPECT_EQ(Tr("TSfxForm", "Пакет повреждён. Установка невозможна"), "Пакет повреждён. Установка невозможна")
        << "a text of another context";
    UseLanguage(TLanguage::Russian);
    EXPECT_EQ(WizardLanguage(), TLanguage::Russian);
    EXPECT_EQ(DamagedPackageBox().Text, "Пакет повреждён. Установка невозможна");
}

TEST_F(TranslationHookTest, EnglishScriptIsReadOnlyInEnglishAndWhenThePackageCarriesIt) {
    TempPrefix prefix;
    // The trailing backslash is needed, since the expected paths are the folder with the file name
    // put straight behind it.
    const std::string folder = "C:\\pkg\\";
    WriteFile(prefix.Host("pkg/install.qis"), "");
    EXPECT_EQ(LocalizedScriptPath(folder), folder + "install.qis");
    SetWizardLanguage(TLanguage::English);
    EXPECT_EQ(LocalizedScriptPath(folder), folder + "install.qis") << "no English script in the package";
    WriteFile(prefix.Host("pkg/install.en.qis"), "");
    EXPECT_EQ(LocalizedScriptPath(folder), folder + "install.en.qis");
    // The English script is still in the folder at this point; the language alone must turn the
    // choice back.
    SetWizardLanguage(TLanguage::Russian);
    EXPECT_EQ(LocalizedScriptPath(folder), folder + "install.qis");
}

}  // namespace
}  // namespace qor::test
