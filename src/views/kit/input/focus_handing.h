#pragma once

#include <QAccessible>
#include <QString>

#include <functional>
#include <initializer_list>

class QWidget;

namespace orvel {

/// A control that makes way for another that does what it did, as a play button for the player
/// that it opens.
struct FocusHeir {
    QWidget* control;
    QWidget* heir;
};
/// Runs `change`; a control of `heirs` that had the focus, or held what had it, and hides meanwhile
/// hands it to the first of its heirs that shows, and not to whatever follows it; when none shows
/// yet, to the first that shows on the next turn, as one placed anew by its row. An heir that
/// takes no Tab itself hands it on to the first control within it.
void handFocusOn(const std::function<void()>& change, std::initializer_list<FocusHeir> heirs);
/// Runs `rebuild`, which makes the content of `holder` anew, so that the keyboard keeps its place:
/// a control in it that had the focus hands it on to the new control that a reader calls as it did.
void rebuildKeepingFocus(QWidget& holder, const std::function<void()>& rebuild);

/// Where the keyboard stood in a view that goes, to be found again in one made anew the same way,
/// as in a step of a flow that the user comes back to.
class FocusPlace {
public:
    /// The place of the control inside `holder` that has the focus; none while it is elsewhere.
    explicit FocusPlace(const QWidget& holder);

    /// Gives the focus to the control inside `holder` that a reader calls as the one that had it,
    /// the same in turn among its namesakes, once it shows. False, and nothing moves, when there is
    /// no such control that takes it.
    bool restoreIn(QWidget& holder) const;

private:
    QAccessible::Role _role{};
    QString _name;
    qsizetype _turn = -1;
};

} // namespace orvel
