// Kills a process at random moments while it saves one brief version after another, each life first
// changing one that the kill before left, and checks that every version it had made durable is
// there once it starts again, each whole and in order, and that the current brief is the last
// version's.

#include "models/assist/brief_history.h"
#include "models/assist/translation_brief.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/packaged_data/sensitive_asset_service.h"
#include "providers/projects/project_store.h"
#include "support/child_test.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr auto profileVariable = "ORVEL_INTERRUPTED_BRIEF_PROFILE";

/// A brief that says which version it is in every field, so that a half-written one shows.
TranslationBrief numberedBrief(int number) {
    const QString mark = QString::number(number);
    return {.stakeholders = {u"Elders "_s + mark},
            .targetAudience = u"Readers "_s + mark,
            .translationPhilosophy = u"Meaning first "_s + mark,
            .keyTerms = {u"grace "_s + mark, u"faith "_s + mark},
            .styleRegister = u"Plain "_s + mark,
            .culturalAdaptations = {u"Measures "_s + mark},
            .completenessScore = number % 101};
}

/// The application's state on the profile under `base`, as a start opens it.
struct Install {
    explicit Install(const QString& base)
        : profile(base), state(profile.preferences, profile.folders, assets, clock) {
        test::await(state.initialLoadComplete());
    }

    test::ReopenedProfile profile;
    SensitiveAssetService assets;
    test::ManualClock clock;
    OrvelAppState state;
};

/// Saves ever newer versions of the brief, and says each one that is on the disk.
TEST(InterruptedBrief, ChildSavesVersionsOneAfterAnother) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    Install install(base);
    AssistStore& assist = install.state.assist();
    // Each life first changes a version that the kill before left, so that the list is saved
    // edited rather than grown.
    if (const Project* project = install.state.projects().activeProject();
        project && !project->briefVersions.isEmpty()) {
        Project edited = *project;
        edited.briefVersions.first().reason = u"Edited %1"_s.arg(edited.briefVersions.size());
        install.state.projects().updateProject(edited);
        if (!test::await(install.state.flush())) {
            std::abort();
        }
    }
    for (int number = assist.activeBriefRevision() + 1;; ++number) {
        assist.finalizeBriefVersion(numberedBrief(number), {}, u"Imported"_s);
        if (!test::await(install.state.flush())) {
            std::abort();
        }
        test::tellParent(number);
    }
}

TEST(InterruptedBrief, AKillAnywhereKeepsEveryVersionThatWasSaved) {
    const QTemporaryDir base;
    {
        Install install(base.path());
        install.state.projects().createProject(test::makeProject());
        install.state.projects().setActiveProject(u"project-1"_s);
        ASSERT_TRUE(test::await(install.state.flush()));
    }
    const test::ChildTest child{u"InterruptedBrief.ChildSavesVersionsOneAfterAnother"_s,
                                profileVariable, base.path()};
    const test::ChildLives lives{
        .lives = 6, .fewestFurther = 3, .mostFurther = 24, .within = 5ms, .silence = 20s};
    test::killLifeAfterLife(child, lives, *QRandomGenerator::global(), [&](int& saved, int life) {
        Install install(base.path());
        const QList<BriefVersion> versions = install.state.assist().activeBriefVersions();
        ASSERT_GE(versions.size(), saved) << "life " << life;
        for (int index = 0; index < versions.size(); ++index) {
            EXPECT_EQ(versions[index].versionNumber, index + 1) << "life " << life;
            EXPECT_EQ(versions[index].brief.targetAudience, numberedBrief(index + 1).targetAudience)
                << "life " << life << ", version " << index + 1;
            EXPECT_EQ(versions[index].brief.keyTerms, numberedBrief(index + 1).keyTerms);
            const QString reason = versions[index].reason;
            EXPECT_TRUE(reason == u"Imported"_s || (index == 0 && reason.startsWith(u"Edited "_s) &&
                                                    reason.mid(7).toInt() <= versions.size()))
                << "life " << life << ", version " << index + 1 << ": " << reason.toStdString();
        }
        EXPECT_EQ(install.state.assist().activeBrief()->targetAudience,
                  versions.last().brief.targetAudience)
            << "life " << life;
        saved = static_cast<int>(versions.size());
    });
}

} // namespace
} // namespace orvel
