#include "models/coverage/local_reference.h"

#include "scripture/index_reference.h"
#include "scripture/versification.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <algorithm>

namespace orvel {
namespace {

/// Each chapter that holds verses of the ranges, once, as a verse key does without its verse.
QList<int> chaptersOf(const QList<IndexRange>& ranges) {
    QList<int> chapters;
    for (const IndexRange range : ranges) {
        // A range keeps to one book; a chapter past the book's last holds no verse to share.
        const int book = range.book();
        const int first =
            std::max(range.start / verseKeyChapterUnit, book * verseKeyChapterUnit + 1);
        const int last = std::min(range.end / verseKeyChapterUnit,
                                  book * verseKeyChapterUnit + staticChapterCount(book));
        for (int chapter = first; chapter <= last; ++chapter) {
            chapters.append(chapter);
        }
    }
    std::ranges::sort(chapters);
    chapters.erase(std::ranges::unique(chapters).begin(), chapters.end());
    return chapters;
}

} // namespace

LocalReferenceResolver::LocalReferenceResolver(EditionTest hasEdition,
                                               QList<TranslationRecording> takes)
    : _hasEdition(std::move(hasEdition)), _takes(std::move(takes)) {
    for (qsizetype index = 0; index < _takes.size(); ++index) {
        const QList<IndexRange> ranges = parseIndexRanges(_takes[index].indexReference);
        _verses.append(VerseSet(ranges));
        for (const int chapter : chaptersOf(ranges)) {
            _takesByChapter[chapter].append(index);
        }
    }
}

QList<qsizetype> LocalReferenceResolver::takesNear(const QString& indexReference) const {
    QList<qsizetype> near;
    for (const int chapter : chaptersOf(parseIndexRanges(indexReference))) {
        near += _takesByChapter.value(chapter);
    }
    std::ranges::sort(near);
    near.erase(std::ranges::unique(near).begin(), near.end());
    return near;
}

LocalReferenceHit LocalReferenceResolver::resolve(const QString& indexReference) const {
    const VerseSet wanted(parseIndexRanges(indexReference));
    const TranslationRecording* best = nullptr;
    std::tuple<bool, int, bool> bestRank;
    for (const qsizetype index : takesNear(indexReference)) {
        const auto& take = _takes[index];
        const int shared = wanted.countIn(_verses[index]);
        if (shared == 0 || take.isDeleted()) {
            continue;
        }
        const std::tuple rank(shared == wanted.size(), -_verses[index].size(),
                              take.indexReference == indexReference);
        if (!best || rank > bestRank) {
            best = &take;
            bestRank = rank;
        }
    }
    if (best) {
        return {indexReference, LocalReferenceKind::ownRecording, *best};
    }
    const bool inEdition = !indexReference.isEmpty() && _hasEdition && _hasEdition(indexReference);
    return {indexReference,
            inEdition ? LocalReferenceKind::referenceEdition : LocalReferenceKind::none,
            std::nullopt};
}

std::optional<QString> indexRefFromBounds(const QString& startRef, const QString& endRef) {
    const auto start = parseInt64(startRef.trimmed());
    const auto end = parseInt64(endRef.trimmed());
    if (!start || !end || *end < *start) {
        return std::nullopt;
    }
    const auto padded = [](qint64 bound) { return u"%1"_s.arg(bound, 8, 10, QChar(u'0')); };
    QString reference = padded(*start) + u'-' + padded(*end);
    // A number below zero or past eight digits, or of no book, names no verse; nor does a range
    // that ends in another book, which no list of verses nor reference text can read.
    if (!parsePaddedIndexRange(reference) || !parseIndexRange(reference)) {
        return std::nullopt;
    }
    return reference;
}

} // namespace orvel
