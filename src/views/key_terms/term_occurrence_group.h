#pragma once

#include "models/coverage/local_reference.h"
#include "models/term_occurrences/occurrence_outline.h"
#include "views/kit/lists/row_list_model.h"
#include "views/kit/refresher.h"
#include "views/kit/ui.h"

#include <QTimer>
#include <QWidget>

namespace orvel {

class ListRow;
class ListView;
class SectionHeader;

struct TermOccurrenceGroupOptions {
    QStringList references{};
    LocalReferenceResolver resolver;
    std::function<void(const LocalReferenceHit&)> onOpen{};
    /// The verses of a reference in the content language, when they are at hand.
    std::function<std::optional<QString>(const QString& reference)> verseText{};
    std::function<void(bool isOpen)> onExpansionChanged{};
    QString contentLanguage{};
    /// The list takes the room that the group is given, instead of a part of the window's height.
    bool fillsHeight = false;
};

/// A folding list of the passages in which a term occurs, by book. Those that the team has recorded
/// or that an installed Bible holds can be opened.
class TermOccurrenceGroup final : public QWidget {
    Q_OBJECT

public:
    TermOccurrenceGroup(const Ui& ui, TermOccurrenceGroupOptions options);

    /// Other references go back to the preview, and leave the section open or closed.
    void setReferences(const QStringList& references);
    [[nodiscard]] bool isOpen() const { return !_collapsed && !_options.references.isEmpty(); }
    /// Whether the list takes the room that the group is given.
    void setFillsHeight(bool fills);
    /// Asks again for the verses, which accepted content terms may have let through.
    void refreshVerseTexts() { _refresher.request(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        QString title{};
        /// Empty for a book's heading.
        QString reference{};
        QString verseText{};
        LocalReferenceKind kind = LocalReferenceKind::none;

        [[nodiscard]] QString name() const { return title; }
        [[nodiscard]] QString description() const { return verseText; }
        [[nodiscard]] bool isTappable() const { return kind != LocalReferenceKind::none; }
        bool operator==(const Row&) const = default;
    };
    class Delegate;

    [[nodiscard]] Row passageRow(const QString& reference) const;
    [[nodiscard]] Row rowOf(const OccurrenceOutlineItem& item) const;
    /// Makes the rows of the next passages shown into `rows`, which the list then shows.
    void makeRows(QList<Row> rows);
    void toggle();
    void refresh();
    void fitList();

    Ui _ui;
    TermOccurrenceGroupOptions _options;
    bool _collapsed = true;
    bool _showAll = false;

    SectionHeader* _header;
    RowListModel<Row>* _rows;
    ListView* _list;
    ListRow* _showAllRow;
    /// The passages shown. Each row looks up its verses, and a common term occurs in thousands, so
    /// they are made a batch at each turn of the window; until then, the rows made before stand.
    QList<OccurrenceOutlineItem> _shown;
    qsizetype _made = 0;
    QTimer _making;
    Refresher _refresher{_ui, this, [this] { refresh(); }};
};

} // namespace orvel
