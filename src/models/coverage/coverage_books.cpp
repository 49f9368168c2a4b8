/*
 * Sums up, book by book, how much of each passage is covered by takes. `CoverageMeter` files
 * ranges and takes under book numbers when it is built; `books` then looks up each passage under
 * its number, but groups the results by the passage's book name. Coverages and placements are
 * computed on first request and kept until `remeasureBook` drops those of one book. The presence
 * of a book in `_rangesByBook` is what marks it as recorded, so lookups elsewhere must not create
 * empty entries there.
 */
#include "models/coverage/coverage_books.h"

#include <QSet>

#include <cmath>

namespace orvel {
namespace {

void addTo(CoverageBook& book, CoveredPassage entry) {
    const PassageCoverage& coverage = entry.coverage;
    book.totalVerses += coverage.totalVerses;
    if (coverage.state == CoverageState::done) {
        ++book.donePassages;
        // A finished passage that reports no status is counted as draft, so its verses still reach
        // the sum.
        book.verses.of(coverage.lowestStatus().value_or(RecordingStatus::draft)) +=
            coverage.coveredVerses;
    } else {
        book.verses.partial += coverage.coveredVerses;
    }
    // Must stay last, because `coverage` refers into `entry`, which is emptied here.
    book.passages.append(std::move(entry));
}

} // namespace

int CoverageBook::percent() const {
    // With 5 of 8 verses covered this is 62.5, which `lround` takes to 63. Partly covered passages
    // count with the verses they have. Without any verses the result is 0 instead of a division by
    // zero.
    const int covered = verses.affirmed + verses.refined + verses.draft + verses.partial;
    return totalVerses == 0 ? 0 : static_cast<int>(std::lround(covered * 100.0 / totalVerses));
}

QList<StageCoverageRow> CoverageBook::stageRows() const {
    QList<StageCoverageRow> rows;
    for (const CoveredPassage& entry : passages) {
        rows.append({entry.coverage.coveredVerses, entry.placement, entry.coverage.state});
    }
    return rows;
}

CoverageMeter::CoverageMeter(const QList<TranslationRecording>& takes,
                             QHash<QString, ProjectStageList> stageLists)
    : _stageLists(std::move(stageLists)) {
    for (const ScopedRange& scoped : scopedRanges(takes)) {
        _rangesByBook[scoped.range.book()].append(scoped);
    }
    // Needs `_stageLists`, which the initializer has already filled.
    fileTakesByBook(takes, {});
}

void CoverageMeter::fileTakesByBook(const QList<TranslationRecording>& takes,
                                    std::optional<int> onlyBook) {
    const auto stagesFor = [this](const QString& id) { return _stageLists.value(id); };
    for (const PlacedTake& take : placedTakes(takes, stagesFor)) {
        // A set, so that a take with several ranges in one book is filed there once; a take that
        // spans two books is filed under both.
        QSet<int> books;
        for (const IndexRange range : take.ranges) {
            books.insert(range.book());
        }
        for (const int book : books) {
            if (!onlyBook || book == *onlyBook) {
                _takesByBook[book].append(take);
            }
        }
    }
}

QList<CoverageBook> CoverageMeter::books(const QList<Pericope>& passages, Placements placements) {
    QList<CoverageBook> books;
    QHash<QString, qsizetype> positions;
    for (const Pericope& passage : passages) {
        const auto range = parseIndexRange(passage.indexReference);
        if (!range || !_rangesByBook.contains(range->book())) {
            continue;
        }
        if (!positions.contains(passage.book)) {
            positions.insert(passage.book, books.size());
            books.append({.name = passage.book});
        }
        // The map holds positions, not pointers, since appending a book may move the list's
        // elements.
        addTo(books[positions.value(passage.book)],
              {.passage = passage,
               .coverage = coverageOf(passage.indexReference, range->book()),
               .placement = placements == Placements::included
                                ? placementOf(passage.indexReference, range->book())
                                : std::nullopt});
    }
    return books;
}

// All four maps must drop the book together, or old results would be served for new takes. If no
// range of the book remains, its key stays absent and `books` leaves it out. The stage lists
// remain those given at construction.
void CoverageMeter::remeasureBook(int book, const QList<TranslationRecording>& takes) {
    _rangesByBook.remove(book);
    _takesByBook.remove(book);
    _coverages.remove(book);
    _placements.remove(book);
    for (const ScopedRange& scoped : scopedRanges(takes)) {
        if (scoped.range.book() == book) {
            _rangesByBook[book].append(scoped);
        }
    }
    fileTakesByBook(takes, book);
}

PassageCoverage CoverageMeter::coverageOf(const QString& indexReference, int book) {
    QHash<QString, PassageCoverage>& coverages = _coverages[book];
    if (!coverages.contains(indexReference)) {
        // `value` reads without inserting, whereas `[]` would add an empty list and make the book
        // look recorded.
        coverages.insert(indexReference,
                         passageCoverageFromRanges(indexReference, _rangesByBook.value(book)));
    }
    return coverages.value(indexReference);
}

std::optional<PassageWorkflowPlacement> CoverageMeter::placementOf(const QString& indexReference,
                                                                   int book) {
    auto& placements = _placements[book];
    // Asks for the key, not for a value, so a passage found to have no placement is remembered too
    // and not worked out again.
    if (!placements.contains(indexReference)) {
        placements.insert(indexReference, placePassageWorkflow(parseIndexRanges(indexReference),
                                                               _takesByBook.value(book)));
    }
    return placements.value(indexReference);
}

} // namespace orvel
