/*
 * Answers questions about the key terms of whichever project is active, reading the state afresh
 * on each call and keeping nothing itself. With no active project the lookups give null or an
 * empty result, so views need no check of their own. `activeKeyTerms` is built from
 * `activeGlossary` and `liveTermsOf`, which also works on a glossary copied earlier.
 */
#include "services/key_terms/active_glossary.h"

#include "models/key_terms/key_term_query.h"
#include "models/term_marks/passage_key_terms.h"
#include "providers/key_terms/key_term_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"

namespace orvel {

const ProjectKeyTerm* liveKeyTerm(const OrvelAppState& state, const QString& termId) {
    const Project* project = state.projects().activeProject();
    const ProjectKeyTerm* term = project ? project->keyTerms.find(termId) : nullptr;
    // A tombstone is still found in the map, so it has to be turned into null here.
    return term && !term->isDeleted() ? term : nullptr;
}

QList<ProjectKeyTerm> sortedActiveKeyTerms(const OrvelAppState& state) {
    const Project* project = state.projects().activeProject();
    return project ? sortedProjectKeyTerms(project->keyTerms.values()) : QList<ProjectKeyTerm>();
}

QList<ProjectKeyTerm> activeKeyTerms(const OrvelAppState& state) {
    return liveTermsOf(activeGlossary(state));
}

KeyTermMap activeGlossary(const OrvelAppState& state) {
    const Project* project = state.projects().activeProject();
    return project ? project->keyTerms : KeyTermMap();
}

QList<ProjectKeyTerm> liveTermsOf(const KeyTermMap& glossary) {
    QList<ProjectKeyTerm> terms;
    terms.reserve(glossary.size());
    for (const auto& [id, term] : glossary) {
        // Tombstones stay in the glossary, so the result may be shorter than the size reserved.
        if (!term.isDeleted()) {
            terms.append(term);
        }
    }
    return terms;
}

bool mayEditActiveGlossary(const OrvelAppState& state) {
    return state.projects().mayEditAuthoredProject(state.projects().activeProject());
}

std::optional<QString> passageInViewForTerms(const OrvelAppState& state) {
    // Only the passage's index reference is passed on; no selection becomes an empty optional.
    const auto passage = state.selection().selectedPericope();
    return passageInViewForTerms(passage ? std::make_optional(passage->indexReference)
                                         : std::nullopt,
                                 state.collections().isViewingCollection());
}

} // namespace orvel
