#pragma once

#include "models/recording/pending_take.h"
#include "services/recording/pending_take_recovery_service.h"
#include "services/recording/recording_services.h"

#include <QTimer>

namespace orvel {

inline constexpr std::chrono::seconds discardUndoFinalizeDelay{10};

/// A discarded session brought back by an undo.
struct UndoneDiscard {
    PendingTake take;
    /// Whether the session is noted down as unsaved work, which the next start offers.
    bool isNotedDown = false;
};

/// Keeps a discarded recording session for a while, so that the discard can be undone, and then
/// deletes it. One that is still open when this is destroyed is finished by the next start.
class DiscardUndo : public QObject {
public:
    DiscardUndo(RecordingServices services, ReferenceTest keepsFolder,
                std::chrono::milliseconds delay = discardUndoFinalizeDelay);

    /// Makes the discard before this one final.
    void offer(const PendingTake& take);
    /// The session, untouched, and noted down again as unsaved work, so that a crash before the
    /// recorder has it, or a recorder that never takes it up, is no loss: the next start offers
    /// it. None when it is too late.
    [[nodiscard]] QCoro::Task<std::optional<UndoneDiscard>> undo();
    void finalize();

private:
    [[nodiscard]] const PendingTakeRecoveryService& markers();
    QCoro::Task<> persistThenArm(PendingTake take);
    QCoro::Task<> deleteSession(std::optional<PendingTake> take);
    QCoro::Task<> clearDiscardMarker();
    QCoro::Task<bool> noteDownAgain(PendingTake take);

    RecordingServices _services;
    ReferenceTest _keepsFolder;
    /// One for all calls, which it keeps in order.
    std::optional<PendingTakeRecoveryService> _markers;
    std::optional<PendingTake> _active;
    QTimer _timer;
};

} // namespace orvel
