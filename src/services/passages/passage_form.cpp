/*
 * Turns what is typed into the passage form into a stored passage, and a stored passage back into
 * fields. `RangeEntry::toRange` reads and checks the typed numbers, and the resulting
 * `BibleReferenceRange` writes both the index reference and the text for display. `PassageForm`
 * gathers finished ranges beside the one still being typed, and `toPassage` joins them. Input that
 * cannot be taken leaves as a `PassageFormException` with a localized message, before the form's
 * fields are changed.
 */
#include "services/passages/passage_form.h"

#include "l10n/app_localizations.h"
#include "scripture/book_names.h"
#include "scripture/index_reference.h"
#include "scripture/reference_format.h"
#include "scripture/versification.h"
#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/text.h"
#include "utils/typed_name.h"

namespace orvel {
namespace {

int bookNumberOf(const RangeEntry& entry) {
    return entry.book.isEmpty() ? 0 : canonicalBookNumber(entry.book).value_or(0);
}

/// None for an empty field. The digits may be those of the user's script.
std::optional<int> readNumber(const QString& text, int least, const QString& error) {
    if (isBlank(text)) {
        return std::nullopt;
    }
    const std::optional<int> number = parseInt(withAsciiDigits(text));
    if (!number || *number < least) {
        throw PassageFormException(error);
    }
    return number;
}

/// A limit of 0 is unknown, as for a book outside the table. Even then a number that no verse key
/// can hold would make a reference of another book, or none at all.
void requireAtMost(std::optional<int> number, int limit, const QString& error,
                   const QString& unknownLimitError) {
    // A missing number passes, since an empty optional compares less than any value. With a limit
    // of 0 the general message is thrown, as there is no count to name.
    if (limit > 0 ? number > limit : number > highestChapterOrVerse) {
        throw PassageFormException(limit > 0 ? error : unknownLimitError);
    }
}

RangeEntry entryFor(const QString& book, const QString& reference) {
    // "3:16–4:2" gives chapter 3, start verse 16, end chapter 4 and end verse 2. "3:16-18" has no
    // end chapter, so 18 is the end verse. A reference of another form leaves only the book.
    static const Pattern form(uR"(^(\d+)(?::(\d+)(?:[–-](?:(\d+):)?(\d+))?)?$)");
    const auto match = form.firstMatch(reference).value_or(Pattern::Match());
    return {.book = book,
            .chapter = match.captured(1),
            .startVerse = match.captured(2),
            .endVerse = match.captured(4),
            .endChapter = match.captured(3),
            .crossesChapters = match.hasCaptured(3)};
}

// The list is taken by value: when the entry is refused, the caller's ranges are as before. The
// overlap test also refuses the same range given twice.
QList<AddedRange> withEntry(QList<AddedRange> ranges, const RangeEntry& entry,
                            const AppLocalizations& l10n) {
    const BibleReferenceRange range = entry.toRange(l10n);
    for (const AddedRange& added : std::as_const(ranges)) {
        if (indexRangesOverlap(added.indexReference, range.indexReference())) {
            throw PassageFormException(l10n.errorRangeOverlaps());
        }
    }
    ranges.append({entry.book, range.indexReference(), range.displayReference()});
    return ranges;
}

void setReference(CustomPassage& passage, const QList<AddedRange>& ranges) {
    QStringList references;
    for (const AddedRange& range : ranges) {
        references.append(range.indexReference);
    }
    passage.indexReference = references.join(u';');
    // No single book and reference would describe several ranges, so both stay unset then, and
    // `PassageForm` lists the ranges from `indexReference` when the passage is edited.
    if (ranges.size() == 1) {
        passage.bookName = ranges.front().bookName;
        passage.reference = ranges.front().reference;
    }
}

} // namespace

QString BibleReferenceRange::indexReference() const {
    // A given end verse counts first, then an end chapter runs to its end, and otherwise the range
    // is the start verse alone. 3:16 with end chapter 4 and no end verse ends in chapter 4 at
    // `lastVerseOfChapter`.
    const int lastVerse = endVerse.value_or(endChapter ? lastVerseOfChapter : startVerse);
    return IndexRange{VerseAddress{bookNumber, startChapter, startVerse}.key(),
                      VerseAddress{bookNumber, endChapter.value_or(startChapter), lastVerse}.key()}
        .indexReference();
}

QString BibleReferenceRange::displayReference() const {
    const QString start = u"%1:%2"_s.arg(startChapter).arg(startVerse);
    if (endChapter && endChapter != startChapter) {
        // The open end is shown as a number where the table knows the chapter: with 54 verses in
        // chapter 4, "3:16–4:54".
        const int known = staticVerseCount(bookNumber, *endChapter);
        return u"%1–%2:%3"_s.arg(start)
            .arg(*endChapter)
            .arg(endVerse.value_or(known > 0 ? known : lastVerseOfChapter));
    }
    return endVerse && endVerse != startVerse ? u"%1–%2"_s.arg(start).arg(*endVerse) : start;
}

int RangeEntry::maxChapters() const {
    return staticChapterCount(bookNumberOf(*this));
}

BibleReferenceRange RangeEntry::toRange(const AppLocalizations& l10n) const {
    const int bookNumber = bookNumberOf(*this);
    const QString tooManyChapters = l10n.errorMaxChapters(localizeBookName(book, l10n.localeName()),
                                                          staticChapterCount(bookNumber));
    // Verse limits depend on the chapter, so a chapter has to be checked before its verses.
    const auto requireVerseIn = [&](int chapterNumber, std::optional<int> verse,
                                    const QString& invalid) {
        const int verses = staticVerseCount(bookNumber, chapterNumber);
        requireAtMost(verse, verses, l10n.errorMaxVerses(chapterNumber, verses), invalid);
    };

    const auto first = readNumber(chapter, 1, l10n.errorInvalidChapter());
    if (!first) {
        throw PassageFormException(l10n.errorEnterChapter());
    }
    requireAtMost(first, maxChapters(), tooManyChapters, l10n.errorInvalidChapter());
    const auto firstVerse = readNumber(startVerse, 1, l10n.errorInvalidStartVerse());
    requireVerseIn(*first, firstVerse, l10n.errorInvalidStartVerse());
    // The start chapter is the least allowed end chapter. Text left in the end chapter field is
    // ignored unless the range crosses chapters.
    const auto last = crossesChapters ? readNumber(endChapter, *first, l10n.errorEndChapter(*first))
                                      : std::nullopt;
    requireAtMost(last, maxChapters(), tooManyChapters, l10n.errorInvalidChapter());
    const auto lastVerse = readNumber(endVerse, 1, l10n.errorInvalidEndVerse());
    requireVerseIn(last.value_or(*first), lastVerse, l10n.errorInvalidEndVerse());

    if (firstVerse) {
        // Verses are compared only inside one chapter: 3:16–4:2 is in order, 3:16–2 is not.
        if (lastVerse && last.value_or(*first) == *first && *lastVerse < *firstVerse) {
            throw PassageFormException(l10n.errorEndVerse(*firstVerse));
        }
        return {bookNumber, *first, *firstVerse, last, lastVerse};
    }
    if (last || lastVerse) {
        throw PassageFormException(last ? l10n.errorStartVerseForRange()
                                        : l10n.errorEnterStartVerse());
    }
    // A chapter alone means all of it: chapter 3 with 36 verses becomes 3:1–36.
    const int verses = staticVerseCount(bookNumber, *first);
    return {bookNumber, *first, 1, {}, verses > 0 ? std::make_optional(verses) : std::nullopt};
}

QString AddedRange::label(const QString& language) const {
    if (const auto formatted = formatIndexReference(indexReference, language)) {
        return *formatted;
    }
    // A range of a book outside the table is still shown as it is stored.
    const QString named = trim(QString(bookName + u' ' + reference));
    return named.isEmpty() ? indexReference : named;
}

PassageForm::PassageForm(PassageFormMode formMode, std::optional<CustomPassage> edited)
    : mode(formMode), initial(std::move(edited)) {
    if (!initial) {
        return;
    }
    title = initial->title;
    // A passage from another install may bring any number: the counter could not step back to it.
    partCount = std::clamp(initial->partCount.value_or(0), 0, maxPartCount);
    excludesFromProgress = !initial->countsTowardProgress;
    // A single range stored without its book name is listed too: an entry without a book would
    // save the passage with no reference at all.
    if (const QStringList ranges = splitIndexReferences(initial->indexReference);
        ranges.size() >= 2 || (ranges.size() == 1 && initial->bookName.isEmpty())) {
        // `entry` stays empty here, so that saving does not meet one of these ranges twice. The
        // book is named in English, as in `RangeEntry`.
        for (const QString& range : ranges) {
            addedRanges.append({localizedBookName(bookNumberFromIndexReference(range).value_or(0)),
                                range, referenceOnlyFromIndexReference(range).value_or(QString())});
        }
    } else if (!initial->bookName.isEmpty()) {
        entry = entryFor(initial->bookName, initial->reference);
    }
}

void PassageForm::addRange(const AppLocalizations& l10n) {
    if (entry.book.isEmpty()) {
        throw PassageFormException(l10n.errorSelectBook());
    }
    addedRanges = withEntry(addedRanges, entry, l10n);
    // Cleared only once the range is taken, so a refused entry stays in its fields to be
    // corrected.
    entry = {};
}

CustomPassage PassageForm::toPassage(const AppLocalizations& l10n, Timestamp now) const {
    // A title of marks and spaces alone names nothing that a row could show.
    const QString typedTitle = typedName(title);
    // An edited passage keeps its id and creation time. A new one is named by the clock: 1000 ms
    // since the epoch gives "custom-1000".
    CustomPassage passage{
        .id = initial ? initial->id : u"custom-%1"_s.arg(now.millisecondsSinceEpoch()),
        .title = hasVisibleText(typedTitle) ? typedTitle : QString(),
        .createdAt = initial ? initial->createdAt : now,
        .countsTowardProgress = !excludesFromProgress,
    };
    if (mode == PassageFormMode::sections) {
        if (passage.title.isEmpty()) {
            throw PassageFormException(l10n.errorTitleRequired());
        }
        // A count of 0 is stored as no value, which the constructor reads back as 0.
        passage.partCount = partCount > 0 ? std::make_optional(partCount) : std::nullopt;
        return passage;
    }
    // A range still in the entry counts as if it had been added, but the form itself is not
    // changed.
    const QList<AddedRange> ranges =
        entry.book.isEmpty() ? addedRanges : withEntry(addedRanges, entry, l10n);
    if (ranges.isEmpty() && mode == PassageFormMode::referenceOnly) {
        throw PassageFormException(l10n.errorSelectBook());
    }
    if (ranges.isEmpty() && passage.title.isEmpty()) {
        throw PassageFormException(l10n.errorTitleOrBook());
    }
    setReference(passage, ranges);
    return passage;
}

QStringList bookOptions(const QString& query, const QString& language) {
    // "1 Samuel" may be typed with the digit of the user's script.
    const QString wanted = foldedForSearch(query);
    QStringList options;
    for (int book = 1; book <= bookCount; ++book) {
        const QString english = localizedBookName(book);
        // Either name may match, but the English one is returned, because `RangeEntry` holds its
        // book in English. An empty query is contained in every name and lists all books.
        if (foldedForSearch(localizedBookName(book, language)).contains(wanted) ||
            foldedForSearch(english).contains(wanted)) {
            options.append(english);
        }
    }
    return options;
}

} // namespace orvel
