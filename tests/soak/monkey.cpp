/*
 * Plays a restless user on the application's window. Each call of `move` draws one gesture by
 * weight, prints its name and runs it. The pointer gestures mostly get their place from `aim`,
 * which prefers enabled widgets that look ready for input, while other moves type, press keys or
 * change the window, language or lifecycle. Names and details are printed and flushed before the
 * action, so after a crash the output ends with what led to it.
 */
#include "soak/monkey.h"

#include "app/main_window.h"
#include "l10n/ui_locale.h"
#include "providers/settings/settings_store.h"
#include "support/app/test_app.h"
#include "views/context/app_lifecycle.h"
#include "views/kit/theme/motion.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <iostream>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// Mixes plausible entries with awkward ones: blanks, a number too large for 32 bits, right-to-left
// text, joined emoji, markup with a placeholder, path characters and an 80-character line.
QStringList texts() {
    return {u"Neema"_s,
            u"a"_s,
            u"3"_s,
            u"16"_s,
            u"0"_s,
            u"-1"_s,
            u"999999999999"_s,
            u"John 3:16"_s,
            u"Mark 1:1-8"_s,
            u"   "_s,
            u"yes\n"_s,
            u"one\ntwo\n"_s,
            u"نعمة الله"_s,
            u"ພຣະຄຸນ"_s,
            u"恩典"_s,
            u"👨‍👩‍👧🙏"_s,
            u"<b>%1</b>&"_s,
            u"../../x\\:*?"_s,
            u"'; --([{"_s,
            u"long "_s.repeated(16)};
}

// Split at spaces, so a key name must not contain one.
QStringList keys() {
    return u"Tab Tab Shift+Backtab Return Space Left Right Up Down Home End PgDown Backspace Del "
           "Menu Alt+Left Shift+Left Shift+Right Ctrl+A Ctrl+X Ctrl+V Ctrl+Z Ctrl+Return"_s.split(
               u' ');
}

void say(const QString& text) {
    std::cout << qUtf8Printable(text) << std::endl;
}

QString describe(const QWidget& widget) {
    return u"%1 \"%2\""_s.arg(QLatin1StringView(widget.metaObject()->className()),
                              (widget.property("text").toString() + widget.toolTip()).left(40));
}

// Mouse tracking or a cursor of its own also counts, which catches widgets that react to the
// pointer without taking the focus.
bool takesInput(const QWidget& widget) {
    return widget.focusPolicy() != Qt::NoFocus || widget.hasMouseTracking() ||
           widget.testAttribute(Qt::WA_SetCursor) || qobject_cast<const QAbstractButton*>(&widget);
}

} // namespace

void Monkey::move() {
    struct Move {
        int weight;
        const char* name;
        void (Monkey::*make)();
    };
    // Weights are shares of their sum, now 1000, so a click comes up in 48 % of moves. Adding an
    // entry lowers the share of the others.
    static constexpr Move moves[] = {
        {480, "click", &Monkey::click},
        {40, "click twice", &Monkey::clickTwice},
        {50, "right click", &Monkey::rightClick},
        {25, "long press", &Monkey::longPress},
        {60, "drag", &Monkey::drag},
        {15, "interrupt a drag", &Monkey::interruptDrag},
        {30, "scroll", &Monkey::scroll},
        {70, "type", &Monkey::type},
        {100, "press", &Monkey::pressKey},
        {35, "go back", &Monkey::goBack},
        {50, "wait", &Monkey::wait},
        {15, "resize", &Monkey::resize},
        {12, "change the language", &Monkey::changeLanguage},
        {6, "switch motion", &Monkey::switchMotion},
        {6, "come and go", &Monkey::comeAndGo},
        {3, "close", &Monkey::close},
        {3, "restart", &Monkey::restart},
    };
    int roll =
        _dice.between(1, std::transform_reduce(std::begin(moves), std::end(moves), 0, std::plus(),
                                               [](const Move& move) { return move.weight; }));
    // The predicate lowers `roll` as it goes, which relies on the moves being visited in order,
    // once each. A roll of 530 becomes 50, then 10, then -40, and picks "right click". As the roll
    // never exceeds the sum, a move is always found.
    const Move& chosen =
        *std::ranges::find_if(moves, [&](const Move& move) { return (roll -= move.weight) <= 0; });
    std::cout << chosen.name << std::endl;
    (this->*chosen.make)();
}

QWidget& Monkey::window() const {
    return _app.window();
}

// The area must not be empty, as its right edge would then lie before its left. A `QRect` ends one
// pixel short of left plus width, so a width of 600 from -300 gives -300 to 299.
QPoint Monkey::pointIn(const QRect& area) {
    return {_dice.between(area.left(), area.right()), _dice.between(area.top(), area.bottom())};
}

QPoint Monkey::aim() {
    QList<QWidget*> widgets = _app->all<QWidget>();
    // Now and then plain labels and containers stay in the draw too; disabled widgets never do.
    const bool wantsControl = !_dice.oneIn(5);
    widgets.removeIf([&](const QWidget* widget) {
        return !widget->isEnabled() || (wantsControl && !takesInput(*widget));
    });
    if (!widgets.isEmpty() && !_dice.oneIn(20)) {
        const QWidget& target = *_dice.oneOf(widgets);
        const QRect area =
            QRect(target.mapTo(&window(), QPoint()), target.size()) & window().rect();
        // A widget scrolled or placed outside the window has nothing left after the clipping, and
        // the aim falls back to any point of the window.
        if (!area.isEmpty()) {
            say(u"  on "_s + describe(target));
            return pointIn(area);
        }
    }
    return pointIn(window().rect());
}

void Monkey::click() {
    _app->click(window(), aim());
}

void Monkey::clickTwice() {
    // No event is handled in between, as when both clicks have queued up behind a slow frame.
    const QPoint first = aim();
    // Both points are chosen before either click is sent, so the second may land on something that
    // the first one removes.
    const QPoint second = _dice.oneIn(2) ? first : aim();
    QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {}, first);
    QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {}, second);
}

void Monkey::rightClick() {
    _app->rightClick(window(), aim());
}

void Monkey::longPress() {
    _app->longPress(window(), aim());
}

void Monkey::drag() {
    const QPoint from = aim();
    // Either a level swipe or a pull in any direction. The end is not clipped and may lie outside
    // the window.
    const QPoint by =
        _dice.oneIn(2) ? QPoint(_dice.between(-400, 400), 0) : pointIn(QRect(-300, -300, 600, 600));
    _app->drag(window(), from, from + by);
}

void Monkey::interruptDrag() {
    const QPoint from = aim();
    _app->mouseDown(window(), from);
    _app->mouseMove(window(), from + pointIn(QRect(-60, -20, 120, 40)));
    (this->*_dice.oneOf<void (Monkey::*)()>({&Monkey::goBack, &Monkey::pressKey, &Monkey::resize,
                                             &Monkey::changeLanguage, &Monkey::wait}))();
    // Takes the window's size anew, since the interruption may have resized it. The release after
    // it is needed, or the button would stay down for the following moves.
    _app->mouseMove(window(), pointIn(window().rect()));
    _app->mouseUp();
}

void Monkey::scroll() {
    const QPoint place = aim();
    // A wheel notch is 120 units, so this turns from -720 to 480, more often down than up, and at
    // times by nothing.
    QWheelEvent turn(place, window().mapToGlobal(place), {}, {0, 120 * _dice.between(-6, 4)}, {},
                     _dice.oneIn(4) ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase,
                     false);
    QApplication::sendEvent(window().windowHandle(), &turn);
}

void Monkey::type() {
    const QString text = _dice.oneOf(texts());
    // Only the printed form is simplified, so that "one\ntwo\n" stays on one output line; the text
    // is typed with its line breaks.
    say(u"  "_s + text.simplified());
    _app->type(text);
}

void Monkey::pressKey() {
    const QString name = _dice.oneOf(keys());
    say(u"  "_s + name);
    // Each name holds a single combination, so the first is the whole of it.
    const QKeyCombination key = QKeySequence(name)[0];
    _app->press(key.key(), key.keyboardModifiers());
}

void Monkey::goBack() {
    _app->goBack();
}

void Monkey::wait() {
    // The condition never holds, so the wait lasts its full time.
    std::ignore = waitUntil([] { return false; }, _dice.between(50ms, 700ms));
}

void Monkey::resize() {
    window().resize(_dice.oneOf<QSize>(
        {{360, 560}, {1100, 760}, {_dice.between(360, 1500), _dice.between(560, 900)}}));
}

void Monkey::changeLanguage() {
    _app.state().settings().setUiLanguage(uiLanguageTagFor(_dice.oneOf(supportedLocales())));
}

void Monkey::switchMotion() {
    setMotionEnabled(window(), _dice.oneIn(2));
}

// Only the lifecycle signals are sent; the window itself stays shown. `resumed` follows each
// `hidden`, so no later move starts in the hidden state.
void Monkey::comeAndGo() {
    emit _app.context().lifecycle.hidden();
    wait();
    emit _app.context().lifecycle.resumed();
}

void Monkey::close() {
    _app.requestClose();
}

void Monkey::restart() {
    _app.restart();
}

} // namespace orvel::test
