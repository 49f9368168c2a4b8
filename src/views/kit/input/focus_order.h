#pragma once

#include <QWidgetList>
#include <Qt>

#include <functional>
#include <optional>

class QWidget;

namespace orvel {

/// The controls inside `scope` that Tab stops at, in the order of `moveFocusWithin`.
[[nodiscard]] QWidgetList focusStops(QWidget& scope);
/// Gives `stop` the focus and scrolls it into view.
void focusStop(QWidget& stop, Qt::FocusReason reason);

/// Moves the focus to the next or previous control inside `scope`, wrapping round at the ends. The
/// order is that of the layouts, so it is the reading order however the widgets were created.
/// The controls of `extra`, if any, come last.
void moveFocusWithin(QWidget& scope, const QWidget* extra, bool forward);

/// Lets the up and down arrows move the focus between the controls inside `scope`, as through the
/// choices of a list, stopping at its ends; from `scope` itself they go to the first. Home and End
/// go to the first and the last. Keys that a control uses itself stay with it.
void letArrowsMoveFocus(QWidget& scope);
/// The same for choices side by side, in a row or in lines that wrap: left and right move between
/// them too, in the reading order of the scope's direction.
void letArrowsMoveAcross(QWidget& scope);

/// Makes the choices inside `scope` one stop for Tab, as a group of radio buttons is: Tab and
/// Shift+Tab come into them at the one that `chosen` gives, rather than at whichever end they meet
/// first, and leave them from any of them, so that only the arrows move among them. Without a
/// chosen one they come in at the end they meet.
void enterChoicesAtChosen(QWidget& scope, std::function<QWidget*()> chosen);
/// The group of choices that holds `control`, if any.
[[nodiscard]] const QWidget* choiceGroupOf(const QWidget& control);

/// Marks `scope` as one stop for Tab among many controls, as a lane of marks is: one of them takes
/// Tab, and the arrows move between them.
void markArrowGroup(QWidget& scope);
/// Whether `control` stands in such a group, where the arrows rather than Tab reach it: one that
/// holds a control shown and enabled that takes Tab.
[[nodiscard]] bool isReachedByArrows(const QWidget& control);

/// Lets `control` come last among the stops of whatever holds it, though it stands first, as the
/// close button of a sheet does: Tab goes first to what the sheet is for, and Shift+Tab reaches
/// the control at once.
void placeFocusLast(QWidget& control);

/// Keeps the keyboard from starting at `control` as it comes into whatever holds it, as into a
/// sheet that opens, though the control stands first: the hold that destroys everything is never
/// where a sheet starts. The first Tab goes to the stop after it; Shift+Tab from there reaches it.
void passOverOnEntry(QWidget& control);
/// The first of `stops` that the keyboard may start at, if any.
[[nodiscard]] std::optional<QWidget*> firstEntryStop(const QWidgetList& stops);

/// Lets a click inside `area` that no control takes end the typing in a field there, or give the
/// keyboard to what `area` does with it, such as copying: `area` takes the keyboard, though it is
/// no control that Tab, a click elsewhere or a reader counts as one that takes it.
void letClicksEndTyping(QWidget& area);

/// Once the sheet or menu that holds `start` has opened and taken the focus itself, hands it to
/// `start`, as a group of choices starts from the chosen one.
void startFocusAt(QWidget& start);

} // namespace orvel
