/*
 * Carries out requests to go somewhere by writing the app state's stores, or by opening a sheet or
 * page with a context taken from the scope. Moves that touch several stores hold a batch, so that
 * selection and tab change together. A verse text takes a longer way: its request waits until the
 * translate tab is current and an opener is registered, and showTab, openVerseText and
 * setVerseTextOpener each lead to an attempt at delivery.
 */
#include "app/app_navigator.h"

#include "app/app_scope.h"
#include "models/coverage/local_reference.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/app_info/app_info_sheet.h"
#include "screens/backup/backup_recovery_sheet.h"
#include "screens/brief/brief_quick_start_screen.h"
#include "screens/get_content/get_content_screen.h"
#include "screens/key_terms/project_key_terms_screen.h"
#include "screens/projects/project_selector_sheet.h"
#include "services/passages/passage_opening.h"
#include "utils/async.h"

namespace orvel {

// Reads app.state at once, so the scope must be constructed before this, although the scope's own
// constructor takes a Navigator reference.
AppNavigator::AppNavigator(const AppScope& app) : _app(app) {
    // Choosing a project ends the collection view, wherever that is chosen.
    connect(&app.state.collections(), &CollectionStore::viewExited, this,
            [this] { _app.state.settings().visitTab(_tabBeforeCollection); });
    // A wiped install opens no text of the work it had.
    connect(&app.state, &OrvelAppState::cleared, this, [this] { _pendingVerseText.reset(); });
}

void AppNavigator::showTab(int index) {
    _app.state.settings().setTabIndex(index);
    if (index == tabIndex::translate) {
        deliverVerseText();
    }
}

void AppNavigator::openPassage(const Pericope& pericope) {
    const auto batch = _app.state.batch();
    // The passage is selected first, since that call also returns the tab to show.
    showTab(selectPassageForWork(_app.state, pericope));
}

void AppNavigator::openInRefine(const TranslationRecording& take) {
    const auto batch = _app.state.batch();
    _app.state.takes().focus().selectForRefine(take);
    showTab(tabIndex::refine);
}

void AppNavigator::openVerseText(const Pericope& pericope, const TranslationRecording& take,
                                 const QString& section) {
    {
        const auto batch = _app.state.batch();
        _app.state.selection().selectPericope(pericope);
        // Replaces a request that is still waiting, so that only the latest one is delivered.
        _pendingVerseText = VerseTextRequest{.take = take, .section = section};
        // Not through showTab, which would try to deliver at once, while this batch is still open.
        _app.state.settings().setTabIndex(tabIndex::translate);
    }
    // Queued, so that the tab shows the passage before its text opens over it, even when a batch
    // around this call holds the change back.
    QMetaObject::invokeMethod(this, &AppNavigator::deliverVerseText, Qt::QueuedConnection);
}

void AppNavigator::openLocalOccurrence(const LocalReferenceHit& hit) {
    if (hit.kind == LocalReferenceKind::none) {
        return;
    }
    const auto batch = _app.state.batch();
    SelectionStore& selection = _app.state.selection();
    // An own-recording hit that carries no take goes to the understand tab, as the other kinds do.
    if (const auto& take = hit.recording; take && hit.kind == LocalReferenceKind::ownRecording) {
        selection.selectOccurrence(take->indexReference.isEmpty() ? hit.indexReference
                                                                  : take->indexReference,
                                   take->pericopeId);
        showTab(tabIndex::translate);
    } else {
        selection.selectOccurrence(hit.indexReference);
        showTab(tabIndex::understand);
    }
}

void AppNavigator::enterCollectionView(const QString& id) {
    CollectionStore& collections = _app.state.collections();
    const Collection* viewed = collections.viewedCollection();
    if (!collections.collectionById(id) || (viewed && viewed->id == id)) {
        return;
    }
    const auto batch = _app.state.batch();
    // Noted before the view and the tab change, and only on coming from outside: going from refine
    // into one collection and on to another keeps refine as the tab to return to, not choose.
    if (!collections.isViewingCollection()) {
        _tabBeforeCollection = _app.state.settings().currentTabIndex();
    }
    collections.enterCollectionView(id);
    _app.state.settings().visitTab(tabIndex::choose);
}

void AppNavigator::importFile(const QString& path) {
    const auto batch = _app.state.batch();
    _app.state.settings().setPendingImport(path);
    _app.state.settings().visitTab(tabIndex::share);
}

// Replaces the earlier opener. Once the owner is destroyed, requests wait until another is
// registered.
void AppNavigator::setVerseTextOpener(QObject* owner, VerseTextOpener open) {
    _verseTextOwner = owner;
    _openVerseText = std::move(open);
    deliverVerseText();
}

void AppNavigator::deliverVerseText() {
    if (!_verseTextOwner || !_pendingVerseText ||
        _app.state.settings().currentTabIndex() != tabIndex::translate) {
        return;
    }
    // Emptied before the opener runs, so that a call from there back into the navigator cannot
    // deliver the same request twice. The local copy stays valid even if a new request is stored
    // meanwhile.
    const VerseTextRequest request = *std::exchange(_pendingVerseText, std::nullopt);
    _openVerseText(request);
}

void AppNavigator::showGetContent(const GetContentLink& link, std::function<void()> onClosed) {
    GetContentScreen::push(_app.getContent, link, std::move(onClosed));
}

void AppNavigator::showAppInfoSheet() {
    // Qualified, because the bare name would find this member instead of the free function.
    orvel::showAppInfoSheet(_app.appInfo);
}

void AppNavigator::showBackupRecoverySheet(BackupRecoveryTab initialTab) {
    orvel::showBackupRecoverySheet(_app.backup, initialTab);
}

void AppNavigator::showProjectSelectorSheet() {
    orvel::showProjectSelectorSheet(_app.projects);
}

void AppNavigator::showProjectKeyTerms() {
    ProjectKeyTermsScreen::push(_app.keyTerms);
}

void AppNavigator::showBriefQuickStart() {
    launch(BriefQuickStartScreen::open(_app.brief, this));
}

void AppNavigator::showAssistOnboarding() {
    launch(showAssistOnboardingSheet(_app.brief, this));
}

} // namespace orvel
