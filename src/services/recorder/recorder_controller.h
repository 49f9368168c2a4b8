#pragma once

#include "services/recorder/open_session_marker.h"
#include "services/recorder/recorder_microphone.h"
#include "services/recorder/recorder_playback.h"
#include "services/recorder/take_clipboard.h"
#include "services/recorder/take_delivery.h"
#include "services/recorder/term_marking.h"
#include "services/recorder/verse_marking.h"
#include "services/recorder/waveform_gestures.h"

namespace orvel {

class DesktopQuitBarrier;
class ScreenWakeService;

struct RecorderServices {
    const RecordingServices& recording;
    const OrvelAppState& state;
    ScreenWakeService& screenWake;
    DesktopQuitBarrier& quitBarrier;
};

/// The take recorder and editor, without its widgets: puts the parts together around one session,
/// opens it, and sees to every way out of it. Destruction neither saves nor discards: unsaved work
/// is offered for recovery at the next start.
class RecorderController final : public QObject {
    Q_OBJECT

public:
    /// The session opens from the event loop, so the host is never called from in here.
    RecorderController(RecorderServices services, RecorderOptions options, RecorderHost host);

    [[nodiscard]] RecorderSession& session() { return _session; }
    [[nodiscard]] RecorderMicrophone& microphone() { return _microphone; }
    [[nodiscard]] RecorderPlayback& playback() { return _playback; }
    [[nodiscard]] TakeClipboard& clipboard() { return _clipboard; }
    [[nodiscard]] VerseMarking& verses() { return _verses; }
    [[nodiscard]] TermMarking& terms() { return _terms; }
    [[nodiscard]] WaveformGestures& gestures() { return _gestures; }
    [[nodiscard]] TakeDelivery& delivery() { return _delivery; }

    /// Ends the session without saving. Unsaved work goes to the host, so that this can be undone.
    [[nodiscard]] QCoro::Task<> discardOpenSession();
    /// Whether the application may end now. If not, the take is saved first and the quit barrier
    /// then ends it.
    [[nodiscard]] bool requestDesktopExit();

private:
    [[nodiscard]] QCoro::Task<> open();
    [[nodiscard]] QCoro::Task<> refineStoredWaveform();
    [[nodiscard]] QCoro::Task<> autosaveThenQuit();
    [[nodiscard]] QCoro::Task<bool> secureWork();
    void reportDirty();

    RecorderServices _services;
    const RecorderHost _host;
    RecorderSession _session;
    RecorderMicrophone _microphone;
    RecorderPlayback _playback;
    TakeClipboard _clipboard;
    VerseMarking _verses;
    TermMarking _terms;
    OpenSessionMarker _marker;
    WaveformGestures _gestures;
    TakeDelivery _delivery;
    bool _reportedDirty = false;
    bool _quitAutosaveStarted = false;
};

} // namespace orvel
