/*
 * Fills the contexts that several screens use with parts of the AppScope and the AppServices. Some
 * makers read contexts that must already be in the scope: complianceReport needs readAloud, and
 * termSources needs keyTerms and contentTerms. The callables among the parts capture AppServices
 * by reference and do their work only when called, so the services must outlive them.
 */
#include "app/shared_contexts.h"

#include "app/app_scope.h"
#include "app/app_services.h"
#include "services/assist/helper_chat_service.h"
#include "views/understand_terms/term_source_entry.h"

namespace orvel {

ReadAloudContext SharedContexts::readAloud(const AppScope& scope, AppServices& services) {
    return {scope, services._playback, scope.speech};
}

EndUserTermsContext SharedContexts::contentTerms(const AppScope& scope, AppServices& services) {
    return {scope, services._endUserTerms, services._playback, scope.speech};
}

HelperChatContext SharedContexts::helperChat(const AppScope& scope, AppServices& services) {
    return {scope,
            services._connectivity,
            services._playback,
            scope.speech,
            scope.desktop,
            services.cloudConfig().isConfigured(),
            [&services] {
                // Runs when a chat is connected, not when the context is made: the cloud
                // configuration is read afresh here, while isConfigured above was asked only once.
                // The session is dereferenced, so it must exist by then.
                return connectHelperChat(services.cloudConfig(),
                                         {.extraAuthorities = services._platform.extraAuthorities},
                                         *services._cloudSession, services._platform.clock);
            },
            QStringLiteral(ORVEL_HELPER_ADDRESS)};
}

ComplianceReportContext SharedContexts::complianceReport(const AppScope& scope,
                                                         AppServices& services) {
    return {scope.readAloud, services._connectivity, scope.content.bible, scope.content.guides,
            services.assistant()};
}

KeyTermsContext SharedContexts::keyTerms(const AppScope& scope, AppServices& services) {
    // The same callable goes to the context and to the nested group of services below; each call
    // asks AppServices again.
    const auto makeBundles = [&services] { return services.makeBundles(); };
    return {scope,
            scope.clock,
            scope.lifecycle,
            services._playback,
            services._recording,
            scope.quitBarrier,
            services._termAudioFolders,
            scope.content,
            makeBundles,
            {.state = scope.state,
             .localization = scope.ui.localization,
             .clock = scope.clock,
             .folders = scope.folders,
             .fileDialogs = scope.fileDialogs,
             .fileDelivery = scope.fileDelivery,
             .termAudioFolders = services._termAudioFolders,
             .makeBundles = makeBundles}};
}

std::shared_ptr<TermSourceEntries> SharedContexts::termSources(const AppScope& scope,
                                                               AppServices& services) {
    // contentTerms is passed by address, so the scope must keep it in place while the entries use
    // it.
    return std::make_shared<TermSourceEntries>(
        TermSheetServices{.app = scope.keyTerms,
                          .tts = scope.speech.sharedRuntimeInstance(),
                          .connectivity = services._connectivity,
                          .contentCache = scope.contentCache,
                          .contentTerms = &scope.contentTerms});
}

} // namespace orvel
