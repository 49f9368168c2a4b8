#pragma once

#include <QAccessible>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <initializer_list>

class QWidget;

namespace orvel {

/// Makes sure that screen readers see the kit's pieces as what they are: its buttons, tabs,
/// segments, toggles, texts and icons paint themselves, and Qt would otherwise take them for
/// plain buttons, check boxes or empty containers. Every kit piece calls it when made.
void useKitAccessibility();
/// Puts a factory of interfaces in front of the toolkit's, once however often it is asked, for
/// pieces outside the kit that paint what a reader must meet.
void installAccessibleFactory(QAccessible::InterfaceFactory factory);
/// A factory for `installAccessibleFactory` that gives each widget of exactly the class `Widget`
/// an `Interface` made from it, and leaves every other object to the next factory.
template <typename Widget, typename Interface>
QAccessibleInterface* accessibleAs(const QString& className, QObject* object) {
    return className == QLatin1StringView(Widget::staticMetaObject.className())
               ? new Interface(static_cast<Widget*>(object))
               : nullptr;
}

/// `text`, shown in `widget`, as a reader is given it: the dots that join its parts become the
/// pause of the interface's language (`withJoinsAsPauses`).
[[nodiscard]] QString spokenIn(const QWidget& widget, const QString& text);

/// Makes `label`, which stands beside `control` and says its name, its buddy, as the title above a
/// field whose `name` it is: while the control shows, a reader hears the text once, as the
/// control's name, and not again as a text of its own.
void makeBuddy(QWidget& label, QWidget& control);

/// Makes a sheet or menu that only offers actions to choose from a menu to a reader, rather than a
/// dialog. Its rows say that they are its items themselves.
void makeMenu(QWidget& layer);

/// Whether a screen reader is on, as the platform last said. A long list that makes its rows as
/// they scroll into view makes them all while one is: a reader walks the rows that are made.
[[nodiscard]] bool screenReaderOn();
/// Tells screen readers that some of the states of `widget` changed.
void announceStateChange(QWidget& widget, QAccessible::State changed);
/// Gives `widget` the name that screen readers know it by. A name set again is told to them again
/// as a change, which a reader on the widget may speak once more and which a long track's or
/// list's thousands of names would flood them with: a name that stays the same is left alone.
void setAccessibleNameIfChanged(QWidget& widget, const QString& name);
/// The same for the description that screen readers hear after the name.
void setAccessibleDescriptionIfChanged(QWidget& widget, const QString& description);
/// Makes a message that comes and goes by itself, such as a snack bar, an alert named by its text.
/// Called before it first shows.
void makeAlert(QWidget& widget, const QString& text);
/// Tells screen readers that the alert has appeared, so that they speak it. An alert in a layer
/// that another covers is plain text to them, and is not told: the reader is in the layer above.
void announceAlert(QWidget& widget);
/// Makes a message that has just come among others that stay, such as an answer in a
/// conversation, an alert named by its text that screen readers speak once it first shows. Called
/// before it first shows; its name follows the text through `setAccessibleName`.
void makeArrivalAlert(QWidget& widget, const QString& text);
/// For a line that a screen makes again at each redraw, such as an error in place:
/// `makeArrivalAlert` while `arrives`, the first time it shows, and `makeAlert` after, so that
/// readers speak it once.
void makeAlertHeardOnce(QWidget& widget, const QString& text, bool arrives);
/// Makes a place that keeps the room of what is not made yet, as a long list's rows out of view
/// do, nothing to a reader while `standsIn`: it has nothing to say, and where Tab stops at it, it
/// hands the focus on at once to what it makes.
void makeStandIn(QWidget& widget, bool standsIn);
/// Makes a widget that paints a text of its own, as a badge does, static text named by it.
void makePaintedText(QWidget& widget, const QString& text);
/// Makes a widget that paints a picture of its own, as a pager of photos or a cropper does, an
/// image to a reader. The widget keeps its own name.
void makePicture(QWidget& widget);
/// Makes a widget that holds the controls of one thing among its like, as a card in a list does, a
/// group to a reader, so that a control inside it is heard as that thing's. Its name, given through
/// `setAccessibleName`, says which thing.
void makeGroup(QWidget& widget);
/// What a reader learns of a timeline that the arrow keys move along, as a take's track: where its
/// moment stands in its length.
struct TimelineReading {
    std::function<qint64()> positionMs;
    std::function<qint64()> lengthMs;
    /// What a reader hears of the moment, given within the timeline, such as the verse that plays
    /// then or the verse and time of a marker being dragged; the time alone when it is left out or
    /// gives nothing.
    std::function<QString(qint64 positionMs)> momentName;
};
/// Makes `widget`, which draws a timeline, a slider to a reader whose value is the second that
/// `reading` gives, spoken as its moment's name. The widget keeps its own name.
void makeTimeline(QWidget& widget, TimelineReading reading);
/// Tells screen readers that the moment of a timeline moved, once it stands in another second or
/// its name changed.
void announceTimelineMoved(QWidget& widget);

} // namespace orvel
