/*
 * Holds the last published session and signals `changed` only when the held value differs, so
 * publishing an equal session or clearing twice stays silent.
 */
#include "models/term_marks/term_mark_live_session.h"

namespace orvel {

void TermSessionPublication::publish(TermMarkLiveSession session) {
    if (_value != session) {
        _value = std::move(session);
        emit changed();
    }
}

void TermSessionPublication::clear(Qt::ConnectionType notification) {
    if (std::exchange(_value, std::nullopt)) {
        QMetaObject::invokeMethod(this, &TermSessionPublication::changed, notification);
    }
}

} // namespace orvel
