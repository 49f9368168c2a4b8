#include "app/app_scope.h"

#include "app/app_services.h"
#include "platform/folders/app_folders.h"
#include "screens/understand/understand_view.h"
#include "services/assist/ai_service.h"
#include "services/assist/helper_chat_service.h"
#include "services/content/catalog/preloaded_resource_cards.h"
#include "services/content/packs/resource_pack_export.h"
#include "services/resource_root/resource_root.h"
#include "views/context/navigator.h"
#include "views/understand_terms/term_source_entry.h"

namespace orvel {
namespace {

TranslateReferenceReaders referenceReadersOf(const InstalledContent& content) {
    return {.bible = &content.bible,
            .guides = &content.guides,
            .otn = &content.translatorNotes,
            .translationNotes = &content.translationNotes,
            .storage = &content.storage,
            .fingerprints = &content.fingerprints};
}

// The request holds the client, so that a page closed meanwhile frees nothing under it.
QCoro::Task<BriefInterviewAnswer> conductInterview(std::unique_ptr<AiService> assistant,
                                                   QList<BriefTurn> history,
                                                   std::optional<TranslationBrief> partialBrief,
                                                   QString language) {
    const BriefInterviewResult result =
        co_await assistant->conductBriefInterview({.history = std::move(history),
                                                   .partialBrief = std::move(partialBrief),
                                                   .language = std::move(language)});
    co_return BriefInterviewAnswer{.assistantMessage = result.assistantMessage,
                                   .isComplete = result.isComplete,
                                   .draft = result.draft};
}

BriefInterviewer interviewerOf(AssistantFactory makeAssistant) {
    if (!makeAssistant) {
        return {};
    }
    return [makeAssistant = std::move(makeAssistant)](QList<BriefTurn> history,
                                                      std::optional<TranslationBrief> partialBrief,
                                                      QString language) {
        std::unique_ptr<AiService> assistant = makeAssistant();
        if (!assistant) {
            throw std::runtime_error("The assistant's backend is not set up");
        }
        return conductInterview(std::move(assistant), std::move(history), std::move(partialBrief),
                                std::move(language));
    };
}

QCoro::Task<TranslationBrief> translateWith(std::shared_ptr<AiService> assistant,
                                            TranslationBrief brief, QString language) {
    co_return co_await assistant->translateBrief(
        {.brief = std::move(brief), .language = std::move(language)});
}

BriefTranslator translatorOf(AssistantFactory makeAssistant) {
    if (!makeAssistant) {
        return {};
    }
    return [makeAssistant = std::move(makeAssistant)](TranslationBrief brief, QString language) {
        std::shared_ptr<AiService> assistant = makeAssistant();
        if (!assistant) {
            throw std::runtime_error("The assistant's backend is not set up");
        }
        return translateWith(std::move(assistant), std::move(brief), std::move(language));
    };
}

} // namespace

AssistantFactory AppScope::assistantOf(AppServices& services) {
    if (!services.cloudConfig().isConfigured()) {
        return {};
    }
    return [&services] {
        return createCloudAiService(services.cloudConfig(), services._http,
                                    services._platform.secrets, services._platform.clock);
    };
}

AppScope::AppScope(const Ui& ui, Navigator& navigator, AppServices& services)
    : ViewContext{ui, services._state, navigator},
      lifecycle(services._lifecycle),
      preferences(services._platform.preferences),
      folders(services._platform.folders),
      clock(services._platform.clock),
      speech(services._speech),
      identity(services._identity),
      bibleMode(services._bibleMode),
      quitBarrier(services._quitBarrier),
      desktop(services._platform.desktop),
      catalog(services._catalog),
      mediaCache(services._mediaCache),
      contentCache(services._contentCache),
      screenWake(services._screenWake),
      fileDelivery(services._fileDelivery),
      fileDialogs(services._platform.fileDialogs),
      resourceStorage(services._resourceStorage),
      resourceStorageOperations(services._platform.resourceStorageOperations),
      resourceMigration(services._resourceMigration),
      contentWork(services._contentWork),
      cloudBackup(services._cloudBackup),
      makeStorageLocation([&services] { return services.makeStorageLocation(); }),
      content(services._content.readers()),
      backup{{*this, services.cloudBackupServices()},
             {.state = services._state,
              .identity = services._identity,
              .secrets = services._platform.secrets,
              .preferences = services._platform.preferences,
              .clock = services._platform.clock},
             services._fileDelivery,
             services._platform.folders},
      appInfo{*this,
              services._lifecycle,
              services._platform.folders,
              services._playback,
              services._speech,
              services._identity,
              services._emergencyDelete,
              services._deviceCapability,
              services.resourceStorageContext(),
              [&navigator] { navigator.showAssistOnboarding(); }},
      choose{*this,
             services._platform.clock,
             {services._platform.preferences, services._divisionPassages},
             services._speech,
             services._platform.desktop},
      projects{*this, services._platform.clock, services.cloudBackupServices()},
      keyTerms{*this,
               services._platform.clock,
               services._lifecycle,
               services._playback,
               services._recording,
               services._quitBarrier,
               services._termAudioFolders,
               content,
               [&services] { return services.makeBundles(); },
               services._platform.fileDialogs,
               services._fileDelivery,
               services._platform.folders},
      refine{
          *this,
          services._platform.clock,
          services._playback,
          services._recording,
          services._identity,
          services._platform.fileDialogs,
          keyTerms,
          helperChat,
          complianceReport,
          [this] { return new UnderstandView(understand, UnderstandViewOptions::refinePanel()); }},
      share{*this,
            services._platform.clock,
            services._platform.folders,
            services._platform.preferences,
            services._platform.secrets,
            services._identity,
            services._platform.fileDialogs,
            services._fileDelivery,
            services._screenWake,
            services._speech,
            services._playback,
            services._resourceStorage,
            services._mediaCache,
            services._catalog,
            contentTerms},
      translate{*this,
                services._platform.clock,
                services._playback,
                services._recording,
                services._platform.fileDialogs,
                services._fileDelivery,
                {*this, services._recording, services._screenWake, services._quitBarrier,
                 services._lifecycle},
                {*this,
                 services._platform.clock,
                 services._lifecycle,
                 services._playback,
                 services._speech,
                 services._platform.fileDialogs,
                 services._fileDelivery,
                 services._platform.folders,
                 {*this, services._playback, services._speech}},
                keyTerms,
                {services._playback, services._speech.sharedRuntimeInstance(), services._state,
                 services._connectivity, services._referenceAudioSources,
                 services._savedReferenceStates},
                referenceReadersOf(content),
                contentTerms,
                content},
      understand{*this,
                 services._platform.clock,
                 services._playback,
                 {services._playback, services._speech.sharedRuntimeInstance(), services._state,
                  services._connectivity, services._referenceAudioSources,
                  services._savedReferenceStates},
                 services._contentCache,
                 services._fileDelivery,
                 services._screenWake,
                 [&services]() -> std::optional<QString> {
                     try {
                         return orvelResourceRootDirectory(services._platform.preferences,
                                                           services._platform.folders);
                     } catch (const FolderException&) {
                         return std::nullopt;
                     }
                 },
                 services._notesText,
                 contentTerms,
                 content,
                 keyTerms,
                 assistantOf(services),
                 helperChat},
      welcome{*this,
              services._platform.clock,
              services._identity,
              services._bibleMode,
              services._speech,
              services._screenWake,
              services._platform.fileDialogs,
              services._platform.preferences,
              services._platform.folders,
              {.cache = &services._contentCache,
               .bible = &content.bible,
               .guides = &content.guides,
               .network = &services._platform.network},
              content,
              {.secrets = services._platform.secrets,
               .preferences = services._platform.preferences,
               .fileDialogs = services._platform.fileDialogs,
               .backupStates = services._backupStates,
               .folders = services._platform.folders},
              services.cloudBackupServices(),
              services._fileDelivery},
      contentTerms{*this, services._endUserTerms, services._playback, services._speech},
      contentStorage(services.makeStorageLocation()),
      getContent{
          *this,
          [&services] { return std::make_shared<CatalogService>(services.catalogDependencies()); },
          [&services] { return services.makeBundles(); },
          [&services, this](CatalogService& catalog) {
              return std::make_unique<PreloadedResourceCardService>(services._platform.preferences,
                                                                    *contentStorage, &catalog);
          },
          [&services](std::shared_ptr<CatalogService> catalog) {
              return services.makePackImport(std::move(catalog));
          },
          [&services](ContentBundleService& bundles) {
              return std::make_unique<ResourcePackExportService>(bundles, services._mediaCache,
                                                                 services._platform.folders,
                                                                 services._platform.clock);
          },
          services._platform.folders,
          services._platform.clock,
          services._connectivity,
          services._mediaCache,
          &services._contentCache,
          services._screenWake,
          services._fileDelivery,
          services._platform.fileDialogs,
          contentTerms,
          contentWork,
          &content.bible,
          &content.guides},
      brief{*this,
            services._platform.clock,
            services._platform.folders,
            services._fileDelivery,
            services._platform.fileDialogs,
            services._connectivity,
            services._speech.sharedRuntimeInstance(),
            services._speech,
            services._playback.coordinator(),
            services.cloudConfig().isConfigured(),
            interviewerOf(assistantOf(services)),
            translatorOf(assistantOf(services))},
      progress{*this,
               services._platform.clock,
               services._platform.folders,
               services._fileDelivery,
               services._divisionPassages,
               assistantOf(services),
               [&navigator] { navigator.showBriefQuickStart(); }},
      termSources(std::make_shared<TermSourceEntries>(
          TermSheetServices{.app = keyTerms,
                            .tts = services._speech.sharedRuntimeInstance(),
                            .connectivity = services._connectivity,
                            .contentCache = services._contentCache,
                            .contentTerms = &contentTerms})),
      helperChat{*this,
                 services._connectivity,
                 services._playback,
                 services._speech,
                 services._platform.desktop,
                 services.cloudConfig().isConfigured(),
                 [&services] {
                     return connectHelperChat(
                         services.cloudConfig(),
                         {.extraAuthorities = services._platform.extraAuthorities},
                         services._platform.secrets, services._platform.clock);
                 },
                 QStringLiteral(ORVEL_HELPER_ADDRESS)},
      complianceReport{{*this, services._playback, services._speech},
                       services._connectivity,
                       content.bible,
                       content.guides,
                       assistantOf(services)} {
    keyTerms.sourceOpener = termSources.get();
}

} // namespace orvel
