#pragma once

#include "views/kit/ui.h"
#include "views/passages/passage_badges.h"

#include <QSet>

namespace orvel {

class Button;
class Label;
class ScrollColumn;
class TextField;
struct Pericope;
struct TranslationRecording;

struct PassageMultiSelectItem {
    QString id;
    QString title;
    PassageMediaBadges media;

    [[nodiscard]] static PassageMultiSelectItem
    fromPassage(const Pericope& pericope, const QList<TranslationRecording>& takes);

    bool operator==(const PassageMultiSelectItem&) const = default;
};

struct PassageMultiSelectOptions {
    /// More controls, shown above the rows or, where that would hide them all, below.
    QWidget* header = nullptr;
    /// The height that `header` is expected to have; 0 for the usual one.
    int headerHeight = 0;
    /// A bar at the bottom, which scrolls with the rows in a very low window.
    QWidget* footer = nullptr;
    QWidget* searchTrailing = nullptr;
    std::function<void(const QString&)> onSearchChanged;
    /// Gets the whole new set of ticked ids.
    std::function<void(const QSet<QString>&)> onSelectionChanged;
};

/// Where the parts of the list go at some height.
struct MultiSelectArrangement {
    bool pinsFooter = false;
    bool headerBelowRows = false;
    /// The select-all band follows the rows, and the search field shrinks.
    bool compact = false;
    int searchHeight = 56;

    [[nodiscard]] static MultiSelectArrangement forHeight(int height,
                                                          const PassageMultiSelectOptions& options);

    bool operator==(const MultiSelectArrangement&) const = default;
};

/// Passages to tick, under a search field and a "Select all" band. It only reports: the owner
/// applies the search and keeps the ticks, and answers with `setItems`.
class PassageMultiSelectList : public QWidget {
    Q_OBJECT

public:
    PassageMultiSelectList(const Ui& ui, PassageMultiSelectOptions options);

    /// `selectedIds` may hold ids that are not among the items.
    void setItems(const QList<PassageMultiSelectItem>& items, const QSet<QString>& selectedIds);
    /// While false, the rows and "Select all" do not react.
    void setSelectable(bool selectable);
    /// What a screen reader calls the rows: the title that the screen shows over them.
    void setRowsName(const QString& name);
    [[nodiscard]] TextField& search() const { return *_search; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Model;
    class Delegate;

    [[nodiscard]] bool allSelected() const;
    void toggle(const QString& id);
    void toggleAll();
    void refresh();
    void arrange(const MultiSelectArrangement& arrangement);

    PassageMultiSelectOptions _options;
    Model* _model;
    TextField* _search;
    Button* _selectAll;
    Label* _selectedCount;
    ListView* _rows;
    Label* _nothingFound;
    QWidget* _searchRow;
    QWidget* _band;
    ScrollColumn* _scroller;
    std::optional<MultiSelectArrangement> _arrangement;
};

} // namespace orvel
