#pragma once

#include "models/key_terms/key_term_map.h"
#include "models/key_terms/key_term_query.h"
#include "models/key_terms/project_key_term.h"
#include "screens/key_terms/glossary_transfer_dialogs.h"
#include "views/context/state_refresher.h"
#include "views/key_terms/key_terms_context.h"
#include "views/key_terms/term_list_view.h"
#include "views/kit/overlays/page.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace orvel {

class Banner;
class FloatingActionButton;
class IconButton;
class Label;
class ProgressBar;
class StateView;
class TermAudioPlayback;
class TextField;

/// The active project's glossary: its key terms, and how many of them have a rendering.
class ProjectKeyTermsScreen final : public Page {
    Q_OBJECT

public:
    /// Opens the page, unless a collection is being viewed.
    static void push(const KeyTermsContext& app);

private:
    explicit ProjectKeyTermsScreen(const KeyTermsContext& app);

    /// What the page shows of the glossary and its rows for a blank filter.
    struct Listing;

    [[nodiscard]] static Listing listingOf(const KeyTermMap& glossary, QList<TermListRow> shown,
                                           bool makeRows, const AppLocalizations& l10n);
    void refresh();
    /// Sorts a large glossary and makes its rows on a worker, and shows them in one step once
    /// they are made, unless the glossary changed again meanwhile.
    QCoro::Task<> loadTerms(quint64 load, KeyTermMap glossary);
    void showListing(Listing listing);
    void showTerms();
    /// Shows the terms that match the folded query, once a worker has found them. A newer search
    /// or change of the terms meanwhile wins.
    QCoro::Task<> filterTerms(quint64 search, QString query);
    void showRows(QList<TermListRow> rows);
    void showRows(TermListView::Rows::Replacement<TermListRow> rows);
    void showListState(bool hasRows);
    void addTerm();
    void editTerm(const QString& termId);
    void openGlossaryMenu();
    /// Whether some live term has a word or a recording to share.
    [[nodiscard]] bool hasTermsToShare() const;

    const KeyTermsContext& _app;
    TermAudioPlayback& _playback;
    /// In list order, so that typing in the filter need not sort them again.
    QList<ProjectKeyTerm> _terms;
    /// The texts of `_terms` that the filter looks at, folded once after each change of the terms,
    /// at the first search.
    std::shared_ptr<const QList<KeyTermSearchFields>> _searchFields;
    quint64 _searches = 0;
    quint64 _loads = 0;
    /// Whether the glossary has been shown once.
    bool _listed = false;

    Banner* _readOnlyBanner;
    Label* _progressText;
    ProgressBar* _progress;
    TextField* _filter;
    QWidget* _listHeader;
    TermListView* _list;
    StateView* _content;
    FloatingActionButton* _add = nullptr;
    GlossaryTransferDialogs _dialogs;
    GlossaryTransfer* _transfer;
    IconButton* _glossaryMenu = nullptr;
    StateRefresher _refresher{_app, this, Topic::keyTerms | Topic::projects | Topic::identities,
                              [this] { refresh(); }};
};

} // namespace orvel
