#pragma once

#include "models/coverage/coverage_books.h"
#include "models/coverage/coverage_filters.h"
#include "views/context/view_context.h"
#include "views/coverage/coverage_bar.h"
#include "views/kit/lists/in_place_list_model.h"
#include "views/passages/passage_badges.h"

#include <QSet>

namespace orvel {

/// What the coverage view shows and what the user has chosen in it: the lens, the chips, and the
/// books and passages that these leave. A change of takes measures again only the books that it
/// touched.
class CoverageModel : public InPlaceListModel {
    Q_OBJECT

public:
    /// The heading of a book, or one of its passages.
    struct Row {
        const CoverageBook* book = nullptr;
        /// Null for the heading.
        const CoveredPassage* entry = nullptr;
        QList<BarSegment> bar;

        bool operator==(const Row&) const = default;
    };

    explicit CoverageModel(const ViewContext& app);

    /// Like a change of the state, it leaves the rows as they are until `update`.
    void setScope(const QList<Pericope>& passages, const QSet<QString>& projectIds);
    void update();

    /// Some project has stages.
    [[nodiscard]] bool offersStageLens() const { return _projectAxis.isOn(); }
    [[nodiscard]] bool isStageLens() const { return offersStageLens() && _wantsStageLens; }
    void setStageLens(bool on);

    [[nodiscard]] const StatusFilter& statusFilter() const { return _statusFilter; }
    void toggleStatus(StatusFilter::Chip chip);
    [[nodiscard]] const StageFilter& stageFilter() const { return _stageFilter; }
    void toggleStage(StageFilter::Chip chip);
    void openOnlyStage(StageFilter::Chip chip);
    /// Of all passages, whatever the chips.
    [[nodiscard]] const StageCountGrid& stageCounts() const { return _stageCounts; }

    /// Whether anything is recorded in the passages' books.
    [[nodiscard]] bool hasBooks() const { return !_books.isEmpty(); }
    /// Whether anything is recorded at all, in the passages' books or elsewhere.
    [[nodiscard]] bool hasTakes() const { return _meter && _meter->measuresAnyTake(); }
    [[nodiscard]] const Row& rowAt(const QModelIndex& index) const { return _rows.at(index.row()); }
    [[nodiscard]] PassageMediaBadges mediaOf(const Pericope& passage) const;
    /// The book's name in the interface language.
    [[nodiscard]] QString titleOf(const CoverageBook& book) const;
    [[nodiscard]] QString summaryOf(const CoverageBook& book) const;
    /// What a reader calls a passage of `book`: its title, or where it has none its reference
    /// with the book's name.
    [[nodiscard]] QString nameOf(const CoverageBook& book, const CoveredPassage& entry) const;
    /// What a reader hears of a passage after its name.
    [[nodiscard]] QString descriptionOf(const CoverageBook& book,
                                        const CoveredPassage& entry) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    /// The takes or the stage lists changed.
    void outdated();
    /// The rows, the lens or the chips changed in `update`.
    void updated();

private:
    /// By project id.
    [[nodiscard]] QHash<QString, ProjectStageList> stageLists() const;
    void measureAfresh();
    void measureChangedBooks();
    void placeOnStages();
    [[nodiscard]] QList<Row> listedRows() const;
    /// The passage's reference after its book's name; the name alone without a reference.
    [[nodiscard]] QString referenceWithBook(const CoverageBook& book,
                                            const CoveredPassage& entry) const;

    const ViewContext& _app;
    QList<Pericope> _passages;
    QSet<QString> _projectIds;
    bool _wantsStageLens;
    StatusFilter _statusFilter;
    StageFilter _stageFilter;

    /// None while out of date.
    std::optional<CoverageMeter> _meter;
    /// Of the takes when the meter last measured them.
    quint64 _measuredRevision = 0;
    QHash<QString, ProjectStageList> _measuredStageLists;
    CoverageStageAxis _projectAxis;
    QList<CoverageBook> _books;
    StageCountGrid _stageCounts;
    QList<Row> _rows;
    /// By passage id, and only of the rows that were looked at.
    mutable QHash<QString, PassageMediaBadges> _media;
};

/// A chapter has no title, and goes by its reference; so does a passage whose title shows nothing.
/// Both come without control characters, which a font would draw as boxes.
[[nodiscard]] QString coverageRowTitle(const Pericope& passage);
/// The reference as a row shows it, without control characters.
[[nodiscard]] QString coverageRowReference(const Pericope& passage);
/// How many of a partly covered passage's verses are, as its row shows it. The figure is set apart:
/// with a space on each side of its slash, a right-to-left line would turn "20 / 35" around.
[[nodiscard]] QString coverageRowVerses(const AppLocalizations& l10n, int covered, int total);

} // namespace orvel
