#pragma once

#include "models/key_terms/take_term_mark.h"
#include "models/takes/term_mark_take_view.h"

#include <QObject>
#include <QSet>

namespace orvel {

/// The term marks of the take that is open in the recorder, before it is stored.
struct TermMarkLiveSession {
    QList<TakeTermMark> termMarks{};
    QList<TermMarkVersePoint> versePoints{};
    /// Negative while the take is loading.
    qint64 durationMs = -1;
    /// The stored takes that changed during a send that then failed.
    QSet<QString> changedRecordingIds{};
    /// The take is being sent, cut or pasted into, and its marks cannot be changed.
    bool rewriteInFlight = false;

    bool operator==(const TermMarkLiveSession&) const = default;
};

/// Carries the recorder's live session to the key term sheets. They hold it by a shared pointer,
/// since a sheet may outlive the recorder.
class TermSessionPublication final : public QObject {
    Q_OBJECT

public:
    /// None once the take has been stored or the recorder has closed.
    [[nodiscard]] const std::optional<TermMarkLiveSession>& value() const { return _value; }

    void publish(TermMarkLiveSession session);
    /// With a queued connection the listeners hear of it from the event loop.
    void clear(Qt::ConnectionType notification = Qt::DirectConnection);

signals:
    void changed();

private:
    std::optional<TermMarkLiveSession> _value;
};

} // namespace orvel
