#pragma once

#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/floating_cover.h"
#include "views/kit/layout/thin_scroll_bar.h"
#include "views/kit/theme/icon.h"
#include "views/kit/theme/painting.h"
#include "views/kit/theme/text_block.h"

#include <QAbstractItemDelegate>
#include <QListView>

#include <optional>

namespace orvel {

class LongPressRecognizer;

/// A part of a painted row with a tooltip or a tap of its own.
struct RowZone {
    int id = 0;
    QRect rect;
    QString tooltip;
    bool isButton = true;
    /// A button drawn as unavailable that still takes taps, for an owner that answers them with a
    /// notice: screen readers hear it as unavailable while the keyboard is on it.
    bool isAnnouncedDisabled = false;
};

/// The box that a row is drawn as.
struct RowBox {
    QRect rect;
    double radius = 0;
};

/// Paints the rows of a `ListView`, which adds the hover, press and focus looks itself. Lay a row
/// out with `RowCursor`, and paint it with `drawText`, `drawIcon` and `drawBox`.
class ListDelegate : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] virtual int rowHeight(const QModelIndex& index, int width) const = 0;
    virtual void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const = 0;

    [[nodiscard]] virtual QList<RowZone> zones(const QRect& rect, const QModelIndex& index,
                                               Qt::LayoutDirection direction) const;
    /// Where a row that is drawn as a box of its own, as a card is, shows that it is hovered,
    /// pressed or focused; a row that gives none shows it over the whole of its room.
    [[nodiscard]] virtual std::optional<RowBox> rowBox(const QRect& rect,
                                                       const QModelIndex& index) const;
};

/// A long list: a model and a delegate, not a widget for each row. Rows keep to the reading width.
/// A row whose flags lack `Qt::ItemIsEnabled` is inert, as a heading is. `Qt::DisplayRole` names a
/// row for screen readers, and `Qt::AccessibleDescriptionRole` describes it.
class ListView : public QListView {
    Q_OBJECT

public:
    /// Whether a row that opens and closes the rows under it, as a group's header, is open. Rows
    /// that neither open nor close give nothing.
    static constexpr int expandedRole = Qt::UserRole + 0x4b1;
    /// Whether a row has a menu for `rowMenuRequested` to open. Only a row that says so offers
    /// screen readers its menu, so that none offers one that opens nothing.
    static constexpr int menuRole = Qt::UserRole + 0x4b2;

    /// Takes the delegate, not the model.
    ListView(QAbstractItemModel* model, ListDelegate* delegate);

    [[nodiscard]] ThinScrollBar& scrollBar() const { return *_scrollBar; }
    /// Empty space after the last row, as under a floating button.
    void setBottomPadding(int padding);
    /// Counts `floating`, a button that floats over the list, as a part of it that hides what lies
    /// below: the row that has the keyboard is kept clear of it while it shows.
    void floatBeneath(const QWidget& floating);
    /// Takes a widget that stands above the first row and scrolls with the rows. Call it once.
    void setHeading(QWidget* heading);
    /// Takes a widget that stands below the last row, above the bottom padding, and scrolls with
    /// the rows. Call it once.
    void setFooting(QWidget* footing);

    /// For a long list whose rows take laying out text to measure: they are measured so many per
    /// turn of the event loop, the first first, so that the window never waits for them all.
    void measureRowsInBatches(int rowsPerTurn);
    /// For a long list whose owner adds its rows a batch per turn of the event loop: while
    /// `coming`, End leads the keyboard to the last row once that has come, rather than to the
    /// last so far.
    void setRowsStillComing(bool coming);

    /// Scrolls a part of the heading or the footing into view.
    void reveal(const QWidget& part);
    /// In the viewport, as the delegate gets it.
    [[nodiscard]] QRect rowRect(const QModelIndex& index) const;
    [[nodiscard]] QList<RowZone> zonesOf(const QModelIndex& index) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    void rowTapped(const QModelIndex& index);
    void zoneTapped(const QModelIndex& index, int zoneId);
    /// A long press, a right click or the menu key.
    void rowMenuRequested(const QModelIndex& index);

protected:
    bool viewportEvent(QEvent* event) override;
    void updateGeometries() override;
    [[nodiscard]] QModelIndex moveCursor(CursorAction action,
                                         Qt::KeyboardModifiers modifiers) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class Adapter;
    friend class ListRowAccessibility;

    /// What the pointer is over: a row and, perhaps, one of its buttons.
    struct Target {
        QPersistentModelIndex index;
        std::optional<int> zoneId;

        bool operator==(const Target&) const = default;
    };

    [[nodiscard]] int rowWidth() const;
    /// The last row that the keyboard may choose; invalid when there is none.
    [[nodiscard]] QModelIndex lastChoosableRow() const;
    [[nodiscard]] int headingHeight() const;
    [[nodiscard]] int footingHeight() const;
    void takeEnd(QWidget* end);
    /// Places the heading and the footing where the rows leave room for them.
    void placeEnds();
    [[nodiscard]] Target targetAt(QPoint position) const;
    /// What a row does, and the menu it opens, are its own: whatever opens meanwhile is named
    /// after the row, as after a control that opened it.
    void activate(const Target& target);
    void requestRowMenu(const QModelIndex& index);
    /// Whether the owner answers a row's menu.
    [[nodiscard]] bool offersRowMenu() const;
    void setHovered(const Target& target);
    void stepThroughZones(int step);
    void announceCurrentRow();
    /// Puts the keyboard's row where the reader is, as the keyboard comes into the list.
    void bringCurrentRowIntoView();
    void paintRow(QPainter& painter, const QModelIndex& index) const;

    ListDelegate* _delegate;
    ThinScrollBar* _scrollBar;
    LongPressRecognizer* _longPress;
    QWidget* _heading = nullptr;
    QWidget* _footing = nullptr;
    int _bottomPadding = 0;
    FloatingCover _cover;
    int _measuredRowWidth = 0;
    Target _hovered;
    Target _pressed;
    /// What the last press landed on, kept after its release for the second press of a double
    /// click.
    Target _lastPressed;
    std::optional<int> _focusedZone;
    bool _rowsComing = false;
    /// End was pressed while rows were still coming, and nothing moved the keyboard since.
    bool _endWanted = false;
    /// A row to scroll to once the layout has placed it.
    std::optional<std::pair<QPersistentModelIndex, ScrollHint>> _pendingScroll;
};

} // namespace orvel
