#include "services/translate/pending_take_recovery.h"

#include "providers/orvel_app_state.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_store.h"
#include "services/translate/take_filing.h"
#include "utils/async.h"

#include <QLoggingCategory>

namespace orvel {

namespace {
Q_LOGGING_CATEGORY(recoveryLog, "orvel.translate.recovery")
} // namespace

PendingTakeRecovery::PendingTakeRecovery(OrvelAppState& state, const RecordingServices& services,
                                         TakeFiling& filing)
    : _state(state), _filing(filing), _service(services) {}

bool PendingTakeRecovery::isAlreadySaved(const PendingTake& take) const {
    return _state.core().media().isAudioReferencedWithin(take.sessionDirectory);
}

QCoro::Task<> PendingTakeRecovery::tidySessions() {
    co_await _service.runRecordingSessionMaintenanceOnLaunch(
        _filing.keepsFolder(), _state.takes().recordingsLoadIncomplete());
}

QCoro::Task<bool> PendingTakeRecovery::recover(PendingTake take) {
    bool isStored = isAlreadySaved(take);
    try {
        if (!isStored) {
            const auto recovered = co_await guarded(this, _service.recover(take));
            isStored = recovered && co_await guarded(this, _filing.storeRecovered(*recovered));
        }
    } catch (const std::exception& error) {
        qCWarning(recoveryLog) << "An unsaved take was not recovered:" << error.what();
    }
    co_await _service.clearMarkerIfPersisted(isStored);
    co_return isStored;
}

QCoro::Task<> PendingTakeRecovery::discard(const PendingTake& take) {
    return _service.discard(take, _filing.keepsFolder());
}

} // namespace orvel
