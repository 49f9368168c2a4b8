// Kills the application at random moments after a term's rendering was spoken into the
// microphone: while the recording is finished and drafted, while the term is saved, also over an
// earlier recording, or while the window's close keeps the work as a draft. The next start must
// hold every recording that a stored term or draft names, whole, and its sweep of old files must
// take only those that none names.

#include "providers/key_terms/key_term_store.h"
#include "providers/projects/project_store.h"
#include "support/app/test_app.h"
#include "support/audio/sound.h"
#include "support/audio/virtual_sound.h"
#include "support/child_test.h"
#include "support/key_terms/term_builders.h"
#include "support/shifted_clock.h"
#include "support/waiting.h"
#include "views/context/navigator.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::TestApp;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_TERM_RECORDING";
constexpr double renderingHertz = 440;

/// What the child does once the rendering is spoken: saves a new term; saves a stored term, whose
/// earlier recording the new one replaces; or closes the window over a new term without a source
/// word, which leaves a draft.
enum class Ending { save, replace, close };
constexpr std::array endings{Ending::save, Ending::replace, Ending::close};

/// In the child: the ending, and the base folder of the profile.
struct ChildTask {
    Ending ending = Ending::save;
    QString base;
};

QString childValue(Ending ending, const QString& base) {
    return QString::number(static_cast<int>(ending)) + u'|' + base;
}

ChildTask childTask(const QString& value) {
    return {.ending = static_cast<Ending>(value.section(u'|', 0, 0).toInt()),
            .base = value.section(u'|', 1)};
}

/// Opens the editor on the stored term Grace, whose rendering was recorded once already.
void openRecordedTerm(TestApp& app) {
    ProjectKeyTerm grace = test::makeTerm(u"Grace"_s, u"Neema"_s);
    grace.translation.audioPath =
        test::writeAudioFile(app.profile.supportPath(u"project_key_terms/earlier.m4a"_s),
                             test::tone(renderingHertz, 1500ms));
    grace.translation.audioDurationMs = 1500;
    test::addTerms(app.state(), {grace});
    app.save();
    app.context().navigator.showProjectKeyTerms();
    app->click(u"Neema"_s);
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermEditTitle()));
}

void openNewTerm(TestApp& app, bool withSourceWord) {
    app.context().navigator.showProjectKeyTerms();
    app->click(app.l10n().projectKeyTermAdd());
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermSeedTitle()));
    app->click(app.l10n().projectKeyTermAdd());
    if (withSourceWord) {
        app->fill(app->find(u"projectKeyTermSourceField"_s), u"Grace"_s);
    }
    app->fill(app->find(u"projectKeyTermRenderingField"_s), u"Neema"_s);
}

/// In the child: speaks a rendering into a term, says so, and ends as the parent asked. It runs on
/// until killed.
TEST(InterruptedTermRecording, ChildRecordsATerm) {
    ORVEL_CHILD_TEST_VALUE(value, profileVariable);
    const ChildTask task = childTask(value);
    TestApp app{{.realSound = true, .profileBase = task.base}};
    if (task.ending == Ending::replace) {
        ASSERT_NO_FATAL_FAILURE(openRecordedTerm(app));
    } else {
        ASSERT_NO_FATAL_FAILURE(openNewTerm(app, task.ending == Ending::save));
    }
    app->click(app.l10n().recordVoiceNote());
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermStopRecording()));
    test::await(test::playIntoMicrophone(test::writeAudioFile(
        app.profile.outsidePath(u"voice.wav"_s), test::tone(renderingHertz, 1500ms))));

    test::tellParent("spoken");
    app->click(app.l10n().projectKeyTermStopRecording());
    ASSERT_TRUE(app->waitFor(app.l10n().playTooltip()));
    if (task.ending == Ending::close) {
        app.requestClose();
    } else {
        app->click(app.l10n().saveButton());
    }
    std::ignore = test::waitUntil([] { return false; }, 1min);
}

/// What the next start finds of the term, and which files of key term audio it keeps.
struct Outcome {
    std::optional<QString> storedAudio;
    std::optional<QString> draftedAudio;
};

QStringList keyTermFiles(const TestApp& app) {
    const QDir folder(app.profile.supportPath(u"project_key_terms"_s));
    QStringList paths;
    for (const QString& name : folder.entryList(QDir::Files)) {
        paths.append(folder.filePath(name));
    }
    return paths;
}

void expectTheRendering(const QString& path) {
    ASSERT_TRUE(QFile::exists(path)) << qPrintable(path);
    const test::Sound heard = test::audiblePart(test::decodeAudioFile(path));
    EXPECT_GT(test::lengthOf(heard), 1s) << qPrintable(path);
    EXPECT_NEAR(test::pitchOf(heard), renderingHertz, 10) << qPrintable(path);
}

/// Starts the application on what the kill left, an hour later, so that its sweep may take every
/// file that nothing names.
Outcome restartAndSweep(const QString& base) {
    const test::ShiftedClock later(1h);
    TestApp app{{.install = test::Install::empty,
                 .clock = &later,
                 .opensWindow = false,
                 .profileBase = base}};
    OrvelAppState& state = app.state();
    Outcome outcome;
    // A stored term without a recording holds none: the earlier one of a replaced term is lost.
    for (const auto& [id, term] : state.keyTerms().activeProjectKeyTerms()) {
        if (!term.translation.audioPath.isEmpty()) {
            outcome.storedAudio = term.translation.audioPath;
        }
    }
    // A new term's draft, or that of the stored term whose recording is being replaced.
    const ProjectKeyTermDraftIndex drafts = test::await(state.keyTerms().drafts().readAll());
    EXPECT_FALSE(drafts.someUnreadable);
    EXPECT_LE(drafts.drafts.size(), 1);
    for (const ProjectKeyTermDraft& draft : drafts.drafts) {
        EXPECT_EQ(draft.translationText, u"Neema"_s);
        // The words typed are drafted when the recording starts too; only a draft that names a
        // recording holds one.
        if (!draft.translationAudioPath.isEmpty()) {
            outcome.draftedAudio = draft.translationAudioPath;
        }
    }

    test::await(state.sweepAfterLoad());
    QStringList named;
    for (const auto& path : {outcome.storedAudio, outcome.draftedAudio}) {
        if (path && !named.contains(*path)) {
            named.append(*path);
            expectTheRendering(*path);
        }
    }
    // The folder lists its files by name.
    named.sort();
    EXPECT_EQ(keyTermFiles(app), named);
    return outcome;
}

TEST(InterruptedTermRecording, NoRecordingThatARecordOrDraftNamesIsLostOrSwept) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    constexpr int rounds = 3;
    int kept = 0;
    for (int life = 0; life < rounds * std::ssize(endings); ++life) {
        const Ending ending = endings.at(life % endings.size());
        const QTemporaryDir base;
        const auto child = test::startChildTest(u"InterruptedTermRecording.ChildRecordsATerm"_s,
                                                profileVariable, childValue(ending, base.path()));
        ASSERT_TRUE(test::waitForLine(*child, "spoken")) << "life " << life;
        // From the stop of the microphone to well past the save or the draft.
        test::killWithin(*child, 300ms + 1200ms * (life / endings.size()), random);

        const Outcome outcome = restartAndSweep(base.path());
        ASSERT_FALSE(testing::Test::HasFailure()) << "life " << life;
        kept += outcome.storedAudio || outcome.draftedAudio ? 1 : 0;
        // A stored term keeps its earlier recording or the new one, never neither.
        if (ending == Ending::replace) {
            EXPECT_TRUE(outcome.storedAudio) << "life " << life;
        }
        // The new recording is drafted until the save is on the disk: a draft left beside the
        // saved term names what it names, and never the earlier recording.
        if (ending == Ending::save && outcome.storedAudio && outcome.draftedAudio) {
            EXPECT_EQ(outcome.draftedAudio, outcome.storedAudio) << "life " << life;
        }
        if (ending == Ending::replace && outcome.draftedAudio) {
            EXPECT_FALSE(outcome.draftedAudio->endsWith(u"/earlier.m4a"_s)) << "life " << life;
        }
    }
    // The last kills come long after the work was kept.
    EXPECT_GT(kept, rounds);
}

} // namespace
} // namespace orvel
