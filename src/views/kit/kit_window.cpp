#include "views/kit/kit_window.h"

#include "views/kit/input/drag_scrolling.h"
#include "views/kit/layout/thin_scroll_bar.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/page.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/kit/overlays/tooltip.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QWindow>

#include <utility>

namespace orvel {

namespace {

constexpr QSize openingSize{1100, 760};
constexpr QSize leastSize{360, 560};

QPalette kitPalette() {
    QPalette palette(colors::surfaceContainerHigh, colors::surface);
    palette.setColor(QPalette::WindowText, colors::onSurface);
    palette.setColor(QPalette::Text, colors::onSurface);
    palette.setColor(QPalette::Disabled, QPalette::Text, colors::disabledContent);
    palette.setColor(QPalette::PlaceholderText, colors::outline);
    palette.setColor(QPalette::Base, colors::surface);
    palette.setColor(QPalette::Highlight, colors::primaryContainer);
    palette.setColor(QPalette::HighlightedText, colors::onSurface);
    palette.setColor(QPalette::Link, colors::primary);
    return palette;
}

/// Scrolls the window's layers where the screen is too small for them. A turn of the wheel that
/// moves nothing is left to whoever else wants it, as it was before the window had one.
class WindowBody final : public QScrollArea {
public:
    explicit WindowBody(QWidget* window) : QScrollArea(window) {
        new ThinScrollBar(*this);
        setWidgetResizable(true);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void wheelEvent(QWheelEvent* event) override {
        const int before = verticalScrollBar()->value();
        QScrollArea::wheelEvent(event);
        event->setAccepted(verticalScrollBar()->value() != before);
    }
};

bool isBackKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Escape || event.key() == Qt::Key_Back ||
           (event.key() == Qt::Key_Left && event.modifiers() == Qt::AltModifier);
}

/// Keys that move the focus or act on what has it: whoever presses them steers by keyboard, and
/// must see where the focus is, even where the key moved it by code (Enter going on to the next
/// step) rather than as a Tab does. Typing into a field shows nothing new.
bool steersByKeyboard(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return isBackKey(event);
    }
}

/// Focus rings are for those who steer by keyboard. The control that has the focus shows or hides
/// its ring at once, also when the key moves nothing, so that the first arrow shows where it is.
void showFocusRings(QWidget& window, bool shown) {
    if (window.testAttribute(Qt::WA_KeyboardFocusChange) == shown) {
        return;
    }
    window.setAttribute(Qt::WA_KeyboardFocusChange, shown);
    if (QWidget* focused = window.focusWidget()) {
        focused->update();
    }
}

} // namespace

KitWindow::KitWindow(Localization& localization)
    : _localization(localization),
      _body(new WindowBody(this)),
      _layers(new LayerStack(this)),
      _snackBars(new SnackBarHost(this)),
      _tooltip(new Tooltip(this)),
      _sheets(std::make_unique<SheetHost>(*this)),
      _pages(std::make_unique<PageStack>(*this)),
      _dragScrolling(std::make_unique<DragScrolling>(*this)) {
    setPalette(kitPalette());
    setAutoFillBackground(true);
    _body->setWidget(_layers);
    resize(openingSize);
    fitToScreen();
    ui().onLanguage(this, [this](const AppLocalizations& l10n) {
        const bool traditional =
            QLocale(l10n.localeName()).script() == QLocale::TraditionalHanScript;
        if (setHanShapes(traditional ? HanShapes::traditional : HanShapes::simplified)) {
            tellFontsChanged();
        }
        setFont(type::bodyMedium.font());
        setLayoutDirection(l10n.layoutDirection());
    });
    qApp->installEventFilter(this);
}

void KitWindow::tellFontsChanged() {
    // Texts laid out in the fonts of their styles keep them until they are told, as of a new
    // application font; pieces in other windows, such as a menu, too.
    QEvent changed(QEvent::ApplicationFontChange);
    for (QWidget* widget : QApplication::allWidgets()) {
        QCoreApplication::sendEvent(widget, &changed);
    }
}

KitWindow::~KitWindow() {
    qApp->removeEventFilter(this);
    // Views may use their `Ui` until the end, so they go before the hosts do.
    _layers->destroyAll();
}

Ui KitWindow::ui() const {
    return {_localization, *_sheets, *_snackBars, *_pages};
}

KitWindow* KitWindow::around(const QWidget& widget) {
    for (QWidget* parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* window = qobject_cast<KitWindow*>(parent)) {
            return window;
        }
    }
    return nullptr;
}

bool KitWindow::keyboardSteeredBeforePress(const QWidget& widget) {
    const KitWindow* window = around(widget);
    return window && window->_keyboardSteeredBeforePress;
}

bool KitWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return watched == window()->windowHandle() &&
               filterMouse(*static_cast<QMouseEvent*>(event));
    case QEvent::KeyPress:
    case QEvent::ToolTip:
    case QEvent::Wheel:
    case QEvent::Leave: {
        auto* child = qobject_cast<QWidget*>(watched);
        return child && isAncestorOf(child) && filterForChild(*child, *event);
    }
    default:
        return false;
    }
}

bool KitWindow::filterMouse(const QMouseEvent& event) {
    if (event.type() == QEvent::MouseButtonDblClick) {
        return secondPressSlipped();
    }
    if (event.type() == QEvent::MouseButtonPress) {
        _pressedBefore = std::exchange(_pressedLast, window()->childAt(event.position().toPoint()));
        _tooltip->hide();
        _keyboardSteeredBeforePress = window()->testAttribute(Qt::WA_KeyboardFocusChange);
        showFocusRings(*window(), false);
        if (event.button() == Qt::BackButton) {
            _layers->goBack();
        }
    }
    return event.button() == Qt::BackButton || _dragScrolling->handle(event);
}

bool KitWindow::secondPressSlipped() const {
    // Qt makes a double click of two quick presses in one place, whatever they land on. When the
    // first closed a sheet or turned a page, the second lands on a control that the user never
    // saw there, such as a tab under a sheet's Save button, and would press it.
    const QWidget* first = _pressedBefore;
    const QWidget* second = _pressedLast;
    return first == nullptr || second == nullptr ||
           !(first == second || first->isAncestorOf(second) || second->isAncestorOf(first));
}

bool KitWindow::filterForChild(QWidget& child, const QEvent& event) {
    if (event.type() == QEvent::ToolTip) {
        _tooltip->showFor(child, child.rect(), child.toolTip());
        return !child.toolTip().isEmpty();
    }
    _tooltip->hide();
    const int key =
        event.type() == QEvent::KeyPress ? static_cast<const QKeyEvent&>(event).key() : 0;
    if (key != 0 && steersByKeyboard(static_cast<const QKeyEvent&>(event))) {
        showFocusRings(*window(), true);
    }
    // Shift+F10 opens the menu of what has the focus, as the Menu key does.
    if (key == Qt::Key_F10 &&
        static_cast<const QKeyEvent&>(event).modifiers() == Qt::ShiftModifier) {
        const QPoint centre = child.rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, centre, child.mapToGlobal(centre));
        QCoreApplication::sendEvent(&child, &menu);
        return menu.isAccepted();
    }
    // Whatever scrolls would take Alt+Left for a plain arrow key.
    if (key == Qt::Key_Left && isBackKey(static_cast<const QKeyEvent&>(event))) {
        if (!static_cast<const QKeyEvent&>(event).isAutoRepeat()) {
            _layers->goBack();
        }
        return true;
    }
    return false;
}

bool KitWindow::focusNextPrevChild(bool next) {
    return _layers->focusNextPrevChild(next);
}

void KitWindow::keyPressEvent(QKeyEvent* event) {
    if (!isBackKey(*event)) {
        QWidget::keyPressEvent(event);
    } else if (!event->isAutoRepeat()) {
        showFocusRings(*window(), true);
        _layers->goBack();
    }
}

void KitWindow::resizeEvent(QResizeEvent*) {
    _body->setGeometry(rect());
    _snackBars->place();
    fitOnceFramed();
}

void KitWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        fitToScreen();
    }
}

void KitWindow::moveEvent(QMoveEvent*) {
    fitOnceFramed();
}

void KitWindow::fitOnceFramed() {
    // The desktop draws its frame round the window only after it shows, and the frame must fit
    // on the screen as well.
    if (_awaitsFrame && isVisible() && windowHandle() && !windowHandle()->frameMargins().isNull()) {
        _awaitsFrame = false;
        fitToScreen();
    }
}

void KitWindow::fitToScreen() {
    const QScreen* shown = screen();
    if (!shown) {
        return;
    }
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QRect room = shown->availableGeometry().marginsRemoved(frame);
    setMinimumSize(leastSize.boundedTo(room.size()));
    if (isMaximized() || isFullScreen()) {
        return;
    }
    resize(size().boundedTo(room.size()));
    const QRect area = shown->availableGeometry();
    const QRect outer(frameGeometry().topLeft(), size().grownBy(frame));
    if (isVisible() && !area.contains(outer)) {
        move(std::clamp(outer.x(), area.left(), area.right() - outer.width() + 1),
             std::clamp(outer.y(), area.top(), area.bottom() - outer.height() + 1));
    }
}

} // namespace orvel
