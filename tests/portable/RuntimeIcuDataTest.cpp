// The runtime's ICU data, trimmed to what the wizard's Qt needs in Russian
// and English: this binary loads the runtime's libraries (its search path is
// the runtime's lib/), sorts, converts and changes case as the full data
// does, and finds the data that was left out missing.

#include <link.h>

#include <unicode/ures.h>
#include <unicode/utypes.h>

#include <QCollator>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// The file the dynamic loader mapped for the library named soname.
std::string LoadedFrom(const std::string& soname) {
    struct Search {
        std::string soname;
        std::string path;
    } search{soname, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* search = static_cast<Search*>(data);
            const std::string path = info->dlpi_name ? info->dlpi_name : "";
            if (std::filesystem::path(path).filename() == search->soname) search->path = path;
            return 0;
        },
        &search);
    return search.path;
}

QStringList Sorted(QStringList words, const char* locale) {
    QCollator collator{QLocale(QString::fromLatin1(locale))};
    collator.setNumericMode(true);  // as the folder dialog sorts names
    std::sort(words.begin(), words.end(), collator);
    return words;
}

TEST(RuntimeIcuData, IsTheRuntimesOwn) {
    const std::string icuData = "libicudata.so." + std::to_string(U_ICU_VERSION_MAJOR_NUM);
    const std::string loaded = LoadedFrom(icuData);
    ASSERT_FALSE(loaded.empty()) << icuData << " is not loaded";
    EXPECT_EQ(std::filesystem::canonical(loaded), std::filesystem::canonical(QOR_RUNTIME_LIB "/" + icuData));
}

TEST(RuntimeIcuData, SortsRussianAndEnglish) {
    const QStringList words = {U("жук"), U("file10"), U("ёж"), U("Zebra"), U("еж"), U("apple"), U("file9"), U("Яблоко")};
    EXPECT_EQ(Sorted(words, "ru_RU"),
              (QStringList{U("еж"), U("ёж"), U("жук"), U("Яблоко"), U("apple"), U("file9"), U("file10"), U("Zebra")}));
    const QStringList english = {U("apple"), U("file9"), U("file10"), U("Zebra"), U("еж"), U("ёж"), U("жук"), U("Яблоко")};
    EXPECT_EQ(Sorted(words, "en_US"), english);
    EXPECT_EQ(Sorted(words, "en"), english);
    // A locale whose rules were left out sorts by the root collation.
    EXPECT_EQ(Sorted(words, "de_DE"), english);
}

TEST(RuntimeIcuData, ChangesCaseByLocale) {
    EXPECT_EQ(QLocale(U("ru_RU")).toUpper(U("ёлка")), U("ЁЛКА"));
    EXPECT_EQ(QLocale(U("en_US")).toUpper(U("straße")), U("STRASSE"));
    EXPECT_EQ(QLocale(U("tr_TR")).toUpper(U("istanbul")), U("İSTANBUL"));
}

TEST(RuntimeIcuData, DecodesCyrillicAndWesternCodePages) {
    const struct {
        const char* encoding;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"windows-1251", "\xc0\xe1\xe2\xb8", U("Абвё")},
        {"KOI8-R", "\xe1\xc2\xd7\xa3", U("Абвё")},
        {"cp866", "\x80\xa1\xa2\xf1", U("Абвё")},
        {"ISO-8859-5", "\xb0\xd1\xd2\xf1", U("Абвё")},
        {"windows-1252", "\xc0\xe9\x80", U("Àé€")},
    };
    for (const auto& c : cases) {
        QStringDecoder decoder(c.encoding);
        ASSERT_TRUE(decoder.isValid()) << c.encoding;
        EXPECT_EQ(QString(decoder(c.bytes)), c.text) << c.encoding;
    }
}

TEST(RuntimeIcuData, LeavesOutWhatTheWizardNeedsNot) {
    const char* const collation = U_ICUDATA_NAME "-coll";  // the collation tree
    const struct {
        const char* tree;
        const char* locale;
        UErrorCode expected;
    } bundles[] = {
        {collation, "ru", U_ZERO_ERROR},                   // kept: opens as itself
        {collation, "de", U_USING_DEFAULT_WARNING},        // left out: the root's
        {U_ICUDATA_NAME, "ru", U_MISSING_RESOURCE_ERROR},  // no locale bundles at all
    };
    for (const auto& bundle : bundles) {
        UErrorCode status = U_ZERO_ERROR;
        UResourceBundle* opened = ures_open(bundle.tree, bundle.locale, &status);
        EXPECT_EQ(status, bundle.expected) << bundle.tree << " " << bundle.locale << ": " << u_errorName(status);
        ures_close(opened);
    }
    EXPECT_FALSE(QStringDecoder("Shift_JIS").isValid()) << "a converter of another script";
}

}  // namespace
