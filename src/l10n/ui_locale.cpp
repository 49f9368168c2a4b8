/*
 * Normalizes locale names and maps them to the interface languages. A name is split into language,
 * script and region, deprecated codes are replaced on construction, and resolveLocale() picks the
 * interface language, with English as the fallback. The tag functions at the end go through it, so
 * they give the tag of a supported language.
 */
#include "l10n/ui_locale.h"

#include "l10n/interface_language.h"
#include "utils/literals.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <span>
#include <utility>

namespace orvel {
namespace {

using Replacement = std::pair<QStringView, QStringView>;

constexpr Replacement replacedLanguages[] = {
    {u"in", u"id"}, {u"iw", u"he"}, {u"ji", u"yi"}, {u"jw", u"jv"}, {u"mo", u"ro"},
};
constexpr Replacement replacedRegions[] = {
    {u"BU", u"MM"}, {u"DD", u"DE"}, {u"FX", u"FR"}, {u"TP", u"TL"}, {u"YD", u"YE"}, {u"ZR", u"CD"},
};
constexpr qsizetype scriptCodeLength = 4;

// Matches case-sensitively. fromName() settles the case first; direct callers of the constructor
// must pass "iw" or "BU" in the usual case themselves.
QString currentSubtag(const QString& subtag, std::span<const Replacement> replacements) {
    const auto found = std::ranges::find(replacements, QStringView(subtag), &Replacement::first);
    return found == replacements.end() ? subtag : found->second.toString();
}

} // namespace

Locale::Locale(const QString& language, QString script, const QString& region)
    : _language(currentSubtag(language, replacedLanguages)),
      _script(std::move(script)),
      _region(currentSubtag(region, replacedRegions)) {}

Locale Locale::system() {
    const QLocale system = QLocale::system();
    // The first of the user's preferred languages counts; the system locale's name serves only if
    // that list is empty.
    return fromName(system.uiLanguages().value(0, system.name()));
}

Locale Locale::fromName(const QString& name) {
    // Splitting an empty name still yields one empty part, so takeFirst() has something to take.
    QStringList parts = name.trimmed().replace(u'-', u'_').split(u'_');
    const QString language = parts.takeFirst().toLower();
    QString script;
    // A second part of four characters is the script: "zh-hant-tw" gives "Hant" and then "TW". In
    // "pt-BR" it has two, so it stays in the list and becomes the region.
    if (parts.value(0).size() == scriptCodeLength) {
        script = parts.takeFirst().toLower();
        script[0] = script[0].toUpper();
    }
    return Locale(language, script, parts.value(0).toUpper());
}

QString Locale::toString() const {
    QStringList subtags = {_language, _script, _region};
    // An empty string equals a null one in Qt, so this drops every absent subtag and leaves no
    // doubled "_".
    subtags.removeAll(QString());
    return subtags.join(u'_');
}

Locale localeForUiLanguage(const QString& tag) {
    const Locale named = Locale::fromName(tag);
    return Locale(named.languageCode(), named.scriptCode());
}

QString uiLanguageTagFor(const Locale& locale) {
    if (locale.scriptCode().isEmpty()) {
        return locale.languageCode();
    }
    return locale.languageCode() + u'_' + locale.scriptCode();
}

Locale scriptAwareLocale(const Locale& locale) {
    const QString& region = locale.regionCode();
    // A script that is named wins over the region, so "zh_Hans_HK" stays as it is.
    const bool traditional = locale.scriptCode().isEmpty() && locale.languageCode() == u"zh" &&
                             (region == u"TW" || region == u"HK" || region == u"MO");
    return traditional ? Locale(u"zh"_s, u"Hant"_s) : locale;
}

QList<Locale> supportedLocales() {
    QList<Locale> locales;
    for (const InterfaceLanguage& language : interfaceLanguages()) {
        locales.append(localeForUiLanguage(language.tag.toString()));
    }
    return locales;
}

Locale resolveLocale(const std::optional<Locale>& wanted) {
    const InterfaceLanguage* language =
        wanted ? interfaceLanguageFor(scriptAwareLocale(*wanted)) : nullptr;
    return localeForUiLanguage(language ? language->tag.toString() : u"en"_s);
}

QString uiLanguageServing(const Locale& locale) {
    return uiLanguageTagFor(resolveLocale(locale));
}

// The region is dropped before the lookup, so "zh_TW" is resolved as plain "zh" here, whereas
// uiLanguageServing() given the full locale resolves it as "zh_Hant".
QString servedUiLanguage(const QString& tag) {
    return uiLanguageServing(localeForUiLanguage(tag));
}

} // namespace orvel
