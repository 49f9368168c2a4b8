// Kills a process while it saves large glossaries, and checks that at the next start the stored
// glossary is one of those saved, whole, and never older than the last one that was durable.

#include "providers/key_terms/key_term_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "support/child_test.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_KEY_TERM_SAVE_PROFILE";
constexpr int termCount = 5'000;
const QString projectId = u"p1"_s;

/// Every term of a generation carries its number, so that a glossary made of two shows it.
QList<ProjectKeyTerm> glossary(int generation) {
    QList<ProjectKeyTerm> terms;
    terms.reserve(termCount);
    for (int index = 0; index < termCount; ++index) {
        terms.append({.id = u"term-%1"_s.arg(index),
                      .term = {.label = u"Word %1"_s.arg(index)},
                      .translation = {.text = u"generation %1"_s.arg(generation)}});
    }
    return terms;
}

/// In the child: saves one generation after another, as a large import does, and says each once it
/// is durable.
TEST(InterruptedKeyTermSave, ChildSavesGlossaries) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    test::ReopenedInstall install(base);
    OrvelAppState& state = install.state;
    if (!state.projects().activeProject()) {
        state.projects().createProject(test::makeProject(projectId));
    }
    for (int generation = 1;; ++generation) {
        ASSERT_TRUE(test::await(
            state.keyTerms().saveProjectKeyTermsApart(glossary(generation), projectId)));
        ASSERT_TRUE(test::await(state.flush()));
        test::tellParent(generation);
    }
}

TEST(InterruptedKeyTermSave, AKilledSaveLeavesTheOldGlossaryOrTheNewOneWhole) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int life = 0; life < 4; ++life) {
        const QTemporaryDir base;
        const auto child = test::startChildTest(u"InterruptedKeyTermSave.ChildSavesGlossaries"_s,
                                                profileVariable, base.path());
        const int saved = test::killOnceCounted(*child, 1 + random.bounded(3), 800ms, random);
        ASSERT_GT(saved, 0) << "life " << life;

        test::ReopenedInstall install(base.path());
        const Project* project = install.state.projects().projectById(projectId);
        ASSERT_TRUE(project) << "life " << life;
        QSet<QString> generations;
        for (const auto& [id, term] : project->keyTerms) {
            generations.insert(term.translation.text);
        }
        ASSERT_EQ(project->keyTerms.size(), termCount) << "life " << life;
        ASSERT_EQ(generations.size(), 1) << "life " << life;
        EXPECT_GE(generations.begin()->section(u' ', 1).toInt(), saved) << "life " << life;
    }
}

} // namespace
} // namespace orvel
