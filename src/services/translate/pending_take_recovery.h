#pragma once

#include "services/recording/pending_take_recovery_service.h"

#include <QObject>

namespace orvel {

class OrvelAppState;
class TakeFiling;

/// Deals with what earlier runs left in the recordings folder: tidies it, and stores or deletes a
/// take that was never saved. The stored state must have been loaded.
class PendingTakeRecovery : public QObject {
public:
    /// Throws `FolderException` when there is no application support folder.
    PendingTakeRecovery(OrvelAppState& state, const RecordingServices& services,
                        TakeFiling& filing);

    [[nodiscard]] const PendingTakeRecoveryService& service() const { return _service; }
    /// Whether a stored take has all of the session's audio.
    [[nodiscard]] bool isAlreadySaved(const PendingTake& take) const;

    /// Finishes an open discard and deletes abandoned sessions.
    [[nodiscard]] QCoro::Task<> tidySessions();
    /// Whether the take is now stored. If not, it is offered again at the next start.
    [[nodiscard]] QCoro::Task<bool> recover(PendingTake take);
    [[nodiscard]] QCoro::Task<> discard(const PendingTake& take);

private:
    OrvelAppState& _state;
    TakeFiling& _filing;
    PendingTakeRecoveryService _service;
};

} // namespace orvel
