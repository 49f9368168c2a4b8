#pragma once

#include "services/share/collection_share_exports.h"
#include "services/share/share_content.h"
#include "services/share/share_exports.h"
#include "services/share/share_imports.h"
#include "views/context/view_context.h"

#include <functional>
#include <memory>

namespace orvel {

class BundleService;
class ProjectTextExportService;
class RecordingsZipExportService;
class RecoveryPackageService;
class TrackingExportService;
class TrustCircleService;
struct EndUserTermsContext;
class Clock;
class FileDelivery;
class IdentityService;
class PlaybackServices;
class SpeechServices;

/// The services with which one Share tab writes and reads its files, each its own, since deleting
/// one stops what it still runs; and what its imports and exports work with beside them.
struct ShareTabServices {
    std::unique_ptr<BundleService> bundles;
    std::unique_ptr<TrustCircleService> circles;
    std::unique_ptr<ProjectTextExportService> textExports;
    std::unique_ptr<RecordingsZipExportService> recordingsArchives;
    std::unique_ptr<RecoveryPackageService> recoveryPackages;
    ShareImportServices imports;
    ShareExportServices exports;
};

/// The same for the share screen of a collection.
struct CollectionShareServices {
    std::unique_ptr<RecordingsZipExportService> archives;
    std::unique_ptr<TrackingExportService> workbooks;
    CollectionShareExportServices exports;
};

/// The makers of the Share screens' services, called once by each screen that shows them.
struct ShareServiceMakers {
    std::function<std::unique_ptr<ShareTabServices>()> tab;
    std::function<std::unique_ptr<CollectionShareServices>()> collection;
};

/// What the Share tab uses.
struct ShareContext : ViewContext {
    const Clock& clock;
    IdentityService& identity;
    FileDelivery& fileDelivery;
    SpeechServices& speech;
    PlaybackServices& playback;
    /// The installed resources, which the tab's imports and exports take in and pack.
    ShareContentServices content;
    ShareServiceMakers makeServices;
    /// Asks for the content terms before app-only content goes in.
    const EndUserTermsContext& contentTerms;
};

} // namespace orvel
