/*
 * Assembles the contexts of the stage tabs from the AppScope, the AppServices and the shared
 * contexts, which must already be in the scope when a maker here reads them. The services behind
 * the share screens are not built along with their context: share hands over callables that make
 * them on demand. Callables capture the scope or the services by reference, so both must outlive
 * the contexts that hold them.
 */
#include "app/stage_contexts.h"

#include "app/app_scope.h"
#include "app/app_services.h"
#include "screens/understand/understand_view.h"
#include "services/backup/recovery_package_service.h"
#include "services/bundles/bundle_service.h"
#include "services/bundles/exports/project_text_export_service.h"
#include "services/bundles/exports/recordings_zip_export_service.h"
#include "services/bundles/exports/tracking_export_service.h"
#include "services/refine/voice_note_recorder.h"
#include "services/security/trust_circle_service.h"

namespace orvel {
namespace {

// The readers are given as pointers to parts of the installed content, so those parts must outlive
// the Translate context and stay where they are.
TranslateReferenceReaders referenceReadersOf(const InstalledContent& content) {
    return {.bible = &content.bible,
            .guides = &content.guides,
            .otn = &content.translatorNotes,
            .translationNotes = &content.translationNotes,
            .storage = &content.storage,
            .fingerprints = &content.fingerprints};
}

} // namespace

ChooseContext StageContexts::choose(const AppScope& scope, AppServices& services) {
    return {scope,
            scope.clock,
            {scope.preferences, services._divisionPassages},
            scope.speech,
            scope.desktop};
}

// Needs contentTerms, keyTerms and helperChat in the scope first. The resource root is given as a
// callable, so that it is asked for when needed; a value read here would not follow a later change
// of the root.
UnderstandContext StageContexts::understand(const AppScope& scope, AppServices& services) {
    return {scope,
            scope.clock,
            services._playback,
            services.referencePlayerServices(),
            scope.contentCache,
            scope.fileDelivery,
            scope.screenWake,
            [&services] { return services.resourceRoot(); },
            services._notesText,
            scope.contentTerms,
            scope.content,
            scope.keyTerms,
            services.assistant(),
            scope.helperChat};
}

// Through sectionTexts this also needs readAloud in the scope, besides keyTerms and contentTerms,
// which it reads itself.
TranslateContext StageContexts::translate(const AppScope& scope, AppServices& services) {
    return {scope,
            scope.clock,
            services._playback,
            services._recording,
            scope.fileDialogs,
            services._images,
            scope.fileDelivery,
            recorder(scope, services),
            sectionTexts(scope, services),
            scope.keyTerms,
            services.referencePlayerServices(),
            referenceReadersOf(scope.content),
            scope.contentTerms,
            scope.content};
}

// Needs keyTerms, helperChat and complianceReport in the scope first.
RefineContext StageContexts::refine(const AppScope& scope, AppServices& services) {
    return {scope,
            scope.clock,
            services._playback,
            services._recording,
            scope.identity,
            scope.fileDialogs,
            services._images,
            WorkJournal(scope.preferences, unsentVoiceNoteJournalKey),
            scope.lifecycle,
            scope.quitBarrier,
            scope.keyTerms,
            scope.helperChat,
            scope.complianceReport,
            [&scope] {
                // Each call makes another view from the Understand context as the scope holds it
                // at that moment, so that context must be filled before the panel is opened,
                // though not before refine runs. No parent is given here, so the caller has to
                // take over the new view.
                return new UnderstandView(scope.understand, UnderstandViewOptions::refinePanel());
            }};
}

ShareContext StageContexts::share(const AppScope& scope, AppServices& services) {
    return {scope,
            scope.clock,
            scope.identity,
            scope.fileDelivery,
            scope.speech,
            services._playback,
            {.preferences = scope.preferences,
             .folders = scope.folders,
             .clock = scope.clock,
             .storage = scope.resourceStorage,
             .cache = scope.contentCacheService,
             .catalog = scope.catalog,
             .terms = services._endUserTerms},
            shareServices(scope, services),
            scope.contentTerms};
}

RecorderContext StageContexts::recorder(const AppScope& scope, AppServices& services) {
    return {scope, services._recording, scope.screenWake, scope.quitBarrier, scope.lifecycle};
}

SectionTextContext StageContexts::sectionTexts(const AppScope& scope, AppServices& services) {
    return {scope,
            scope.clock,
            scope.lifecycle,
            scope.readAloud,
            {.state = scope.state,
             .playback = services._playback,
             .speech = scope.speech,
             .files = {scope.fileDialogs, scope.fileDelivery, scope.folders, scope.clock}}};
}

ShareServiceMakers StageContexts::shareServices(const AppScope& scope, AppServices& services) {
    // The tab's services must stay behind a callable: shareTabServices reads scope.share, which is
    // what share is still making when this runs. Each call builds a new set of services, and its
    // caller owns them.
    return {.tab = [&scope, &services] { return shareTabServices(scope, services); },
            .collection = [&scope, &services] { return collectionShareServices(scope, services); }};
}

std::unique_ptr<ShareTabServices> StageContexts::shareTabServices(const AppScope& scope,
                                                                  AppServices& services) {
    // The services are made as locals first because imports and exports below both draw on them;
    // the two are given the same BundleService.
    auto bundles = std::make_unique<BundleService>(scope.folders, scope.clock);
    auto circles = services.makeCircles();
    auto textExports = std::make_unique<ProjectTextExportService>(scope.folders);
    auto archives = services.makeRecordingsArchives();
    auto packages = services.makeRecoveryPackages();
    // The address of its content goes into imports and exports, so the scope must keep this
    // context in place while they are used.
    const ShareContext& share = scope.share;
    ShareImportServices imports{.localization = scope.ui.localization,
                                .state = scope.state,
                                .preferences = scope.preferences,
                                .identity = scope.identity,
                                .circles = *circles,
                                .bundles = *bundles,
                                .fileDialogs = scope.fileDialogs,
                                .screenWake = scope.screenWake,
                                .clock = scope.clock,
                                .folders = scope.folders,
                                .content = &share.content,
                                .recoveryPackages = packages.get()};
    ShareExportServices exports{.localization = scope.ui.localization,
                                .state = scope.state,
                                .preferences = scope.preferences,
                                .identity = scope.identity,
                                .bundles = *bundles,
                                .textExports = *textExports,
                                .recordingsArchives = *archives,
                                .delivery = scope.fileDelivery,
                                .clock = scope.clock,
                                .content = &share.content};
    // The moves come last because they leave the local pointers null, and imports and exports read
    // those pointers above. A move does not shift the object itself, so the pointer to the
    // recovery packages stays valid. The owners are declared before imports and exports and so are
    // destroyed after them.
    return std::make_unique<ShareTabServices>(
        ShareTabServices{.bundles = std::move(bundles),
                         .circles = std::move(circles),
                         .textExports = std::move(textExports),
                         .recordingsArchives = std::move(archives),
                         .recoveryPackages = std::move(packages),
                         .imports = imports,
                         .exports = exports});
}

std::unique_ptr<CollectionShareServices>
StageContexts::collectionShareServices(const AppScope& scope, AppServices& services) {
    auto archives = services.makeRecordingsArchives();
    auto workbooks = services.makeWorkbooks();
    // Takes the archives and workbooks from the locals before the moves below empty them; the
    // returned set then owns both.
    CollectionShareExportServices exports{.state = scope.state,
                                          .localization = scope.ui.localization,
                                          .archives = *archives,
                                          .workbooks = *workbooks,
                                          .delivery = scope.fileDelivery,
                                          .clock = scope.clock};
    return std::make_unique<CollectionShareServices>(CollectionShareServices{
        .archives = std::move(archives), .workbooks = std::move(workbooks), .exports = exports});
}

} // namespace orvel
