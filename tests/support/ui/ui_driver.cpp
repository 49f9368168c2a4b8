/*
 * Drives a window by finding what shows in it and sending mouse and key events to its native
 * window. Searches by name or class start from `showing`, which settles events and layouts first.
 * A click by name goes through `locate`, which yields a widget and perhaps a point in it, then
 * `reach`, which scrolls that into view and gives window coordinates. `_pointer` keeps the last
 * such point, so that a release lands where the last press or move went. Waits that must succeed
 * go through `require`, which throws.
 */
#include "support/ui/ui_driver.h"

#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/input/long_press.h"
#include "views/kit/kit_window.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/overlays/layer.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/snack_bar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDrag>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace orvel::test {
namespace {

// Shorter than the usual patience, since a mistyped name is the common cause.
constexpr std::chrono::seconds findingPatience{30};

// A widget without a `text` property yields an empty string here. Empty entries are dropped, so
// they don't turn up as blanks among the visible texts.
QStringList namesOf(const QWidget& widget) {
    QStringList names{widget.property("text").toString(), widget.accessibleName(),
                      widget.toolTip()};
    names.removeAll(QString());
    return names;
}

// Covers the whole model, rows scrolled out of view included. The position of a text in the result
// is its row number, which `locate` relies on.
QStringList rowTextsOf(const ListView& list) {
    QStringList texts;
    for (int row = 0; row < list.model()->rowCount(); ++row) {
        texts.append(list.model()->index(row, 0).data().toString());
    }
    return texts;
}

bool isGroup(const QWidget& widget) {
    const QAccessibleInterface* reading =
        QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&widget));
    return reading && reading->role() == QAccessible::Grouping;
}

/// Whether `name` is only what a reader hears `widget` called, as a group of controls that paints
/// nothing of its own: no text that the screen shows. A button that is inert is a group too, but
/// shows its name.
bool isOnlyAGroupsName(const QWidget& widget, const QString& name) {
    return isGroup(widget) && !qobject_cast<const QAbstractButton*>(&widget) &&
           widget.accessibleName() == name && widget.objectName() != name &&
           widget.property("text").toString() != name && widget.toolTip() != name;
}

} // namespace

// Motion goes off before the window shows, so nothing animates on the way in. The condition reads
// the native window, which is sure to exist only once `show` has run.
UiDriver::UiDriver(QWidget& window) : _window(window) {
    setMotionEnabled(window, false);
    window.show();
    window.activateWindow();
    require([&window] { return window.windowHandle()->isExposed() && window.isActiveWindow(); },
            u"an active window"_s);
}

// Laying out can post events of its own, which the second drain delivers.
void UiDriver::settle() const {
    drainEvents();
    settleLayouts();
    drainEvents();
}

// With a kit window, either the driven window itself or one inside it, only the top layer and the
// snack bars are searched, so that widgets on covered layers aren't found. Without one, the whole
// window is searched.
QList<QWidget*> UiDriver::showing() const {
    settle();
    auto* kit = qobject_cast<KitWindow*>(&_window);
    kit = kit ? kit : _window.findChild<KitWindow*>();
    QList<QWidget*> found;
    for (QWidget* root : kit ? QWidgetList{kit->layers().top(), kit->ui().snackBars.view()}
                             : QWidgetList{&_window}) {
        if (root) {
            found << root << root->findChildren<QWidget*>();
        }
    }
    found.removeIf([](const QWidget* widget) { return !widget->isVisible(); });
    // Sorts by the top edge in window coordinates. The sort is stable, so widgets at the same
    // height keep the order they were collected in, a root before its descendants.
    std::ranges::stable_sort(
        found, {}, [this](const QWidget* widget) { return widget->mapTo(&_window, QPoint()).y(); });
    return found;
}

QWidget* UiDriver::tryFind(const QString& name) const {
    // A layer or a group is named after what it holds, which is the better thing to find.
    const auto rank = [](const QWidget* widget) {
        if (qobject_cast<const QAbstractButton*>(widget)) {
            return 0;
        }
        // Lower ranks win: button 0, other focusable widget 1, plain widget 2, layer or group 3.
        // With a label "Save" at the top and a button "Save" below it, the button is found. The
        // button test comes first, so a button that reads as a group still ranks 0.
        return qobject_cast<const Layer*>(widget) || isGroup(*widget)
                   ? 3
                   : (widget->focusPolicy() != Qt::NoFocus ? 1 : 2);
    };
    QWidget* best = nullptr;
    for (QWidget* widget : showing()) {
        // Only a strictly better rank replaces the best so far, so among equals the topmost widget
        // stays.
        if ((widget->objectName() == name || namesOf(*widget).contains(name)) &&
            (!best || rank(widget) < rank(best))) {
            best = widget;
        }
    }
    return best;
}

QWidget& UiDriver::find(const QString& name) const {
    // Each search lets events run, so a second one might find it gone.
    QWidget* found = nullptr;
    require([&] { return (found = tryFind(name)) != nullptr; }, name);
    return *found;
}

bool UiDriver::shows(const QString& name) const {
    const QWidget* found = tryFind(name);
    // Groups rank last in `tryFind`, so getting one means that no button, field or label bears the
    // name. The rows of lists are then still tried.
    return (found && !isOnlyAGroupsName(*found, name)) ||
           std::ranges::any_of(all<ListView>(), [&](const ListView* list) {
               return rowTextsOf(*list).contains(name);
           });
}

bool UiDriver::waitFor(const QString& name) const {
    return waitUntil([&] { return shows(name); }, findingPatience);
}

bool UiDriver::waitForGone(const QString& name) const {
    return waitUntil([&] { return !shows(name); }, findingPatience);
}

QStringList UiDriver::visibleTexts() const {
    QStringList texts;
    for (const QWidget* widget : showing()) {
        const auto* list = qobject_cast<const ListView*>(widget);
        texts += list ? rowTextsOf(*list) : namesOf(*widget);
    }
    texts.removeDuplicates();
    return texts;
}

// The message lists the texts as they are after the wait has failed, such as: Did not find "Save"
// among: Cancel | Close.
void UiDriver::require(const std::function<bool()>& condition, const QString& what) const {
    if (!waitUntil(condition, findingPatience)) {
        throw std::runtime_error(
            u"Did not find \"%1\" among: %2"_s.arg(what, visibleTexts().join(u" | "))
                .toStdString());
    }
}

UiDriver::Spot UiDriver::locate(const QString& name) const {
    require([&] { return shows(name); }, name);
    if (QWidget* widget = tryFind(name)) {
        return {widget};
    }
    for (ListView* list : all<ListView>()) {
        // A row is aimed at through the viewport, with a point inside it. Scrolling comes before
        // `rowRect`, because the rectangle moves with the scroll position.
        if (const qsizetype row = rowTextsOf(*list).indexOf(name); row >= 0) {
            const QModelIndex index = list->model()->index(static_cast<int>(row), 0);
            list->scrollTo(index);
            return {list->viewport(), list->rowRect(index).center()};
        }
    }
    // Reached when the name showed during the wait but was gone by these searches, each of which
    // lets events run.
    throw std::runtime_error("It went away: " + name.toStdString());
}

// Walks all ancestors from the inside out, so that a widget in nested scrollers is brought into
// view in each. The point stays relative to the widget and is mapped to the window only at the
// end, after everything has scrolled.
QPoint UiDriver::reach(QWidget& widget, std::optional<QPoint> position) const {
    settleLayouts();
    const QPoint inside = position.value_or(widget.rect().center());
    for (QWidget* parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(parent);
        // Only what lies within the scrolled content counts: the area's own scroll bars are its
        // descendants too, but scrolling would not bring them nearer. If the point already shows,
        // nothing moves.
        if (area && area->widget()->isAncestorOf(&widget) &&
            !area->viewport()->rect().contains(widget.mapTo(area->viewport(), inside))) {
            area->ensureWidgetVisible(&widget);
        }
        auto* list = qobject_cast<ListView*>(parent);
        if (list && &widget != list->viewport() && list->viewport()->isAncestorOf(&widget)) {
            list->reveal(widget);
        }
    }
    return widget.mapTo(&_window, inside);
}

void UiDriver::clickWith(Qt::MouseButton button, const Spot& spot) const {
    _pointer = reach(*spot.widget, spot.position);
    QTest::mouseClick(_window.windowHandle(), button, {}, _pointer);
    settle();
}

void UiDriver::click(const QString& name) const {
    clickWith(Qt::LeftButton, locate(name));
}

void UiDriver::click(QWidget& widget, std::optional<QPoint> position) const {
    clickWith(Qt::LeftButton, {&widget, position});
}

void UiDriver::clickWhenReady(const QString& name) const {
    // The button is looked up afresh on each try, so one that appears late or is replaced
    // meanwhile is handled. A null or a widget that is no `ButtonBase` fails the cast and counts
    // as not ready.
    const auto isReady = [&] {
        const auto* button = dynamic_cast<ButtonBase*>(tryFind(name));
        return button && button->isEnabled() && !button->isBusy();
    };
    require(isReady, name);
    click(name);
}

void UiDriver::rightClick(const QString& name) const {
    clickWith(Qt::RightButton, locate(name));
}

void UiDriver::rightClick(QWidget& widget, std::optional<QPoint> position) const {
    clickWith(Qt::RightButton, {&widget, position});
}

void UiDriver::doubleClick(QWidget& widget, const std::function<void()>& between) const {
    // The point is worked out once, and `widget` isn't touched after the first click, which may
    // therefore destroy or move it.
    _pointer = reach(widget, std::nullopt);
    QWindow* window = _window.windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, {}, _pointer);
    // The click is put apart from the next one; a person's second press follows at once.
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    settle();
    if (between) {
        between();
    }
    QTest::mouseClick(window, Qt::LeftButton, {}, _pointer);
    settle();
}

void UiDriver::longPress(QWidget& widget, std::optional<QPoint> position) const {
    mouseDown(widget, position);
    // Timers fire in order, so this outlasts the recogniser's however busy the machine is.
    bool elapsed = false;
    // Multiplying first keeps the fraction in whole-number arithmetic: a delay of 500 ms would
    // give 600, while 6 / 5 alone is 1. The timer starts after the press has been settled.
    QTimer::singleShot(LongPressRecognizer::defaultDelay * 6 / 5, Qt::PreciseTimer,
                       [&elapsed] { elapsed = true; });
    require([&elapsed] { return elapsed; }, u"the end of a long press"_s);
    mouseUp();
}

void UiDriver::drag(QWidget& widget, QPoint from, QPoint to) const {
    constexpr int steps = 8;
    mouseDown(widget, from);
    const QPoint start = _pointer;
    for (int step = 1; step <= steps; ++step) {
        // Each point is reckoned from the window position of the press, so the path stays straight
        // even if `widget` moves along. From x 10 to x 90, the moves are at 10, 20 and so on up to
        // 80 past the start, the last exactly on `to`.
        mouseMove(_window, start + (to - from) * step / steps);
    }
    mouseUp();
}

void UiDriver::mouseDown(QWidget& widget, std::optional<QPoint> position) const {
    _pointer = reach(widget, position);
    QTest::mousePress(_window.windowHandle(), Qt::LeftButton, {}, _pointer);
    settle();
}

void UiDriver::mouseMove(QWidget& widget, QPoint position) const {
    // Unlike a press, a move doesn't scroll its target into view, which would shift the content
    // under a held button.
    _pointer = widget.mapTo(&_window, position);
    // A move can pick up selected text, whose drag runs an event loop of its own until the button
    // goes up, and so would never come back here.
    QTimer dropper;
    // The timer still fires inside the drag's own loop. A `QDrag` is a child of the widget it
    // started from, so finding one shows that a drag is running; otherwise the button is left
    // down.
    QObject::connect(&dropper, &QTimer::timeout, [this] {
        const auto widgets = QApplication::allWidgets();
        if (std::ranges::any_of(widgets, [](const QWidget* each) {
                return each->findChild<QDrag*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
            })) {
            QTest::mouseRelease(_window.windowHandle(), Qt::LeftButton, {}, _pointer);
        }
    });
    // Started before the move, since the move may not return until the button is released.
    dropper.start(100);
    QTest::mouseMove(_window.windowHandle(), _pointer);
    settle();
}

void UiDriver::mouseUp() const {
    QTest::mouseRelease(_window.windowHandle(), Qt::LeftButton, {}, _pointer);
    settle();
}

void UiDriver::type(const QString& text) const {
    settle();
    // Going by code points sends a character outside the basic plane, two units in a `QString`, as
    // one key event. Apart from Return and Space, the key is unknown and the text alone carries
    // the character.
    for (const char32_t character : text.toUcs4()) {
        const Qt::Key key = character == U'\n'
                                ? Qt::Key_Return
                                : (character == U' ' ? Qt::Key_Space : Qt::Key_unknown);
        QTest::sendKeyEvent(QTest::Click, _window.windowHandle(), key,
                            QString::fromUcs4(&character, 1), Qt::NoModifier);
    }
    settle();
}

void UiDriver::fill(QWidget& field, const QString& text) const {
    // A compound field hands its focus to an inner widget, so that one is clicked. Selecting all
    // and deleting comes before typing, so an empty `text` just clears the field.
    click(field.focusProxy() ? *field.focusProxy() : field);
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Backspace);
    type(text);
}

void UiDriver::press(Qt::Key key, Qt::KeyboardModifiers modifiers) const {
    settle();
    QTest::keyClick(_window.windowHandle(), key, modifiers);
    settle();
}

bool UiDriver::chooseByKeyboard(QWidget& button, const QString& item) const {
    button.setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    if (!waitFor(item)) {
        return false;
    }
    settle();
    // Focus is moved only after the opening has settled, so that events still pending from it
    // can't move it away before Return is pressed.
    find(item).setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    return true;
}

void UiDriver::resize(int width, int height) const {
    _window.resize(width, height);
    // Compares with the widget's own size, not the one asked for, since the widget's minimum and
    // maximum bound it: asked for 200 with a minimum of 360, both sides come to 360.
    require([this] { return _window.windowHandle()->size() == _window.size(); }, u"the new size"_s);
    settle();
}

void UiDriver::saveScreenshot(const QString& path) const {
    settle();
    if (!_window.grab().save(path)) {
        throw std::runtime_error("Could not write " + path.toStdString());
    }
}

} // namespace orvel::test
