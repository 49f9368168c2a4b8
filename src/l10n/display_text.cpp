#include "l10n/display_text.h"

#include "scripture/book_names.h"
#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/text.h"

#include <algorithm>
#include <array>
#include <span>

namespace orvel {
namespace {

constexpr QChar leftToRightIsolate(0x2066);
constexpr QChar firstStrongIsolate(0x2068);
constexpr QChar popDirectionalIsolate(0x2069);

/// What a table gives for any of a language's codes. Unused places stay empty.
struct CodeRow {
    QStringView value;
    std::array<QStringView, 6> codes;
};

constexpr CodeRow canonicalCodes[] = {
    {u"en", {u"eng"}},
    {u"es", {u"spa"}},
    {u"fr", {u"fra"}},
    {u"ha", {u"hau"}},
    {u"bi", {u"bis"}},
    {u"hi", {u"hin"}},
    {u"id", {u"ind"}},
    {u"lo", {u"lao"}},
    {u"pt", {u"por"}},
    {u"th", {u"tha"}},
    {u"zh", {u"zhs", u"zho", u"cmn", u"zht", u"zh_hant", u"zh-hant"}},
    {u"ewe", {u"ee"}},
    {u"ar", {u"ara", u"arb"}},
};

constexpr CodeRow endonyms[] = {
    {u"English", {u"eng", u"en"}},
    {u"Français", {u"fra", u"fre", u"fr"}},
    {u"Español", {u"spa", u"es"}},
    {u"Português", {u"por", u"pt"}},
    {u"हिन्दी", {u"hin", u"hi"}},
    {u"Bahasa Indonesia", {u"ind", u"id"}},
    {u"ລາວ", {u"lao", u"lo"}},
    {u"ไทย", {u"tha", u"th"}},
    {u"简体中文", {u"zhs", u"zho", u"cmn", u"zh"}},
    {u"繁體中文", {u"zht", u"zh_hant", u"zh-hant"}},
    {u"Ewe", {u"ewe", u"ee"}},
    {u"Kiswahili", {u"swh", u"swa", u"sw"}},
    {u"አማርኛ", {u"amh", u"am"}},
    {u"Yoruba", {u"yor", u"yo"}},
    {u"Hausa", {u"hau", u"ha"}},
    {u"Bislama", {u"bis", u"bi"}},
    {u"Pijin", {u"pis"}},
    {u"العربية", {u"arb", u"ara", u"ar"}},
    {u"Deutsch", {u"deu", u"ger", u"de"}},
    {u"Italiano", {u"ita", u"it"}},
    {u"日本語", {u"jpn", u"ja"}},
    {u"한국어", {u"kor", u"ko"}},
};

constexpr CodeRow scriptTags[] = {{u"zh_Hant", {u"zht", u"zh_hant", u"zh-hant"}}};

struct FileWords {
    QStringView tag;
    QStringView one;
    QStringView other;
    bool wordFirst = false;
};

constexpr FileWords englishFileWords = {u"en", u"file", u"files"};
constexpr FileWords fileWords[] = {
    {u"ar", u"ملف", u"ملفات"},           {u"bi", u"fael", u"fael"},
    {u"es", u"archivo", u"archivos"},    {u"fr", u"fichier", u"fichiers"},
    {u"ha", u"fayil", u"fayloli", true}, {u"hi", u"फ़ाइल", u"फ़ाइलें"},
    {u"id", u"berkas", u"berkas"},       {u"lo", u"ໄຟລ໌", u"ໄຟລ໌"},
    {u"pt", u"arquivo", u"arquivos"},    {u"zh", u"个文件", u"个文件"},
    {u"zh_Hant", u"個檔案", u"個檔案"},
};

QString comparable(const QString& code) {
    return code.trimmed().toLower();
}

std::optional<QString> lookUp(std::span<const CodeRow> table, const QString& code) {
    const QString wanted = comparable(code);
    if (wanted.isEmpty()) {
        return std::nullopt;
    }
    for (const CodeRow& row : table) {
        if (std::ranges::find(row.codes, QStringView(wanted)) != row.codes.end()) {
            return row.value.toString();
        }
    }
    return std::nullopt;
}

bool containsStrongRtlText(QStringView text) {
    // From the Hebrew block to the last Arabic extension.
    return std::ranges::any_of(
        text, [](QChar unit) { return unit.unicode() >= 0x0590 && unit.unicode() <= 0x08FF; });
}

/// `text` without the marks of direction that could reach past an isolate put around it: every
/// embedding and override, and each isolate that is not closed within it or closes one opened
/// before it. Isolates that open and close within it, as parts already set apart, stay.
QString containedDirections(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    QList<qsizetype> open;
    for (const QChar unit : text) {
        switch (unit.direction()) {
        case QChar::DirLRE:
        case QChar::DirRLE:
        case QChar::DirLRO:
        case QChar::DirRLO:
        case QChar::DirPDF:
            continue;
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
            open.append(kept.size());
            break;
        case QChar::DirPDI:
            if (open.isEmpty()) {
                continue;
            }
            open.removeLast();
            break;
        default:
            break;
        }
        kept.append(unit);
    }
    for (auto at = open.crbegin(); at != open.crend(); ++at) {
        kept.remove(*at, 1);
    }
    return kept;
}

/// A name from elsewhere on one line and cut to the length shown, marks and all; empty when
/// nothing of it would show. A name may run to megabytes: past the cut, it is only looked through.
QString shownName(QStringView text) {
    return hasVisibleText(text)
               ? shortenedLine(printableLead(text, 2 * longestShownName), longestShownName)
               : QString();
}

} // namespace

QString isolated(const QString& text) {
    return firstStrongIsolate + containedDirections(text) + popDirectionalIsolate;
}

QString isolatedName(QStringView text) {
    const QString line = shownName(text);
    return line.isEmpty() ? QString() : isolated(withReferencesIsolated(line));
}

QString plainName(QStringView text) {
    return withoutDirectionalFormatting(shownName(text));
}

QString readableName(QStringView text) {
    // Cut as it shows, marks counted, and only then without them: a reader says no word that the
    // line leaves out.
    QString line = shownName(text);
    line.removeIf(isDirectionMark);
    return collapseWhitespace(line);
}

QString isolatedWithin(const QString& text, const QString& run) {
    const qsizetype at = run.isEmpty() ? -1 : text.indexOf(run);
    if (at < 0) {
        return text;
    }
    return text.left(at) + isolated(run) + text.mid(at + run.size());
}

QString withReferencesIsolated(const QString& text) {
    // Numbers joined by colons or full stops, two or more of them joined by dashes. A full stop
    // after the last number ends a sentence, not the range. A hyphen-minus between two numbers
    // keeps their order by itself, but it is set apart with the rest of the range. A range starts
    // at no number that another one joins and gives back nothing that it read, so that a long run
    // of "1:1:1" is read through once, where the search would otherwise give up on the label.
    static const Pattern range(uR"((?<!\d)(?<!\d[:.\u2010-\u2015\-])\d++(?:[:.]\d++)*+)"
                               uR"((?:[\u2010-\u2015\-]\d++(?:[:.]\d++)*+)++(?!\d))");
    return range.replaceAll(text, [&text](const Pattern::Match& match) {
        const qsizetype start = match.capturedStart();
        const qsizetype end = match.capturedEnd();
        const bool setApart =
            start > 0 && end < text.size() &&
            (text[start - 1] == firstStrongIsolate || text[start - 1] == leftToRightIsolate) &&
            text[end] == popDirectionalIsolate;
        return setApart ? match.captured() : isolated(match.captured());
    });
}

QString isolatedFileName(const QString& name) {
    return leftToRightIsolate + name + popDirectionalIsolate;
}

QString withFileEndingsIsolated(const QString& text) {
    // A dot that starts a word, as no full stop or name does: ".orvel", ".orvel-backup", ".zip".
    static const Pattern ending(
        uR"((?<![\p{L}\p{M}\p{N}_.])\.[A-Za-z][A-Za-z0-9]*(?:[.-][A-Za-z0-9]+)*)");
    return ending.replaceAll(
        text, [](const Pattern::Match& match) { return isolatedFileName(match.captured()); });
}

QString canonicalLanguageCode(const QString& code) {
    return lookUp(canonicalCodes, code).value_or(comparable(code));
}

bool uiLanguageMatchesContentLanguage(const QString& uiLanguage, const QString& contentLanguage) {
    return canonicalLanguageCode(uiLanguage) == canonicalLanguageCode(contentLanguage);
}

QString contentLanguageEndonym(const QString& code, const std::optional<QString>& fallback) {
    return lookUp(endonyms, code).value_or(fallback.value_or(code));
}

Qt::LayoutDirection contentTextDirection(const QString& code, QStringView sampleText) {
    const QString language = canonicalLanguageCode(code);
    const bool rightToLeft =
        language.isEmpty() ? containsStrongRtlText(sampleText) : language == u"ar";
    return rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

std::optional<QString> bookNameLanguageForContent(const QString& code) {
    if (auto tag = lookUp(scriptTags, code)) {
        return tag;
    }
    const QString language = canonicalLanguageCode(code);
    return hasBookNames(language) ? std::optional(language) : std::nullopt;
}

QString translationDisplayNameForUiLanguage(const QString& languageCode, const QString& name,
                                            const QString& localName,
                                            const std::optional<QString>& uiLanguage) {
    const QString general = name.trimmed();
    const QString local = localName.trimmed();
    const bool readsLocal =
        uiLanguage && uiLanguageMatchesContentLanguage(*uiLanguage, languageCode);
    return (readsLocal && !local.isEmpty()) || general.isEmpty() ? local : general;
}

QStringList translationSearchNames(const QString& name, const QString& localName) {
    QStringList names;
    for (const QString& candidate : {name.trimmed(), localName.trimmed()}) {
        if (!candidate.isEmpty() && !names.contains(candidate)) {
            names.append(candidate);
        }
    }
    return names;
}

QString localizedFileCountForUiLanguage(const QString& tag, qint64 count) {
    const auto* found = std::ranges::find(fileWords, QStringView(tag).trimmed(), &FileWords::tag);
    const FileWords& words = found == std::end(fileWords) ? englishFileWords : *found;
    const QString word = (count == 1 ? words.one : words.other).toString();
    const QString number = QString::number(count);
    return words.wordFirst ? word + u' ' + number : number + u' ' + word;
}

QString localizedFileCountSummaryForUiLanguage(const QString& tag, qint64 count,
                                               const QString& sizeText) {
    return localizedFileCountForUiLanguage(tag, count) + u" · "_s + sizeText;
}

} // namespace orvel
