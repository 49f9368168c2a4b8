#pragma once

#include "views/context/view_context.h"

namespace orvel {

class AppFolders;
class CatalogService;
class ContentCacheService;
class ResourceStorageState;
struct EndUserTermsContext;
class Clock;
class FileDelivery;
class FileDialogs;
class IdentityService;
class PlaybackServices;
class PreferenceStore;
class ScreenWakeService;
class SecureStore;
class SpeechServices;

/// What the Share tab uses.
struct ShareContext : ViewContext {
    const Clock& clock;
    const AppFolders& folders;
    PreferenceStore& preferences;
    SecureStore& secrets;
    IdentityService& identity;
    FileDialogs& fileDialogs;
    FileDelivery& fileDelivery;
    ScreenWakeService& screenWake;
    SpeechServices& speech;
    PlaybackServices& playback;
    ResourceStorageState& resourceStorage;
    ContentCacheService& mediaCache;
    CatalogService& catalog;
    /// Asks for the content terms before app-only content goes in.
    const EndUserTermsContext& contentTerms;
};

} // namespace orvel
