#pragma once

#include "models/coverage/workflow_placement.h"
#include "models/passages/pericope.h"
#include "models/projects/project_stage_list.h"
#include "models/takes/translation_recording.h"

#include <QHash>

namespace orvel {

struct CoveredPassage {
    Pericope passage;
    PassageCoverage coverage;
    /// Only when it was asked for.
    std::optional<PassageWorkflowPlacement> placement;

    bool operator==(const CoveredPassage&) const = default;
};

/// The passages of one book, with their sums.
struct CoverageBook {
    QString name;
    QList<CoveredPassage> passages;
    int totalVerses = 0;
    int donePassages = 0;
    /// A finished passage counts under the lowest status that covers it.
    StatusVerseBuckets verses;

    /// Of the verses that are covered, rounded.
    [[nodiscard]] int percent() const;
    [[nodiscard]] QList<StageCoverageRow> stageRows() const;

    bool operator==(const CoverageBook&) const = default;
};

enum class Placements { skipped, included };

/// Measures passages against a fixed set of takes. A passage meets only the takes of its own book,
/// and only once, so narrowing a list by a search costs next to nothing.
class CoverageMeter {
public:
    /// `stageLists` is by project id.
    CoverageMeter(const QList<TranslationRecording>& takes,
                  QHash<QString, ProjectStageList> stageLists);

    /// Groups `passages` by book name, in order of appearance. Books in which nothing is recorded
    /// and passages without a readable range are left out.
    [[nodiscard]] QList<CoverageBook> books(const QList<Pericope>& passages, Placements placements);

    /// Measures one book again against `takes`, which holds at least every take that names a
    /// verse of it. The other books keep what they measured.
    void remeasureBook(int book, const QList<TranslationRecording>& takes);

    /// Whether any take counts, in whatever book.
    [[nodiscard]] bool measuresAnyTake() const { return !_rangesByBook.isEmpty(); }

private:
    /// Files each take that counts under every book it names, or under `onlyBook` alone.
    void fileTakesByBook(const QList<TranslationRecording>& takes, std::optional<int> onlyBook);
    [[nodiscard]] PassageCoverage coverageOf(const QString& indexReference, int book);
    [[nodiscard]] std::optional<PassageWorkflowPlacement> placementOf(const QString& indexReference,
                                                                      int book);

    QHash<QString, ProjectStageList> _stageLists;
    QHash<int, QList<ScopedRange>> _rangesByBook;
    QHash<int, QList<PlacedTake>> _takesByBook;
    /// By book, and then by passage reference.
    QHash<int, QHash<QString, PassageCoverage>> _coverages;
    QHash<int, QHash<QString, std::optional<PassageWorkflowPlacement>>> _placements;
};

} // namespace orvel
