/*
 * Places the recorder panel, the reference selector and the reference player, stacked in a narrow
 * window and side by side in a wide one. The player sits inside a lock, and the lock goes either
 * straight into the layout or into a scroll box with a height cap. Changes to the selector, the
 * player or the width go through arrange(), which empties the layout and fills it anew with the
 * same widgets. While locked, the player is dimmed and gets no mouse, touch, key or focus input,
 * and screen readers find nothing inside it.
 */
#include "screens/translate/recorder_reference_layout.h"

#include "screens/translate/reference_selector.h"
#include "services/translate/translate_references.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/surface.h"
#include "views/kit/layout/thin_scroll_bar.h"
#include "views/kit/theme/colors.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QResizeEvent>

namespace orvel {
namespace {

QWidget* faintDivider(Qt::Orientation orientation) {
    return divider(orientation, faded(colors::outlineVariant, 0.3));
}

/// What screen readers see of the lock: while locked, nothing of the player inside it.
class LockAccessibility final : public QAccessibleWidget {
public:
    explicit LockAccessibility(LockWhileRecording* lock)
        : QAccessibleWidget(lock, QAccessible::Grouping), _lock(lock) {}

    [[nodiscard]] int childCount() const override {
        // Must agree with child(): a count above 0 with null children would mislead a screen
        // reader.
        return _lock->isLocked() ? 0 : QAccessibleWidget::childCount();
    }
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        return _lock->isLocked() ? nullptr : QAccessibleWidget::child(index);
    }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = state.invisible || _lock->isLocked();
        return state;
    }

private:
    LockWhileRecording* _lock;
};

/// Takes the items out of a layout without deleting their widgets.
void empty(FlexLayout& layout) {
    // A nested layout is its own item, so `nested` and `item` are the same object and just one of
    // them may be deleted.
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QLayout* nested = item->layout()) {
            if (auto* flex = qobject_cast<FlexLayout*>(nested)) {
                empty(*flex);
            }
            delete nested;
        } else {
            delete item;
        }
    }
}

} // namespace

CappedScrollBox::CappedScrollBox() {
    // A scroll area asks for all the room by default; this one only for what it holds.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The keyboard stops at the controls inside, which scroll into view; the box itself would be
    // a stop without a ring.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new ThinScrollBar(*this));
    viewport()->setAutoFillBackground(false);
}

void CappedScrollBox::setCap(int cap) {
    if (_cap != cap) {
        // The cap feeds the size hints, so the parent layout has to be told to ask for them again.
        _cap = cap;
        updateGeometry();
    }
}

QSize CappedScrollBox::sizeHint() const {
    const QSize content = widget() ? widget()->sizeHint() : QSize();
    // With a cap of 300, content 500 high gives 300 and scrolls, while content 200 high gives 200.
    // The cap starts at 0, so the box has no height to ask for until setCap() is called.
    return {content.width(), std::min(content.height(), _cap)};
}

int CappedScrollBox::heightForWidth(int width) const {
    if (!widget()) {
        return 0;
    }
    // Content that wraps gets taller as it gets narrower, so its height for this width counts
    // before its plain size hint.
    const int content = widget()->hasHeightForWidth() ? widget()->heightForWidth(width)
                                                      : widget()->sizeHint().height();
    return std::min(content, _cap);
}

bool CappedScrollBox::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        // Passes the request on to the layout around the box, which would otherwise keep the old
        // height when the content changes.
        updateGeometry();
    }
    return QScrollArea::event(event);
}

LockWhileRecording::LockWhileRecording()
    : _layout(column({})), _opacity(this, 1, [this] { setOpacity(*this, _opacity.value()); }) {
    installAccessibleFactory(accessibleAs<LockWhileRecording, LockAccessibility>);
    setLayout(_layout);
}

void LockWhileRecording::setChild(QWidget* child) {
    if (_child == child) {
        return;
    }
    if (_child) {
        // Deletes the layout item alone. The widget goes through deleteLater(), so it survives
        // until control is back in the event loop, even when the replacement was started from one
        // of its own handlers.
        delete _layout->takeAt(0);
        _child->hide();
        _child->deleteLater();
    }
    _child = child;
    if (child) {
        _layout->add(expanded(child));
    }
}

void LockWhileRecording::setLocked(bool locked) {
    if (_locked == locked) {
        return;
    }
    _locked = locked;
    // Covers the mouse for the lock and everything inside it. Touch, keys and focus are stopped in
    // eventFilter().
    setAttribute(Qt::WA_TransparentForMouseEvents, locked);
    if (locked) {
        // A player that had the focus before the lock gets no new FocusIn that the filter could
        // catch, so the focus is taken away here.
        if (holds(QApplication::focusWidget())) {
            QApplication::focusWidget()->clearFocus();
        }
        // Installed on the application, the filter sees events for the widgets at every depth of
        // the player, including those created while it is locked.
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
    _opacity.animateTo(locked ? lockedOpacity : 1, motion::quick);
    // LockAccessibility now reports other children than before, so screen readers are told to read
    // them again.
    QAccessibleEvent changed(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&changed);
}

// True for the lock itself and for widgets below it; null and objects that aren't widgets give
// false.
bool LockWhileRecording::holds(QObject* object) const {
    for (auto* widget = qobject_cast<QWidget*>(object); widget; widget = widget->parentWidget()) {
        if (widget == this) {
            return true;
        }
    }
    return false;
}

void LockWhileRecording::passFocusOn(QWidget& entered, Qt::FocusReason reason) {
    // Tabbing steps over the locked player, so that the keyboard never loses the focus.
    const bool forward = reason == Qt::TabFocusReason;
    if (forward || reason == Qt::BacktabFocusReason) {
        // The focus chain is a ring, so the walk ends when it comes back to `entered`. Reaching
        // null or the start means no other stop was found, and the focus is cleared.
        for (QWidget* next = forward ? entered.nextInFocusChain() : entered.previousInFocusChain();
             next && next != &entered;
             next = forward ? next->nextInFocusChain() : next->previousInFocusChain()) {
            // Accepts a widget outside the lock in the same window that Tab could really stop at;
            // hidden or disabled ones are passed over.
            if (!holds(next) && next->window() == entered.window() && next->isVisible() &&
                next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(reason);
                return;
            }
        }
    }
    entered.clearFocus();
}

bool LockWhileRecording::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::FocusIn:
    case QEvent::TouchBegin:
        if (holds(watched)) {
            if (event->type() == QEvent::FocusIn) {
                // The cast holds because holds() is true for widgets alone.
                passFocusOn(*static_cast<QWidget*>(watched),
                            static_cast<QFocusEvent*>(event)->reason());
            }
            // Stops the event before the player sees it. Events for widgets outside the lock go on
            // as usual, so the recorder keeps its keys.
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

RecorderReferenceLayout::RecorderReferenceLayout(QWidget* panel, ReferenceSelector* selector)
    : _panel(panel),
      _selector(selector),
      _lock(new LockWhileRecording),
      _playerScroll(new CappedScrollBox),
      _topDivider(faintDivider(Qt::Horizontal)),
      _sideDivider(faintDivider(Qt::Vertical)),
      _layout(column({})) {
    _playerScroll->setObjectName("reference-player-box");
    // Whatever the arrangement leaves out stays owned here.
    for (QWidget* part : {_panel, static_cast<QWidget*>(_selector), static_cast<QWidget*>(_lock),
                          static_cast<QWidget*>(_playerScroll), _topDivider, _sideDivider}) {
        part->setParent(this);
    }
    setLayout(_layout);
    // Together with the filter that setPlayer() puts on the player, this catches layout requests
    // from both levels.
    _lock->installEventFilter(this);
    arrange();
}

void RecorderReferenceLayout::setSelectorShown(bool shown) {
    if (_selectorShown != shown) {
        _selectorShown = shown;
        arrange();
    }
}

void RecorderReferenceLayout::setPlayer(QWidget* player, bool fillsPane) {
    // Done before setChild(), which schedules the earlier player for deletion. Passing the same
    // player again keeps it and its filter.
    if (QWidget* earlier = _lock->child(); earlier && earlier != player) {
        earlier->removeEventFilter(this);
    }
    _lock->setChild(player);
    if (player) {
        player->installEventFilter(this);
    }
    const bool hasPlayer = player != nullptr;
    // Swapping one player for another with the same `fillsPane` needs no new arrangement, since
    // the lock that holds it stays in place.
    if (hasPlayer != _hasPlayer || fillsPane != _fillsPane) {
        _hasPlayer = hasPlayer;
        _fillsPane = fillsPane;
        arrange();
    }
}

void RecorderReferenceLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // At 719 px the parts are stacked, at 720 px they stand side by side. `_landscape` is set
    // before the signal, so a receiver that asks isLandscape() gets the new answer.
    if (const bool landscape = width() >= landscapeWidth; landscape != _landscape) {
        // The host fits the player to its new place first, so that it is laid out once.
        _landscape = landscape;
        emit orientationChanged();
        arrange();
    }
    // In a stack the cap depends on the height, so it is renewed even when the orientation stays.
    capPlayerHeight();
}

void RecorderReferenceLayout::capPlayerHeight() {
    // The wide arrangement sets its own cap in fill(), which must not be overwritten here.
    if (_landscape) {
        return;
    }
    // The box hugs the card, up to the cap, and the card scrolls inside it beyond that.
    _playerScroll->setCap(referenceHeightCapForStack(_selectorShown, height()));
}

bool RecorderReferenceLayout::eventFilter(QObject* watched, QEvent* event) {
    // A card that grows or shrinks inside the box says so to nobody outside it: lay out again
    // once it has settled.
    if (event->type() == QEvent::LayoutRequest && !_relayoutPending) {
        _relayoutPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                _relayoutPending = false;
                // Cached sizes are dropped first, or setGeometry() could lay out with the card's
                // old height.
                _layout->invalidate();
                _layout->setGeometry(rect());
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void RecorderReferenceLayout::arrange() {
    fill();
    // A change of arrangement inside a resize must show in the same frame.
    _layout->setGeometry(rect());
}

void RecorderReferenceLayout::fill() {
    // Read again here because the constructor arranges before any resize event has set it.
    _landscape = width() >= landscapeWidth;
    empty(*_layout);
    // A scroll area owns its widget, so the lock is taken out and given back to this widget before
    // it is placed anew, either in the box or directly in the pane.
    if (QWidget* held = _playerScroll->takeWidget()) {
        held->setParent(this);
    }
    _selector->setVisible(_selectorShown);
    _lock->setVisible(_hasPlayer);

    if (_landscape && !_hasPlayer) {
        _topDivider->hide();
        _sideDivider->hide();
        _playerScroll->hide();
        _layout->setOrientation(Qt::Horizontal);
        FlexItem whole = expanded(_panel);
        whole.align = Align::Fill;
        _layout->add(whole);
        return;
    }
    if (_landscape) {
        _topDivider->hide();
        _sideDivider->show();
        _layout->setOrientation(Qt::Horizontal);
        FlexLayout* pane = column({});
        pane->add(_selectorShown ? _selector : nullptr);
        // A player that fills the pane brings its own use of the height and goes in without the
        // scroll box.
        if (_fillsPane) {
            _playerScroll->hide();
            pane->add(expanded(_lock));
        } else {
            _playerScroll->show();
            // Lifts the cap left over from a stacked arrangement; here the height of the pane is
            // the limit.
            _playerScroll->setCap(QWIDGETSIZE_MAX);
            _playerScroll->setWidget(_lock);
            pane->add(expanded(_playerScroll));
        }
        // The two sides share the width 4 to 6, so about 1000 px gives the player some 400 and the
        // recorder some 600.
        FlexItem left = expanded(pane, 4);
        left.align = Align::Fill;
        FlexItem line = _sideDivider;
        line.align = Align::Fill;
        FlexItem right = expanded(_panel, 6);
        right.align = Align::Fill;
        _layout->add(left);
        _layout->add(line);
        _layout->add(right);
        return;
    }
    _sideDivider->hide();
    _topDivider->show();
    _layout->setOrientation(Qt::Vertical);
    _layout->add(_selectorShown ? _selector : nullptr);
    if (_hasPlayer) {
        _playerScroll->show();
        _playerScroll->setWidget(_lock);
        // Added without expanding, so the box keeps to its capped height and the recorder below
        // takes the rest.
        _layout->add(_playerScroll);
    } else {
        _playerScroll->hide();
    }
    _layout->add(_topDivider);
    _layout->add(expanded(_panel));
    // Replaces the unlimited cap that a wide arrangement may have left, now that the selector's
    // state is settled.
    capPlayerHeight();
}

} // namespace orvel
