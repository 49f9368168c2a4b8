/*
 * Maps language codes to speech locales and locales to readable names, using fixed tables. Tags
 * are first brought to one spelling where they are split or compared with each other. Table
 * lookups ignore the case of the code asked for, and each caller chooses its own fallback when
 * nothing matches.
 */
#include "services/speech/speech_locales.h"

#include "utils/literals.h"
#include "utils/text.h"

#include <span>

namespace orvel {
namespace {

struct Row {
    /// Separated by spaces.
    QStringView codes;
    QStringView value;
};

// Keyed by language alone, as ttsLocaleFor() drops the region: "pt-PT" also gives "pt-BR".
constexpr Row interfaceLocales[] = {
    {u"ar", u"ar"},    {u"es", u"es-MX"}, {u"fr", u"fr-FR"}, {u"ha", u"ha-NG"}, {u"bi", u"bi-VU"},
    {u"hi", u"hi-IN"}, {u"id", u"id-ID"}, {u"lo", u"lo-LA"}, {u"pt", u"pt-BR"}, {u"zh", u"zh-CN"},
};

// Searched with the whole tag, so codes here carry no region; several codes of one language share
// a row.
constexpr Row contentLocales[] = {
    {u"eng en", u"en-US"},     {u"spa es", u"es-MX"}, {u"fra fre fr", u"fr-FR"},
    {u"lao lo", u"lo-LA"},     {u"por pt", u"pt-BR"}, {u"zhs zho cmn zh", u"zh-CN"},
    {u"zht", u"zh-TW"},        {u"ind id", u"id-ID"}, {u"ewe ee", u"ee-GH"},
    {u"swh swa sw", u"sw-KE"}, {u"amh am", u"am-ET"}, {u"yor yo", u"yo-NG"},
    {u"hau ha", u"ha-NG"},     {u"bis bi", u"bi-VU"}, {u"pis", u"pis-SB"},
    {u"arb ara ar", u"ar"},    {u"hin hi", u"hi-IN"}, {u"deu ger de", u"de-DE"},
    {u"ita it", u"it-IT"},     {u"jpn ja", u"ja-JP"}, {u"kor ko", u"ko-KR"},
};

// Keys must be lower case, because lookUp() lowers the code it is given but not the table.
constexpr Row friendlyNames[] = {
    {u"en-au", u"English (Australia)"},
    {u"en-gb", u"English (UK)"},
    {u"en-in", u"English (India)"},
    {u"en-ke", u"English (Kenya)"},
    {u"en-ng", u"English (Nigeria)"},
    {u"en-us", u"English (US)"},
    {u"en-za", u"English (South Africa)"},
    {u"fr-fr", u"French"},
    {u"fr-be", u"French (Belgium)"},
    {u"fr-ca", u"French (Canada)"},
    {u"lo-la", u"Lao"},
    {u"zh-cn", u"Chinese (Simplified)"},
    {u"zh-tw", u"Chinese (Traditional)"},
    {u"es-es", u"Spanish (Spain)"},
    {u"es-mx", u"Spanish (Mexico)"},
    {u"es-us", u"Spanish (US)"},
    {u"pt-br", u"Portuguese (Brazil)"},
    {u"pt-pt", u"Portuguese (Portugal)"},
    {u"de-de", u"German"},
    {u"it-it", u"Italian"},
    {u"ko-kr", u"Korean"},
    {u"ja-jp", u"Japanese"},
    {u"hi-in", u"Hindi"},
    {u"ar ar-001 ar-sa ar-xa", u"Arabic"},
    {u"id-id", u"Indonesian"},
    {u"ee-gh", u"Ewe"},
    {u"ee-tg", u"Ewe (Togo)"},
    {u"sw-ke", u"Swahili"},
    {u"sw-tz", u"Swahili (Tanzania)"},
    {u"yo-ng", u"Yoruba"},
    {u"ha-ng", u"Hausa"},
    {u"am-et", u"Amharic"},
};

std::optional<QString> lookUp(std::span<const Row> table, const QString& code) {
    const QString wanted = code.toLower();
    for (const Row& row : table) {
        // Compares whole codes, so "en" matches the second code of "eng en" but "e" matches
        // nothing.
        if (row.codes.split(u' ').contains(QStringView(wanted))) {
            return row.value.toString();
        }
    }
    return std::nullopt;
}

} // namespace

QString normalizeLocaleTag(const QString& tag) {
    // Skipping empty parts lets "en__us" become "en-US"; a blank tag ends up empty.
    QStringList pieces = trim(tag).replace(u'_', u'-').split(u'-', Qt::SkipEmptyParts);
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        QString& piece = pieces[index];
        if (index == 0) {
            // The first piece is the language and stays lower case whatever its length, so this
            // test precedes the one for four letters.
            piece = piece.toLower();
        } else if (piece.size() == 4) {
            // Four letters are taken as a script, "hant" becoming "Hant"; other later pieces, such
            // as a region, go to upper case.
            piece = piece.first(1).toUpper() + piece.sliced(1).toLower();
        } else {
            piece = piece.toUpper();
        }
    }
    return pieces.join(u'-');
}

QString primaryLanguageSubtag(const QString& tag) {
    return normalizeLocaleTag(tag).section(u'-', 0, 0);
}

QString ttsLocaleFor(const QString& uiLanguage) {
    const QString tag = normalizeLocaleTag(uiLanguage);
    // Has to come before the lookup, which sees just "zh" and would answer "zh-CN". "zh_hant_hk"
    // is caught here too.
    if (tag.section(u'-', 0, 1) == u"zh-Hant") {
        return u"zh-TW"_s;
    }
    return lookUp(interfaceLocales, primaryLanguageSubtag(tag)).value_or(u"en-US"_s);
}

QString ttsLocaleForContentLanguage(const QString& code) {
    const QString tag = normalizeLocaleTag(code);
    // A tag with a region that is not in the table is kept, so "pt-PT" stays while "pt" gives
    // "pt-BR". An unknown bare code falls back to "en-US".
    return lookUp(contentLocales, tag).value_or(tag.contains(u'-') ? tag : u"en-US"_s);
}

std::optional<QString> fallbackLocaleForRequestedLocale(const QStringList& candidates,
                                                        const QString& tag) {
    const QString wanted = normalizeLocaleTag(tag);
    if (wanted.isEmpty()) {
        return std::nullopt;
    }
    // Only remembered, since an exact match may still follow. With "en-GB" and "en-US" listed,
    // "en-US" gets itself and "en-AU" gets "en-GB".
    std::optional<QString> sameLanguage;
    for (const QString& listed : candidates) {
        const QString candidate = normalizeLocaleTag(listed);
        if (candidate == wanted) {
            // The normalised spelling is returned, not the listed one: "en_us" comes back as
            // "en-US".
            return candidate;
        }
        if (!sameLanguage && primaryLanguageSubtag(candidate) == primaryLanguageSubtag(wanted)) {
            sameLanguage = candidate;
        }
    }
    return sameLanguage;
}

QString friendlyLocaleName(const QString& tag) {
    return lookUp(friendlyNames, tag).value_or(tag);
}

} // namespace orvel
