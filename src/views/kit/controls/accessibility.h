#pragma once

#include <QAccessible>

#include <functional>

class QWidget;

namespace orvel {

/// Makes sure that screen readers see the kit's pieces as what they are: its buttons, tabs,
/// segments, toggles, texts and icons paint themselves, and Qt would otherwise take them for
/// plain buttons, check boxes or empty containers. Every kit piece calls it when made.
void useKitAccessibility();
/// Puts a factory of interfaces in front of the toolkit's, once however often it is asked, for
/// pieces outside the kit that paint what a reader must meet.
void installAccessibleFactory(QAccessible::InterfaceFactory factory);

/// Tells screen readers that some of the states of `widget` changed.
void announceStateChange(QWidget& widget, QAccessible::State changed);
/// Makes a message that comes and goes by itself, such as a snack bar, an alert named by its text.
/// Called before it first shows.
void makeAlert(QWidget& widget, const QString& text);
/// Tells screen readers that the alert has appeared, so that they speak it.
void announceAlert(QWidget& widget);
/// Makes a widget that paints a text of its own, as a badge does, static text named by it.
void makePaintedText(QWidget& widget, const QString& text);
/// Runs `rebuild`, which makes the content of `holder` anew, so that the keyboard keeps its place:
/// a control in it that had the focus hands it on to the new control that a reader calls as it did.
void rebuildKeepingFocus(QWidget& holder, const std::function<void()>& rebuild);

} // namespace orvel
