#include "views/kit/lists/list_view.h"

#include "views/kit/controls/accessibility.h"
#include "views/kit/input/long_press.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/lists/list_accessibility.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/tooltip.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace orvel {

QList<RowZone> ListDelegate::zones(const QRect&, const QModelIndex&, Qt::LayoutDirection) const {
    return {};
}

std::optional<RowBox> ListDelegate::rowBox(const QRect&, const QModelIndex&) const {
    return std::nullopt;
}

namespace {

QAccessibleInterface* listViewAccessibility(const QString& className, QObject* object) {
    return className == QLatin1StringView(ListView::staticMetaObject.className())
               ? listAccessibility(*static_cast<ListView*>(object))
               : nullptr;
}

} // namespace

class ListView::Adapter : public QAbstractItemDelegate {
public:
    explicit Adapter(ListView* view) : QAbstractItemDelegate(view), _view(*view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem&,
               const QModelIndex& index) const override {
        painter->save();
        _view.paintRow(*painter, index);
        painter->restore();
    }

    // A list's rows are as wide as its viewport whatever they ask for.
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem&,
                                 const QModelIndex& index) const override {
        const bool isLast = index.row() == index.model()->rowCount() - 1;
        return {1, _view._delegate->rowHeight(index, _view.rowWidth()) +
                       (index.row() == 0 ? _view.headingHeight() : 0) +
                       (isLast ? _view.footingHeight() + _view._bottomPadding : 0)};
    }

private:
    ListView& _view;
};

ListView::ListView(QAbstractItemModel* model, ListDelegate* delegate)
    : _delegate(delegate),
      _scrollBar(new ThinScrollBar(*this)),
      _longPress(new LongPressRecognizer(viewport())) {
    installAccessibleFactory(listViewAccessibility);
    delegate->setParent(this);
    setItemDelegate(new Adapter(this));
    setModel(model);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setVerticalScrollMode(ScrollPerPixel);
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    connect(_longPress, &LongPressRecognizer::longPressed, this, [this] {
        if (offersRowMenu() && _pressed.index.isValid()) {
            viewport()->update();
            requestRowMenu(std::exchange(_pressed, {}).index);
        }
    });
    for (const auto signal :
         {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(model, signal, this, &QWidget::updateGeometry);
    }
    connect(model, &QAbstractItemModel::modelReset, this, &QWidget::updateGeometry);
    // A changed row may have another height, and a list that hugs its rows must follow it.
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
        scheduleDelayedItemsLayout();
        updateGeometry();
    });
}

void ListView::setBottomPadding(int padding) {
    _bottomPadding = padding;
    scheduleDelayedItemsLayout();
}

void ListView::floatBeneath(const QWidget& floating) {
    _cover.add(floating);
}

void ListView::measureRowsInBatches(int rowsPerTurn) {
    setLayoutMode(Batched);
    setBatchSize(rowsPerTurn);
}

void ListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // A list that measures its rows a batch at a time has not placed the later ones yet, as when
    // End is pressed at once: it scrolls to them once it has.
    if (layoutMode() == Batched && index.isValid() && !visualRect(index).isValid()) {
        _pendingScroll = {{index, hint}};
        return;
    }
    _pendingScroll.reset();
    QListView::scrollTo(index, hint);
    // Only the keyboard's row is lifted: a row brought back into view for the pointer stays put.
    if (hint != EnsureVisible || !hasFocus() || !index.isValid()) {
        return;
    }
    if (const int lift = _cover.liftFor(*viewport(), rowRect(index)); lift > 0) {
        QScrollBar& bar = *verticalScrollBar();
        bar.setValue(std::min(bar.value() + lift, bar.maximum()));
    }
}

void ListView::setHeading(QWidget* heading) {
    _heading = heading;
    takeEnd(heading);
}

void ListView::setFooting(QWidget* footing) {
    _footing = footing;
    takeEnd(footing);
}

void ListView::takeEnd(QWidget* end) {
    end->setParent(viewport());
    end->setCursor(Qt::ArrowCursor);
    end->show();
    connect(qApp, &QApplication::focusChanged, end, [this, end](QWidget*, QWidget* focused) {
        if (focused && end->isAncestorOf(focused)) {
            reveal(*focused);
        }
    });
    scheduleDelayedItemsLayout();
}

void ListView::reveal(const QWidget& part) {
    const int top = part.mapTo(viewport(), QPoint()).y() + verticalScrollBar()->value();
    const int least = top + part.height() - viewport()->height();
    verticalScrollBar()->setValue(std::min(top, std::max(verticalScrollBar()->value(), least)));
}

int ListView::headingHeight() const {
    return _heading ? naturalHeight(*_heading, rowWidth()) : 0;
}

int ListView::footingHeight() const {
    return _footing ? naturalHeight(*_footing, rowWidth()) : 0;
}

void ListView::placeEnds() {
    const int left = (viewport()->width() - rowWidth()) / 2;
    if (_heading) {
        _heading->setGeometry(left, -verticalScrollBar()->value(), rowWidth(), headingHeight());
    }
    if (_footing) {
        // Without rows the footing follows the heading; with them, it closes the last row.
        const int rows = model()->rowCount();
        const int top = rows == 0 ? headingHeight() - verticalScrollBar()->value()
                                  : visualRect(model()->index(rows - 1, 0)).bottom() + 1 -
                                        _bottomPadding - footingHeight();
        _footing->setGeometry(left, top, rowWidth(), footingHeight());
    }
}

int ListView::rowWidth() const {
    return std::min(readingWidth, viewport()->width());
}

QRect ListView::rowRect(const QModelIndex& index) const {
    const QRect item = visualRect(index).adjusted(0, index.row() == 0 ? headingHeight() : 0, 0, 0);
    const bool isLast = index.row() == model()->rowCount() - 1;
    return {(viewport()->width() - rowWidth()) / 2, item.y(), rowWidth(),
            item.height() - (isLast ? footingHeight() + _bottomPadding : 0)};
}

QList<RowZone> ListView::zonesOf(const QModelIndex& index) const {
    return index.isValid() ? _delegate->zones(rowRect(index), index, layoutDirection())
                           : QList<RowZone>();
}

QSize ListView::sizeHint() const {
    // Enough for a sheet to hug a short list, without measuring all of a long one.
    int height = headingHeight() + footingHeight() + _bottomPadding;
    for (int row = 0; row < model()->rowCount() && height < window()->height(); ++row) {
        height += _delegate->rowHeight(model()->index(row, 0), rowWidth());
    }
    return {320, height};
}

ListView::Target ListView::targetAt(QPoint position) const {
    const QModelIndex index = indexAt(position);
    if (!index.isValid() || !rowRect(index).contains(position)) {
        return {};
    }
    for (const auto& zone : zonesOf(index)) {
        if (zone.isButton && zone.rect.contains(position)) {
            return {index, zone.id};
        }
    }
    return index.flags().testFlag(Qt::ItemIsEnabled) ? Target{index, {}} : Target{};
}

void ListView::activate(const Target& target) {
    LayerStack::actFor(*this, accessibleRowName(target.index), [&] {
        if (target.zoneId) {
            emit zoneTapped(target.index, *target.zoneId);
        } else if (target.index.isValid()) {
            emit rowTapped(target.index);
        }
    });
}

void ListView::requestRowMenu(const QModelIndex& index) {
    LayerStack::actFor(*this, accessibleRowName(index), [&] { emit rowMenuRequested(index); });
}

bool ListView::offersRowMenu() const {
    return isSignalConnected(QMetaMethod::fromSignal(&ListView::rowMenuRequested));
}

void ListView::setHovered(const Target& target) {
    if (const Target before = std::exchange(_hovered, target); before != target) {
        update(before.index);
        update(target.index);
        viewport()->setCursor(target.index.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

void ListView::paintRow(QPainter& painter, const QModelIndex& index) const {
    const QRect rect = rowRect(index);
    painter.save();
    _delegate->paintRow(painter, rect, index);
    painter.restore();

    const auto shapeOf = [&](std::optional<int> zoneId) -> std::pair<QRectF, double> {
        for (const auto& zone : zoneId ? zonesOf(index) : QList<RowZone>()) {
            if (zone.id == zoneId) {
                const int side = std::min({40, zone.rect.width(), zone.rect.height()});
                return {centeredIn(zone.rect,
                                   QSizeF(zone.rect.width() > 48 ? zone.rect.width() : side, side)),
                        fullyRound};
            }
        }
        if (const std::optional<RowBox> box = _delegate->rowBox(rect, index)) {
            return {box->rect, box->radius};
        }
        return {rect, rect.width() < viewport()->width() ? 8 : 0};
    };
    const bool focused = hasFocus() && currentIndex() == index;
    const auto inkOver = [&](const Target& target, double ink) {
        if (target.index == index) {
            const auto [shape, radius] = shapeOf(target.zoneId);
            drawBox(painter, shape, {.color = faded(colors::onSurface, ink), .radius = radius});
        }
    };
    // As on a button, the focus's ink stands in for the hover's.
    if (!focused || _hovered.zoneId != _focusedZone) {
        inkOver(_hovered, opacity::hover);
    }
    inkOver(_pressed, opacity::press);
    if (focused) {
        auto [shape, radius] = shapeOf(_focusedZone);
        if (radius == 0) {
            // A row as wide as the list shows its focus as a rounded box inside its edges, as
            // every other control does, rather than a frame along the window's sides.
            shape = shape.adjusted(4, 2, -4, -2);
            radius = 8;
        }
        drawBox(painter, shape,
                {.color = faded(colors::onSurface, opacity::press), .radius = radius});
        drawControlFocus(painter, shape, radius);
    }
}

bool ListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave) {
        setHovered({});
    } else if (event->type() == QEvent::LayoutRequest && (_heading || _footing)) {
        scheduleDelayedItemsLayout();
    } else if (event->type() == QEvent::UngrabMouse) {
        update(std::exchange(_pressed, {}).index);
    } else if (event->type() == QEvent::ToolTip) {
        const QPoint position = static_cast<QHelpEvent*>(event)->pos();
        for (const auto& zone : zonesOf(indexAt(position))) {
            if (zone.rect.contains(position)) {
                showTooltip(*viewport(), zone.rect, zone.tooltip);
            }
        }
        return true;
    }
    return QListView::viewportEvent(event);
}

void ListView::updateGeometries() {
    const int offset = verticalScrollBar()->value();
    QListView::updateGeometries();
    // The first row makes room for the heading and the last for the footing, which must scroll
    // without rows, too.
    if ((_heading || _footing) && model()->rowCount() == 0) {
        const int ends = headingHeight() + footingHeight();
        verticalScrollBar()->setRange(0, std::max(0, ends - viewport()->height()));
        verticalScrollBar()->setValue(offset);
    }
    placeEnds();
    verticalScrollBar()->setSingleStep(ThinScrollBar::wheelStep);
    if (_pendingScroll && _pendingScroll->first.isValid() &&
        visualRect(_pendingScroll->first).isValid()) {
        const auto [index, hint] = *std::exchange(_pendingScroll, std::nullopt);
        scrollTo(index, hint);
    }
}

void ListView::setRowsStillComing(bool coming) {
    _rowsComing = coming;
    if (coming || !std::exchange(_endWanted, false) || !hasFocus()) {
        return;
    }
    if (const QModelIndex last = lastChoosableRow(); last.isValid()) {
        setCurrentIndex(last);
        scrollTo(last);
    }
}

QModelIndex ListView::lastChoosableRow() const {
    for (int row = model()->rowCount(rootIndex()) - 1; row >= 0; --row) {
        const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
        if (index.flags().testFlag(Qt::ItemIsEnabled) && !isRowHidden(row)) {
            return index;
        }
    }
    return {};
}

QModelIndex ListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    _endWanted = action == MoveEnd && _rowsComing;
    // End leads to the last row, placed by a layout in batches or not.
    if (action == MoveEnd && layoutMode() == Batched) {
        if (const QModelIndex last = lastChoosableRow(); last.isValid()) {
            return last;
        }
    }
    return QListView::moveCursor(action, modifiers);
}

void ListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    if (std::exchange(_measuredRowWidth, rowWidth()) != rowWidth()) {
        scheduleDelayedItemsLayout();
    }
}

void ListView::scrollContentsBy(int dx, int dy) {
    setHovered({});
    QListView::scrollContentsBy(dx, dy);
    placeEnds();
}

void ListView::mousePressEvent(QMouseEvent* event) {
    _endWanted = false;
    if (event->button() == Qt::LeftButton) {
        _pressed = targetAt(event->pos());
        _lastPressed = _pressed;
        update(_pressed.index);
    }
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt makes a double click of two quick presses in one place. When the first changed the rows,
    // as opening a book puts its first chapter where the book stood, the second lands on a row
    // that the user never saw there, and must not open it.
    if (targetAt(event->pos()) == _lastPressed) {
        mousePressEvent(event);
    }
}

void ListView::mouseMoveEvent(QMouseEvent* event) {
    if (!isFromTouch(*event)) {
        setHovered(targetAt(event->pos()));
    }
}

void ListView::mouseReleaseEvent(QMouseEvent* event) {
    const Target pressed = std::exchange(_pressed, {});
    update(pressed.index);
    if (event->button() == Qt::LeftButton && pressed == targetAt(event->pos())) {
        activate(pressed);
    }
}

void ListView::stepThroughZones(int step) {
    QList<std::optional<int>> stops{std::nullopt};
    QList<RowZone> zones = zonesOf(currentIndex());
    std::ranges::sort(zones, {}, [this](const RowZone& zone) {
        return isRightToLeft() ? -zone.rect.x() : zone.rect.x();
    });
    for (const auto& zone : zones) {
        if (zone.isButton) {
            stops.append(zone.id);
        }
    }
    const std::optional<int> focused =
        stops[std::clamp<qsizetype>(stops.indexOf(_focusedZone) + step, 0, stops.size() - 1)];
    if (std::exchange(_focusedZone, focused) == focused) {
        return;
    }
    update(currentIndex());
    // The button is drawn, not a widget: the row's name says which one the keyboard is on, and
    // its state whether that one is available.
    if (currentIndex().isValid()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        event.setChild(currentIndex().row());
        QAccessible::updateAccessibility(&event);
        QAccessible::State changed;
        changed.disabled = true;
        QAccessibleStateChangeEvent stateEvent(this, changed);
        stateEvent.setChild(currentIndex().row());
        QAccessible::updateAccessibility(&stateEvent);
    }
}

void ListView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        activate({currentIndex(), _focusedZone});
    } else if ((key == Qt::Key_Left || key == Qt::Key_Right) &&
               !(event->modifiers() & Qt::AltModifier)) {
        stepThroughZones((key == Qt::Key_Right) != isRightToLeft() ? 1 : -1);
    } else if (key == Qt::Key_Left || key == Qt::Key_Escape) {
        event->ignore();
    } else {
        _focusedZone.reset();
        QListView::keyPressEvent(event);
    }
}

void ListView::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        bringCurrentRowIntoView();
    }
    // Qt tells a reader of the list itself after this, which it speaks as a bare "list" unless the
    // row where the keyboard is comes last; Qt tells of the row only when it changes.
    QMetaObject::invokeMethod(this, &ListView::announceCurrentRow, Qt::QueuedConnection);
}

void ListView::bringCurrentRowIntoView() {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return;
    }
    executeDelayedItemsLayout();
    const QRect shown = viewport()->rect();
    if (rowRect(current).intersects(shown)) {
        scrollTo(current);
        return;
    }
    // A row that was scrolled far out of sight would take the focus ring with it: the keyboard
    // comes in at the first row that shows whole, as the reader sees the list.
    for (QModelIndex row = indexAt({shown.center().x(), shown.top()}); row.isValid();
         row = model()->index(row.row() + 1, 0, rootIndex())) {
        const QRect rect = rowRect(row);
        if (rect.top() > shown.bottom()) {
            break;
        }
        if (rect.top() >= shown.top() && row.flags().testFlag(Qt::ItemIsEnabled)) {
            setCurrentIndex(row);
            scrollTo(row);
            return;
        }
    }
    scrollTo(current);
}

void ListView::announceCurrentRow() {
    if (hasFocus() && currentIndex().isValid()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(currentIndex().row());
        QAccessible::updateAccessibility(&event);
    }
}

void ListView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = event->reason() == QContextMenuEvent::Keyboard
                                  ? currentIndex()
                                  : QModelIndex(targetAt(event->pos()).index);
    if (index.isValid()) {
        requestRowMenu(index);
    }
}

} // namespace orvel
