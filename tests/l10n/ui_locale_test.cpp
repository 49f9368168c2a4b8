/*
 * Checks how language tags become Locale values and how a locale is matched to an interface
 * language. The tests go from reading tags, through the script that a Chinese region implies, to
 * the names a desktop may report. Expected values are in the underscore form, whatever separator
 * the input had.
 */
#include "l10n/ui_locale.h"

#include "support/printers.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Case, separator and outer spaces are evened out, and the region is dropped: "zh_Hant_TW" gives
// "zh_Hant". The old code "in" becomes "id".
TEST(UiLocale, ATagKeepsItsScriptAndLosesItsRegion) {
    const std::pair<QString, QString> cases[] = {
        {"zh_Hant", "zh_Hant"},
        {"ZH-hant", "zh_Hant"},
        {"zh_Hant_TW", "zh_Hant"},
        {"pt_BR", "pt"},
        {" en ", "en"},
        {"sr_Latn", "sr_Latn"},
        {"in", "id"},
        {"", ""},
    };
    for (const auto& [tag, name] : cases) {
        EXPECT_EQ(localeForUiLanguage(tag).toString(), name);
    }
    EXPECT_EQ(uiLanguageTagFor(Locale("zh", "Hant", "TW")), u"zh_Hant"_s);
    // Unlike localeForUiLanguage, fromName keeps the region, here with the retired DD replaced by
    // DE.
    EXPECT_EQ(Locale::fromName("de-DD").toString(), u"de_DE"_s);
    // A subtag that is missing leaves no separator behind.
    EXPECT_EQ(Locale("", "Hant", "TW").toString(), u"Hant_TW"_s);
    EXPECT_EQ(Locale("", {}, "TW").toString(), u"TW"_s);
}

// A region implies Hant only for Chinese without a script, so "zh_Hans_TW" stays simplified and
// "fr_TW" is untouched.
TEST(UiLocale, ChineseRegionsImplyTheTraditionalScriptBeforeMatching) {
    const struct {
        QString name, scriptAware, resolved;
    } cases[] = {
        {"zh_TW", "zh_Hant", "zh_Hant"},
        {"zh_HK", "zh_Hant", "zh_Hant"},
        {"zh_MO", "zh_Hant", "zh_Hant"},
        {"zh_CN", "zh_CN", "zh"},
        {"zh_Hans_TW", "zh_Hans_TW", "zh"},
        {"fr_TW", "fr_TW", "fr"},
        {"de", "de", "en"},
    };
    for (const auto& [name, scriptAware, resolved] : cases) {
        EXPECT_EQ(scriptAwareLocale(Locale::fromName(name)).toString(), scriptAware);
        EXPECT_EQ(resolveLocale(Locale::fromName(name)).toString(), resolved);
    }
    // With no locale at all the result is English, as for an unsupported language.
    EXPECT_EQ(resolveLocale(std::nullopt).toString(), u"en"_s);
}

TEST(UiLocale, TheDesktopsLanguageGetsTheInterfaceLanguageThatServesItBest) {
    // As the desktop names its languages, down to names that are no language at all.
    const std::pair<QString, QString> cases[] = {
        {"zh-TW", "zh_Hant"},
        {"zh-HK", "zh_Hant"},
        {"zh-Hant-TW", "zh_Hant"},
        {"zh-Hant-HK", "zh_Hant"},
        {"zh-Hans-TW", "zh"},
        {"zh-CN", "zh"},
        {"pt-BR", "pt"},
        {"in-ID", "id"},
        {"de-DE", "en"},
        {"C", "en"},
        {"ar_EG", "ar"},
        {"ar-Arab-EG", "ar"},
        {"", "en"},
        {"-_-", "en"},
        {"x\u00e9!?", "en"},
    };
    for (const auto& [name, tag] : cases) {
        // The name is added to the failure message because many inputs share the answer "en".
        EXPECT_EQ(uiLanguageServing(Locale::fromName(name)), tag) << name;
    }
}

} // namespace
} // namespace orvel
