/*
 * Passes the focus and the plain arrow, Home and End keys of a stop to its callbacks, and works
 * out by index which stop of a row a key leads to and which one Tab may enter.
 */
#include "views/kit/controls/track_stop.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace orvel {

TrackStop::TrackStop(Callback onFocus, StepAction onStep)
    : _onFocus(std::move(onFocus)), _onStep(std::move(onStep)) {}

void TrackStop::focusInEvent(QFocusEvent* event) {
    Pressable::focusInEvent(event);
    _onFocus();
}

void TrackStop::keyPressEvent(QKeyEvent* event) {
    const auto key = static_cast<Qt::Key>(event->key());
    const bool steps =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End;
    // The arrows of a number pad without Num Lock come with the keypad's modifier.
    if (!steps || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        // Left with Shift, Ctrl or Alt held lands here as well, so such combinations never step.
        Pressable::keyPressEvent(event);
        return;
    }
    _onStep(key);
}

void TrackStop::paintEvent(QPaintEvent*) {
    if (showsFocus()) {
        QPainter painter(this);
        drawFocusRing(painter, rect(), 6);
    }
}

qsizetype trackStepTarget(qsizetype place, qsizetype count, Qt::Key key) {
    if (count < 1) {
        return -1;
    }
    if (key == Qt::Key_Home || key == Qt::Key_End) {
        return key == Qt::Key_Home ? 0 : count - 1;
    }
    // With 3 stops, Right at place 2 gives 3, clamped to 2, and Left at 0 stays at 0. The check
    // for an empty row has to come first, since std::clamp needs an upper bound that is not below
    // the lower one.
    return std::clamp<qsizetype>(place + (key == Qt::Key_Right ? 1 : -1), 0, count - 1);
}

void keepOneTabStop(const QList<TrackStop*>& stops, qsizetype tabStop) {
    if (tabStop < 0 || tabStop >= stops.size()) {
        tabStop = 0;
    }
    for (qsizetype index = 0; index < stops.size(); ++index) {
        stops.at(index)->setFocusPolicy(index == tabStop ? Qt::TabFocus : Qt::NoFocus);
    }
}

} // namespace orvel
