#pragma once

#include "utils/literals.h"

#include <array>

/// The names of the application's entries in the secure store.
namespace orvel::secure_keys {

inline constexpr auto deviceIdentity = "device_identity"_L1;
inline constexpr auto signingSeed = "signing_seed"_L1;
inline constexpr auto exchangeSeed = "exchange_seed"_L1;
inline constexpr auto trustCircles = "trust_circles"_L1;
inline constexpr auto bibleModeUnlocked = "orvel_bible_mode_unlocked"_L1;
inline constexpr auto exportedFiles = "emergency_delete_exported_files"_L1;
inline constexpr auto backupSession = "managed_cloud_backup_auth_session"_L1;

/// In the order in which an emergency delete removes them.
inline constexpr std::array all{deviceIdentity,    signingSeed,   exchangeSeed, trustCircles,
                                bibleModeUnlocked, exportedFiles, backupSession};

} // namespace orvel::secure_keys
