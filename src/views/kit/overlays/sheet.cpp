/*
 * Lays out bottom sheets and dialogs, which share one structure and differ in how their panel is
 * placed. The constructors fill the header and then call `assemble`, which makes the body and the
 * line of actions, so rows and buttons can be added only after it. `restingPlace` works out the
 * panel's place from the window, the content and the dragged height, and the methods that change
 * that height ask for a new place through `moveToRestingPlace`. The header's signals lead to
 * `dragBy` during a drag and `endDrag` at its end. The host puts popups on the window's stack of
 * layers and reads its top to tell whether one is showing.
 */
#include "views/kit/overlays/sheet.h"

#include "utils/async.h"
#include "utils/promise.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/kit_window.h"
#include "views/kit/layout/flow_layout.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/sheet_dismiss_header.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace orvel {

namespace {
constexpr int sidePadding = 24;
constexpr int widestSheet = 640;
constexpr int narrowestDialog = 280;
constexpr int widestDialog = 560;

/// The top of a sheet in a colour of its own, round where the panel is.
class HeaderBand : public QWidget {
public:
    HeaderBand(const QColor& color, double radius) : _color(color), _radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_color);
        // The lower corners fall outside the band, so only the upper ones are round.
        painter.drawRoundedRect(QRectF(0, 0, width(), height() + _radius), _radius, _radius);
    }

private:
    QColor _color;
    double _radius;
};

constexpr double bandHandleOpacity = 0.55;
constexpr int usualDialogWidth = 360;
constexpr int dialogMargin = 24;
/// Beneath rows that scroll with neither actions nor a footer below them.
constexpr int roomBelowScrollingRows = 20;
} // namespace

Sheet::Sheet(const Ui& ui, const SheetOptions& options) : Sheet(ui, options, colors::scrim, {}) {}

// A subclass sets its closing thresholds here, as the drag-end connection keeps its own copy of
// `limits`. Without `heights`, `_height` is 0 and is not read, since each use of it stands behind
// a check of `_heights`.
Sheet::Sheet(const Ui& ui, const SheetOptions& options, const QColor& scrim, DragLimits limits)
    : Popup(ui, {.color = options.color, .radius = double(options.radius)}, scrim),
      _headerColor(options.headerColor),
      _radius(options.radius),
      _maxHeight(options.maxHeight),
      _fillsHeight(options.fillsHeight),
      _heights(options.heights),
      _height(options.heights ? options.heights->opening : 0),
      _title(label({}, type::titleLarge.sized(20).semiBold(), 2)) {
    setDismissible(options.dismissible);
    if (options.hasHandle) {
        _dismissHeader = new SheetDismissHeader;
        _dismissHeader->setClosable(options.hasCloseButton);
        connect(_dismissHeader, &SheetDismissHeader::closeRequested, this, &Sheet::requestClose);
        connect(_dismissHeader, &SheetDismissHeader::dragged, this, &Sheet::dragBy);
        connect(
            _dismissHeader, &SheetDismissHeader::dragEnded, this,
            [this, limits](int distance, double velocity) { endDrag(distance, velocity, limits); });
        // Sheets stacked show one handle, that of the sheet on top.
        connect(this, &Layer::coveredChanged, _dismissHeader,
                [header = _dismissHeader](bool covered) { header->setHandleShown(!covered); });
    }
    // The title lines up with the rows, whether they have padding or bring their own.
    const bool hasBand = _headerColor.isValid();
    if (hasBand) {
        _title->setColor(colors::onPrimary);
        if (_dismissHeader) {
            _dismissHeader->setHandleColor(faded(colors::onPrimary, bandHandleOpacity));
        }
    }
    // With a start padding of 24 the title begins at 24; with 0, for rows that bring their own, it
    // begins at 16.
    const int start = std::max(options.padding.start, 16);
    _titleRow =
        row({.padding = {start, 0, 12, 8}, .spacing = 12},
            {options.icon == Icon::None
                 ? nullptr
                 : iconView(options.icon, 24, hasBand ? colors::onPrimary : colors::primary),
             expanded(_title)});
    _header->add(options.hasHandle ? FlexItem(_dismissHeader) : gap(20));
    if (options.titleLineName.isEmpty()) {
        _header->add(_titleRow);
    } else {
        QWidget* titleLine = boxed(_titleRow);
        titleLine->setObjectName(options.titleLineName);
        _header->add(titleLine);
    }
    // The bottom padding equals the part of the panel that hangs below the window, so that the
    // footer and the actions end at the window's edge and not beneath it.
    assemble({.padding = options.padding, .spacing = options.spacing}, options.scrolls, _radius);
    setTitle(options.title);
}

Sheet::Sheet(const Ui& ui, const DialogOptions& options)
    : Popup(ui, {.color = colors::surfaceContainerHigh, .radius = options.radius}, colors::scrim),
      _isDialog(true) {
    setDismissible(options.dismissible);
    const bool hasIcon = options.icon != Icon::None;
    _title = new Label({.style = type::titleLarge,
                        .maxLines = 4,
                        .align = hasIcon ? TextAlign::Center : TextAlign::Start});
    _titleRow = row({.padding = {sidePadding, 0, sidePadding, 12}}, {expanded(_title)});
    // A widget, not a gap: a header of gaps alone counts as empty and would take the dialog's top
    // margin with it when there is no title.
    auto* margin = new QWidget;
    margin->setFixedHeight(sidePadding);
    _header->add(margin);
    if (hasIcon) {
        _header->add(padded({0, 0, 0, 12},
                            centered(iconView(options.icon, options.iconSize, options.iconColor))));
    }
    _header->add(_titleRow);
    assemble({.padding = {sidePadding, 0, sidePadding, 16}, .spacing = 16}, options.scrolls, 0);
    setTitle(options.title);
    // `add` writes to `_body`, which is null until `assemble` has made it.
    if (!options.message.isEmpty()) {
        add<Label>({.text = options.message,
                    .style = type::bodyMedium.muted(),
                    .align = hasIcon ? TextAlign::Center : TextAlign::Start});
    }
}

void Sheet::dragBy(int distance) {
    // Without drag heights the whole panel follows the pointer. A window with no height goes this
    // way too, as the steps below divide by it.
    if (!_heights || height() <= 0) {
        _pulledBelow = distance;
        pullDown(distance);
        return;
    }
    // The first move of a drag fixes the height that the others count from. It is read before
    // `_dragged` is set: `heightPart` counts the content only until then, and in the other order a
    // sheet that opened to its content would jump to its opening part.
    if (!_dragOrigin) {
        _height = heightPart(std::min(width(), widestSheet));
        _dragOrigin = _height;
        _dragged = true;
    }
    // `distance` runs from the start of the drag, not from the last move. In a window 1000 high, a
    // sheet at 0.7 pulled down by 100 wants 0.6.
    const double wanted = *_dragOrigin - static_cast<double>(distance) / height();
    const double allowed = std::clamp(wanted, _heights->least, _heights->most);
    if (allowed != _height) {
        _height = allowed;
        moveToRestingPlace();
    }
    // What the least height does not let the sheet shrink by moves the panel instead. From 0.7
    // with a least of 0.4, a pull of 400 in a window 1000 high wants 0.3: the height stops at 0.4
    // and the panel goes down by the other 100. Above the least height this is 0.
    _pulledBelow = std::max(0, qRound((_heights->least - wanted) * height()));
    pullDown(_pulledBelow);
}

void Sheet::endDrag(int distance, double velocity, DragLimits limits) {
    // A sheet with drag heights closes only once it is pulled below the least of them.
    const int below = _heights ? _pulledBelow : distance;
    // With limits of 48 and 300, a release 60 below closes the sheet, and so does one 20 below at
    // a speed of 400. A quick drag that only shrinks a sheet between its heights leaves it open.
    const bool flung = velocity > limits.velocity && (!_heights || below > 0);
    // Cleared only after `below` has taken the old value. `_height` stays, so the sheet keeps the
    // height it was dragged to.
    _dragOrigin.reset();
    _pulledBelow = 0;
    if (below > limits.distance || flung) {
        requestClose();
    }
    // Runs after a request to close as well, so that a sheet which stays open does not hang below
    // its resting place.
    pullDown(0);
}

void Sheet::setLeastHeight(double least) {
    if (!_heights || _heights->least == least) {
        return;
    }
    // A `_height` of 0.5 rises to a new least of 0.6, while one of 0.7 stays as it is.
    _heights->least = least;
    _height = std::clamp(_height, least, std::max(least, _heights->most));
    moveToRestingPlace();
}

void Sheet::setFillsHeight(bool fills) {
    // Moves the panel only on a real change. A sheet with drag heights looks the same either way,
    // since `restingPlace` gives it its full part regardless.
    if (std::exchange(_fillsHeight, fills) != fills) {
        moveToRestingPlace();
    }
}

int Sheet::shownHeight() const {
    // Taken from the resting place and not from the panel's geometry, so the entrance does not
    // change the answer. A sheet's panel of 528 with a radius of 28 shows 500.
    const int panelHeight = restingPlace().height();
    return _isDialog ? panelHeight : panelHeight - _radius;
}

// Only the body is expanded, so a panel held to its cap takes the missing height from the rows,
// while the heading, footer and actions keep theirs. Without scrolling the body is a plain column
// and `_scroller` stays null.
void Sheet::assemble(const FlexOptions& body, bool scrolls, int bottomPadding) {
    _scroller = scrolls ? new ScrollColumn(body) : nullptr;
    _body = scrolls ? &_scroller->content() : column(body, {});
    _actions = flow({.justify = Align::End}, {});
    // Shows where the rows pass out of sight, while there are more of them.
    auto* edge = new Surface({});
    edge->setFixedHeight(1);
    // Rows that scroll end above the bottom of the window, or of a dialog, even with nothing
    // beneath them: cut at that edge, they would read as the whole sheet, and the line above
    // would fall on the edge itself.
    auto* room = new QWidget;
    room->setFixedHeight(roomBelowScrollingRows);
    room->hide();
    if (scrolls) {
        const QScrollBar* bar = _scroller->verticalScrollBar();
        // The line keeps its height of 1 and changes only its colour, so the rows do not shift
        // when it comes or goes: in a range of 0 to 200 it shows at 150 and not at 200. The footer
        // and actions are filled after this is set up, so whether they are empty is asked at each
        // signal.
        const auto follow = [this, edge, room, bar] {
            edge->setDecoration(
                {.color = bar->value() < bar->maximum() ? colors::outlineVariant : QColor()});
            setShown(*room,
                     bar->maximum() > bar->minimum() && _footer->isEmpty() && _actions->isEmpty());
        };
        // `edge` is the context object, so Qt drops both connections when it is destroyed and
        // `follow` cannot draw on a deleted line.
        connect(bar, &QScrollBar::rangeChanged, edge, follow);
        connect(bar, &QScrollBar::valueChanged, edge, follow);
    }
    FlexItem top = _header;
    if (_headerColor.isValid()) {
        auto* band = new HeaderBand(_headerColor, _radius);
        band->setLayout(_header);
        setContentColor(*band, colors::onPrimary);
        top = band;
    }
    panel().setLayout(
        column({.padding = {0, 0, 0, bottomPadding}},
               {top, expanded(scrolls ? FlexItem(_scroller) : FlexItem(_body)), edge, room, _footer,
                column({.padding = {sidePadding, 8, sidePadding, 20}}, {_actions})}));
}

Button* Sheet::addAction(ButtonOptions options) {
    auto* button = new Button(std::move(options));
    _actions->addWidget(button);
    return button;
}

Button* Sheet::addAction(const QString& text, Callback onTap) {
    return addAction(
        {.text = text, .kind = ButtonKind::Text, .minWidth = 64, .onTap = std::move(onTap)});
}

Button* Sheet::addPrimaryAction(const QString& text, Callback onTap) {
    // A second call moves Enter to the new button, and the earlier one stays in the line as an
    // ordinary action.
    _primaryAction = addAction({.text = text, .onTap = std::move(onTap)});
    return _primaryAction;
}

Button* Sheet::addCancelAction() {
    Button* button = addAction({}, [this] { requestClose(); });
    ui().onLanguage(
        button, [button](const AppLocalizations& l10n) { button->setText(l10n.cancelButton()); });
    return button;
}

void Sheet::setTitle(const QString& title) {
    // An empty title hides its label instead of leaving a blank line. The same text names the
    // sheet for screen readers.
    _title->setTextOrHide(title);
    setAccessibleName(title);
}

void Sheet::addTitleAction(QWidget* button) {
    _titleRow->add(button);
}

IconButton* Sheet::addCloseTitleAction() {
    auto* close = new IconButton({.icon = Icon::Close,
                                  .color = _headerColor.isValid() ? colors::onPrimary : QColor(),
                                  .onTap = [this] { requestClose(); }});
    placeFocusLast(*close);
    addTitleAction(close);
    ui().onLanguage(
        close, [close](const AppLocalizations& l10n) { close->setTooltip(l10n.closeButton()); });
    return close;
}

int Sheet::headingHeight() const {
    // The header sits in the coloured band if there is one and otherwise in the panel itself, so
    // its bottom is mapped from whichever widget holds it. `bottomLeft` is the last row inside the
    // rectangle, hence the 1 added: a header 80 high from the top ends at row 79 and gives 80.
    const QWidget* holder = _header->parentWidget();
    return holder ? holder->mapTo(&panel(), _header->geometry().bottomLeft()).y() + 1 : 0;
}

QRect Sheet::restingPlace() const {
    if (_isDialog) {
        // A window 1000 wide allows 560, and a panel that asks for 450 gets 450. A window 400 wide
        // leaves 352, which also wins over the usual 360. Below 328 the least width holds and the
        // margins shrink.
        const int room =
            std::max(narrowestDialog, std::min(widestDialog, width() - 2 * dialogMargin));
        const int panelWidth =
            std::min(room, std::max(usualDialogWidth, panel().sizeHint().width()));
        const int panelHeight =
            std::min(naturalHeight(panel(), panelWidth), height() - 2 * dialogMargin);
        return centeredIn(rect(), QSizeF(panelWidth, panelHeight)).toRect();
    }
    const int panelWidth = std::min(width(), widestSheet);
    // In a window 800 high, a part of 0.92 with a radius of 28 gives a cap of 736 + 28 = 764. The
    // panel then starts at 800 + 28 - 764 = 64 and shows 736, with its lower corners out of sight.
    const int cap = qRound(height() * (_heights ? heightPart(panelWidth) : _maxHeight)) + _radius;
    const int panelHeight =
        _fillsHeight || _heights ? cap : std::min(cap, naturalHeight(panel(), panelWidth));
    return {(width() - panelWidth) / 2, height() + _radius - panelHeight, panelWidth, panelHeight};
}

// Needs `_heights` to be set. The content's height counts without the part below the window: 828
// with a radius of 28 in a window 1000 high needs 0.8, which replaces an opening of 0.7, while a
// need of 1.0 stops at a most of 0.9.
double Sheet::heightPart(int panelWidth) const {
    if (!_heights->opensToContent || _dragged || height() <= 0) {
        return _height;
    }
    const double needed =
        static_cast<double>(naturalHeight(panel(), panelWidth) - _radius) / height();
    return std::max(_height, std::min(needed, _heights->most));
}

QPoint Sheet::travel() const {
    // A sheet comes up from wholly below the window, while a dialog rises only a little.
    return {0, _isDialog ? 16 : panel().height()};
}

QWidget* Sheet::firstFocus() {
    // Opened by a click, a sheet keeps the focus itself, where Enter presses its primary action all
    // the same and the first Tab reaches its first row; opened by keyboard, its first row shows the
    // focus (see `LayerStack`).
    if (!_isDialog) {
        return nullptr;
    }
    if (_primaryAction && _primaryAction->isVisible() && _primaryAction->isEnabled()) {
        return _primaryAction;
    }
    // `value` gives null when the panel has nothing to focus.
    return focusStops(panel()).value(0);
}

void Sheet::keyPressEvent(QKeyEvent* event) {
    const bool isEnter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Once there is a primary action, Enter ends here even while the button cannot be pressed, and
    // does not reach the base class. Repeats of a held key are dropped, so the Enter that opened a
    // sheet does not also confirm it.
    if (!isEnter || !_primaryAction) {
        Popup::keyPressEvent(event);
    } else if (_primaryAction->isVisible() && _primaryAction->isAvailable() &&
               !_primaryAction->isBusy() && !event->isAutoRepeat()) {
        _primaryAction->click();
    }
}

Sheet& SheetHost::open(const SheetOptions& options) {
    // The sheet goes on the stack before it has any rows; the caller adds them through the
    // reference.
    return show(new Sheet(_window.ui(), options));
}

Sheet& SheetHost::openDialog(const DialogOptions& options) {
    return show(new Sheet(_window.ui(), options));
}

bool SheetHost::isShowing() const {
    // Looks at the top layer alone: under a layer of another kind, a popup does not count.
    return qobject_cast<Popup*>(_window.layers().top()) != nullptr;
}

QCoro::Task<> SheetHost::untilNoneShows() const {
    if (!isShowing()) {
        return readyTask();
    }
    // The promise lives in the connection, which goes with the layers: a waiter left then ends.
    const Promise<> cleared;
    LayerStack& layers = _window.layers();
    // Shared so that the lambda can hold the connection before `connect` has returned it, and can
    // end it at the first change that leaves no popup on top.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        QObject::connect(&layers, &LayerStack::changed, &layers, [this, cleared, connection] {
            if (!isShowing()) {
                cleared.resolve();
                QObject::disconnect(*connection);
            }
        });
    return cleared.task();
}

void SheetHost::push(Popup* popup) {
    // Kept out of the `show` template, so that the header can do with a forward declaration of
    // `KitWindow`.
    _window.layers().push(popup);
}

} // namespace orvel
