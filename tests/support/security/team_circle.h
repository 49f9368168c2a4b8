#pragma once

#include "models/identity/device_identity.h"
#include "utils/timestamp.h"

namespace orvel {
class TrustCircleService;
} // namespace orvel

namespace orvel::test {

/// Adds `member` by its public code to the first of the circles, made as "Team" with `own` in it
/// when there is none yet, as the key exchange does.
void addToTeam(TrustCircleService& circles, const DeviceIdentity& own, const DeviceIdentity& member,
               Timestamp now);

} // namespace orvel::test
