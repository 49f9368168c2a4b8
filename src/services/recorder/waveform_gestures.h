#pragma once

#include <QtGlobal>

#include <chrono>

namespace orvel {

class OpenSessionMarker;
class RecorderSession;

/// What taps, holds and drags on the waveform do to the open take.
class WaveformGestures {
public:
    using Duration = std::chrono::microseconds;

    WaveformGestures(RecorderSession& session, OpenSessionMarker& marker)
        : _session(session), _marker(marker) {}

    void tap(Duration position);
    /// Selects the verse there, and with a second hold a range of verses.
    void hold(Duration position);
    void dragSelection(Duration first, Duration second);

    /// The lists keep their order until the drop, so that the index stays true.
    void dragVerseMarker(int index, qint64 positionMs);
    void dragTermMark(int index, qint64 positionMs);
    void drop();

private:
    RecorderSession& _session;
    OpenSessionMarker& _marker;
};

} // namespace orvel
