#pragma once

#include "views/kit/controls/pressable.h"

namespace orvel {

/// Stands for one thing drawn on a track, a verse label or a flag, to the keyboard and to screen
/// readers. It draws only its focus ring. The things of a track are one stop for Tab: the arrows
/// along the track, Home and End go to the others, through `onStep`.
class TrackStop : public Pressable {
public:
    using StepAction = std::function<void(Qt::Key)>;

    TrackStop(Callback onFocus, StepAction onStep);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Callback _onFocus;
    StepAction _onStep;
};

/// The place in a row of `count` stops that `key` goes to from `place`: the next or previous one,
/// the first or the last, stopping at the ends; -1 in an empty row. A track reads from left to
/// right in every language, as time does.
[[nodiscard]] qsizetype trackStepTarget(qsizetype place, qsizetype count, Qt::Key key);

/// Lets only the stop at `tabStop` take Tab, or the first when there is no such stop.
void keepOneTabStop(const QList<TrackStop*>& stops, qsizetype tabStop);

} // namespace orvel
