/*
 * Reads and writes translation notes through `OtnNote`, so both kinds of note keep one set of JSON
 * keys and rules, and gathers them into one card per language and reference. The numeric bounds
 * are derived from the reference text on reading, and grouping sorts by them, so a note built
 * without `fromJson` must have them set to sort by its place.
 */
#include "models/notes/translation_note_records.h"

#include "models/notes/otn_records.h"
#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/ordered_map.h"
#include "utils/pattern.h"

#include <algorithm>

namespace orvel {
namespace {

constexpr qint64 verseKeysPerBook = 1'000'000;

// The first verse of a chapter or book key: 41003000 gives 41003001, and the book key 41000000 has
// chapter 0, raised to 1, which gives 41001001.
qint64 headingVerse(qint64 key) {
    const qint64 book = key / verseKeysPerBook;
    const qint64 chapter = std::max<qint64>((key / 1000) % 1000, 1);
    return book * verseKeysPerBook + chapter * 1000 + 1;
}

// The first title that still has text once its ordinal is cut, so "Faith (#2)" gives "Faith" and a
// bare "(#2)" is passed over. `notes` must not be empty, because the fallback reads its first
// element.
QString groupLabel(const QList<TranslationNote>& notes) {
    static const Pattern ordinal(uR"(\s*\(#\d+\)\s*$)");
    for (const TranslationNote& note : notes) {
        const QString title = ordinal.replaceFirst(note.title, QStringView()).trimmed();
        if (!title.isEmpty()) {
            return title;
        }
    }
    return notes.first().indexReference;
}

} // namespace

std::optional<std::pair<qint64, qint64>> parseNoteRefSpan(QStringView text) {
    static const Pattern span(uR"(^(\d{8})(?:-(\d{8}))?$)");
    const auto match = span.firstMatch(text.trimmed().toString());
    if (!match) {
        return std::nullopt;
    }
    const qint64 start = match->capturedView(1).toLongLong();
    const qint64 end = match->hasCaptured(2) ? match->capturedView(2).toLongLong() : start;
    // A span across books is refused even when it ascends: 41016020-42001001 has books 41 and 42.
    if (end < start || start / verseKeysPerBook != end / verseKeysPerBook) {
        return std::nullopt;
    }
    return std::pair(start, end);
}

// Only a single key with verse 000 is moved; a range such as 41003000-41003005 keeps its bounds,
// and an unparsed reference stays -1.
qint64 TranslationNote::effectiveStartRef() const {
    if (startRef != -1 && startRef == endRef && startRef % 1000 == 0) {
        return headingVerse(startRef);
    }
    return startRef;
}

qint64 TranslationNote::effectiveEndRef() const {
    if (startRef != -1 && startRef == endRef && startRef % 1000 == 0) {
        return headingVerse(startRef);
    }
    return endRef;
}

TranslationNote TranslationNote::fromJson(const Json& json, const QString& defaultLanguage) {
    // The fields and their rules are those of the translator notes.
    const OtnNote read = OtnNote::fromJson(json, defaultLanguage);
    TranslationNote note{.contentId = read.contentId,
                         .referenceId = read.referenceId,
                         .version = read.version,
                         .title = read.title,
                         .indexReference = read.indexReference,
                         .language = read.language,
                         .content = read.content};
    // On failure both bounds stay -1, while the reference text is kept as read and so is written
    // back unchanged.
    if (const auto span = parseNoteRefSpan(note.indexReference)) {
        note.startRef = span->first;
        note.endRef = span->second;
    }
    return note;
}

// The bounds are not written, since `fromJson` works them out again from the reference.
Json TranslationNote::toJson() const {
    return OtnNote{.contentId = contentId,
                   .referenceId = referenceId,
                   .version = version,
                   .title = title,
                   .indexReference = indexReference,
                   .language = language,
                   .content = content}
        .toJson();
}

QList<TranslationNoteGroup> groupTranslationNotes(const QList<TranslationNote>& notes) {
    QHash<QString, int> languageOrder;
    OrderedMap<QString, TranslationNoteGroup> groups;
    for (const TranslationNote& note : notes) {
        // The rank is looked up before the insertion, so a new language gets the count of those
        // before it and a repeated one keeps its own: en, fr, en gives 0, 1, 0.
        languageOrder.insert(
            note.language,
            languageOrder.value(note.language, static_cast<int>(languageOrder.size())));
        TranslationNoteGroup& group = groups[note.language + u' ' + note.indexReference];
        if (group.notes.isEmpty()) {
            group.reference = note.indexReference;
            group.language = note.language;
        }
        group.notes.append(note);
        group.combinedHtml += note.content;
    }
    QList<TranslationNoteGroup> result;
    result.reserve(groups.size());
    for (const auto& [key, group] : groups) {
        TranslationNoteGroup finished = group;
        finished.label = groupLabel(finished.notes);
        result.append(std::move(finished));
    }
    // Unparsed references, at -1, come first within their language; the stable sort keeps them in
    // the order they were met.
    std::ranges::stable_sort(
        result, [&](const TranslationNoteGroup& a, const TranslationNoteGroup& b) {
            const auto rank = [&](const TranslationNoteGroup& group) {
                return std::tuple(languageOrder.value(group.language), group.notes.first().startRef,
                                  group.notes.first().endRef);
            };
            return rank(a) < rank(b);
        });
    return result;
}

} // namespace orvel
