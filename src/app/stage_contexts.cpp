#include "app/stage_contexts.h"

#include "app/app_scope.h"
#include "app/app_services.h"
#include "screens/understand/understand_view.h"
#include "services/resource_root/resource_root.h"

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

} // namespace

ChooseContext StageContexts::choose(const AppScope& scope, AppServices& services) {
    return {scope,
            scope.clock,
            {scope.preferences, services._divisionPassages},
            scope.speech,
            scope.desktop};
}

UnderstandContext StageContexts::understand(const AppScope& scope, AppServices& services) {
    return {scope,
            scope.clock,
            services._playback,
            services.referencePlayerServices(),
            scope.contentCache,
            scope.fileDelivery,
            scope.screenWake,
            [&services]() -> std::optional<QString> {
                try {
                    return orvelResourceRootDirectory(services._platform.preferences,
                                                      services._platform.folders);
                } catch (const FolderException&) {
                    return std::nullopt;
                }
            },
            services._notesText,
            scope.contentTerms,
            scope.content,
            scope.keyTerms,
            services.assistant(),
            scope.helperChat};
}

TranslateContext StageContexts::translate(const AppScope& scope, AppServices& services) {
    PlaybackServices& playback = services._playback;
    return {scope,
            scope.clock,
            playback,
            services._recording,
            scope.fileDialogs,
            scope.fileDelivery,
            {scope, services._recording, scope.screenWake, scope.quitBarrier, scope.lifecycle},
            {scope,
             scope.clock,
             scope.lifecycle,
             playback,
             scope.speech,
             scope.fileDialogs,
             scope.fileDelivery,
             scope.folders,
             {scope, playback, scope.speech}},
            scope.keyTerms,
            services.referencePlayerServices(),
            referenceReadersOf(scope.content),
            scope.contentTerms,
            scope.content};
}

RefineContext StageContexts::refine(const AppScope& scope, AppServices& services) {
    return {scope,
            scope.clock,
            services._playback,
            services._recording,
            scope.identity,
            scope.fileDialogs,
            scope.keyTerms,
            scope.helperChat,
            scope.complianceReport,
            [&scope] {
                return new UnderstandView(scope.understand, UnderstandViewOptions::refinePanel());
            }};
}

ShareContext StageContexts::share(const AppScope& scope, AppServices& services) {
    return {scope,
            scope.clock,
            scope.folders,
            scope.preferences,
            services._platform.secrets,
            scope.identity,
            scope.fileDialogs,
            scope.fileDelivery,
            scope.screenWake,
            scope.speech,
            services._playback,
            scope.resourceStorage,
            scope.mediaCache,
            scope.catalog,
            scope.contentTerms};
}

} // namespace orvel
