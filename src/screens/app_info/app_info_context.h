#pragma once

#include "views/context/view_context.h"
#include "views/resource_storage/resource_storage_section.h"

namespace orvel {

class AppFolders;
class AppLifecycle;
class DeviceCapabilityService;
class EmergencyDeleteService;
class IdentityService;
class PlaybackServices;
class SpeechServices;

/// What the information sheet, the device's limits and the emergency wipe use.
struct AppInfoContext : ViewContext {
    AppLifecycle& lifecycle;
    const AppFolders& folders;
    PlaybackServices& playback;
    SpeechServices& speech;
    IdentityService& identity;
    EmergencyDeleteService& emergencyDelete;
    DeviceCapabilityService& deviceCapability;
    /// Where downloaded resources are kept, and the moves between places.
    ResourceStorageContext resourceStorage;
};

} // namespace orvel
