/*
 * Gathers the references that the window's parts need from the services, then builds the context
 * of each screen on top of them. The context factories receive this scope while it is still being
 * built, along with the services. Contexts shared between screens come first, then those of the
 * stages and pages, and the link from the glossary back to its sources is set last, in the body.
 */
#include "app/app_scope.h"

#include "app/app_services.h"
#include "app/page_contexts.h"
#include "app/shared_contexts.h"
#include "app/stage_contexts.h"
#include "views/understand_terms/term_source_entry.h"

namespace orvel {

// Members are initialised in the order of their declaration in the header, whatever the order of
// this list, so a factory may read only what is declared above its own member; moving a
// declaration can hand it a reference that is not yet bound. The services must outlive the scope,
// which keeps references into them and a makeStorageLocation that calls them later. Each such call
// makes a new location service, separate from the shared one in contentStorage.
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
      contentCacheService(services._contentCacheService),
      contentCache(services._contentCache),
      screenWake(services._screenWake),
      fileDelivery(services._fileDelivery),
      fileDialogs(services._platform.fileDialogs),
      resourceStorage(services._resourceStorage),
      resourceStorageOperations(services._platform.resourceStorageOperations),
      resourceMigration(services._resourceMigration),
      cloudBackup(services._cloudBackup),
      makeStorageLocation([&services] { return services.makeStorageLocation(); }),
      content(services._content.readers()),
      readAloud(SharedContexts::readAloud(*this, services)),
      contentTerms(SharedContexts::contentTerms(*this, services)),
      helperChat(SharedContexts::helperChat(*this, services)),
      complianceReport(SharedContexts::complianceReport(*this, services)),
      keyTerms(SharedContexts::keyTerms(*this, services)),
      termSources(SharedContexts::termSources(*this, services)),
      choose(StageContexts::choose(*this, services)),
      understand(StageContexts::understand(*this, services)),
      translate(StageContexts::translate(*this, services)),
      refine(StageContexts::refine(*this, services)),
      share(StageContexts::share(*this, services)),
      backup(PageContexts::backup(*this, services)),
      appInfo(PageContexts::appInfo(*this, services)),
      projects(PageContexts::projects(*this, services)),
      welcome(PageContexts::welcome(*this, services)),
      contentStorage(services.makeStorageLocation()),
      getContent(PageContexts::getContent(*this, services)),
      brief(PageContexts::brief(*this, services)),
      progress(PageContexts::progress(*this, services)) {
    // The opener of sources shows its sheets through the glossary's context, so it comes after
    // it; every screen refers to that one context, and so sees the opener too.
    keyTerms.sourceOpener = termSources.get();
}

} // namespace orvel
