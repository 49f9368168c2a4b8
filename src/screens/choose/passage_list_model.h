#pragma once

#include "models/passages/division_type.h"
#include "screens/choose/choose_context.h"
#include "services/passages/passage_search.h"
#include "views/kit/lists/in_place_list_model.h"
#include "views/passages/passage_row_tile.h"

namespace orvel {

class PassageChooser;
struct PassageSummary;

/// The heading of a book's passages.
struct BookHeader {
    QString book;
    int passageCount = 0;
    int recordedCount = 0;
    bool expanded = false;

    /// "3/12".
    [[nodiscard]] QString fraction() const;
    /// What a reader hears of the counts that the header shows.
    [[nodiscard]] QString description(const AppLocalizations& l10n) const;
};

/// The shown passages as the rows of a list: under a header for each book, or for Mine as they
/// come. What a row says about its takes is looked up only when it is asked for.
class PassageListModel : public InPlaceListModel {
    Q_OBJECT

public:
    PassageListModel(const ChooseContext& app, const PassageChooser& chooser);

    void setPassages(const QList<Pericope>& passages);

    [[nodiscard]] bool isHeader(int row) const { return !_rows.at(row).passage; }
    /// As the chooser knows it; the header may say something else.
    [[nodiscard]] QString bookAt(int row) const { return _rows.at(row).book; }
    [[nodiscard]] BookHeader headerAt(int row) const;

    [[nodiscard]] const Pericope& passageAt(int row) const;
    [[nodiscard]] PassageRowTile tileAt(int row) const;
    [[nodiscard]] int tileHeight(int row, int width) const;
    /// -1 when it is not shown.
    [[nodiscard]] int rowOf(const QString& pericopeId) const;
    /// The first and last rows of a book: its header and its last shown passage. None when the
    /// book has no header.
    [[nodiscard]] std::optional<std::pair<int, int>> rowsOfBook(const QString& book) const;
    [[nodiscard]] bool rowsHaveActions() const { return _hasActions; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Row {
        QString book;
        /// None for the book's header.
        std::optional<Pericope> passage;

        bool operator==(const Row&) const = default;
    };

    [[nodiscard]] QList<Row> rowsOf(const QList<BookGroup>& groups) const;
    /// Empty for a book that is no longer shown.
    [[nodiscard]] QList<Pericope> passagesOf(const QString& book) const;
    [[nodiscard]] PassageRowTile bareTile(const Pericope& pericope) const;

    const ChooseContext& _app;
    const PassageChooser& _chooser;
    DivisionType _division = DivisionType::chapter;
    bool _hasActions = false;
    QString _selectedId;
    QList<BookGroup> _groups;
    QList<Row> _rows;
};

/// The row of a custom passage, without its actions.
[[nodiscard]] PassageRowTile customPassageTile(const Pericope& pericope,
                                               const PassageSummary& summary,
                                               const AppLocalizations& l10n);

} // namespace orvel
