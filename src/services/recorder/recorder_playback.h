#pragma once

#include "services/playback/playback_owner.h"
#include "services/recorder/recorder_session.h"

namespace orvel {

/// Plays the open take and moves about in it. It also keeps every other player quiet while the
/// take plays or the microphone records.
class RecorderPlayback final : public QObject {
    Q_OBJECT

public:
    using Duration = std::chrono::microseconds;

    RecorderPlayback(RecorderSession& session, PlaybackCoordinator& coordinator);

    /// Goes on from a pause, or else plays the selection, or else from the cursor or the start.
    [[nodiscard]] QCoro::Task<> play();
    [[nodiscard]] QCoro::Task<> pause();
    /// Forgets where playback was paused, so that the next one starts from the cursor.
    void clearStaleResume();

    /// Stops playback and puts the cursor there. Does nothing while recording.
    void goToPosition(Duration position, ChipSelection chip = {});
    void goToNextMarker();
    void goToPreviousMarker();

signals:
    void micActiveChanged(bool active);

private:
    [[nodiscard]] QCoro::Task<> startPlayer();
    void coordinatePlayback(const EditorState& state);
    [[nodiscard]] QList<qint64> markerOffsets() const;
    [[nodiscard]] std::optional<Duration> playheadOrCursor() const;

    RecorderSession& _session;
    PlaybackCoordinator& _coordinator;
    PlaybackOwner _owner;
    EditorState _previous;
};

} // namespace orvel
