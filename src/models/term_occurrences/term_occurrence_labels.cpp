/*
 * Builds the text that names a marked place from its passage, its take and its time. The passage
 * narrows to the verse whose point last precedes the mark. A take goes by its own name unless that
 * only repeats the passage, and otherwise by a number from TakeNumbering. That number is worked
 * out on each call from the takes added so far, so all of them must be added before the first is
 * asked for.
 */
#include "models/term_occurrences/term_occurrence_labels.h"

#include "models/takes/translation_recording.h"
#include "models/term_occurrences/term_mark_playback_plan.h"
#include "scripture/book_codes.h"
#include "scripture/index_reference.h"
#include "scripture/reference_format.h"
#include "scripture/verse_numbering.h"
#include "utils/clock_label.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QSet>

#include <algorithm>

namespace orvel {

namespace {

// All or nothing: one range without a known book or without verses gives no label, so a name is
// never matched against part of a passage.
std::optional<QString> bookCodePassageLabel(const QString& indexReference) {
    QStringList parts;
    for (const QString& range : splitIndexReferences(indexReference)) {
        const auto book = bookNumberFromIndexReference(range);
        const QString verses = referenceOnlyFromIndexReference(range).value_or(QString());
        if (!book || verses.isEmpty()) {
            return std::nullopt;
        }
        parts.append(usfmBookCode(*book) + u' ' + verses);
    }
    return parts.isEmpty() ? std::nullopt : std::make_optional(parts.join(u"; "));
}

// Case, spacing and the kind of dash do not count, so "John 3:16–17" and "john  3:16-17" share one
// key.
QString passageMatchKey(const QString& text) {
    // Without the isolate that a label puts around a reference after a right-to-left name.
    QString key = collapseWhitespace(trim(text)).replace(u'–', u'-').replace(u'—', u'-').toLower();
    key.removeIf(isDirectionMark);
    return key;
}

/// Takes that are listed together have one of these in common.
QStringList rangeKeysOf(const TermMarkTakeView& take) {
    // A reference that splits into no ranges is its own key, so each take has at least one.
    QStringList keys = splitIndexReferences(take.indexReference);
    return keys.isEmpty() ? QStringList{take.indexReference} : keys;
}

// A take is never older than itself, so `numberOf` need not skip the take it is asked about.
bool isOlder(const TermMarkTakeView& a, const TermMarkTakeView& b) {
    return a.createdAt.isSameInstant(b.createdAt) ? a.id < b.id : a.createdAt < b.createdAt;
}

} // namespace

QString termOccurrenceLine(const QString& passageLabel, const QString& takeLabel,
                           qint64 positionMs) {
    const QString line = takeLabel + u" · "_s + formatAudioPositionMs(positionMs);
    return passageLabel.isEmpty() ? line : passageLabel + u" · "_s + line;
}

QString termMarkPassageLabel(const QString& indexReference, qint64 positionMs,
                             const QString& language, QList<TermMarkVersePoint> versePoints) {
    return termMarkPassageLabelInOrder(indexReference, positionMs, language,
                                       versePointsInOrder(std::move(versePoints)));
}

QList<TermMarkVersePoint> versePointsInOrder(QList<TermMarkVersePoint> versePoints) {
    // A take's points come in order already, and are not copied then.
    if (!std::ranges::is_sorted(std::as_const(versePoints), {}, &TermMarkVersePoint::positionMs)) {
        std::ranges::stable_sort(versePoints, {}, &TermMarkVersePoint::positionMs);
    }
    return versePoints;
}

QString termMarkPassageLabelInOrder(const QString& indexReference, qint64 positionMs,
                                    const QString& language,
                                    const QList<TermMarkVersePoint>& versePoints) {
    const QString whole = formatIndexReferences(indexReference, language).value_or(QString());
    // Finds the first point later than the mark, so the one before it is the last at or before the
    // mark. With points at 0, 4000 and 9000, a mark at 4000 gets the second. The points must be
    // sorted for this search.
    const auto after =
        std::ranges::upper_bound(versePoints, positionMs, {}, &TermMarkVersePoint::positionMs);
    // No point lies at or before the mark, which includes an empty list.
    if (after == versePoints.begin()) {
        return whole;
    }
    const TermMarkVersePoint& point = *std::prev(after);
    const auto verse =
        indexReferenceForVerseMarker(indexReference, point.verseStart, point.verseEnd);
    return verse ? formatIndexReference(*verse, language).value_or(whole) : whole;
}

bool termMarkSharesTranslateTakeList(const TermMarkTakeView& other, const TermMarkTakeView& take) {
    if (!isListedForTerms(other)) {
        return false;
    }
    // Without a reference only the passage id of `take` counts, whatever reference `other` has.
    if (take.indexReference.isEmpty()) {
        return other.pericopeId == take.pericopeId;
    }
    // The references must be equal, or one must be a single range of the other. Two takes of
    // several ranges that share just one of them are not listed together.
    return other.indexReference == take.indexReference ||
           splitIndexReferences(other.indexReference).contains(take.indexReference) ||
           splitIndexReferences(take.indexReference).contains(other.indexReference);
}

bool termTakeNameRepeatsPassage(const QString& name, const QString& indexReference,
                                const QString& language) {
    const QString key = passageMatchKey(name);
    if (key.isEmpty() || isBlank(indexReference)) {
        return false;
    }
    // A passage that could not be formatted matches nothing.
    const auto matches = [&key](const std::optional<QString>& passage) {
        return passage && passageMatchKey(*passage) == key;
    };
    return matches(formatIndexReferences(indexReference)) ||
           matches(formatIndexReferences(indexReference, language)) ||
           matches(bookCodePassageLabel(indexReference));
}

// Files the address of the take both by passage id and by each range, because `numberOf` searches
// one index or the other, depending on the reference of the take it is given.
void TakeNumbering::add(const TermMarkTakeView& take) {
    _byPassageId[take.pericopeId].append(&take);
    for (const QString& key : rangeKeysOf(take)) {
        _byRange[key].append(&take);
    }
}

qint64 TakeNumbering::numberOf(const TermMarkTakeView& take) const {
    QList<const TermMarkTakeView*> candidates;
    if (take.indexReference.isEmpty()) {
        candidates = _byPassageId.value(take.pericopeId);
    } else {
        // The index only narrows the search; whether a candidate really counts is decided below by
        // `termMarkSharesTranslateTakeList`.
        for (const QString& key : rangeKeysOf(take)) {
            candidates += _byRange.value(key);
        }
    }
    // A set, because a take that shares two ranges with this one turns up twice among the
    // candidates but must count once. Two older takes give the number 3.
    QSet<const TermMarkTakeView*> older;
    for (const TermMarkTakeView* other : std::as_const(candidates)) {
        if (isOlder(*other, take) && termMarkSharesTranslateTakeList(*other, take)) {
            older.insert(other);
        }
    }
    return older.size() + 1;
}

QString termMarkTakeLabel(const TakeNumberText& numberText, const TermMarkTakeView& take,
                          const TakeNumbering& numbering, const QString& language) {
    // The name comes from whoever recorded it, and must not turn the time beside it around.
    const QString name = trim(shownTakeName(take.label).value_or(QString()));
    if (!name.isEmpty() && !termTakeNameRepeatsPassage(name, take.indexReference, language)) {
        return name;
    }
    return numberText(numbering.numberOf(take));
}

} // namespace orvel
