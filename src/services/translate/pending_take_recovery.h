#pragma once

#include "services/recording/pending_take_recovery_service.h"

#include <QObject>

#include <optional>

namespace orvel {

class OrvelAppState;
class TakeFiling;

/// What the recovery asks of the tab that offers it.
class PendingTakeQuestions {
public:
    virtual ~PendingTakeQuestions() = default;

    /// Whether another take may be offered now: not while the recorder is open.
    [[nodiscard]] virtual bool mayOfferTake() const = 0;
    /// What is to become of `take`, which an earlier run left unsaved. None when it is left for
    /// another time.
    [[nodiscard]] virtual QCoro::Task<std::optional<PendingTakeAnswer>>
    askAboutTake(const PendingTake& take) = 0;
    /// Told while a take is being stored.
    virtual void setRecovering(bool recovering) = 0;
};

/// Deals with what earlier runs left in the recordings folder: stores or deletes a take that was
/// never saved, and tidies the folder. The stored state must have been loaded.
class PendingTakeRecovery : public QObject {
public:
    /// Throws `FolderException` when there is no application support folder.
    PendingTakeRecovery(OrvelAppState& state, const RecordingServices& services,
                        TakeFiling& filing);

    [[nodiscard]] const PendingTakeRecoveryService& service() const { return _service; }
    /// Whether a stored take has all of the session's audio.
    [[nodiscard]] bool isAlreadySaved(const PendingTake& take) const;
    /// Whether the take is now stored. If not, it is offered again at the next start.
    [[nodiscard]] QCoro::Task<bool> recover(PendingTake take);

    /// Offers the takes left unsaved one after another, storing or deleting each as answered,
    /// until none is left, one is left for another time or no more may be offered. False when a
    /// take could not be stored: the rest wait for the next start.
    [[nodiscard]] QCoro::Task<bool> offerLeftOverTakes(PendingTakeQuestions& questions);
    /// Finishes an open discard and deletes abandoned sessions: long work, which a backup or an
    /// export may hold up for minutes, so it comes once the takes have been offered, and never
    /// while they are.
    [[nodiscard]] QCoro::Task<> tidySessions();

private:
    /// The take that an earlier run left unsaved, once the markers of those stored after all are
    /// cleared. None when there is no such take.
    [[nodiscard]] QCoro::Task<std::optional<PendingTake>> nextUnsavedTake() const;
    [[nodiscard]] QCoro::Task<> discard(const PendingTake& take);

    OrvelAppState& _state;
    TakeFiling& _filing;
    PendingTakeRecoveryService _service;
};

} // namespace orvel
