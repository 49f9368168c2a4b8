/*
 * Provides a bookmark button that puts the term or article shown into the active project's
 * glossary, and two factories that make it for sheets. The button keeps a candidate and derives
 * from the app state, on each change of it or of the language, whether it shows and looks added. A
 * press seeds the term, waits for the save and opens the details of a term that was there before.
 * The button may vanish meanwhile, so after the wait it is reached only through a guarded pointer.
 */
#include "views/understand_terms/project_key_term_seed_button.h"

#include "l10n/app_localizations.h"
#include "models/key_terms/key_term_query.h"
#include "providers/key_terms/key_term_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "services/key_terms/active_glossary.h"
#include "services/readers/articles/dictionary_content_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/literals.h"
#include "utils/uuid.h"
#include "views/context/state_refresher.h"
#include "views/key_terms/key_terms_context.h"
#include "views/key_terms/project_key_term_detail_sheet.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/understand_terms/key_term_section.h"

#include <QPointer>

namespace orvel {

ProjectKeyTermSeedButton::ProjectKeyTermSeedButton(
    const KeyTermsContext& app, std::optional<ProjectKeyTermSeedCandidate> candidate)
    : _app(app),
      _candidate(std::move(candidate)),
      _button(
          new IconButton({.icon = Icon::BookmarksOutlined, .onTap = [this] { launch(press()); }})) {
    setObjectName(u"projectKeyTermSeedBookmark"_s);
    setLayout(row({_button}));
    onStateChange(app, this,
                  Topic::keyTerms | Topic::projects | Topic::identities | Topic::collections,
                  [this] { refresh(); });
    app.ui.onLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

// All conditions must hold together, and a blank label counts as none. press asks again, since the
// state may have changed after the button was last drawn.
bool ProjectKeyTermSeedButton::isOffered() const {
    const OrvelAppState& state = _app.state;
    return !state.collections().isViewingCollection() && mayEditActiveGlossary(state) &&
           !state.projects().activeProjectId().isEmpty() && _candidate &&
           !_candidate->label().trimmed().isEmpty();
}

// Goes by the label in the active glossary, so a term that came there without this button counts
// as well.
bool ProjectKeyTermSeedButton::isAdded() const {
    return _candidate && findProjectKeyTermByLabel(activeKeyTerms(_app.state), _candidate->label());
}

void ProjectKeyTermSeedButton::refresh() {
    setShown(*this, isOffered());
    // While a press is being saved the button keeps its look: it says the term is there only once
    // it is on the disk.
    const bool added = _busy ? _addedWhenPressed : isAdded();
    const AppLocalizations& l10n = _app.l10n();
    _button->setIcon(added ? Icon::Bookmarks : Icon::BookmarksOutlined);
    _button->setColor(added ? colors::primary : faded(colors::onSurfaceVariant, 0.5));
    _button->setTooltip(added ? l10n.projectKeyTermSeedAlreadyAdded()
                              : l10n.projectKeyTermSeedAdd(1));
    _button->setAvailable(!_busy);
}

QCoro::Task<> ProjectKeyTermSeedButton::press() {
    if (_busy || !isOffered()) {
        co_return;
    }
    // Has to be asked before the term is seeded; afterwards each press would seem to meet an
    // existing term.
    const bool existed = isAdded();
    // A copy, like the project id and the passage below, because the button and the state may
    // change during the save.
    const ProjectKeyTermSeedCandidate candidate = *_candidate;
    QPointer<ProjectKeyTermSeedButton> self(this);
    // Must be set before the refresh, which shows this value while _busy holds, including
    // refreshes set off by the save itself.
    _addedWhenPressed = existed;
    _busy = true;
    refresh();
    // The sheet that holds the button may close while the term is saved; the application stays.
    const KeyTermsContext& app = _app;
    OrvelAppState& state = app.state;
    const QString projectId = state.projects().activeProjectId();
    const std::optional<QString> passage = passageInViewForTerms(state);
    std::optional<ProjectKeyTerm> opened;
    bool saved = true;
    try {
        const ProjectKeyTermSeedOutcome outcome =
            seedProjectKeyTerm(candidate, activeKeyTerms(state), newUuid(), app.clock.nowUtc());
        // An unchanged term is not written and still counts as saved, so the press goes on to its
        // details.
        if (outcome.action != ProjectKeyTermSeedAction::unchanged) {
            state.keyTerms().saveProjectKeyTerms({outcome.term}, projectId);
            saved = co_await guarded(&state, state.flush());
        }
        // A first press only adds the term; its details open from the next press on.
        if (existed) {
            opened = outcome.term;
        }
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved) {
        app.ui.snackBars.show(app.l10n().projectKeyTermSaveFailed());
    }
    // The button must still exist and stand for the same source, so that no details open for a
    // term the user has left.
    if (saved && opened && self && self->_candidate &&
        self->_candidate->source() == candidate.source()) {
        co_await showProjectKeyTermDetailSheet(app, *opened, {.passageInView = passage});
    }
    // Checked again, since the button may have gone while the details were open. Until then _busy
    // blocks further presses.
    if (self) {
        _busy = false;
        refresh();
    }
}

std::function<QWidget*(const KeyTermPage&)> keyTermSeedButtons(const KeyTermsContext& app,
                                                               const FiaContentService& guides) {
    // Holds references, so the context and the guide service must outlive the returned function. A
    // term without an entry passes an empty language.
    return [&app, &guides](const KeyTermPage& term) -> QWidget* {
        const QString language = term.enriched ? term.enriched->language : QString();
        return new ProjectKeyTermSeedButton(
            app, seedCandidateFromShownFiaTerm(guides.books(), language, term.name, term.enriched));
    };
}

std::function<QWidget*(const DictionaryEntry&)>
articleSeedButtons(const KeyTermsContext& app, const DictionaryContentService& reader) {
    std::optional<ProjectKeyTermFeed> feed;
    if (reader.contentType() == ContentType::translationWords) {
        feed = ProjectKeyTermFeed::translationWords;
    } else if (reader.contentType() == ContentType::dictionary) {
        feed = ProjectKeyTermFeed::dictionary;
    }
    // Other content types give an empty function, which callers must test before they call it.
    if (!feed) {
        return {};
    }
    return [&app, feed](const DictionaryEntry& article) -> QWidget* {
        // A blank title gives no candidate, and the button then stays hidden. Of several
        // candidates the first is taken.
        const QList<ProjectKeyTermSeedCandidate> candidates =
            article.title.trimmed().isEmpty() ? QList<ProjectKeyTermSeedCandidate>()
                                              : seedCandidatesFromArticles({article}, *feed);
        return new ProjectKeyTermSeedButton(
            app, candidates.isEmpty() ? std::nullopt : std::make_optional(candidates.first()));
    };
}

} // namespace orvel
