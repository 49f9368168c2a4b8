#pragma once

#include "models/identity/device_identity.h"
#include "services/security/identity_service.h"
#include "support/manual_clock.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"

namespace orvel::test {

/// An install with an identity and its key pairs, each in a profile, a clock and a key store of
/// its own: the sender of what a test takes in, or the device that it exports from.
struct KeyedInstall {
    explicit KeyedInstall(const QString& name);

    TempProfile profile;
    ManualClock clock;
    ScriptedSecureStore secrets;
    IdentityService identities{secrets, clock};
    DeviceIdentity identity;
    SigningKeyPair signing;
    ExchangeKeyPair exchange;
};

} // namespace orvel::test
