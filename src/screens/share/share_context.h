#pragma once

#include "services/share/share_content.h"
#include "views/context/view_context.h"

#include <functional>
#include <memory>

namespace orvel {

class AppFolders;
class BundleService;
class ProjectTextExportService;
class RecordingsZipExportService;
class RecoveryPackageService;
class TrackingExportService;
class TrustCircleService;
struct EndUserTermsContext;
class Clock;
class FileDelivery;
class FileDialogs;
class IdentityService;
class PlaybackServices;
class PreferenceStore;
class ScreenWakeService;
class SpeechServices;

/// The makers of the services with which a Share screen writes and reads its files. Each screen
/// that shows them has one of each, since deleting one stops what it still runs.
struct ShareServiceMakers {
    std::function<std::unique_ptr<BundleService>()> bundles;
    std::function<std::unique_ptr<TrustCircleService>()> circles;
    std::function<std::unique_ptr<ProjectTextExportService>()> textExports;
    std::function<std::unique_ptr<RecordingsZipExportService>()> recordingsArchives;
    std::function<std::unique_ptr<RecoveryPackageService>()> recoveryPackages;
    std::function<std::unique_ptr<TrackingExportService>()> workbooks;
};

/// What the Share tab uses.
struct ShareContext : ViewContext {
    const Clock& clock;
    const AppFolders& folders;
    PreferenceStore& preferences;
    IdentityService& identity;
    FileDialogs& fileDialogs;
    FileDelivery& fileDelivery;
    ScreenWakeService& screenWake;
    SpeechServices& speech;
    PlaybackServices& playback;
    /// The installed resources, which the tab exports and takes in.
    ShareContentServices content;
    ShareServiceMakers makeServices;
    /// Asks for the content terms before app-only content goes in.
    const EndUserTermsContext& contentTerms;
};

} // namespace orvel
