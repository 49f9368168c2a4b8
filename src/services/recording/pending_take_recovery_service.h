#pragma once

#include "models/recording/pending_take.h"
#include "platform/audio/ffmpeg.h"
#include "services/recording/open_sessions.h"
#include "services/recording/session_folders.h"
#include "services/recording/session_marker.h"

#include <QDateTime>

#include <functional>

namespace orvel {

class Clock;
struct RecordingServices;

/// What is to become of a take that an earlier run left unsaved.
enum class PendingTakeAnswer { recover, discard };

/// Keeps the markers that outlive a crash: "pending_take.json", the session with unsaved work,
/// "pending_discard.json", the session whose discard can still be undone, and
/// "pending_superseded", the session of a take's audio that a save is replacing. While the first
/// is taken, a later session keeps its marker in its own folder, where it waits for its turn. A
/// first marker that cannot be read is kept aside as "pending_take.unreadable.json": the session
/// that it named may be any that holds recorded audio.
///
/// A small value, made wherever it is needed; what it has begun goes on after it is gone.
/// The marker reads, writes and deletions of one service happen in the order of the
/// calls, awaited or not.
class PendingTakeRecoveryService {
public:
    /// Throws `FolderException` when there is no application support folder.
    explicit PendingTakeRecoveryService(const RecordingServices& services);
    /// Without the open sessions of the engines, it takes every marked session for a closed one.
    PendingTakeRecoveryService(const QString& supportDirectory, Ffmpeg ffmpeg, const Clock& clock,
                               OpenSessions openSessions = {});

    /// Writes nothing for a take that cannot be filed. Throws `FileError`.
    [[nodiscard]] QCoro::Task<> persistOpenSession(const PendingTake& take) const;
    /// None without a readable marker.
    [[nodiscard]] QCoro::Task<std::optional<QString>> markedSessionDirectory() const;
    [[nodiscard]] QCoro::Task<> clearMarker() const;
    [[nodiscard]] QCoro::Task<> clearMarkerIfPersisted(bool persisted) const;

    /// As `persistOpenSession`, for a session that found the marker naming another one.
    [[nodiscard]] QCoro::Task<> persistWaitingSession(const PendingTake& take) const;
    /// The two above in one step, with the look at whose the marker is (`SessionMarker`).
    [[nodiscard]] QCoro::Task<SessionMarker::Place> persistSession(PendingTake take,
                                                                   SessionMarker::Place last) const;
    [[nodiscard]] QCoro::Task<SessionMarker::Place>
    persistSession(PendingTake take, std::shared_ptr<SessionMarker::Newest> newest) const;
    /// As above, for the newest take of a running session (`SessionMarker::writeNewest`).
    [[nodiscard]] QCoro::Task<SessionMarker::Place>
    persistNewestSession(std::shared_ptr<SessionMarker::Newest> newest) const;
    /// Ends once the marker work asked for before has.
    [[nodiscard]] QCoro::Task<> markerSettled() const;
    [[nodiscard]] QCoro::Task<> clearWaitingSession(const QString& sessionDirectory) const;

    /// Writes nothing for a take that cannot be filed. Throws `FileError`.
    [[nodiscard]] QCoro::Task<> persistPendingDiscard(const PendingTake& take) const;
    [[nodiscard]] QCoro::Task<> clearPendingDiscard() const;

    /// Names the session folder that holds the audio which a save is about to replace, before the
    /// save commits: should a kill cut short the tidy-up after it, the next start deletes the
    /// folder once no record names its audio. Throws `FileError`.
    [[nodiscard]] QCoro::Task<> persistSupersededSession(QString folder) const;
    [[nodiscard]] QCoro::Task<> clearSupersededSession() const;

    /// The marked take as its files have it. A marker that leads to no audio is cleared away.
    /// Without a marked take, the oldest waiting session becomes the marked one. A session that an
    /// engine still has open is neither: it is left as it is, and none is given.
    [[nodiscard]] QCoro::Task<std::optional<PendingTake>>
    loadRecoverable(ReferenceTest isReferencedWithin) const;
    /// Merges the take's audio. The marker stays until the caller has stored the result.
    [[nodiscard]] QCoro::Task<std::optional<RecoveredTake>> recover(PendingTake take) const;
    /// Deletes the take's folder, unless it is referenced, and then the marker.
    [[nodiscard]] QCoro::Task<> discard(PendingTake take, ReferenceTest isReferencedWithin) const;

    /// Finishes a discard and the tidy-up of a save that an earlier run left open, and deletes
    /// abandoned session folders and
    /// the scratch files of conversions that a kill cut short. Gives the number of those folders.
    /// `skip` is for when the stores could not be read in full.
    [[nodiscard]] QCoro::Task<int>
    runRecordingSessionMaintenanceOnLaunch(ReferenceTest isReferencedWithin, bool skip) const;

private:
    /// The marker, with its folders as they lie in this profile.
    [[nodiscard]] QCoro::Task<SessionMarker::Content> readTakeMarker() const;
    [[nodiscard]] QCoro::Task<std::optional<PendingTake>>
    loadMarked(ReferenceTest isReferencedWithin) const;
    /// Deletes the session folders abandoned before the time, but those that are open, kept or
    /// referenced, and those that an unreadable marker may have named.
    [[nodiscard]] QCoro::Task<int> sweepAbandonedSessions(ReferenceTest isReferencedWithin,
                                                          QStringList kept,
                                                          QDateTime abandonedBefore,
                                                          bool isMarkerUnreadable) const;

    Ffmpeg _ffmpeg;
    const Clock* _clock;
    OpenSessions _openSessions;
    QString _recordingsFolder;
    SessionMarker _takeMarker;
    SessionMarker _discardMarker;
    QString _supersededMarker;
    QString _unreadableMarker;
};

/// The take that an earlier run left unsaved, once the markers of takes that turn out to be stored
/// after all are cleared. None when there is no such take. Ends by `Cancelled` when `owner` dies.
[[nodiscard]] QCoro::Task<std::optional<PendingTake>>
loadUnsavedTake(const QObject* owner, PendingTakeRecoveryService service,
                ReferenceTest isReferenced, std::function<bool(const PendingTake&)> isAlreadySaved);

} // namespace orvel
