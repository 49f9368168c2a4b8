/*
 * Swallows mouse, key, wheel and touch events for the whole application once the journal says that
 * the process was told to end, while all other events still pass.
 */
#pragma once

#include "soak/journal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace orvel::test {

/// Once the user has gone, as a SIGTERM says, no input reaches the window any more.
class GoneUser final : public QObject {
public:
    // A filter on the application object sees events before their receivers do, so the application
    // has to exist by now.
    explicit GoneUser(const Journal& journal) : _journal(journal) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning true ends the event's delivery here.
        if (_journal.isTerminated() && isInput(event->type())) {
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool isInput(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }

    // Not owned; it must outlive this filter.
    const Journal& _journal;
};

} // namespace orvel::test
