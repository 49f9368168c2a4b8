#pragma once

#include "services/recording/pending_take_recovery_service.h"
#include "services/recording/recording_services.h"

#include <QTimer>

namespace orvel {

class EditList;
class OrvelAppState;
class RecorderMicrophone;
class RecorderSession;
struct TakeTimeline;

/// Keeps the pending take marker true to a session with unsaved work, so that a crash loses
/// nothing. It never writes over the marker of another session, but waits behind that one, and it
/// leaves its own in place unless told to clear it. The session is read as it changes, and written
/// off the interface thread, so that a busy event loop does not hold back what the user did.
class OpenSessionMarker final : public QObject {
    Q_OBJECT

public:
    OpenSessionMarker(const RecorderSession& session, const RecorderMicrophone& microphone,
                      const RecordingServices& services, const OrvelAppState& state);

    /// The session as it is now; none when it could not be filed under a passage.
    [[nodiscard]] std::optional<PendingTake> openSessionTake() const;
    /// The session that the marker names, whoever wrote it.
    [[nodiscard]] QCoro::Task<std::optional<QString>> markedSessionDirectory() const;

    /// While a marker or a flag is being dragged, writes wait for the end of the drag.
    void setDragging(bool dragging);
    /// Writes at once. Whether the marker now holds the session.
    [[nodiscard]] QCoro::Task<bool> persistNow(QList<double> waveform = {});

    /// No write starts from now on. Ends when a running one has.
    [[nodiscard]] QCoro::Task<> close();
    void reopen();
    /// After `close`: what deletes the marker if it is this session's. It may outlive this object.
    [[nodiscard]] std::function<QCoro::Task<>()> clearing() const;

private:
    using Place = SessionMarker::Place;

    /// What a write is needed for. A recording that only grows needs none: recovery measures it.
    struct Fingerprint {
        std::optional<QString> recordingFilePath;
        QList<AudioSegment> segments;
        QList<TranslationVerseMarker> verseMarkers;
        QList<TranslationVerseMarker> insertMarkers;
        TermAnnotations terms;
        bool keepsReplacedRange = false;

        bool operator==(const Fingerprint&) const = default;
    };

    [[nodiscard]] Fingerprint fingerprint() const;
    /// A replace cuts its range out before the microphone has given anything to put in its place.
    /// Until the new audio is on the disk, the marker keeps the range, which a crash would lose.
    [[nodiscard]] bool keepsReplacedRange() const;
    void followReplace();
    void listenForReplacement();
    /// On a worker, so that a disk that is slow to answer holds no window.
    [[nodiscard]] QCoro::Task<> lookForReplacement();
    /// Hands the session to the marker when something that it records has changed.
    void offerIfChanged();
    [[nodiscard]] QCoro::Task<> writeNewest();
    void noteFailure(const std::exception& error);
    /// Changes both as if the running recording ended now.
    void addLiveSegment(EditList& edits, TakeTimeline& timeline) const;
    /// Null while there is no folder for the application. A profile that was away when the
    /// recorder opened may come back while it is open, and what is recorded then is noted down.
    [[nodiscard]] const PendingTakeRecoveryService* recovery() const;

    const RecorderSession& _session;
    const RecorderMicrophone& _microphone;
    const OrvelAppState& _state;
    const Clock& _clock;
    RecordingServices _services;
    /// Made once there is a folder for the application.
    mutable std::optional<PendingTakeRecoveryService> _recovery;
    /// The session's newest take on its way to the disk, and where its takes went.
    std::shared_ptr<SessionMarker::Newest> _newest = std::make_shared<SessionMarker::Newest>();
    /// Tells the write of the newest take that the turn of the event loop that gave it has ended.
    QTimer _turnEnd;
    /// A recording may go on for an hour without a change that would bring another write.
    QTimer _retryTimer;
    std::chrono::milliseconds _retryInterval;
    /// Of the last take handed to the marker.
    std::optional<Fingerprint> _fingerprint;
    /// Looks for the first audio of a replace in its file.
    QTimer _replacementWatch;
    bool _isReplacementHeard = false;
    bool _isLookingForReplacement = false;
    bool _dragging = false;
    bool _closed = false;
};

} // namespace orvel
