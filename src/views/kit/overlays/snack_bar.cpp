#include "views/kit/overlays/snack_bar.h"

#include "platform/desktop/secret_mime_data.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/surface.h"
#include "views/kit/overlays/afterimage.h"
#include "views/kit/overlays/popup.h"
#include "views/kit/ui.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>

namespace orvel {

namespace {
constexpr int margin = 12;
constexpr int leastWidth = 344;
constexpr int mostWidth = 600;
constexpr int rise = 16;

/// Where `widget` shows in `window`, without what the widgets around it cut off, as the part of a
/// scrolled column that lies out of view.
QRect shownPart(const QWidget& widget, const QWidget& window) {
    QRect part(widget.mapTo(&window, QPoint()), widget.size());
    for (const QWidget* around = widget.parentWidget(); around && around != &window;
         around = around->parentWidget()) {
        part &= QRect(around->mapTo(&window, QPoint()), around->size());
    }
    return part;
}

/// A bar with an action or an ending of its own is never the same as another.
bool isSameMessage(const SnackBar& queued, const SnackBar& bar) {
    const auto isPlain = [](const SnackBar& b) {
        return b.actionLabel.isEmpty() && !b.onAction && !b.onEnd;
    };
    return isPlain(queued) && isPlain(bar) && queued.text == bar.text && queued.icon == bar.icon &&
           queued.duration == bar.duration && queued.hasCloseIcon == bar.hasCloseIcon &&
           queued.isError == bar.isError && queued.color == bar.color;
}
} // namespace

SnackBarHost::SnackBarHost(QWidget* window)
    : QObject(window), _window(window), _entrance(window, 1, [this] { place(); }) {
    _timeout.setSingleShot(true);
    connect(&_timeout, &QTimer::timeout, this, [this] { end(SnackBarEnd::TimedOut); });
}

void SnackBarHost::show(SnackBar bar) {
    // A message that comes again right after itself, such as one failure for each of many files,
    // would otherwise cover the bottom of the window long after it was read. One that comes again
    // after another is news: a failure after a success of the same thing.
    const bool isRepeat = !_queue.empty() && isSameMessage(_queue.back().bar, bar);
    if (!bar.text.isEmpty() && !isRepeat) {
        const bool hasOwner = !bar.owner.isNull();
        _queue.push_back({std::move(bar), hasOwner});
        showNext();
    }
}

void SnackBarHost::clear() {
    if (_queue.empty()) {
        return;
    }
    const std::deque<Entry> waiting(std::next(_queue.begin()), _queue.end());
    _queue.resize(1);
    end(SnackBarEnd::Dismissed);
    for (const auto& entry : waiting) {
        if (entry.bar.onEnd && !entry.isOrphan()) {
            entry.bar.onEnd(SnackBarEnd::Dismissed);
        }
    }
}

bool SnackBarHost::focusAction() {
    if (!_view || !_action || !_action->isVisibleTo(_view)) {
        return false;
    }
    _focusReturn = QApplication::focusWidget();
    focusStop(*_action, Qt::OtherFocusReason);
    return true;
}

QString SnackBarHost::currentText() const {
    return _view ? _queue.front().bar.text : QString();
}

void SnackBarHost::showNext() {
    // Nothing would end a bar that waits for a tap on a screen that is gone.
    while (!_view && !_queue.empty() && _queue.front().waitsForOwner() &&
           _queue.front().isOrphan()) {
        _queue.pop_front();
    }
    if (_view || _queue.empty()) {
        return;
    }
    const Entry& front = _queue.front();
    _view = buildView(front);
    if (front.waitsForOwner()) {
        connect(front.bar.owner, &QObject::destroyed, _view, [this, view = _view] {
            if (_view == view) {
                end(SnackBarEnd::Dismissed);
            }
        });
    }
    _view->setParent(_window);
    _view->show();
    announceAlert(*_view);
    _entrance.jumpTo(0);
    _entrance.animateTo(1);
    if (const auto duration = front.bar.duration; duration != SnackBar::untilDismissed) {
        _timeout.start(duration);
    }
    if (front.bar.focusesAction && mayTakeKeyboard()) {
        focusAction();
    }
    emit currentChanged();
}

bool SnackBarHost::mayTakeKeyboard() const {
    const QWidget* focused = QApplication::focusWidget();
    const bool isTyping = focused && focused->testAttribute(Qt::WA_InputMethodEnabled);
    return _window->testAttribute(Qt::WA_KeyboardFocusChange) && !isTyping && !topPanelPlace();
}

void SnackBarHost::end(SnackBarEnd reason) {
    if (!_view) {
        return;
    }
    _timeout.stop();
    // Hidden with the keyboard on it, the bar would hand it to the next control of the window.
    if (const QPointer<QWidget> back = std::exchange(_focusReturn, nullptr);
        back && back->isVisible() && back->isEnabled() &&
        _view->isAncestorOf(QApplication::focusWidget())) {
        focusStop(*back, Qt::OtherFocusReason);
    }
    _action.clear();
    leaveAfterimage(*_window, *_view);
    _view->hide();
    std::exchange(_view, nullptr)->deleteLater();
    const Entry ended = std::move(_queue.front());
    _queue.pop_front();
    showNext();
    if (!_view) {
        emit currentChanged();
    }
    if (reason == SnackBarEnd::Action && ended.bar.onAction && !ended.isOrphan()) {
        ended.bar.onAction();
    }
    if (ended.bar.onEnd && !ended.isOrphan()) {
        ended.bar.onEnd(reason);
    }
}

QWidget* SnackBarHost::buildView(const Entry& entry) {
    const SnackBar& bar = entry.bar;
    const QColor fill = bar.isError ? colors::error : colorOr(bar.color, colors::inverseSurface);
    const bool isPlain = fill == colors::inverseSurface;
    const QColor content = isPlain ? colors::onInverseSurface : colors::white;

    auto* line = row(
        {.padding = {16, 0, 8, 0}},
        {bar.icon == Icon::None ? nullptr : padded({0, 0, 12, 0}, iconView(bar.icon, 20, content)),
         expanded(padded({0, 14, 8, 14}, label(bar.text, type::bodyMedium.colored(content), 8)))});
    if (!bar.actionLabel.isEmpty() && !entry.isOrphan()) {
        auto* action = line->add<Button>({.text = bar.actionLabel,
                                          .kind = ButtonKind::Text,
                                          .color = isPlain ? colors::inversePrimary : content,
                                          .onTap = [this] { end(SnackBarEnd::Action); }});
        if (bar.owner) {
            connect(bar.owner, &QObject::destroyed, action, &QWidget::hide);
        }
        _action = action;
    }
    if (bar.hasCloseIcon) {
        auto* close = line->add<IconButton>(
            {.icon = Icon::Close, .color = content, .iconSize = 20, .size = 40, .onTap = [this] {
                 hideCurrent();
             }});
        onLanguageOnceShown(close, [close](const AppLocalizations& l10n) {
            close->setTooltip(l10n.closeButton());
        });
    }
    auto* view = new Surface({.color = fill, .radius = 8}, line);
    makeAlert(*view, bar.text);
    // A bar that offers nothing to tap must not get in the way of what lies under it.
    view->setAttribute(Qt::WA_TransparentForMouseEvents, view->findChild<Pressable*>() == nullptr);
    return view;
}

void SnackBarHost::keepAbove(QWidget* bar) {
    watch(_floors, bar);
}

void SnackBarHost::keepBelow(QWidget* banner) {
    watch(_ceilings, banner);
}

void SnackBarHost::keepClearOf(QWidget* panel) {
    watch(_panels, panel);
}

void SnackBarHost::keepClearOfText(QWidget* text) {
    watch(_texts, text);
}

void SnackBarHost::watch(QList<QPointer<QWidget>>& widgets, QWidget* widget) {
    widgets.removeIf([](const QPointer<QWidget>& shown) { return shown.isNull(); });
    widgets.append(widget);
    widget->installEventFilter(this);
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
    // A bar that showed while a page hid the floor must rise when the floor comes back.
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        place();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

std::optional<SnackBarHost::PanelPlace> SnackBarHost::topPanelPlace() const {
    // The panel on top is the one whose buttons show; it is judged where it comes to rest, so
    // that a bar holds still while the panel rises, falls or is dragged.
    const Popup* top = nullptr;
    for (const QPointer<QWidget>& panel : _panels) {
        const auto* popup = panel ? qobject_cast<const Popup*>(panel->parentWidget()) : nullptr;
        if (popup && panel->isVisible() &&
            (!top ||
             (top->parent() == popup->parent() && popup->parent()->children().indexOf(popup) >
                                                      top->parent()->children().indexOf(top)))) {
            top = popup;
        }
    }
    if (!top) {
        return std::nullopt;
    }
    const QRect place = top->panelRestingPlace();
    return PanelPlace{.panel = QRect(top->mapTo(_window, place.topLeft()), place.size()),
                      .headingHeight = top->headingHeight()};
}

int SnackBarHost::topClearOfTexts(QRect place, int highest) const {
    // Each rise is above a text the bar covered, so the bar only ever rises, and stops where it
    // covers none or would pass `highest`.
    for (bool rose = true; rose;) {
        rose = false;
        for (const QPointer<QWidget>& text : _texts) {
            if (!text || !text->isVisible()) {
                continue;
            }
            const QRect shown = shownPart(*text, *_window);
            const int above = shown.top() - margin - place.height();
            if (place.intersects(shown) && above >= highest) {
                place.moveTop(above);
                rose = true;
            }
        }
    }
    return place.top();
}

void SnackBarHost::place() {
    if (!_view) {
        return;
    }
    const int width = std::min({std::max(_view->sizeHint().width(), leastWidth), mostWidth,
                                _window->width() - 2 * margin});
    const int height = naturalHeight(*_view, width);
    int floor = _window->height();
    for (const QPointer<QWidget>& bar : std::as_const(_floors)) {
        if (bar && bar->isVisible()) {
            floor = std::min(floor, bar->mapTo(_window, QPoint()).y());
        }
    }
    int ceiling = 0;
    for (const QPointer<QWidget>& banner : std::as_const(_ceilings)) {
        if (banner && banner->isVisible()) {
            ceiling = std::max(ceiling, banner->mapTo(_window, QPoint(0, banner->height())).y());
        }
    }
    const int left = (_window->width() - width) / 2;
    int top = floor - margin - height;
    // A sheet's or dialog's buttons are at its foot, and its heading says what it is. Where there
    // is no room above the panel, the bar rests under the heading, over the panel's content rather
    // than its buttons or the warnings at the top of the window.
    if (const std::optional<PanelPlace> panel = topPanelPlace();
        panel && QRect(left, top, width, height).intersects(panel->panel)) {
        const int abovePanel = panel->panel.top() - margin - height;
        const int underHeading = panel->panel.top() + panel->headingHeight + margin;
        top = std::min(top, abovePanel >= ceiling + margin
                                ? abovePanel
                                : std::max(underHeading, ceiling + margin));
    } else if (!panel) {
        top = topClearOfTexts(QRect(left, top, width, height), ceiling + margin);
    }
    _view->setGeometry(left, top + qRound(rise * (1 - _entrance.value())), width, height);
    setOpacity(*_view, _entrance.value());
}

void copyToClipboard(const Ui& ui, const QString& text, const QString& message) {
    QGuiApplication::clipboard()->setText(text);
    ui.snackBars.show(message.isEmpty() ? ui.l10n().copiedToClipboard() : message);
}

void copySecretToClipboard(const Ui& ui, const QString& text, const QString& message) {
    QGuiApplication::clipboard()->setMimeData(secretMimeData(text).release());
    ui.snackBars.show(message);
}

void forgetCopiedText() {
    if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard->ownsClipboard()) {
        clipboard->clear();
    }
}

} // namespace orvel
