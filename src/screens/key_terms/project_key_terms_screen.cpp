/*
 * Shows the active project's glossary with its progress, a filter, and ways to add, edit and
 * transfer terms. A state change runs refresh(), which makes a Listing in place or on a worker and
 * hands it to showListing(); typing runs showTerms(), which shows all rows or has filterTerms()
 * find the matches on a worker. Both kinds of work carry a number, from `_loads` and `_searches`,
 * and a result whose number is no longer the latest is dropped. `_terms`, `_searchFields` and the
 * rows change only in the page's own steps, never in a worker.
 */
#include "screens/key_terms/project_key_terms_screen.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "screens/key_terms/glossary_rows.h"
#include "services/content/install/content_bundle_service.h"
#include "services/key_terms/active_glossary.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/context/app_lifecycle.h"
#include "views/key_terms/key_terms_context.h"
#include "views/key_terms/project_key_term_seed_sheet.h"
#include "views/key_terms/project_key_term_sheet.h"
#include "views/key_terms/term_playback_controls.h"
#include "views/kit/controls/app_bar.h"
#include "views/kit/controls/floating_action_button.h"
#include "views/kit/controls/info_bars.h"
#include "views/kit/controls/progress.h"
#include "views/kit/controls/state_view.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel {

void ProjectKeyTermsScreen::push(const KeyTermsContext& app) {
    if (!app.state.collections().isViewingCollection()) {
        app.ui.pages.push(new ProjectKeyTermsScreen(app));
    }
}

// `_refresher` is constructed before this body runs, but refresh() uses `_add` and
// `_glossaryMenu`, which are set only here. It must therefore not run until the body has made
// both.
ProjectKeyTermsScreen::ProjectKeyTermsScreen(const KeyTermsContext& app)
    : Page(app.ui),
      _app(app),
      _playback(createTermPlayback(app, this, u"project_key_terms_screen"_s)),
      _readOnlyBanner(new Banner({.icon = Icon::LockOutlined, .radius = 0})),
      _progressText(label({}, type::titleSmall)),
      _progress(new ProgressBar({.value = 0, .height = 6})),
      _filter(searchField({}, [this](const QString&) { showTerms(); })),
      _listHeader(boxed(column({.padding = {16, 16, 16, 4}, .maxWidth = readingWidth},
                               {_progressText, gap(6), _progress, gap(16), _filter}))),
      _list(new TermListView(app.ui, _playback)),
      _content(new StateView(_list)),
      _dialogs(app.ui, this),
      _transfer(new GlossaryTransfer(app.glossaryTransfers, _dialogs, this)) {
    body().add(_readOnlyBanner);
    body().add(_listHeader);
    body().add(expanded(_content));
    _add = new FloatingActionButton(this, {.onTap = [this] { addTerm(); }});
    app.ui.snackBars.keepAbove(_add);
    _filter->setObjectName(u"projectKeyTermsFilter"_s);
    // Leaves room below the last row, so that it can be scrolled clear of the floating button.
    _list->setBottomPadding(FloatingActionButton::clearance);
    _list->floatBeneath(*_add);
    connect(_list, &TermListView::termTapped, this, &ProjectKeyTermsScreen::editTerm);
    _glossaryMenu =
        appBar().addAction({.icon = Icon::MoreVert, .onTap = [this] { openGlossaryMenu(); }});
    _glossaryMenu->setObjectName(u"glossaryKebab"_s);
    // Only the menu button follows a transfer: the list of a large glossary is not built again.
    connect(_transfer, &GlossaryTransfer::busyChanged, this,
            [this] { _glossaryMenu->setAvailable(!_transfer->isBusy()); });
    app.lifecycle.onExitRequest(_transfer, [this] {
        return _transfer->holdExit(_app.quitBarrier) ? ExitAnswer::cancel : ExitAnswer::exit;
    });

    app.ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        appBar().setTitle(l10n.projectKeyTermsTitle());
        _list->setAccessibleName(l10n.projectKeyTermsTitle());
        _readOnlyBanner->setText(l10n.projectKeyTermsReadOnly());
        _filter->setHint(l10n.projectKeyTermSeedFilterHint());
        _add->button().setTooltip(l10n.projectKeyTermAdd());
        _glossaryMenu->setTooltip(l10n.moreActions());
    });
}

namespace {

/// Once the page shows, a glossary of more terms, or one whose stored form is still to be read,
/// is sorted and its rows are made on a worker: for a hundred thousand terms that takes a few
/// hundred ms.
constexpr qsizetype largeGlossary = 2'000;

} // namespace

struct ProjectKeyTermsScreen::Listing {
    QList<ProjectKeyTerm> terms;
    qsizetype translated = 0;
    /// From the rows shown when it was made, for a blank filter.
    std::optional<TermListView::Rows::Replacement<TermListRow>> rows;
};

// Static, with the page's rows and texts handed in, so that it can run on a worker without
// touching the page. `shown` is what the new rows are matched against; without `makeRows` it goes
// unused and `rows` stays empty.
ProjectKeyTermsScreen::Listing ProjectKeyTermsScreen::listingOf(const KeyTermMap& glossary,
                                                                QList<TermListRow> shown,
                                                                bool makeRows,
                                                                const AppLocalizations& l10n) {
    Listing listing{.terms = sortedProjectKeyTerms(glossary.values())};
    listing.translated =
        std::ranges::count_if(std::as_const(listing.terms), &ProjectKeyTerm::isTranslated);
    if (makeRows) {
        listing.rows = TermListView::Rows::prepareRows(std::move(shown),
                                                       glossaryRows(listing.terms, {}, {}, l10n));
    }
    return listing;
}

// Runs for each change of the watched topics. The controls are set at once, even when the terms
// themselves follow later from a worker.
void ProjectKeyTermsScreen::refresh() {
    const bool isEditable = mayEditActiveGlossary(_app.state);
    _readOnlyBanner->setVisible(!isEditable);
    _add->setVisible(isEditable);
    _glossaryMenu->setAvailable(!_transfer->isBusy());
    const Project* project = _app.state.projects().activeProject();
    KeyTermMap glossary = project ? project->keyTerms : KeyTermMap();
    // Raised on the direct path too, so that a worker still sorting an older glossary finds its
    // number out of date. If load 4 is under way when a change makes it 5, the result of 4 is not
    // shown.
    const quint64 load = ++_loads;
    // The page opens with its terms, and its menu with what they offer.
    if (_listed && (!glossary.isDecoded() || glossary.size() > largeGlossary)) {
        // The first listing is made in place whatever its size, as `_listed` is still false. After
        // that, a decoded glossary of 2,000 terms is still listed in place and one of 2,001 goes
        // to the worker.
        launch(loadTerms(load, std::move(glossary)));
        return;
    }
    showListing(listingOf(glossary, _list->rows(), foldedSearchQuery(_filter->text()).isEmpty(),
                          _app.l10n()));
}

QCoro::Task<> ProjectKeyTermsScreen::loadTerms(quint64 load, KeyTermMap glossary) {
    // The rows shown go with the result, so that no copy of them outlives it: the list changes
    // them in place, which would copy them all while another copy shares them.
    Listing listing = co_await guarded(
        this, offThreadPromptly([glossary = std::move(glossary), shown = _list->rows(),
                                 makeRows = foldedSearchQuery(_filter->text()).isEmpty(),
                                 l10n = _app.l10n()]() mutable {
            return listingOf(glossary, std::move(shown), makeRows, l10n);
        }));
    // Rows shown meanwhile by an earlier listing are matched again on a worker too.
    while (load == _loads && listing.rows && !_list->shows(listing.rows->from)) {
        // A replacement is made against the rows in `from` and fits only while the list shows
        // those. `next` stays as it is and only the matching is done again; this repeats because
        // the list may change during each wait, and ends early when a newer load has begun.
        listing.rows = co_await guarded(
            this, offThreadPromptly([shown = _list->rows(), next = listing.rows->next]() mutable {
                return TermListView::Rows::prepareRows(std::move(shown), std::move(next));
            }));
    }
    // A later change of the glossary has a listing of its own on the way, or shown already.
    if (load == _loads) {
        showListing(std::move(listing));
    }
}

void ProjectKeyTermsScreen::showListing(Listing listing) {
    _listed = true;
    if (_terms.size() > largeGlossary) {
        // Freeing a hundred thousand terms takes frames too.
        launch(offThreadPromptly([terms = std::exchange(_terms, {})]() mutable {
            // Takes the terms out of the closure, so that they are released here on the worker,
            // not wherever the closure itself is destroyed.
            const QList<ProjectKeyTerm> freed = std::move(terms);
        }));
    }
    _terms = std::move(listing.terms);
    // The folded texts match `_terms` by index, so they cannot stay once the terms are replaced.
    // The next search folds them anew.
    _searchFields.reset();
    // Must follow the change of `_terms`, which hasTermsToShare() reads. A read-only glossary with
    // nothing to share has no menu.
    _glossaryMenu->setVisible(mayEditActiveGlossary(_app.state) || hasTermsToShare());
    _listHeader->setVisible(!_terms.isEmpty());
    if (_terms.isEmpty()) {
        // The header with the filter is hidden now, so a query left in it would go on filtering
        // later terms out of sight.
        _filter->setText({});
    } else {
        _progressText->setText(
            _app.l10n().projectKeyTermsProgress(listing.translated, _terms.size()));
        // The list is not empty on this branch, so the division is sound: 30 translated of 120
        // terms give 0.25.
        _progress->setValue(static_cast<double>(listing.translated) /
                            static_cast<double>(_terms.size()));
    }
    // Rows made for a blank filter stand while it is still blank.
    if (listing.rows && foldedSearchQuery(_filter->text()).isEmpty()) {
        // This path bypasses showTerms(), so it raises the number itself. Otherwise a search begun
        // on the former terms could still replace these rows.
        ++_searches;
        showRows(std::move(*listing.rows));
    } else {
        // Reached when something is typed in the filter, perhaps while the worker ran, or when no
        // rows were made because it was not blank at the start.
        showTerms();
    }
}

// The number rises for a blank query as well, so clearing the filter also discards a search that
// is still running.
void ProjectKeyTermsScreen::showTerms() {
    const quint64 search = ++_searches;
    if (QString query = foldedSearchQuery(_filter->text()); !query.isEmpty()) {
        launch(filterTerms(search, std::move(query)));
    } else {
        showRows(glossaryRows(_terms, {}, {}, _app.l10n()));
    }
}

namespace {

// What a search brings back from the worker: the indexes of the matches, and the folded texts they
// were found in, for the page to keep for the next search.
struct GlossaryMatches {
    std::shared_ptr<const QList<KeyTermSearchFields>> searchFields;
    QList<qsizetype> indexes;
};

} // namespace

QCoro::Task<> ProjectKeyTermsScreen::filterTerms(quint64 search, QString query) {
    // Terms from other installs may hold megabytes of words: folding and comparing them at each
    // key would hold the window. The texts are folded at the first search after a change, so
    // that showing the whole glossary costs none of it.
    const GlossaryMatches found = co_await guarded(
        this, offThread([terms = _terms, searchFields = _searchFields, query] {
            // The closure has its own handles to the terms and the folded texts, so the page may
            // replace its members meanwhile. A null `searchFields` means that nothing has been
            // folded since the last change of the terms.
            GlossaryMatches matches{.searchFields = searchFields};
            if (!matches.searchFields) {
                matches.searchFields =
                    std::make_shared<const QList<KeyTermSearchFields>>(glossarySearchFields(terms));
            }
            matches.indexes = matchingTerms(*matches.searchFields, query);
            return matches;
        }));
    // This check has to come before the indexes are used: they count into the terms captured at
    // the start, and a new listing, which replaces `_terms`, raises `_searches` too. An outdated
    // search gives up its folded texts as well.
    if (search != _searches) {
        co_return;
    }
    _searchFields = found.searchFields;
    QList<ProjectKeyTerm> matched;
    matched.reserve(found.indexes.size());
    for (const qsizetype index : found.indexes) {
        // Indexes 0 and 3 pick the first and fourth terms. They come in rising order, which keeps
        // the list order that glossaryRows() relies on to write each group's heading once.
        matched.append(_terms[index]);
    }
    // The matching is done, so the filter is passed blank and no folded texts are needed.
    showRows(glossaryRows(matched, {}, {}, _app.l10n()));
}

void ProjectKeyTermsScreen::showRows(QList<TermListRow> rows) {
    showListState(!rows.isEmpty());
    _list->setRows(std::move(rows));
}

void ProjectKeyTermsScreen::showRows(TermListView::Rows::Replacement<TermListRow> rows) {
    showListState(!rows.next.isEmpty());
    _list->setRows(std::move(rows));
}

// Tells apart a glossary without terms, which offers to add some, and a filter without matches.
// `_terms` is tested first, because no terms also means no rows.
void ProjectKeyTermsScreen::showListState(bool hasRows) {
    const AppLocalizations& l10n = _app.l10n();
    if (_terms.isEmpty()) {
        _content->showEmpty({.icon = Icon::BookmarksOutlined,
                             .message = l10n.projectKeyTermsEmpty(),
                             .actionLabel = mayEditActiveGlossary(_app.state)
                                                ? l10n.projectKeyTermSeedTitle()
                                                : QString(),
                             .actionIcon = Icon::Bookmarks,
                             .onAction = [this] { addTerm(); }});
    } else if (!hasRows) {
        _content->showEmpty({.message = l10n.projectKeyTermSeedNoMatches()});
    } else {
        _content->showContent();
    }
}

namespace {

// A coroutine of its own, called by a plain lambda in addTerm(): its parameters live in the
// coroutine's frame, while a lambda's captures would go with the lambda. If the page and its
// transfer are gone, there is nothing to report.
QCoro::Task<std::optional<QString>> applyInstalledGlossary(QPointer<GlossaryTransfer> transfer,
                                                           CatalogEntry entry) {
    if (!transfer) {
        co_return std::nullopt;
    }
    co_return co_await transfer->applyCatalogGlossary(std::move(entry));
}

// Holds the service by shared pointer in its frame, so that it lives until the listing is done
// even if nobody else keeps it.
QCoro::Task<QList<CatalogEntry>> installedEntries(std::shared_ptr<ContentBundleService> bundles) {
    co_return co_await bundles->listInstalledEntries(false);
}

} // namespace

void ProjectKeyTermsScreen::addTerm() {
    _playback.stopTermPlayback();
    launch(showProjectKeyTermSeedSheet(
        _app,
        {.applyGlossary =
             [transfer = QPointer(_transfer)](CatalogEntry entry) {
                 return applyInstalledGlossary(transfer, std::move(entry));
             },
         .listInstalledEntries = [&app = _app] { return installedEntries(app.makeBundles()); },
         .passageInView = passageInViewForTerms(_app.state),
         .projectId = _app.state.projects().activeProjectId()}));
}

bool ProjectKeyTermsScreen::hasTermsToShare() const {
    return std::ranges::any_of(_terms,
                               [](const ProjectKeyTerm& term) { return !term.term.isEmpty(); });
}

// The actions are chosen anew at each opening, from the terms and the right to edit at that
// moment; with none to offer, no sheet opens.
void ProjectKeyTermsScreen::openGlossaryMenu() {
    const AppLocalizations& l10n = _app.l10n();
    QList<SheetAction> actions;
    if (hasTermsToShare()) {
        actions.append({.icon = Icon::Share, .label = l10n.glossaryShareTerms(), .action = [this] {
                            launch(_transfer->exportGlossary());
                        }});
    }
    if (mayEditActiveGlossary(_app.state)) {
        actions.append({.icon = Icon::FolderOpen,
                        .label = l10n.glossaryAddFromFile(),
                        .action = [this] { launch(_transfer->importFile()); }});
    }
    if (!actions.isEmpty()) {
        launch(showActionSheet(_app.ui, this, actions));
    }
}

void ProjectKeyTermsScreen::editTerm(const QString& termId) {
    _playback.stopTermPlayback();
    // Looked up in the app's state and not in `_terms`, which may lag behind while a worker sorts.
    // A term that has been removed meanwhile gives null, and the tap then opens nothing.
    if (const ProjectKeyTerm* term = liveKeyTerm(_app.state, termId)) {
        launch(openProjectKeyTermEditor(_app, *term, passageInViewForTerms(_app.state)));
    }
}

} // namespace orvel
