// Kills the application while a term's rendering is being recorded, or once it has been, and
// checks that the next start offers again what was typed and said.

#include "providers/key_term_files/project_key_term_draft.h"
#include "providers/key_terms/key_term_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "support/app/test_app.h"
#include "support/audio/sound.h"
#include "support/child_test.h"
#include "support/waiting.h"
#include "views/key_terms/project_key_term_sheet.h"
#include "views/kit/controls/text_field.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_TERM_EDITING";
constexpr const char* recordedProfileVariable = "ORVEL_INTERRUPTED_TERM_RECORDING";

/// What the store keeps of the new term being edited in the active project.
std::optional<ProjectKeyTermDraft> newTermDraft(test::TestApp& app) {
    const QString projectId = app.state().projects().activeProjectId();
    return test::await(app.state().keyTerms().drafts().loadFor(projectId, u"new"_s)).draft;
}

/// The start after the kill, on the profile that the child left in `base`, once it has read
/// what it stored.
std::unique_ptr<test::TestApp> startAgainIn(const QTemporaryDir& base) {
    auto app = std::make_unique<test::TestApp>(
        test::TestAppOptions{.install = test::Install::empty, .profileBase = base.path()});
    test::await(app->state().allRecordsRead());
    return app;
}

/// Runs the child test `name` on a profile in `base` until it says `line`, kills it there, and
/// starts again on what it left; none where the child ended or fell silent first.
std::unique_ptr<test::TestApp> startAgainAfterAKillOn(const QTemporaryDir& base,
                                                      const QString& name, const char* variable,
                                                      QByteArrayView line) {
    if (!test::killChildTestOnLine({name, variable, base.path()}, line)) {
        return nullptr;
    }
    return startAgainIn(base);
}

/// In the child: types a rendering into a new term, whose source word is still missing, records
/// it, and says so once the words are on the disk. It runs on until killed.
TEST(InterruptedTermEditing, ChildRecordsBesideTypedWords) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    test::TestApp app{{.profileBase = base}};
    auto shown = showProjectKeyTermSheet(app.context().keyTerms, {});
    ASSERT_TRUE(app->waitFor(app.l10n().recordVoiceNote()));
    app->fill(app->find(u"projectKeyTermRenderingField"_s), u"Neema"_s);
    app->click(app.l10n().recordVoiceNote());
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermStopRecording()));
    ASSERT_TRUE(test::waitUntil([&] { return newTermDraft(app).has_value(); }));
    test::tellParentAndAwaitTheKill("recording");
}

TEST(InterruptedTermEditing, AKillDuringARecordingKeepsTheWordsTypedBesideIt) {
    const QTemporaryDir base;
    const auto started =
        startAgainAfterAKillOn(base, u"InterruptedTermEditing.ChildRecordsBesideTypedWords"_s,
                               profileVariable, "recording");
    ASSERT_TRUE(started);
    test::TestApp& app = *started;
    auto shown = showProjectKeyTermSheet(app.context().keyTerms, {});
    auto& rendering = dynamic_cast<TextField&>(app->find(u"projectKeyTermRenderingField"_s));
    EXPECT_TRUE(test::waitUntil([&] { return rendering.text() == u"Neema"_s; }))
        << qPrintable(rendering.text());
}

/// In the child: records a rendering of a new term, whose source word is still missing, and stops,
/// so that the sheet holds a finished recording of which only the draft keeps anything. It says so
/// once that is on the disk, and runs on until killed.
TEST(InterruptedTermEditing, ChildFinishesARecording) {
    ORVEL_CHILD_TEST_VALUE(base, recordedProfileVariable);
    test::TestApp app{{.profileBase = base}};
    auto shown = showProjectKeyTermSheet(app.context().keyTerms, {});
    ASSERT_TRUE(app->waitFor(app.l10n().recordVoiceNote()));
    app->click(app.l10n().recordVoiceNote());
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermStopRecording()));
    app.audio.microphone()->speak(test::tone(440, 2s));
    test::tellParent("stopping");
    app->click(app.l10n().projectKeyTermStopRecording());
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermDeleteAudio()));
    ASSERT_TRUE(test::waitUntil([&] {
        const auto draft = newTermDraft(app);
        return draft && !draft->translationAudioPath.isEmpty();
    }));
    test::tellParentAndAwaitTheKill("recorded");
}

TEST(InterruptedTermEditing, AKillAfterARecordingKeepsIt) {
    const QTemporaryDir base;
    const auto started =
        startAgainAfterAKillOn(base, u"InterruptedTermEditing.ChildFinishesARecording"_s,
                               recordedProfileVariable, "recorded");
    ASSERT_TRUE(started);
    test::TestApp& app = *started;
    const auto draft = newTermDraft(app);
    ASSERT_TRUE(draft.has_value());
    ASSERT_FALSE(draft->translationAudioPath.isEmpty());
    EXPECT_GT(QFileInfo(draft->translationAudioPath).size(), 0);

    auto shown = showProjectKeyTermSheet(app.context().keyTerms, {});
    EXPECT_TRUE(app->waitFor(app.l10n().projectKeyTermDeleteAudio()));
}

// Killed while the recording's file is being finished, the draft names no file, or the whole one.
TEST(InterruptedTermEditing, AKillWhileARecordingEndsNeverOffersAPartOfIt) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int life = 0; life < 3; ++life) {
        const QTemporaryDir base;
        ASSERT_TRUE(test::killChildTestOnLine({u"InterruptedTermEditing.ChildFinishesARecording"_s,
                                               recordedProfileVariable, base.path()},
                                              "stopping", 600ms, random))
            << "life " << life;

        const auto app = startAgainIn(base);
        const auto draft = newTermDraft(*app);
        if (draft && !draft->translationAudioPath.isEmpty()) {
            EXPECT_GE(test::lengthOf(test::decodeAudioFile(draft->translationAudioPath)), 1900ms)
                << "life " << life;
        }
    }
}

} // namespace
} // namespace orvel
