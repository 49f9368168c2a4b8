/*
 * Runs the emergency delete and, if the identity is not confirmed gone, gives the state its local
 * fingerprint again. The fingerprint is read before the run, because the run clears the state
 * through the callback passed to it.
 */
#include "services/security/emergency_wipe.h"

#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "services/playback/playback_coordinator.h"
#include "services/security/emergency_delete_service.h"
#include "services/security/identity_service.h"
#include "utils/async.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logEmergency, "orvel.emergency")

QCoro::Task<> restoreLocalIdentity(EmergencyWipeServices services) {
    co_await guarded(&services.identity, services.identity.initialize());
    if (const auto& identity = services.identity.identity()) {
        services.state.identities().setLocalFingerprint(identity->fingerprint);
    }
}

} // namespace

QCoro::Task<bool> wipeEverything(EmergencyWipeServices services) {
    OrvelAppState& state = services.state;
    const QString fingerprint = state.identities().localFingerprint();
    services.playback.interruptActiveOwner();
    bool identityGone = false;
    try {
        co_await guarded(&state, services.emergencyDelete.run([&state] { state.clearAllState(); }));
        // A run that returns has confirmed the identity gone: an unconfirmed one is noted as a
        // failure, which the run throws at its end.
        identityGone = true;
    } catch (const EmergencyDeleteIncomplete& incomplete) {
        identityGone = incomplete.identityGone;
    } catch (const std::exception& error) {
        qCWarning(logEmergency) << "The wipe failed:" << error.what();
    }
    if (identityGone) {
        co_return true;
    }
    // With no fingerprint to put back, the stored identity is read in a launched task, and the
    // answer does not wait for it.
    if (fingerprint.isEmpty()) {
        launch(restoreLocalIdentity(services));
    } else {
        state.identities().setLocalFingerprint(fingerprint);
    }
    co_return false;
}

} // namespace orvel
