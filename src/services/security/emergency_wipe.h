#pragma once

#include "utils/task.h"

namespace orvel {

class EmergencyDeleteService;
class IdentityService;
class OrvelAppState;
class PlaybackCoordinator;

/// What the wipe of everything reaches.
struct EmergencyWipeServices {
    OrvelAppState& state;
    PlaybackCoordinator& playback;
    EmergencyDeleteService& emergencyDelete;
    IdentityService& identity;
};

/// Stops what plays and removes everything the application keeps, whatever becomes of the screen
/// that asked. Answers whether the identity is gone, and then the caller ends the application;
/// otherwise the local identity stays as it was, or is read again when none was known.
[[nodiscard]] QCoro::Task<bool> wipeEverything(EmergencyWipeServices services);

} // namespace orvel
