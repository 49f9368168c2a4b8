/*
 * Keeps the fixed table of interface languages and finds its rows by tag or by locale. The span
 * and pointers handed out refer to that static table, so they stay valid for the whole run and
 * nobody frees them.
 */
#include "l10n/interface_language.h"

#include "l10n/ui_locale.h"

#include <algorithm>

namespace orvel {
namespace {

// Qt knows no Bislama and has no Hausa texts, so both borrow its English.
constexpr InterfaceLanguage languages[] = {
    {.tag = u"ar", .qtLocale = u"ar", .direction = Qt::RightToLeft},
    {.tag = u"bi", .qtLocale = u"en"},
    {.tag = u"en", .qtLocale = u"en"},
    {.tag = u"es", .qtLocale = u"es"},
    {.tag = u"fr", .qtLocale = u"fr", .pluralRule = PluralRule::zeroAndOne},
    {.tag = u"ha", .qtLocale = u"en"},
    {.tag = u"hi", .qtLocale = u"hi", .pluralRule = PluralRule::zeroAndOne},
    {.tag = u"id", .qtLocale = u"id"},
    {.tag = u"lo", .qtLocale = u"lo"},
    {.tag = u"pt", .qtLocale = u"pt_BR", .pluralRule = PluralRule::zeroAndOne},
    {.tag = u"zh", .qtLocale = u"zh_CN"},
    {.tag = u"zh_Hant", .qtLocale = u"zh_TW"},
};

} // namespace

std::span<const InterfaceLanguage> interfaceLanguages() {
    return languages;
}

// The match is exact, case included: "zh_Hant" is found, "zh_hant" gives null.
const InterfaceLanguage* findInterfaceLanguage(QStringView tag) {
    const auto* found = std::ranges::find(languages, tag, &InterfaceLanguage::tag);
    return found == std::end(languages) ? nullptr : found;
}

// The tag with the script goes first, because the language code alone would give "zh" to a reader
// of "zh_Hant".
const InterfaceLanguage* interfaceLanguageFor(const Locale& locale) {
    const InterfaceLanguage* withScript = findInterfaceLanguage(uiLanguageTagFor(locale));
    return withScript ? withScript : findInterfaceLanguage(locale.languageCode());
}

} // namespace orvel
