/*
 * Collects candidates from installed study content and merges chosen ones into a project's key
 * terms. The readers are refreshed before their entries are read, so the candidates reflect what
 * is installed now. The merge works on its own copy of the terms, on a worker, and its result is
 * saved only while the active project and the live glossary still match what it started from.
 */
#include "services/key_terms/resource_seeding.h"

#include "l10n/app_localizations.h"
#include "providers/key_terms/key_term_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/key_terms/active_glossary.h"
#include "services/readers/articles/dictionary_content_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/readers/refresh/installed_content.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/uuid.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

/// The guide's record of a term, when it is of the language asked for; any language when none is.
std::optional<FiaKeyTerm> guideTermOf(const FiaContentService& guides, const QString& name,
                                      const QString& language) {
    auto term =
        guides.lookupKeyTerm(name, language.isEmpty() ? std::nullopt : std::optional(language));
    // The language is checked again on the record found, ignoring case: asked for "fr", a record
    // in "en" is dropped, while "EN" and "en" agree. Without this a word could take a recording in
    // another language.
    if (term && !language.isEmpty() && term->language.toLower() != language.toLower()) {
        return std::nullopt;
    }
    return term;
}

} // namespace

QCoro::Task<> refreshTermReaders(InstalledContent content) {
    std::vector<QCoro::Task<>> reloads =
        co_await pendingContentRefreshes({.guides = content.guides,
                                          .dictionary = &content.dictionary,
                                          .translationWords = &content.translationWords},
                                         content.storage, content.fingerprints);
    // The reloads are awaited one at a time, and an exception from one ends the loop and reaches
    // the caller, so loadSeedCandidates then yields no partial list.
    for (QCoro::Task<>& reload : reloads) {
        co_await std::move(reload);
    }
}

QCoro::Task<QList<ProjectKeyTermSeedCandidate>> loadSeedCandidates(InstalledContent content) {
    co_await refreshTermReaders(content);
    QList<ProjectKeyTermSeedCandidate> candidates = seedCandidatesFromArticles(
        content.translationWords.entries(), ProjectKeyTermFeed::translationWords);
    candidates +=
        seedCandidatesFromArticles(content.dictionary.entries(), ProjectKeyTermFeed::dictionary);
    const FiaContentService& guides = content.guides;
    candidates += seedCandidatesFromFiaBooks(
        guides.books(), [&guides](const QString& name, const QString& language) {
            return guideTermOf(guides, name, language);
        });
    co_return candidates;
}

SeedBatch seedCandidates(const QList<ProjectKeyTermSeedCandidate>& candidates,
                         QList<ProjectKeyTerm> liveTerms, const std::function<QString()>& newId,
                         Timestamp now) {
    TermsByWord working(std::move(liveTerms));
    SeedBatch batch;
    for (const ProjectKeyTermSeedCandidate& candidate : candidates) {
        const ProjectKeyTermSeedOutcome outcome =
            seedProjectKeyTerm(candidate, working, newId(), now);
        switch (outcome.action) {
        case ProjectKeyTermSeedAction::unchanged:
            // This continues the candidate loop, skipping the put and the append below, whereas
            // break leaves only the switch.
            continue;
        case ProjectKeyTermSeedAction::created:
            ++batch.added;
            break;
        case ProjectKeyTermSeedAction::sourceAttached:
            ++batch.attached;
            break;
        case ProjectKeyTermSeedAction::enriched:
            ++batch.updated;
            break;
        }
        // The next candidate must see this term. With an empty glossary and "grace" offered by two
        // sources, the first creates it (added 1) and the second joins it (attached 1), leaving
        // two copies in toSave.
        working.put(outcome.term);
        batch.toSave.append(outcome.term);
    }
    return batch;
}

QCoro::Task<std::optional<SeedBatch>> seedAndSaveKeyTerms(const QObject* asker,
                                                          OrvelAppState& state, const Clock& clock,
                                                          QList<ProjectKeyTermSeedCandidate> chosen,
                                                          QString projectId) {
    while (true) {
        const QList<ProjectKeyTerm> live = activeKeyTerms(state);
        // The worker gets copies of the candidates and terms, so the glossary can change on this
        // side while it runs.
        SeedBatch batch = co_await guarded(asker, offThread([chosen, live, now = clock.nowUtc()] {
                                               return seedCandidates(chosen, live, newUuid, now);
                                           }));
        // This comes before the comparison of terms, because another project's glossary would
        // usually differ too and send the loop round for the wrong project.
        if (state.projects().activeProjectId() != projectId) {
            co_return std::nullopt;
        }
        // A batch built on outdated terms could overwrite what changed meanwhile, so it is dropped
        // and made again.
        if (activeKeyTerms(state) != live) {
            continue;
        }
        // An empty batch returns without a save. When the save yields false, the loop starts over
        // from the current terms.
        if (batch.toSave.isEmpty() ||
            co_await guarded(asker,
                             state.keyTerms().saveProjectKeyTermsApart(batch.toSave, projectId))) {
            co_return batch;
        }
    }
}

QString seedSummary(const SeedBatch& batch, const AppLocalizations& l10n) {
    QStringList parts;
    if (batch.added > 0) {
        parts.append(l10n.projectKeyTermSeedAddedCount(batch.added));
    }
    if (batch.attached > 0) {
        parts.append(l10n.projectKeyTermSeedAttachedCount(batch.attached));
    }
    if (batch.updated > 0) {
        parts.append(l10n.projectKeyTermSeedUpdatedCount(batch.updated));
    }
    // Zero counts are left out: added 2, attached 0, updated 1 gives two parts.
    return parts.isEmpty() ? l10n.projectKeyTermSeedNothingNew() : parts.join(u" · "_s);
}

} // namespace orvel
