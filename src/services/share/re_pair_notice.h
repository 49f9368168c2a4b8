#pragma once

#include "models/identity/device_identity.h"
#include "models/identity/trust_circle.h"

#include <optional>

namespace orvel {

class SettingsStore;

/// A recovery may leave the notice to pair again with the people one sends to; it goes once a
/// circle holds someone other than this install.
void clearRePairNoticeOncePeersExist(SettingsStore& settings,
                                     const std::optional<DeviceIdentity>& identity,
                                     const QList<TrustCircle>& circles);

} // namespace orvel
