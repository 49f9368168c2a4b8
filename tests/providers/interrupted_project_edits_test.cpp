// Kills a process again and again while it makes projects, renames them and changes their stage
// lists, each life on the profile that the kill before left, and checks that every change that was
// durable is there, whole, and that the active project is one that exists. Kills others while they
// delete a project for good, and checks that it goes whole or stays whole, with its files.

#include "models/key_terms/key_term_audio_path.h"
#include "providers/key_terms/key_term_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "support/child_test.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_PROJECT_EDITS_PROFILE";
constexpr const char* deletionVariable = "ORVEL_INTERRUPTED_PROJECT_DELETION_PROFILE";

/// Each project takes three steps: it is made, renamed, and given a numbered list of stages.
constexpr int stepsPerProject = 3;

QString projectIdAt(int firstStep) {
    return u"p-%1"_s.arg(firstStep);
}

int stageCountAt(int firstStep) {
    return 1 + firstStep % maxStageCount;
}

/// The step that made `project`, and the last of its steps that the store holds.
struct Steps {
    int first = 0;
    int last = 0;
};

std::optional<Steps> stepsOf(const Project& project) {
    bool numbered = false;
    const int first = project.id.sliced(2).toInt(&numbered);
    if (!project.id.startsWith(u"p-") || !numbered) {
        return std::nullopt;
    }
    const bool renamed = project.name == u"Renamed %1"_s.arg(first);
    const bool staged = project.stages.mode == StageListMode::numbered;
    return Steps{first, first + (staged ? 2 : renamed ? 1 : 0)};
}

int lastStep(const ProjectStore& projects) {
    int last = 0;
    for (const Project& project : projects.allProjectsIncludingDeleted()) {
        if (const auto steps = stepsOf(project)) {
            last = std::max(last, steps->last);
        }
    }
    return last;
}

/// In the child: goes on from the last step that the profile holds, and says each step once it is
/// durable.
TEST(InterruptedProjectEdits, ChildEditsProjectsStepByStep) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    test::ReopenedInstall install(base);
    ProjectStore& projects = install.state.projects();
    for (int step = lastStep(projects) + 1;; ++step) {
        const int first = step - (step - 1) % stepsPerProject;
        const QString id = projectIdAt(first);
        if (step == first) {
            Project project = test::makeProject(id);
            project.name = u"New %1"_s.arg(first);
            project.creatorFingerprint.clear();
            projects.createProject(project);
        } else if (step == first + 1) {
            Project project = *projects.projectById(id);
            project.name = u"Renamed %1"_s.arg(first);
            projects.updateProject(project);
        } else {
            const StageListUpdate update = install.state.tryUpdateStageList(
                id, {.mode = StageListMode::numbered, .count = stageCountAt(first)});
            ASSERT_FALSE(update.denied || update.blockingStage);
        }
        ASSERT_TRUE(test::await(install.state.flush()));
        test::tellParent(step);
    }
}

TEST(InterruptedProjectEdits, AKillAnywhereKeepsEveryDurableEditWhole) {
    test::MortalChild child(u"InterruptedProjectEdits.ChildEditsProjectsStepByStep"_s,
                            profileVariable);
    child.killLifeAfterLife(
        test::ChildLives{.lives = 8, .mostFurther = 7, .within = 20ms}, [&](int& saved, int life) {
            test::ReopenedInstall install(child.folder());
            const ProjectStore& projects = install.state.projects();
            ASSERT_FALSE(install.state.isStoreUnreadable()) << "life " << life;
            const int last = lastStep(projects);
            ASSERT_GE(last, saved) << "life " << life;
            saved = last;
            for (int first = 1; first <= last; first += stepsPerProject) {
                const Project* project = projects.projectById(projectIdAt(first));
                ASSERT_TRUE(project) << first << " in life " << life;
                // A later step never stands without the ones before it.
                const int reached = stepsOf(*project)->last;
                EXPECT_EQ(reached, std::min(last, first + stepsPerProject - 1))
                    << project->name.toStdString() << " in life " << life;
                EXPECT_EQ(project->name == u"New %1"_s.arg(first), reached == first);
                if (reached == first + 2) {
                    EXPECT_EQ(project->stages.count, stageCountAt(first));
                    EXPECT_GE(project->stages.editCount, 1);
                }
            }
            const int projectCount = (last + stepsPerProject - 1) / stepsPerProject;
            EXPECT_EQ(std::ranges::count_if(
                          projects.allProjectsIncludingDeleted(),
                          [](const Project& project) { return stepsOf(project).has_value(); }),
                      projectCount);
            // The newest project was made active as it was made.
            EXPECT_EQ(projects.activeProjectId(),
                      projectIdAt(1 + (projectCount - 1) * stepsPerProject));
        });
}

const QString doomedProject = u"doomed"_s;
const QString keptProject = u"kept"_s;
constexpr int doomedTakeCount = 300;

QString doomedTakeId(int index) {
    return u"doomed-%1"_s.arg(index);
}

QString takeAudioPath(const OrvelAppState& state, const QString& takeId) {
    return state.supportFolder() + u"/recordings/%1/final_output.m4a"_s.arg(takeId);
}

QString termAudioPath(const OrvelAppState& state) {
    return QDir(projectKeyTermAudioDirectory(state.supportFolder())).filePath(u"doomed.m4a"_s);
}

/// A project with takes and a recorded key term, and another one whose take plays a file that one
/// of the first project's takes plays too.
void storeTwoProjects(OrvelAppState& state) {
    for (const QString& id : {keptProject, doomedProject}) {
        Project project = test::makeProject(id);
        project.creatorFingerprint.clear();
        state.projects().createProject(project);
    }
    for (int index = 0; index < doomedTakeCount; ++index) {
        TranslationRecording take =
            test::makeTake(doomedTakeId(index), u"passage-%1"_s.arg(index % 4), doomedProject);
        take.filePath = test::makeFile(takeAudioPath(state, take.id), QByteArray(2'048, 'd'));
        state.takes().addRecording(take);
    }
    TranslationRecording kept = test::makeTake(u"kept-1"_s, u"passage-0"_s, keptProject);
    kept.filePath = takeAudioPath(state, doomedTakeId(0));
    state.takes().addRecording(kept);
    state.keyTerms().saveProjectKeyTerm(
        {.id = u"word"_s,
         .term = {.label = u"Word"_s},
         .translation = {.audioPath = test::makeFile(termAudioPath(state), "term")}},
        doomedProject);
}

/// In the child: stores two projects, says so, and deletes one of them for good.
TEST(InterruptedProjectDeletion, ChildDeletesAProject) {
    ORVEL_CHILD_TEST_VALUE(base, deletionVariable);
    test::ReopenedInstall install(base);
    storeTwoProjects(install.state);
    ASSERT_TRUE(test::await(install.state.flush()));
    test::tellParent("stored");
    install.state.deleteProject(doomedProject);
    ASSERT_TRUE(test::await(install.state.flush()));
    test::tellParentAndAwaitTheKill("deleted");
}

TEST(InterruptedProjectDeletion, AKilledDeletionTakesTheProjectWholeOrLeavesItWhole) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int life = 0; life < 8; ++life) {
        SCOPED_TRACE(testing::Message() << "life " << life);
        const QTemporaryDir base;
        // The kill falls before the deletion is durable, or while its files go, or after.
        ASSERT_TRUE(test::killChildTestOnLine(
            {u"InterruptedProjectDeletion.ChildDeletesAProject"_s, deletionVariable, base.path()},
            "stored", 40ms, random));

        test::ReopenedInstall install(base.path());
        const OrvelAppState& state = install.state;
        ASSERT_FALSE(state.isStoreUnreadable());
        const bool kept = state.projects().findProject(doomedProject) != nullptr;
        for (int index = 0; index < doomedTakeCount; ++index) {
            const auto take = state.takes().recordingById(doomedTakeId(index));
            ASSERT_EQ(take.has_value(), kept) << index;
            if (kept) {
                EXPECT_TRUE(QFile::exists(take->filePath)) << index;
            }
        }
        if (kept) {
            EXPECT_TRUE(QFile::exists(termAudioPath(state)));
        } else {
            // What nothing names any more goes, at the latest once the application starts again.
            EXPECT_TRUE(test::waitUntil([&] {
                return !QFile::exists(termAudioPath(state)) &&
                       !QFile::exists(takeAudioPath(state, doomedTakeId(1)));
            }));
        }
        ASSERT_TRUE(state.projects().findProject(keptProject));
        const auto other = state.takes().recordingById(u"kept-1"_s);
        ASSERT_TRUE(other);
        EXPECT_TRUE(QFile::exists(other->filePath));
    }
}

} // namespace
} // namespace orvel
