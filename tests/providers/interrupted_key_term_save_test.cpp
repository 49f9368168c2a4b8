// Kills a process while it saves large glossaries or the editor's drafts, and checks that at the
// next start what is stored is one of those saved, whole, and never older than the last one that
// was durable.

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
constexpr const char* draftVariable = "ORVEL_INTERRUPTED_KEY_TERM_DRAFT_PROFILE";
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

const QStringList draftedTerms = {u"new"_s, u"grace"_s, u"faith"_s};

/// In the child: writes a draft of every term once per generation, as the editor does while the
/// user types, and says each generation once it is durable.
TEST(InterruptedKeyTermSave, ChildWritesDrafts) {
    ORVEL_CHILD_TEST_VALUE(base, draftVariable);
    test::ReopenedInstall install(base);
    // Long enough that a kill often lands inside a write.
    const QString typed(200'000, u'w');
    for (int generation = 1;; ++generation) {
        for (const QString& termId : draftedTerms) {
            test::await(install.state.keyTerms().drafts().write(
                {.projectId = projectId,
                 .termId = termId,
                 .sourceText = typed,
                 .translationText = u"generation %1"_s.arg(generation)}));
        }
        test::tellParent(generation);
    }
}

TEST(InterruptedKeyTermSave, AKilledDraftWriteLeavesEveryDraftReadable) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int life = 0; life < 4; ++life) {
        const QTemporaryDir base;
        const auto child = test::startChildTest(u"InterruptedKeyTermSave.ChildWritesDrafts"_s,
                                                draftVariable, base.path());
        const int saved = test::killOnceCounted(*child, 1 + random.bounded(5), 50ms, random);
        ASSERT_GT(saved, 0) << "life " << life;

        test::ReopenedInstall install(base.path());
        const ProjectKeyTermDraftIndex index =
            test::await(install.state.keyTerms().drafts().readAll());
        EXPECT_FALSE(index.someUnreadable) << "life " << life;
        ASSERT_EQ(index.drafts.size(), draftedTerms.size()) << "life " << life;
        for (const ProjectKeyTermDraft& draft : index.drafts) {
            const int generation = draft.translationText.section(u' ', 1).toInt();
            EXPECT_GE(generation, saved) << "life " << life;
            EXPECT_LE(generation, saved + 1) << "life " << life;
        }
    }
}

} // namespace
} // namespace orvel
