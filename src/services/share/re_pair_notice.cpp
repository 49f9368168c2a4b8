/*
 * Clears the stored re-pair flag as soon as one circle yields a peer for this identity, and
 * otherwise leaves the settings untouched.
 */
#include "services/share/re_pair_notice.h"

#include "models/identity/trust_recipients.h"
#include "providers/settings/settings_store.h"

#include <algorithm>

namespace orvel {

void clearRePairNoticeOncePeersExist(SettingsStore& settings,
                                     const std::optional<DeviceIdentity>& identity,
                                     const QList<TrustCircle>& circles) {
    // Without an identity there is no fingerprint to tell this install from its peers.
    if (!identity || !settings.rePairPeopleAfterBackup()) {
        return;
    }
    if (std::ranges::any_of(circles, [&identity](const TrustCircle& circle) {
            return !circlePeers(circle, identity->fingerprint).isEmpty();
        })) {
        settings.setRePairPeopleAfterBackup(false);
    }
}

} // namespace orvel
