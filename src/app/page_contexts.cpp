/*
 * Assembles what each page needs from two sources: the scope, which holds the state and tools the
 * views share, and the application's services. What a page needs at once is passed directly, while
 * work objects that it may need later go in as factories, which run only when the page calls them.
 * Those factories capture the services, the scope or parts of it by reference, so these must
 * outlive every context built here. The two adapters for the assistant turn a client factory into
 * plain functions, each call of which makes and owns its client.
 */
#include "app/page_contexts.h"

#include "app/app_scope.h"
#include "app/app_services.h"
#include "platform/audio/ffmpeg.h"
#include "services/assist/ai_service.h"
#include "services/backup/recovery_package_service.h"
#include "services/bundles/apply/bundle_import_apply_service.h"
#include "services/bundles/exports/tracking_export_service.h"
#include "services/content/catalog/preloaded_resource_cards.h"
#include "services/content/packs/resource_pack_export.h"
#include "services/security/trust_circle_service.h"

namespace orvel {
namespace {

// A factory may give no client, as when the build knows no backend; the request then fails.
std::unique_ptr<AiService> requireAssistant(const AssistantFactory& makeAssistant) {
    std::unique_ptr<AiService> assistant = makeAssistant();
    // Checked here once for both adapters, so that the coroutines can use their client without a
    // test.
    if (!assistant) {
        throw std::runtime_error("The assistant's backend is not set up");
    }
    return assistant;
}

// The request holds the client, so that a page closed meanwhile frees nothing under it.
QCoro::Task<BriefInterviewAnswer> conductInterview(std::unique_ptr<AiService> assistant,
                                                   QList<BriefTurn> history,
                                                   std::optional<TranslationBrief> partialBrief,
                                                   QString language) {
    // The history, the brief and the language are this coroutine's own copies, so moving them into
    // the request takes nothing from the caller.
    const BriefInterviewResult result =
        co_await assistant->conductBriefInterview({.history = std::move(history),
                                                   .partialBrief = std::move(partialBrief),
                                                   .language = std::move(language)});
    co_return BriefInterviewAnswer{.assistantMessage = result.assistantMessage,
                                   .isComplete = result.isComplete,
                                   .draft = result.draft};
}

// An empty factory gives an empty function, not one that fails when called, so the result can be
// tested before use. Otherwise each turn of the interview asks the factory for a new client, and
// what was said before reaches it only through the history passed in.
BriefInterviewer interviewerOf(AssistantFactory makeAssistant) {
    if (!makeAssistant) {
        return {};
    }
    return [makeAssistant = std::move(makeAssistant)](QList<BriefTurn> history,
                                                      std::optional<TranslationBrief> partialBrief,
                                                      QString language) {
        // The client is made before the coroutine is entered, so a missing backend throws from the
        // call itself and not from awaiting the task. A caller must have both the call and the
        // wait inside its try block.
        return conductInterview(requireAssistant(makeAssistant), std::move(history),
                                std::move(partialBrief), std::move(language));
    };
}

// The coroutine keeps its own share of the client until the translation is done. A reference here
// would dangle, as the caller's pointer is a temporary.
QCoro::Task<TranslationBrief> translateWith(std::shared_ptr<AiService> assistant,
                                            TranslationBrief brief, QString language) {
    co_return co_await assistant->translateBrief(
        {.brief = std::move(brief), .language = std::move(language)});
}

// Follows the interviewer's rule: an empty factory gives an empty function, and a set one is asked
// for a new client at each translation.
BriefTranslator translatorOf(AssistantFactory makeAssistant) {
    if (!makeAssistant) {
        return {};
    }
    return [makeAssistant = std::move(makeAssistant)](TranslationBrief brief, QString language) {
        // As with the interview, a factory that gives no client makes this line throw before there
        // is a task to await.
        return translateWith(requireAssistant(makeAssistant), std::move(brief),
                             std::move(language));
    };
}

} // namespace

// The export gets its own bundle of state, identity, secrets, preferences and clock, and the file
// delivery goes in twice: once for the export and once for the page itself. The secrets come from
// the platform services, the rest of the bundle from the scope.
BackupContext PageContexts::backup(const AppScope& scope, AppServices& services) {
    return {{scope, services.cloudBackupServices()},
            RecoveryExport({.state = scope.state,
                            .identity = scope.identity,
                            .secrets = services._platform.secrets,
                            .preferences = scope.preferences,
                            .clock = scope.clock},
                           scope.fileDelivery, scope.folders),
            scope.fileDelivery};
}

// The values are matched to the context's fields by position, so a new field there needs its value
// at the same place here.
AppInfoContext PageContexts::appInfo(const AppScope& scope, AppServices& services) {
    return {scope,
            scope.lifecycle,
            scope.folders,
            services._playback,
            scope.speech,
            scope.identity,
            services._emergencyDelete,
            services._deviceCapability,
            services.resourceStorageContext()};
}

ProjectsContext PageContexts::projects(const AppScope& scope, AppServices& services) {
    return {scope, scope.clock, services.cloudBackupServices()};
}

// The first part is the general view scope, the second the services of the first run. Named fields
// must stay in the order in which their struct declares them, or the code does not compile. The
// starter download takes addresses, so the cache, the installed content and the network must stay
// in place while the welcome is open.
WelcomeContext PageContexts::welcome(const AppScope& scope, AppServices& services) {
    const InstalledContent& content = scope.content;
    return {scope,
            {.localization = scope.ui.localization,
             .state = scope.state,
             .clock = scope.clock,
             .identity = scope.identity,
             .bibleMode = scope.bibleMode,
             .speech = scope.speech,
             .screenWake = scope.screenWake,
             .fileDialogs = scope.fileDialogs,
             .preferences = scope.preferences,
             .folders = scope.folders,
             .starterDownload = {.cache = &scope.contentCache,
                                 .bible = &content.bible,
                                 .guides = &content.guides,
                                 .network = &services._platform.network},
             .recovery = welcomeRecovery(scope, services),
             .cloudBackup = services.cloudBackupServices(),
             .fileDelivery = scope.fileDelivery}};
}

// The catalogue, the bundles, the card service and the pack import and export are made on demand
// by the page, each through its own factory. The card service and the export work on a catalogue
// or bundle service that the page passes in, so that object must outlive what is made from it.
GetContentContext PageContexts::getContent(const AppScope& scope, AppServices& services) {
    return {scope,
            {
                .state = scope.state,
                .localization = scope.ui.localization,
                .connectivity = services._connectivity,
                .endUserTerms = scope.contentTerms.endUserTerms,
                .folders = scope.folders,
                .resourceStorage = scope.resourceStorage,
                .clock = scope.clock,
                .contentCacheService = scope.contentCacheService,
                .contentCache = &scope.contentCache,
                .screenWake = scope.screenWake,
                .fileDelivery = scope.fileDelivery,
                .fileDialogs = scope.fileDialogs,
                .work = services._contentWork,
                .bible = &scope.content.bible,
                .guides = &scope.content.guides,
                .makeCatalog =
                    [&services] {
                        // Each call makes a separate catalogue. It is shared, as the pack import
                        // below takes a share of it.
                        return std::make_shared<CatalogService>(services.catalogDependencies());
                    },
                .makeBundles = [&services] { return services.makeBundles(); },
                .makeCardService =
                    [&services, &scope](CatalogService& catalog) {
                        // The scope is captured by reference and its content storage is looked up
                        // at the call, so the pointer must be set by then.
                        return std::make_unique<PreloadedResourceCardService>(
                            services._platform.preferences, *scope.contentStorage, &catalog);
                    },
                .makePackImport =
                    [&services](std::shared_ptr<CatalogService> catalog) {
                        // The share is moved on, so the import can keep the catalogue alive by
                        // itself.
                        return services.makePackImport(std::move(catalog));
                    },
                .makePackExport =
                    [&services](ContentBundleService& bundles) {
                        return std::make_unique<ResourcePackExportService>(
                            bundles, services._contentCacheService, services._platform.folders,
                            services._platform.clock);
                    },
            },
            scope.contentTerms};
}

// The speech runtime, the playback coordinator and whether the cloud is configured are read once,
// while the context is built, so a later change of the configuration does not reach an open page.
// The interviewer and the translator each get their own factory.
BriefContext PageContexts::brief(const AppScope& scope, AppServices& services) {
    return {scope,
            scope.clock,
            {.state = scope.state,
             .clock = scope.clock,
             .folders = scope.folders,
             .fileDelivery = scope.fileDelivery},
            scope.fileDelivery,
            scope.fileDialogs,
            services._connectivity,
            scope.speech.sharedRuntimeInstance(),
            scope.speech,
            services._playback.coordinator(),
            services.cloudConfig().isConfigured(),
            interviewerOf(services.assistant()),
            translatorOf(services.assistant())};
}

// Unlike the brief, this page gets the assistant's factory as it is, without an adapter, so the
// check for an empty factory or a missing client is left to its user.
ProgressContext PageContexts::progress(const AppScope& scope, AppServices& services) {
    return {scope,
            scope.clock,
            [&services] { return services.makeWorkbooks(); },
            scope.fileDelivery,
            services._divisionPassages,
            services.assistant()};
}

// Gives the welcome's recovery its factories, so that packages, the import and the circles are
// made only when they are asked for.
WelcomeRecoveryServices PageContexts::welcomeRecovery(const AppScope& scope,
                                                      AppServices& services) {
    return {.fileDialogs = scope.fileDialogs,
            .backupStates = services._backupStates,
            .makePackages = [&services] { return services.makeRecoveryPackages(); },
            .makeApply =
                [&state = scope.state, &preferences = scope.preferences] {
                    // Ffmpeg is looked for at each call, not when the welcome opens. The capture
                    // names the state and the preferences instead of the whole scope, so only
                    // these two must still exist by then.
                    return std::make_unique<BundleImportApplyService>(state, preferences,
                                                                      Ffmpeg::locate());
                },
            .makeCircles = [&services] { return services.makeCircles(); }};
}

} // namespace orvel
