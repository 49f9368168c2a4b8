// Kills a process while it saves large glossaries or the editor's drafts, and checks that at the
// next start what is stored is one of those saved, whole, and never older than the last one that
// was durable. Kills another while it sweeps away old audio files, and checks that none that a
// term or draft names went.

#include "models/key_terms/key_term_audio_path.h"
#include "providers/key_terms/key_term_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "support/child_test.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_KEY_TERM_SAVE_PROFILE";
constexpr const char* draftVariable = "ORVEL_INTERRUPTED_KEY_TERM_DRAFT_PROFILE";
constexpr const char* sweepVariable = "ORVEL_INTERRUPTED_KEY_TERM_SWEEP_PROFILE";
constexpr const char* editVariable = "ORVEL_INTERRUPTED_KEY_TERM_EDIT_PROFILE";
constexpr const char* appendVariable = "ORVEL_INTERRUPTED_KEY_TERM_APPEND_PROFILE";
constexpr int termCount = 5'000;
const QString projectId = u"p1"_s;

/// A child test to kill `lives` times, each on a fresh profile: once it has said a count of 1 to
/// `mostCounts`, within `within`.
struct Kill {
    QString child;
    const char* variable;
    int mostCounts;
    std::chrono::milliseconds within;
    int lives;
};

/// Runs and kills the child as `kill` says, and hands `check` each profile opened again and the
/// last count that the child said there.
template <typename Check>
void killRepeatedly(const Kill& kill, Check check) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int life = 0; life < kill.lives; ++life) {
        SCOPED_TRACE(testing::Message() << "life " << life);
        const QTemporaryDir base;
        const auto child = test::startChildTest(kill.child, kill.variable, base.path());
        const int saved =
            test::killOnceCounted(*child, 1 + random.bounded(kill.mostCounts), kill.within, random);
        ASSERT_GT(saved, 0);
        test::ReopenedInstall install(base.path());
        check(install, saved);
    }
}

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
    killRepeatedly({u"InterruptedKeyTermSave.ChildSavesGlossaries"_s, profileVariable, 3, 800ms, 4},
                   [](test::ReopenedInstall& install, int saved) {
                       const Project* project = install.state.projects().projectById(projectId);
                       ASSERT_TRUE(project);
                       QSet<QString> generations;
                       for (const auto& [id, term] : project->keyTerms) {
                           generations.insert(term.translation.text);
                       }
                       ASSERT_EQ(project->keyTerms.size(), termCount);
                       ASSERT_EQ(generations.size(), 1);
                       EXPECT_GE(generations.begin()->section(u' ', 1).toInt(), saved);
                   });
}

/// The glossary after `step` edits of one term each: every third deletes the term, the others
/// give it that step's text. As the list is kept in the stored order, a term keeps its place.
QList<ProjectKeyTerm> editedGlossary(int step) {
    QList<ProjectKeyTerm> terms = glossary(0);
    for (int done = 1; done <= step; ++done) {
        ProjectKeyTerm& term = terms[(done * 37) % termCount];
        if (done % 3 == 0) {
            term.deletedAt = Timestamp::fromMilliseconds(done);
        } else {
            term.translation.text = u"step %1"_s.arg(done);
        }
    }
    return terms;
}

/// In the child: saves one term after another into a large glossary, as the editor does, and says
/// each once it is durable.
TEST(InterruptedKeyTermSave, ChildEditsOneTermAtATime) {
    ORVEL_CHILD_TEST_VALUE(base, editVariable);
    test::ReopenedInstall install(base);
    OrvelAppState& state = install.state;
    state.projects().createProject(test::makeProject(projectId));
    ASSERT_TRUE(test::await(state.keyTerms().saveProjectKeyTermsApart(glossary(0), projectId)));
    for (int step = 1;; ++step) {
        const ProjectKeyTerm edited = editedGlossary(step).at((step * 37) % termCount);
        if (edited.isDeleted()) {
            state.keyTerms().deleteProjectKeyTerm(edited.id, projectId);
        } else {
            state.keyTerms().saveProjectKeyTerm(edited, projectId);
        }
        ASSERT_TRUE(test::await(state.flush()));
        test::tellParent(step);
    }
}

TEST(InterruptedKeyTermSave, AKilledTermSaveLeavesTheGlossaryOfOneStepWhole) {
    const auto shown = [](const ProjectKeyTerm& term) {
        return term.id + u' ' + term.translation.text + (term.isDeleted() ? u" gone"_s : QString());
    };
    killRepeatedly(
        {u"InterruptedKeyTermSave.ChildEditsOneTermAtATime"_s, editVariable, 30, 300ms, 4},
        [&shown](test::ReopenedInstall& install, int saved) {
            const Project* project = install.state.projects().projectById(projectId);
            ASSERT_TRUE(project);
            QStringList stored;
            for (const auto& [id, term] : project->keyTerms) {
                stored.append(shown(term));
            }
            const auto glossaryOf = [&shown](int step) {
                QStringList terms;
                for (const ProjectKeyTerm& term : editedGlossary(step)) {
                    terms.append(shown(term));
                }
                return terms;
            };
            EXPECT_TRUE(stored == glossaryOf(saved) || stored == glossaryOf(saved + 1))
                << "the glossary of step " << saved << " or the next";
        });
}

/// The terms that the `step`th file adds after the others, three of them.
QList<ProjectKeyTerm> addedTerms(int step) {
    QList<ProjectKeyTerm> terms;
    for (int index = 0; index < 3; ++index) {
        const QString id = u"added-%1-%2"_s.arg(step).arg(index);
        terms.append(
            {.id = id, .term = {.label = id}, .translation = {.text = u"step %1"_s.arg(step)}});
    }
    return terms;
}

/// In the child: reads a large glossary back from the disk, then adds a few new terms after its
/// others again and again, as glossary files are added, and says each step once it is durable.
TEST(InterruptedKeyTermSave, ChildAddsTermsAtTheEnd) {
    ORVEL_CHILD_TEST_VALUE(base, appendVariable);
    {
        test::ReopenedInstall first(base);
        first.state.projects().createProject(test::makeProject(projectId));
        ASSERT_TRUE(
            test::await(first.state.keyTerms().saveProjectKeyTermsApart(glossary(0), projectId)));
        ASSERT_TRUE(test::await(first.state.flush()));
    }
    test::ReopenedInstall install(base);
    for (int step = 1;; ++step) {
        ASSERT_TRUE(test::await(
            install.state.keyTerms().saveProjectKeyTermsApart(addedTerms(step), projectId)));
        ASSERT_TRUE(test::await(install.state.flush()));
        test::tellParent(step);
    }
}

TEST(InterruptedKeyTermSave, AKilledSaveOfAddedTermsLeavesTheGlossaryOfOneStepWhole) {
    killRepeatedly(
        {u"InterruptedKeyTermSave.ChildAddsTermsAtTheEnd"_s, appendVariable, 20, 300ms, 4},
        [](test::ReopenedInstall& install, int saved) {
            const Project* project = install.state.projects().projectById(projectId);
            ASSERT_TRUE(project);
            const auto glossaryOf = [](int step) {
                QList<ProjectKeyTerm> terms = glossary(0);
                for (int done = 1; done <= step; ++done) {
                    terms += addedTerms(done);
                }
                return terms;
            };
            const QList<ProjectKeyTerm> stored = project->keyTerms.values();
            const auto matches = [&stored](const QList<ProjectKeyTerm>& terms) {
                return std::ranges::equal(
                    stored, terms, [](const ProjectKeyTerm& a, const ProjectKeyTerm& b) {
                        return a.id == b.id && a.translation.text == b.translation.text &&
                               a.term.label == b.term.label;
                    });
            };
            EXPECT_TRUE(matches(glossaryOf(saved)) || matches(glossaryOf(saved + 1)))
                << "the glossary of step " << saved << " or the next, of " << stored.size()
                << " terms";
        });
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
    // A write is short beside the encoding before it, so a kill needs many lives to land in one.
    killRepeatedly({u"InterruptedKeyTermSave.ChildWritesDrafts"_s, draftVariable, 5, 50ms, 12},
                   [](test::ReopenedInstall& install, int saved) {
                       const ProjectKeyTermDraftIndex index =
                           test::await(install.state.keyTerms().drafts().readAll());
                       EXPECT_FALSE(index.someUnreadable);
                       ASSERT_EQ(index.drafts.size(), draftedTerms.size());
                       for (const ProjectKeyTermDraft& draft : index.drafts) {
                           const int generation = draft.translationText.section(u' ', 1).toInt();
                           EXPECT_GE(generation, saved);
                           EXPECT_LE(generation, saved + 1);
                       }
                   });
}

QStringList makeAudio(const QString& folder, const QString& prefix, int count) {
    QStringList paths;
    for (int index = 0; index < count; ++index) {
        paths.append(test::makeFile(QDir(folder).filePath(u"%1-%2.m4a"_s.arg(prefix).arg(index))));
    }
    return paths;
}

/// Makes the files an hour old, so that a sweep may take any that nothing names. The application
/// that named them has gone: its own sweep would have taken what its records did not yet name.
void age(const QString& folder) {
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files)) {
        QFile file(entry.filePath());
        file.open(QFile::ReadWrite);
        file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFile::FileModificationTime);
    }
}

/// Terms and drafts that name some of the files, beside many that nothing names.
QStringList makeNamedAudio(OrvelAppState& state, const QString& folder) {
    state.projects().createProject(test::makeProject(projectId));
    const QStringList termAudio = makeAudio(folder, u"term"_s, 200);
    QList<ProjectKeyTerm> terms;
    for (const QString& path : termAudio) {
        terms.append({.id = QFileInfo(path).baseName(),
                      .term = {.label = QFileInfo(path).baseName()},
                      .translation = {.audioPath = path}});
    }
    state.keyTerms().saveProjectKeyTerms(terms, projectId);
    const QStringList draftAudio = makeAudio(folder, u"draft"_s, 20);
    for (const QString& path : draftAudio) {
        test::await(state.keyTerms().drafts().write({.projectId = projectId,
                                                     .termId = QFileInfo(path).baseName(),
                                                     .remarkAudioPath = path}));
    }
    EXPECT_TRUE(test::await(state.flush()));
    return termAudio + draftAudio;
}

/// In the child: sweeps the audio that nothing names, and waits to be killed.
TEST(InterruptedKeyTermSweep, ChildSweeps) {
    ORVEL_CHILD_TEST_VALUE(base, sweepVariable);
    test::ReopenedInstall install(base);
    test::await(install.state.initialLoadComplete());
    test::tellParent("sweeping");
    test::await(install.state.sweepAfterLoad());
    test::tellParentAndAwaitTheKill("swept");
}

TEST(InterruptedKeyTermSweep, AKilledSweepLeavesEveryNamedFile) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    const QTemporaryDir base;
    QStringList named;
    QString folder;
    {
        test::ReopenedInstall install(base.path());
        folder = projectKeyTermAudioDirectory(install.state.supportFolder());
        named = makeNamedAudio(install.state, folder);
    }
    constexpr int orphanCount = 3'000;
    for (int life = 0; life < 4; ++life) {
        makeAudio(folder, u"orphan"_s, orphanCount);
        age(folder);
        ASSERT_TRUE(test::killChildTestOnLine(
            {u"InterruptedKeyTermSweep.ChildSweeps"_s, sweepVariable, base.path()}, "sweeping",
            400ms, random))
            << "life " << life;

        for (const QString& path : std::as_const(named)) {
            ASSERT_TRUE(QFile::exists(path)) << qPrintable(path) << ", life " << life;
        }
    }
    // A sweep that runs to its end takes every file that nothing names, and only those.
    test::ReopenedInstall install(base.path());
    test::await(install.state.sweepAfterLoad());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), named.size());
}

} // namespace
} // namespace orvel
