/*
 * Turns the catalogue and the bundles on disk into the sections that the Get Content page draws.
 * Data runs one way: reindex() builds _index, rescope() picks the entries for the language and
 * book, and applySearch() narrows them and emits contentChanged(), so a change enters at the
 * earliest stage it affects. start() launches the disk listing and the catalogue start-up as
 * separate coroutines, which may end in either order. _scoped and the sections point into _index,
 * so they hold just until the next reindex.
 */
#include "services/get_content/get_content_controller.h"

#include "l10n/app_localizations.h"
#include "l10n/localization.h"
#include "models/content/content_languages.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/end_user_terms.h"
#include "services/content/install/content_bundle_service.h"
#include "services/system/connectivity_provider.h"
#include "utils/async.h"

#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logGetContent, "orvel.get_content")

} // namespace

// Members are initialised in the order the class declares them, so _app and _link must stay
// declared ahead of the members built from them. Until initialize() has ended, a connectivity
// change starts no refresh, because _loading is still true.
GetContentController::GetContentController(GetContentServices services, GetContentLink link,
                                           std::shared_ptr<GetContentView> view)
    : _app(std::move(services)),
      _link(link),
      _view(std::move(view)),
      _catalog(_app.makeCatalog()),
      _bundles(_app.makeBundles()),
      _online(_app.connectivity.isOnline()),
      _selectedBook(_link.initialBook) {
    connect(_catalog.get(), &CatalogService::changed, this, &GetContentController::scheduleReindex);
    connect(&_app.endUserTerms, &EndUserTermsStore::acceptedChanged, this,
            &GetContentController::scheduleReindex);
    connect(&_app.state.settings(), &SettingsStore::uiLanguageChanged, this,
            &GetContentController::scheduleReindex);
    // Of the app state, the index depends only on the active project's type, so other topics cause
    // no rebuild.
    connect(&_app.state, &OrvelAppState::changed, this, [this](Topics topics) {
        if (topics & (Topic::projects | Topic::activeProject)) {
            scheduleReindex();
        }
    });
    connect(&_app.connectivity, &ConnectivityProvider::changed, this,
            &GetContentController::onConnectivityChanged);
}

const AppLocalizations& GetContentController::l10n() const {
    return _app.localization.l10n();
}

GetContentController::~GetContentController() = default;

// The interface's content language is set first as the default and a stored preference then
// replaces it. Both come before reindex(), which scopes by _selectedLanguage.
void GetContentController::start() {
    if (std::exchange(_started, true)) {
        return;
    }
    _selectedLanguage = contentLanguage();
    _recentLanguages = {*_selectedLanguage};
    loadLanguagePreference();
    reindex();
    reloadInstalled();
    launch(guarded(this, initialize(_catalog)));
}

QString GetContentController::uiLanguage() const {
    return _app.state.settings().uiLanguage();
}

QString GetContentController::contentLanguage() const {
    return contentLanguageForInterface(uiLanguage());
}

std::optional<QString> GetContentController::error() const {
    return _refreshFailed ? std::optional(l10n().catalogRefreshFailed()) : std::nullopt;
}

bool GetContentController::canRefresh() const {
    return _catalog->fetchesCatalogue();
}

void GetContentController::loadLanguagePreference() {
    const auto stored = _app.state.settings().contentLanguagePreference();
    // A language picked through selectLanguage() wins over the stored one.
    if (!stored || _languageChosen) {
        return;
    }
    _selectedLanguage = stored->language;
    _recentLanguages = stored->recent;
}

// The catalogue is taken by value, so the coroutine frame keeps the service alive across each
// suspension.
QCoro::Task<> GetContentController::initialize(std::shared_ptr<CatalogService> catalog) {
    try {
        co_await guarded(this, catalog->initialize());
    } catch (const std::exception& error) {
        qCWarning(logGetContent) << "The catalogue did not start:" << error.what();
        // A failed start still ends the loading state and indexes, so that installed bundles can
        // show. _loading is cleared before reindex() because a listener of contentChanged() that
        // asks region() would otherwise still be told loading.
        _loading = false;
        _refreshFailed = true;
        reindex();
        emit statusChanged();
        co_return;
    }
    _loading = false;
    reindex();
    emit statusChanged();
    // When offline, the first refresh is left to onConnectivityChanged().
    if (_online) {
        co_await runRefresh(std::move(catalog));
    }
}

void GetContentController::refresh() {
    launch(guarded(this, runRefresh(_catalog)));
}

// One refresh runs at a time, and a call made during it returns at once without waiting for its
// result. An exception counts as a refresh that did not succeed.
QCoro::Task<> GetContentController::runRefresh(std::shared_ptr<CatalogService> catalog) {
    if (_refreshing) {
        co_return;
    }
    // Without a catalogue to ask nothing has failed, and nothing is shown as refreshing; what the
    // page shows is seen all the same.
    if (!catalog->fetchesCatalogue()) {
        syncBadgeCount();
        co_return;
    }
    _refreshing = true;
    emit statusChanged();
    bool succeeded = false;
    try {
        succeeded = co_await guarded(this, catalog->refresh());
    } catch (const std::exception& error) {
        qCInfo(logGetContent) << "The catalogue was not refreshed:" << error.what();
    }
    _refreshing = false;
    if (succeeded) {
        _refreshSucceeded = true;
        _refreshFailed = false;
        // While entries are still visible, a failed refresh leaves _refreshFailed unchanged.
        reindex();
    } else if (catalog->visibleEntries().isEmpty()) {
        // A failure leaves the catalogue as it was, so the index stands. No connection is no
        // failure.
        _refreshFailed = !catalog->lastRefreshWasNetworkFailure();
    }
    emit statusChanged();
    syncBadgeCount();
}

// The catalogue is marked seen before the count is read; in the other order the stored badge would
// still include what this visit has shown.
void GetContentController::syncBadgeCount() {
    _catalog->markCatalogSeen();
    const int count =
        _catalog->newSinceSeenForProjectType(_app.state.projects().activeProjectType());
    _app.state.settings().setCatalogUpdateCount(count);
}

void GetContentController::onConnectivityChanged() {
    const bool online = _app.connectivity.isOnline();
    if (online == _online) {
        return;
    }
    _online = online;
    emit statusChanged();
    // Coming online refreshes only if no refresh has succeeded yet. During loading it is not
    // needed, since initialize() reads _online at its end and refreshes by itself.
    if (_online && !_refreshSucceeded && !_refreshing && !_loading) {
        refresh();
    }
}

void GetContentController::reloadInstalled() {
    launch(guarded(this, listInstalled(_bundles)));
}

QCoro::Task<> GetContentController::reloadInstalledNow() {
    return guarded(this, listInstalled(_bundles));
}

// Calls made during a listing share one follow-up. If A is listing when B and C call, both wait on
// the same promise; A finishes, runs one more listing and then resolves it, so three calls cost
// two listings. The follow-up runs even when A's own listing failed.
QCoro::Task<> GetContentController::listInstalled(std::shared_ptr<ContentBundleService> bundles) {
    if (_loadingInstalled) {
        _installedReloadPending = true;
        co_await _followingListingEnded.task();
        co_return;
    }
    _loadingInstalled = true;
    bool listed = false;
    try {
        QList<CatalogEntry> installed = co_await guarded(this, bundles->listInstalledEntries());
        listed = true;
        // An unchanged list skips the rebuild, but installedListed() is still emitted below.
        if (installed != _installed) {
            _installed = std::move(installed);
            _installedBytes = 0;
            for (const CatalogEntry& entry : std::as_const(_installed)) {
                _installedBytes += entry.sizeBytes;
            }
            reindex();
        }
    } catch (const std::exception& error) {
        qCWarning(logGetContent) << "The installed content was not listed:" << error.what();
    }
    _loadingInstalled = false;
    if (std::exchange(_installedReloadPending, false)) {
        // The promise is swapped before the follow-up starts, so a call arriving during that
        // listing waits on the new promise and gets a listing begun after it. The nested call
        // emits the signal, hence the return without one here.
        const Promise<> ended = std::exchange(_followingListingEnded, Promise<>());
        co_await listInstalled(std::move(bundles));
        ended.resolve();
        co_return;
    }
    // A failed listing emits nothing, so that listeners do not take an unread disk for an empty
    // one.
    if (listed) {
        emit installedListed(!bundles->lastListingSkippedFolders());
        scheduleTermsForWithheld();
    }
}

// Needs an _index that already includes the latest listing. _termsScheduled is not reset, so this
// controller raises the question by itself at most once.
void GetContentController::scheduleTermsForWithheld() {
    if (_termsScheduled || _app.endUserTerms.accepted() || !_index.hasWithheldInstalled()) {
        return;
    }
    _termsScheduled = true;
    // After the list that it concerns has been drawn.
    QTimer::singleShot(0, this, [this] { launch(guarded(this, askForTerms())); });
}

QCoro::Task<> GetContentController::askForTerms() {
    const bool accepted = co_await guarded(this, _view->askContentTerms());
    // Whatever the answer, so that the next download of such content asks again.
    _app.endUserTerms.gestureEnded();
    if (accepted) {
        reindex();
    }
}

// Several changes within one turn of the event loop cost one rebuild. A direct reindex() in the
// meantime clears the flag, and the timer then does nothing. With this as the timer's context, the
// callback is dropped once the controller is destroyed.
void GetContentController::scheduleReindex() {
    if (std::exchange(_reindexScheduled, true)) {
        return;
    }
    QTimer::singleShot(0, this, [this] {
        if (_reindexScheduled) {
            reindex();
        }
    });
}

// Replacing _index leaves the pointers in _scoped and both section lists stale, so rescope() must
// follow before anything reads them.
void GetContentController::reindex() {
    _reindexScheduled = false;
    CatalogService& catalog = *_catalog;
    _index = ContentIndex(
        {.catalogue = catalog.visibleEntries(),
         .installed = _installed,
         .statusOf = [&catalog](const CatalogEntry& entry) { return catalog.statusOf(entry); },
         .projectType = _app.state.projects().activeProjectType(),
         .termsAccepted = _app.endUserTerms.accepted(),
         .uiLanguage = uiLanguage()},
        l10n());
    rescope();
}

// _scopeSections keeps the sections of the whole scope, so that clearing or changing the search
// can start from them again.
void GetContentController::rescope() {
    _scoped = _index.inScope(_selectedBook, _selectedLanguage);
    _scopeSections = buildContentSections(
        _scoped, l10n(),
        {.contentLanguage = contentLanguage(), .anchorCategory = _link.initialCategory});
    applySearch();
}

void GetContentController::applySearch() {
    const QString needle = searchNeedle(_searchQuery);
    if (needle.isEmpty()) {
        _shownCount = _scoped.size();
        _sections = _scopeSections;
        emit contentChanged();
        return;
    }
    // Prepared after the early return, so an index that is never searched does not pay for it. A
    // rebuilt index comes through here again.
    _index.prepareSearch(l10n());
    // One flag for each position in the index: the text of an entry is matched once, and the
    // narrowing or rebuilding below only looks up the result.
    std::vector<bool> matched(static_cast<size_t>(_index.size()), false);
    _shownCount = 0;
    for (const IndexedEntry* entry : std::as_const(_scoped)) {
        if (matchesSearch(*entry, needle)) {
            matched[static_cast<size_t>(_index.positionOf(*entry))] = true;
            ++_shownCount;
        }
    }
    const auto isMatched = [&](const IndexedEntry& entry) {
        return matched[static_cast<size_t>(_index.positionOf(entry))];
    };
    // A keystroke narrows the sections of the scope, which it need not build again.
    if (auto narrowed = narrowContentSections(_scopeSections, isMatched)) {
        _sections = std::move(*narrowed);
    } else {
        // Sections that cannot be narrowed are built anew from the matches, kept in scope order.
        QList<const IndexedEntry*> shown;
        shown.reserve(_shownCount);
        for (const IndexedEntry* entry : std::as_const(_scoped)) {
            if (isMatched(*entry)) {
                shown.append(entry);
            }
        }
        _sections = buildContentSections(
            shown, l10n(),
            {.contentLanguage = contentLanguage(), .anchorCategory = _link.initialCategory});
    }
    emit contentChanged();
}

// The order of the tests decides. With 40 entries indexed and 12 in scope, a search that matches
// none gives nothingFound; with none in scope it gives scopeEmpty.
ContentListRegion GetContentController::region() const {
    // With nothing to show yet, a catalogue on its way is loading: telling someone online to
    // connect would be wrong.
    if (_loading || (_refreshing && _index.isEmpty())) {
        return ContentListRegion::loading;
    }
    if (_shownCount > 0) {
        return ContentListRegion::list;
    }
    if (_index.isEmpty()) {
        return ContentListRegion::nothingAvailable;
    }
    return _scoped.isEmpty() ? ContentListRegion::scopeEmpty : ContentListRegion::nothingFound;
}

QStringList GetContentController::orderedLanguages() const {
    return orderContentLanguageCodes(_index.availableLanguages(contentLanguage()),
                                     _recentLanguages);
}

QStringList GetContentController::languagesWithSelectedBook() const {
    QStringList languages;
    for (const QString& code : orderedLanguages()) {
        if (_index.scopeCount(_selectedBook, code) > 0) {
            languages.append(code);
        }
    }
    return languages;
}

// The index is built for one project type, so an entry it does not hold may still be on disk; the
// installed list then decides.
bool GetContentController::isOnDevice(const CatalogEntry& entry) const {
    if (const IndexedEntry* found = _index.find(entry.id)) {
        return found->onDevice;
    }
    return std::ranges::any_of(_installed,
                               [&entry](const CatalogEntry& item) { return item.id == entry.id; });
}

QString GetContentController::downloadLabel(const CatalogEntry& entry) const {
    const IndexedEntry* found = _index.find(entry.id);
    return found ? found->downloadLabel : contentDownloadLabel(entry, l10n(), uiLanguage());
}

// The pointer is into _sections and must not be kept past the next contentChanged().
const ContentSection* GetContentController::sectionById(const QString& sectionId) const {
    for (const ContentSection& section : _sections) {
        if (section.id == sectionId) {
            return &section;
        }
    }
    return nullptr;
}

// Returns copies, which stay valid after a reindex. An unknown id gives an empty list.
QList<CatalogEntry> GetContentController::entriesOf(const QString& sectionId) const {
    QList<CatalogEntry> entries;
    if (const ContentSection* section = sectionById(sectionId)) {
        for (const IndexedEntry* entry : section->entries) {
            entries.append(entry->entry);
        }
    }
    return entries;
}

// Moves the chosen language to the front of the recent list without repeating it: from [en, de],
// choosing de gives [de, en]. Choosing no language keeps the list's order.
void GetContentController::selectLanguage(const std::optional<QString>& code) {
    _languageChosen = true;
    const std::optional<QString> previous = _selectedLanguage;
    QStringList recent;
    if (code) {
        recent << *code;
    }
    for (const QString& known : std::as_const(_recentLanguages)) {
        if (known != code) {
            recent << known;
        }
    }
    // A previous language missing from the list goes right behind the new one: with [de], en
    // selected and fr chosen, the result is [fr, en, de].
    if (previous && previous != code && !recent.contains(*previous)) {
        recent.insert(code ? 1 : 0, *previous);
    }
    _selectedLanguage = code;
    if (code || previous) {
        _recentLanguages = recent;
    }
    _app.state.settings().setContentLanguagePreference(_selectedLanguage, _recentLanguages);
    rescope();
}

void GetContentController::selectBook(std::optional<int> book) {
    if (book == _selectedBook) {
        return;
    }
    _selectedBook = book;
    rescope();
}

void GetContentController::setSearch(const QString& text) {
    // Trimmed before comparing, so a trailing space typed after a word does not search again.
    const QString query = text.trimmed();
    if (query == _searchQuery) {
        return;
    }
    _searchQuery = query;
    applySearch();
}

// remove() returns false when the id was not in the set, which means the section was closed and is
// now opened. Ids stay in the set while a search hides their section, so it comes back open.
void GetContentController::toggleSection(const QString& sectionId) {
    if (!_expandedSections.remove(sectionId)) {
        _expandedSections.insert(sectionId);
    }
    emit expansionChanged();
}

} // namespace orvel
