/*
 * Makes key terms and marked takes for tests, and changes the active project through the app
 * state's stores. Functions that take the state rely on a project being active.
 */
#include "support/key_terms/term_builders.h"

#include "providers/key_terms/key_term_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "support/records/builders.h"

namespace orvel::test {

// Words that differ only in case get the same id: "Grace" and "grace" both become "grace".
ProjectKeyTerm makeTerm(const QString& word, const QString& rendering) {
    return {.id = word.toLower(),
            .term = {.label = word},
            .translation = {.text = rendering},
            .createdAt = recordTime(),
            .updatedAt = recordTime()};
}

void addTerms(OrvelAppState& state, const QList<ProjectKeyTerm>& terms) {
    state.keyTerms().saveProjectKeyTerms(terms, state.projects().activeProjectId());
}

void makeActiveProjectReadOnly(OrvelAppState& state) {
    // Edits a copy, which takes effect only when it is handed back to updateProject. The pointer
    // is followed unchecked, so a project must be active.
    Project project = *state.projects().activeProject();
    project.bundleType = BundleType::refine;
    project.creatorFingerprint = u"someone-else"_s;
    state.projects().updateProject(project);
}

TranslationRecording makeMarkedTake(const QString& id, const QString& termId,
                                    const QList<qint64>& positionsMs) {
    TranslationRecording take = makeTake(id);
    // Adds one mark per position in the order given, with the term's id in both the first and the
    // last field.
    for (const qint64 position : positionsMs) {
        take.termMarks.append({termId, position, termId});
    }
    return take;
}

} // namespace orvel::test
