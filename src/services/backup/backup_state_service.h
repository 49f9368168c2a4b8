#pragma once

#include "services/backup/records/cloud_backup_state.h"
#include "services/backup/records/upload_queue_entry.h"
#include "utils/ordered_map.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <limits>

namespace orvel {

class Clock;
class PreferenceStore;

/// The cloud backup state of every local project that has one, keyed by the local project's id
/// and kept under one preference key. One instance serves the whole application; it says when a
/// state changed.
class ManagedCloudBackupStateService : public QObject {
    Q_OBJECT

public:
    using States = OrderedMap<QString, CloudBackupState>;

    ManagedCloudBackupStateService(PreferenceStore& preferences, const Clock& clock);

    /// Loads the stored states, drops those that are not usable, and tells the listeners. Again,
    /// it reloads.
    void initialize();
    [[nodiscard]] bool isInitialized() const { return _initialized; }
    /// `initialize` unless it ran: the first user of the states loads it.
    void ensureInitialized() {
        if (!_initialized) {
            initialize();
        }
    }

    // Each of the following throws `CloudBackupStateError` before `initialize`.
    [[nodiscard]] States statesByLocalProjectId() const;
    [[nodiscard]] std::optional<CloudBackupState> stateForLocalProject(const QString& id) const;
    /// The state when it is enabled and active.
    [[nodiscard]] std::optional<CloudBackupState>
    activeStateForLocalProject(const QString& id) const;

    /// The backup projects whose cloud backup is off or paused: what the queue holds of them
    /// waits, unsent, until it is on again.
    [[nodiscard]] QSet<QString> heldBackupProjectIds() const;

    /// Refuses a blank id, a state without its ids and a negative pending count.
    CloudBackupState saveState(const QString& localProjectId, const CloudBackupState& state);
    /// Saves each of `states` in order, as `saveState` would one by one, with one write and one
    /// notice. At the first that it refuses it keeps those before and throws.
    void saveStates(const States& states);
    /// Forgets the state of a project; nothing when it has none.
    void removeState(const QString& localProjectId);
    CloudBackupState
    updateState(const QString& localProjectId,
                const std::function<CloudBackupState(const CloudBackupState&)>& change);
    CloudBackupState activateProject(const QString& localProjectId);
    CloudBackupState disableProject(const QString& localProjectId);
    CloudBackupState markCheckpointQueued(const CloudBackupUploadQueueEntry& entry,
                                          const QString& localProjectId, qint64 pendingUploadCount);
    CloudBackupState markBackupSucceeded(const QString& checkpointId, const QString& localProjectId,
                                         qint64 pendingUploadCount);
    CloudBackupState markBackupFailed(const QString& error, const QString& localProjectId,
                                      qint64 pendingUploadCount);
    CloudBackupState updatePendingUploadCount(const QString& localProjectId,
                                              qint64 pendingUploadCount);

    /// Until `releasePending`, every active state saved for the project shows at least one
    /// pending upload, whatever count it is given: a change that waits for its backup is not yet
    /// in the queue that the counts are taken from, yet it is work that was never sent.
    void holdPending(const QString& localProjectId);
    /// Where the holds stand: a backup takes it before it collects what it sends, and what was
    /// held by then is in the checkpoint that it queues.
    [[nodiscard]] quint64 pendingMark() const { return _lastHold; }
    /// Ends the project's hold when it was taken at `mark` or before; one taken later stays, as
    /// its change may have missed the backup.
    void releasePending(const QString& localProjectId,
                        quint64 mark = std::numeric_limits<quint64>::max());

    /// The next stamp of the project's backups, from the project's own clock: after the state's
    /// last stamp and after every stamp given in this run, also to a backup that overlaps another
    /// and is not queued yet, or that failed once it was stamped. Checkpoints are ordered by their
    /// stamps, so no two may share one, nor may a later one go back.
    [[nodiscard]] HlcTimestamp nextStamp(const QString& localProjectId, const QString& nodeId);

    /// Whether the identity has enrolled any of these projects on this install.
    [[nodiscard]] static bool hasLocalCloudBackupApprovalForIdentity(const QString& fingerprint,
                                                                     const States& states);

signals:
    /// After `initialize` and after every saved change.
    void changed();

private:
    void requireInitialized() const;
    static void checkSavable(const QString& localProjectId, const CloudBackupState& state);
    /// The state as it is saved, with the pending upload that `holdPending` keeps.
    [[nodiscard]] CloudBackupState withHeld(const QString& localProjectId,
                                            const CloudBackupState& state) const;
    void persist();

    PreferenceStore& _preferences;
    const Clock& _clock;
    States _states;
    /// Each held project, with the hold's number: later holds have larger ones.
    QHash<QString, quint64> _held;
    quint64 _lastHold = 0;
    /// The last stamp given for each project in this run.
    QHash<QString, HlcTimestamp> _stamped;
    bool _initialized = false;
};

} // namespace orvel
