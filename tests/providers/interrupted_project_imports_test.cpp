// Kills a process again and again while it takes in the projects of received bundles, merges later
// bundles of them, adopts their stage lists and key terms and restores their full states, each
// life on the profile that the kill before left. Checks that every change that was durable is
// there, whole, that no later change stands without the ones before it, and that the audio of
// every key term is on the disk.

#include "models/key_terms/key_term_audio_path.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_importer.h"
#include "providers/projects/project_store.h"
#include "support/child_test.h"
#include "support/platform/temp_profile.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_PROJECT_IMPORTS_PROFILE";

/// Each project that arrives takes five steps, in the order in which bundles bring them: it comes
/// in a refine bundle, then in a sync bundle, then with a newer stage list, then with a key term,
/// and last as a full state that renames it and gives the term a new recording.
enum Step { imported = 1, synced, staged, termed, restored };
constexpr int stepsPerProject = restored;

constexpr int firstEditCount = 5;
constexpr int adoptedEditCount = 1'200;

QString projectIdAt(int firstStep) {
    return u"peer-%1"_s.arg(firstStep);
}

QString termIdAt(int firstStep) {
    return u"term-%1"_s.arg(firstStep);
}

/// The recording of the project's term before and after its full state came.
QString termAudioAt(const QString& support, int firstStep, bool restoredAudio) {
    return QDir(projectKeyTermAudioDirectory(support))
        .filePath(u"%1-%2.m4a"_s.arg(termIdAt(firstStep), restoredAudio ? u"b"_s : u"a"_s));
}

QByteArray termAudioBytes(int firstStep, bool restoredAudio) {
    return QByteArray(4'096, restoredAudio ? 'b' : 'a') + QByteArray::number(firstStep);
}

ProjectStageList numbered(int count, int editCount) {
    return {.mode = StageListMode::numbered,
            .count = count,
            .updatedAt = Timestamp::fromMilliseconds(editCount),
            .editCount = editCount};
}

ProjectKeyTerm termAt(const QString& support, int firstStep, bool restoredAudio) {
    return {.id = termIdAt(firstStep),
            .term = {.label = u"Word %1"_s.arg(firstStep)},
            .translation = {.audioPath = termAudioAt(support, firstStep, restoredAudio)},
            .createdAt = Timestamp::fromMilliseconds(1'000),
            .updatedAt = Timestamp::fromMilliseconds(restoredAudio ? 3'000 : 2'000)};
}

/// The steps that the project shows, in order: a step counts only where every one before it does.
QList<bool> stepsShownBy(const Project& project, int firstStep) {
    return {
        true,
        project.bundleType == BundleType::sync,
        project.stages.count == 4,
        project.keyTerms.contains(termIdAt(firstStep)),
        project.name == u"Restored %1"_s.arg(firstStep),
    };
}

std::optional<int> firstStepOf(const Project& project) {
    bool numberedId = false;
    const int first = project.id.sliced(5).toInt(&numberedId);
    return project.id.startsWith(u"peer-") && numberedId ? std::make_optional(first) : std::nullopt;
}

int lastStep(const ProjectStore& projects) {
    int last = 0;
    for (const Project& project : projects.allProjectsIncludingDeleted()) {
        if (const auto first = firstStepOf(project)) {
            last = std::max(last, *first + int(stepsShownBy(project, *first).count(true)) - 1);
        }
    }
    return last;
}

void writeTermAudio(const QString& support, int firstStep, bool restoredAudio) {
    test::makeFile(termAudioAt(support, firstStep, restoredAudio),
                   termAudioBytes(firstStep, restoredAudio));
}

/// Takes the project's step as the application of a received bundle does, in one batch.
void takeStep(OrvelAppState& state, int first, Step step) {
    ProjectImporter& imports = state.projectImports();
    const QString id = projectIdAt(first);
    const QString& support = state.supportFolder();
    const StoreCore::Batch batch = state.batch();
    switch (step) {
    case imported:
    case synced:
        imports.importOrMergeProject(
            {.id = id,
             .name = u"Arrived %1"_s.arg(first),
             .colorIndex = first % 12,
             .creatorFingerprint = u"peer"_s,
             .bundleType = step == imported ? BundleType::refine : BundleType::sync,
             .stages = numbered(3, firstEditCount)});
        break;
    case staged:
        imports.adoptIncomingStageList(id, numbered(4, adoptedEditCount));
        break;
    case termed: {
        // The file comes first: the record that names it is committed only once it is there.
        writeTermAudio(support, first, false);
        KeyTermMap terms;
        terms.insert(termIdAt(first), termAt(support, first, false));
        test::await(imports.mergeIncomingKeyTerms(id, terms, {}));
        break;
    }
    case restored: {
        writeTermAudio(support, first, true);
        Project full = *state.projects().findProject(id);
        full.name = u"Restored %1"_s.arg(first);
        full.keyTerms.insert(termIdAt(first), termAt(support, first, true));
        test::await(imports.restoreFullProjectState(full, {}));
        break;
    }
    }
}

/// In the child: goes on from the last step that the profile holds, and says each step once it is
/// durable.
TEST(InterruptedProjectImports, ChildTakesInBundlesStepByStep) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    test::ReopenedInstall install(base);
    install.state.identities().setLocalFingerprint(u"me"_s);
    for (int step = lastStep(install.state.projects()) + 1;; ++step) {
        const int first = step - (step - 1) % stepsPerProject;
        takeStep(install.state, first, Step(step - first + 1));
        ASSERT_TRUE(test::await(install.state.flush()));
        test::tellParent(step);
    }
}

/// What a life left of the project whose steps begin at `first`, with `last` the last step durable.
void checkProject(const OrvelAppState& state, int first, int last) {
    const Project* project = state.projects().findProject(projectIdAt(first));
    ASSERT_TRUE(project) << first;
    const QList<bool> shown = stepsShownBy(*project, first);
    const int reached = first + int(shown.count(true)) - 1;
    EXPECT_EQ(reached, std::min(last, first + stepsPerProject - 1)) << first;
    for (int index = 0; index < shown.size(); ++index) {
        EXPECT_EQ(shown.at(index), first + index <= reached) << "step " << first + index;
    }
    // The high water never falls below an edit count that a durable step brought.
    const int highWater = reached >= first + restored - 1 ? adoptedEditCount + 1'000
                          : reached >= first + staged - 1 ? adoptedEditCount
                                                          : firstEditCount + 1'000;
    EXPECT_GE(project->stageListHighWater, highWater) << first;
    EXPECT_FALSE(state.projects().locallyCreatedProjectIds().contains(project->id)) << first;
    for (const auto& [termId, term] : project->keyTerms) {
        for (const QString& path : term.ownedAudioPaths()) {
            QFile audio(path);
            ASSERT_TRUE(audio.open(QFile::ReadOnly)) << qPrintable(path);
            EXPECT_EQ(audio.readAll(),
                      termAudioBytes(first, reached == first + stepsPerProject - 1));
        }
    }
}

TEST(InterruptedProjectImports, AKillAnywhereKeepsEveryDurableStepWholeAndItsAudio) {
    test::MortalChild child(u"InterruptedProjectImports.ChildTakesInBundlesStepByStep"_s,
                            profileVariable);
    child.killLifeAfterLife(
        test::ChildLives{.lives = 10, .mostFurther = 9, .within = 20ms}, [&](int& saved, int life) {
            SCOPED_TRACE(testing::Message() << "life " << life);
            test::ReopenedInstall install(child.folder());
            ASSERT_FALSE(install.state.isStoreUnreadable());
            const int last = lastStep(install.state.projects());
            ASSERT_GE(last, saved);
            saved = last;
            for (int first = 1; first <= last; first += stepsPerProject) {
                checkProject(install.state, first, last);
            }
            const int projectCount = (last + stepsPerProject - 1) / stepsPerProject;
            EXPECT_EQ(install.state.projects().allProjectsIncludingDeleted().size(), projectCount);
            // Only the first that arrived found no project active.
            EXPECT_EQ(install.state.projects().activeProjectId(), projectIdAt(1));
        });

    // The recordings that the full states replaced go, at the latest once the application starts
    // again; those that the terms name stay.
    test::ReopenedInstall install(child.folder());
    const QString& support = install.state.supportFolder();
    for (const Project& project : install.state.projects().allProjectsIncludingDeleted()) {
        const int first = *firstStepOf(project);
        if (stepsShownBy(project, first).constLast()) {
            EXPECT_TRUE(test::waitUntil([&] {
                return !QFile::exists(termAudioAt(support, first, false));
            })) << first;
            EXPECT_TRUE(QFile::exists(termAudioAt(support, first, true))) << first;
        }
    }
}

} // namespace
} // namespace orvel
