/*
 * Drives the recorder panel by clicks, keys and a scripted or real microphone, and checks what it
 * shows and what it hands to its host. In the Panel fixture, TestApp supplies the window and the
 * audio, open() shows a panel, and ScriptedRecorderHost keeps the outcome in sent, cancelled and
 * discarded. Recording, cutting and saving end some time after the click, so the helpers wait for
 * a button or label to change before they go on. Where a test leaves out such a wait, it means to
 * catch the panel midway. Derived fixtures add real sound, an Arabic interface or a window size.
 */
#include "app/main_window.h"
#include "models/timeline/waveform_zoom.h"
#include "screens/translate/translate_screen.h"
#include "services/recording/recording_services.h"
#include "support/app/test_app.h"
#include "support/audio/scripted_ffmpeg.h"
#include "support/audio/virtual_sound.h"
#include "support/recorder/recorder_host.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/recorder/pending_take_recovery_sheet.h"
#include "views/recorder/recording_panel.h"
#include "views/waveform/verse_chip_strip.h"
#include "views/waveform/waveform_timeline.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

class Panel : public testing::Test {
protected:
    explicit Panel(test::TestAppOptions options = {}) : app(std::move(options)) {}

    RecordingPanel& open(RecorderOptions options = test::threeVerseOptions()) {
        return app.show(new RecordingPanel(app.context().translate.recorder, std::move(options),
                                           host.callbacks()));
    }

    /// Opens a take of three seconds of sound and selects its second one.
    void openTakeWithSecondSelected() {
        // A file path in the options makes the panel open an existing take instead of an empty
        // one. The wait for "0:03" matters because places on the waveform mean nothing until the
        // length is known. An assertion that fails here leaves only this helper, so callers wrap
        // it in ASSERT_NO_FATAL_FAILURE.
        auto options = test::threeVerseOptions();
        options.filePath =
            test::writeAudioFile(app.profile.outsidePath(u"take.m4a"_s), test::tone(300, 3s));
        open(options);
        ASSERT_TRUE(app->waitFor(u"0:03"_s));
        app->drag(app->find<WaveformTimeline>(), onWaveform(1s), onWaveform(2s));
    }

    // Buttons are grey while the take is being rewritten, and a click on a grey button is lost.
    // The wait therefore also tells that the step before has finished.
    void clickOnceEnabled(const QString& name) {
        ASSERT_TRUE(test::waitUntil([&] { return app->find(name).isEnabled(); }));
        app->click(name);
    }

    // The Pause button is the sign that the microphone is open, so a test may call microphone()
    // once this returns.
    void startRecording() {
        app->click(l10n.newRecording());
        ASSERT_TRUE(app->waitFor(l10n.pauseTooltip()));
    }

    // Leaves a paused take of one second at pitch 300. Play appears only when the recording has
    // stopped, so later steps do not run into the stopping.
    void recordASecond() {
        startRecording();
        app.audio.microphone()->speak(test::tone(300, 1s));
        app->click(l10n.pauseTooltip());
        ASSERT_TRUE(app->waitFor(l10n.playTooltip()));
    }

    // Gives a point at half height for a time in the take. It asks the timeline at the moment of
    // use, because the x of a time moves when the waveform scrolls.
    QPoint onWaveform(std::chrono::microseconds position) {
        const auto& timeline = app->find<WaveformTimeline>();
        return {qRound(timeline.xOf(position)), timeline.height() / 2};
    }

    // The host is declared before the app and so destroyed after it, which keeps it alive for a
    // panel that still holds its callbacks. l10n refers into the app and has to come after it.
    test::ScriptedRecorderHost host;
    test::TestApp app;
    const AppLocalizations& l10n = app.l10n();
};

// With real sound the tests play a file into the microphone or listen to what comes out, instead
// of feeding samples to a scripted device.
class PanelWithSound : public Panel {
protected:
    PanelWithSound() : Panel({.realSound = true}) {}
};

TEST_F(PanelWithSound, RecordsThreeVersesAndMovesTheSecondToTheEnd) {
    open();
    startRecording();
    for (const int verse : {1, 2, 3}) {
        // Verse 1 sounds at 300, verse 2 at 600 and verse 3 at 900, so the pitch tells later which
        // verse is heard where. The same file is written anew in each round, after the last one
        // has been played to its end.
        const QString path = test::writeAudioFile(app.profile.outsidePath(u"tone.wav"_s),
                                                  test::tone(300 * verse, 5s));
        // The chip is clicked before the sound starts, which puts the verse's marker in front of
        // its tone.
        app->click(QString::number(verse));
        test::await(test::playIntoMicrophone(path));
    }
    app->click(l10n.pauseTooltip());
    ASSERT_TRUE(app->waitFor(l10n.playTooltip()));

    auto& timeline = app->find<WaveformTimeline>();
    // A copy, because the cut changes the markers in the timeline's state and the old start of
    // verse 2 is still needed for the checks.
    const auto marked = timeline.state().verseMarkers;
    ASSERT_EQ(marked.size(), 3);
    const std::chrono::milliseconds second{marked[1].positionMs};
    // A long press two seconds into verse 2 selects that verse, and the cut takes its marker away
    // along with its sound.
    app->longPress(timeline, onWaveform(second + 2s));
    app->click(l10n.cutButton());
    ASSERT_TRUE(test::waitUntil([&] { return timeline.state().verseMarkers.size() == 2; }));
    app->click(l10n.goToEnd());
    // Paste turns on once the cut is written, and Send once the paste is.
    clickOnceEnabled(l10n.pasteButton());
    clickOnceEnabled(l10n.sendTooltip());
    ASSERT_TRUE(test::waitUntil([&] { return !host.sent.isEmpty(); }));

    const SentTake& take = host.sent.first();
    const auto sound = test::decodeAudioFile(take.path);
    const auto pitchAround = [&sound](std::chrono::milliseconds middle) {
        return test::pitchOf(test::part(sound, middle - 500ms, middle + 500ms));
    };
    // The pasted sound comes back without a marker, so two are left. Verse 3 has moved up to where
    // verse 2 began, and the order heard is 300, 900, 600: two seconds before that point, three
    // seconds after it, and two seconds before the end.
    ASSERT_EQ(take.verseMarkers.size(), 2);
    EXPECT_EQ(take.verseMarkers[1].verseStart, 3);
    EXPECT_NEAR(take.verseMarkers[1].positionMs, second.count(), 50);
    EXPECT_NEAR(pitchAround(second - 2s), 300, 10);
    EXPECT_NEAR(pitchAround(second + 3s), 900, 10);
    EXPECT_NEAR(pitchAround(test::lengthOf(sound) - 2s), 600, 10);
}

// A Save on the way out that came while a cut rewrites the take would save nothing: the way out
// waits, as the send button does, and saves once the cut is done.
TEST_F(Panel, BackWaitsForACutBeforeItOffersToSave) {
    ASSERT_NO_FATAL_FAILURE(openTakeWithSecondSelected());
    clickOnceEnabled(l10n.cutButton());
    // Follows the cut at once, without a wait, so that the back arrives while the take is being
    // rewritten.
    app->goBack();
    EXPECT_EQ(app.snackBarText(), l10n.takeRewriteSavingNotice());
    EXPECT_FALSE(app->shows(l10n.saveRecordingDialog()));

    // The length on screen changes from "0:03" when the cut is done. One of three seconds is gone,
    // hence the 2000 ms below.
    ASSERT_TRUE(test::waitUntil([&] { return !app->shows(u"0:03"_s); }));
    app->goBack();
    ASSERT_TRUE(app->waitFor(l10n.saveRecordingDialog()));
    app->press(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return host.sent.size() == 1; }));
    EXPECT_NEAR(host.sent.first().durationMs, 2000, 100);
}

// Cut and copy go grey once the selection is gone. A keyboard that cut stays with the edits, on
// Paste, rather than going to whatever stands first on the screen.
TEST_F(Panel, TheKeyboardGoesFromCutToPaste) {
    ASSERT_NO_FATAL_FAILURE(openTakeWithSecondSelected());
    QWidget& cut = app->find(l10n.cutButton());
    ASSERT_TRUE(test::waitUntil([&] { return cut.isEnabled(); }));
    cut.setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Return);

    QWidget& paste = app->find(l10n.pasteButton());
    // The cut uses up the selection and fills the clipboard, so Cut goes grey as Paste turns on.
    // The focus is looked at only after both, since it moves when Cut is disabled.
    ASSERT_TRUE(test::waitUntil([&] { return paste.isEnabled() && !cut.isEnabled(); }));
    EXPECT_EQ(QApplication::focusWidget(), &paste);
}

TEST_F(PanelWithSound, PlaysTheSelectionThatWasDragged) {
    auto options = test::threeVerseOptions();
    options.filePath =
        test::writeAudioFile(app.profile.outsidePath(u"take.m4a"_s),
                             test::tone(300, 2s) + test::tone(600, 2s) + test::tone(900, 2s));
    open(options);
    ASSERT_TRUE(app->waitFor(u"0:06"_s));
    // Dragged from right to left, which has to select the same stretch as the other way. From 2.2
    // to 3.8 seconds lies wholly within the tone of 600, so any sound from outside the selection
    // would shift the pitch.
    app->drag(app->find<WaveformTimeline>(), onWaveform(3800ms), onWaveform(2200ms));

    test::Listener listener;
    app->click(l10n.playTooltip());
    ASSERT_TRUE(test::waitUntil([&] { return listener.hasHeardSound(); }));
    const auto heard = listener.heardUntilQuiet();
    EXPECT_NEAR(test::pitchOf(heard), 600, 10);
    // Playing stops by itself at the end of the selection, and the button turns back to Play.
    EXPECT_TRUE(app->waitFor(l10n.playTooltip()));
}

TEST_F(Panel, SaysSoWhenThereIsNoMicrophoneOrNoFfmpeg) {
    const AppScope& context = app.context();
    app.audio.refuseMicrophone(MicrophoneException::Reason::noDevice);
    open();
    app->click(l10n.newRecording());
    EXPECT_TRUE(app->waitFor(l10n.recordingFailed(u"No microphone was found"_s)));
    // An old notice left on screen could satisfy the next wait.
    context.ui.snackBars.clear();

    app.audio.refuseMicrophone(std::nullopt);
    recordASecond();
    // FFmpeg is looked up through PATH, which belongs to the whole process, so the old value is
    // kept and put back for the steps and tests that follow.
    const QByteArray searchPath = qgetenv("PATH");
    qputenv("PATH", "/nowhere");
    app->click(l10n.continueRecording());
    EXPECT_TRUE(test::waitUntil([&] { return app.snackBarText().contains("FFmpeg"_L1); }));
    qputenv("PATH", searchPath);
    context.ui.snackBars.clear();

    // The attempt to go on failed, but the second recorded before it is still there whole and can
    // be sent.
    app->click(l10n.sendTooltip());
    ASSERT_TRUE(test::waitUntil([&] { return !host.sent.isEmpty(); }));
    EXPECT_NEAR(host.sent.first().durationMs, 1000, 30);
}

class PanelInArabic : public Panel {
protected:
    PanelInArabic() : Panel({.language = u"ar"_s}) {}
};

// What the engine gives as the reason is English, but of the microphone the user hears in the
// language of the interface: whether it could not be opened, or stopped during a take.
TEST_F(PanelInArabic, TellsWhatWentWrongWithTheMicrophoneInTheUsersLanguage) {
    using enum MicrophoneException::Reason;
    open();
    const std::pair<MicrophoneException::Reason, QString> refusals[] = {
        {noDevice, l10n.recordingFailedNoMicrophone()},
        {notPermitted, l10n.recordingFailedMicrophoneNotPermitted()},
    };
    for (const auto& [reason, text] : refusals) {
        app.audio.refuseMicrophone(reason);
        app->click(l10n.newRecording());
        EXPECT_TRUE(app->waitFor(l10n.recordingFailed(text))) << text.toStdString();
        app.context().ui.snackBars.clear();
    }

    app.audio.refuseMicrophone(std::nullopt);
    startRecording();
    // Here the microphone opened and then broke off during the take, which has a text of its own,
    // apart from the two refusals above.
    app.audio.microphone()->fail();
    EXPECT_TRUE(app->waitFor(l10n.recordingFailed(l10n.recordingFailedMicrophoneStopped())));
}

// The encoder's own words, which are English, go to the log alone.
TEST_F(PanelInArabic, TellsWhyTheRecordingsFileStoppedGrowingInTheUsersLanguage) {
    // The folder goes in front of the old search path, so an ffmpeg placed in it is found first
    // while other programs are still found behind it.
    const QString folder = app.profile.outsidePath(u"programs"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray searchPath = qgetenv("PATH");
    qputenv("PATH", folder.toUtf8() + ':' + searchPath);
    const std::pair<QByteArray, QString> failures[] = {
        {test::diskFullAtKibibytes(48), l10n.recordingFailedStorageFull()},
        {test::killedAfterASecond, l10n.recordingFailedNotWritten()},
    };
    open();
    for (const auto& [commands, text] : failures) {
        // The same path gets new commands in each round, and the recording started next runs into
        // that failure.
        test::ffmpegAfter(folder + u"/ffmpeg"_s, commands);
        // The first round starts a new take. By the second the take holds sound, so the button
        // offers to continue instead.
        app->click(app->shows(l10n.newRecording()) ? l10n.newRecording()
                                                   : l10n.continueRecording());
        ASSERT_TRUE(app->waitFor(l10n.pauseTooltip()));
        app.audio.microphone()->speak(test::tone(300, 10s));
        EXPECT_TRUE(app->waitFor(l10n.recordingFailed(text))) << text.toStdString();
        // After the failure the panel is ready to record on, and the next round relies on that.
        ASSERT_TRUE(app->waitFor(l10n.continueRecording()));
        app.context().ui.snackBars.clear();
    }
    qputenv("PATH", searchPath);
}

TEST_F(Panel, BackAsksWhetherToSaveOrDiscardUnsavedWork) {
    open();
    // Close is there only while nothing would be lost. Once a take exists it gives way to the way
    // back, which asks first. Next verse is missing because the take has no markers yet.
    EXPECT_TRUE(app->shows(l10n.closeButton()));
    recordASecond();
    EXPECT_FALSE(app->shows(l10n.closeButton()));
    EXPECT_FALSE(app->shows(l10n.nextVerse()));

    // Escape leaves the dialog and keeps the recorder open.
    app->goBack();
    ASSERT_TRUE(app->waitFor(l10n.saveRecordingDialog()));
    // This back closes the dialog, not the recorder, and nothing may have been sent by it.
    app->goBack();
    EXPECT_TRUE(app->waitForGone(l10n.saveRecordingDialog()));
    EXPECT_TRUE(host.sent.isEmpty());

    // Enter saves the take.
    app->press(Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(app->waitFor(l10n.saveRecordingDialog()));
    app->press(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return host.sent.size() == 1; }));
    EXPECT_NEAR(host.sent.first().durationMs, 1000, 30);
    // Saving is not also reported as a cancel: the host hears one outcome.
    EXPECT_EQ(host.cancelled, 0);
}

TEST_F(Panel, BackStopsTheMicrophoneBeforeItAsks) {
    open();
    startRecording();
    app.audio.microphone()->speak(test::tone(300, 1s));
    app->goBack();
    ASSERT_TRUE(app->waitFor(l10n.saveRecordingDialog()));
    // Two more seconds are spoken while the dialog is up. If the microphone were still recording,
    // the take sent below would last three seconds instead of one.
    app.audio.microphone()->speak(test::tone(300, 2s));

    app->goBack();
    ASSERT_TRUE(app->waitForGone(l10n.saveRecordingDialog()));
    EXPECT_FALSE(app->shows(l10n.pauseTooltip())) << "a dismissal does not record on";
    app->goBack();
    ASSERT_TRUE(app->waitFor(l10n.saveRecordingDialog()));
    app->press(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return host.sent.size() == 1; }));
    EXPECT_NEAR(host.sent.first().durationMs, 1000, 30) << "nothing was recorded behind the dialog";
}

// A second back while the microphone stops asks nothing more: one answer settles the way out.
TEST_F(Panel, BackTwiceWhileTheMicrophoneStopsAsksOnce) {
    open();
    startRecording();
    app.audio.microphone()->speak(test::tone(300, 1s));
    // There is no wait between the two backs, so the second comes while the first is still
    // stopping the microphone. If it opened a dialog of its own, one would be left after Return
    // and the last check would fail.
    app->goBack();
    app->goBack();
    ASSERT_TRUE(app->waitFor(l10n.saveRecordingDialog()));
    app->press(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return host.sent.size() == 1; }));
    EXPECT_TRUE(app->waitForGone(l10n.saveRecordingDialog()));
}

TEST_F(Panel, DiscardingOnTheWayBackKeepsTheTakeForUndo) {
    open();
    recordASecond();
    app->goBack();
    ASSERT_TRUE(app->waitFor(l10n.saveRecordingDialog()));
    app->click(l10n.discardButton());
    // The host is told of a cancel together with the discarded take, and gets nothing as sent.
    ASSERT_TRUE(test::waitUntil([&] { return host.cancelled == 1; }));
    EXPECT_TRUE(host.discarded);
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(Panel, OffersTheControlsThatFitWhatTheTakeIsDoing) {
    // The expected texts below follow the order of this list, not the places on the screen.
    const QStringList controls{
        l10n.goToStart(),         l10n.previousVerse(), l10n.newRecording(),
        l10n.continueRecording(), l10n.pauseTooltip(),  l10n.projectKeyTermStopRecording(),
        l10n.playTooltip(),       l10n.nextVerse(),     l10n.goToEnd(),
        l10n.cutButton(),         l10n.pasteButton(),   l10n.sendTooltip(),
        l10n.closeButton()};
    const auto shownControls = [&] {
        QStringList shown;
        // Controls that are absent are left out, and those that are shown but disabled stand in
        // parentheses. One string thus checks presence and state together: "(Cut)" is a grey
        // button.
        for (const QString& name : controls) {
            if (const QWidget* control = app->tryFind(name)) {
                shown << (control->isEnabled() ? name : u"(%1)"_s.arg(name));
            }
        }
        return shown.join(u", "_s);
    };
    open();
    EXPECT_EQ(shownControls(), u"New recording, Close"_s);

    startRecording();
    app.audio.microphone()->speak(test::tone(300, 1s));
    EXPECT_EQ(shownControls(), u"Pause, (Cut), (Paste), Send"_s);

    app->click(l10n.pauseTooltip());
    ASSERT_TRUE(app->waitFor(l10n.playTooltip()));
    EXPECT_EQ(shownControls(),
              u"Go to start, Continue recording, Play, Go to end, (Cut), (Paste), Send"_s);

    // The first marker brings Previous verse and Next verse, which were absent until now.
    app->click(u"1"_s);
    const QString withMarkers = u"Go to start, Previous verse, %1, Next verse, Go to end, "
                                u"(Cut), (Paste), Send"_s;
    EXPECT_EQ(shownControls(), withMarkers.arg(u"Continue recording, Play"_s));

    // The recording ended at the end of the take, so playing goes back to the start first. While
    // it plays, Continue recording stays in view but grey.
    app->click(l10n.goToStart());
    app->click(l10n.playTooltip());
    ASSERT_TRUE(app->waitFor(l10n.pauseTooltip()));
    EXPECT_EQ(shownControls(), withMarkers.arg(u"(Continue recording), Pause"_s));

    // Stops at 400 ms, inside the one second take. Recording on from there shows Stop recording
    // instead of Pause, and the buttons that move through the take go grey.
    app.audio.player()->advanceTo(400ms);
    app->click(l10n.pauseTooltip());
    ASSERT_TRUE(app->waitFor(l10n.playTooltip()));
    app->click(l10n.continueRecording());
    ASSERT_TRUE(app->waitFor(l10n.projectKeyTermStopRecording()));
    EXPECT_EQ(shownControls(), u"(Go to start), (Previous verse), Stop recording, (Next verse), "
                               u"(Go to end), (Cut), (Paste), Send"_s);
}

// Each main button turns into the one that undoes it, so a double click presses it once.
TEST_F(Panel, ADoubleClickOnTheMainButtonPressesItOnce) {
    open();
    // The callback holds back the second click until the button has turned into Pause, the moment
    // at which that click could end what the first one began.
    app->doubleClick(app->find(l10n.newRecording()),
                     [&] { ASSERT_TRUE(app->waitFor(l10n.pauseTooltip())); });
    app.audio.microphone()->speak(test::tone(300, 1s));
    // A pause that was wrongly set off might still be queued, so posted events are delivered
    // before looking.
    test::deliverPostedEvents();
    EXPECT_TRUE(app->shows(l10n.pauseTooltip())) << "still recording";
    EXPECT_TRUE(app->shows(u"0:01"_s));

    app->doubleClick(app->find(l10n.pauseTooltip()),
                     [&] { ASSERT_TRUE(app->waitFor(l10n.playTooltip())); });
    // Stopping also uses the thread pool. Its work and the events it posts are run to the end, so
    // that a second recording would have begun by now.
    test::finishPoolWork();
    test::deliverPostedEvents();
    EXPECT_FALSE(app->shows(l10n.pauseTooltip())) << "not recording again";
    EXPECT_TRUE(app->shows(l10n.continueRecording()));
}

TEST_F(Panel, TheKeyboardRecordsAndClosingTheWindowSaves) {
    open();
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(l10n.pauseTooltip()));
    app.audio.microphone()->speak(test::tone(300, 2s));
    EXPECT_TRUE(app->shows(u"0:02"_s));

    // The window is asked to close while the take is still being recorded. The app saves it
    // without a question and only then ends.
    app.requestClose();
    ASSERT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));
    EXPECT_EQ(host.sent.size(), 1);
}

TEST_F(Panel, ShowsTheLevelsAsTheyComeUntilTheFileIsReadAndKeepsItsPlace) {
    open();
    startRecording();
    // Twenty loud seconds and then twenty quiet ones, so that the two halves can be told apart by
    // their levels.
    app.audio.microphone()->speak(test::tone(300, 20s, -6) + test::tone(300, 20s, -45));
    auto& timeline = app->find<WaveformTimeline>();
    // Live levels come ten a second, so 40 seconds give 400. The take is by then wider than the
    // view, which has scrolled along to its end.
    ASSERT_TRUE(test::waitUntil([&] { return timeline.state().liveSamples.size() == 400; }));
    const double endInView = timeline.scrollOffset();
    ASSERT_GT(endInView, 0);
    EXPECT_TRUE(timeline.state().storedSamples.isEmpty());
    EXPECT_FALSE(app->find(l10n.moreActions()).isEnabled());

    app->click(l10n.pauseTooltip());
    // After the pause the levels read from the file take the place of the live ones. The view must
    // not jump at that change, so the offset is compared with the one noted while recording.
    ASSERT_TRUE(test::waitUntil([&] { return !timeline.state().storedSamples.isEmpty(); }));
    EXPECT_NEAR(timeline.scrollOffset(), endInView, 2);
    EXPECT_TRUE(timeline.state().liveSamples.isEmpty());
    // A finer reading of the file follows the first. The live levels must not come back while it
    // replaces the stored ones.
    ASSERT_TRUE(test::waitUntil([&] { return !timeline.state().refining; }));
    EXPECT_TRUE(timeline.state().liveSamples.isEmpty());
    const QList<double> levels = timeline.state().storedSamples;
    // Now there are a hundred levels a second, 4000 for 40 seconds. Number 1000 lies at 10 seconds
    // in the loud half and number 3000 at 30 seconds in the quiet half.
    ASSERT_NEAR(levels.size(), 4000, 40);
    EXPECT_GT(levels[1000], levels[3000] + 0.4);
    // The zoom is a width per second, so 40 seconds span 40 times the default.
    EXPECT_NEAR(timeline.xOf(40s) - timeline.xOf(0s), 40 * defaultWaveformZoom, 1);
    EXPECT_TRUE(app->find(l10n.moreActions()).isEnabled());
}

class PanelOfSize : public Panel, public testing::WithParamInterface<QSize> {};

TEST_P(PanelOfSize, KeepsTheChipsAndTheMainButtonInPlaceWhenRecordingStartsAndResumes) {
    app->resize(GetParam().width(), GetParam().height());
    const RecordingPanel& panel = open();
    // Places are compared by their centres within the panel, so a button that changes its width
    // with its label still counts as unmoved.
    const auto where = [&panel](const QWidget& widget) {
        return widget.mapTo(&panel, widget.rect().center());
    };
    const QWidget& chips = app->find<VerseChipStrip>();
    const QPoint chipsAt = where(chips);
    const QPoint buttonAt = where(app->find(l10n.newRecording()));
    // findChild also finds hidden widgets, which is needed here because the timeline is not
    // visible until there is something to show.
    const auto* timeline = panel.findChild<WaveformTimeline*>();
    ASSERT_FALSE(timeline->isVisible());

    startRecording();
    ASSERT_TRUE(test::waitUntil([&] { return timeline->isVisible(); }));
    // The timeline has just appeared, and positions are read only when the layout has come to
    // rest.
    app->settle();
    EXPECT_EQ(where(chips), chipsAt);
    EXPECT_EQ(where(app->find(l10n.pauseTooltip())), buttonAt);
    app.audio.microphone()->speak(test::tone(300, 1s));
    app->click(l10n.pauseTooltip());
    ASSERT_TRUE(app->waitFor(l10n.playTooltip()));

    // Beside the play button, the button that pauses comes where the one that resumed was.
    app->settle();
    // Measured anew, because the main button now shares its row with Play and need not stand where
    // the first one did.
    const QPoint resumeAt = where(app->find(l10n.continueRecording()));
    app->click(l10n.continueRecording());
    ASSERT_TRUE(app->waitFor(l10n.pauseTooltip()));
    app->settle();
    EXPECT_EQ(where(app->find(l10n.pauseTooltip())), resumeAt);
    app->click(l10n.pauseTooltip());
    ASSERT_TRUE(app->waitFor(l10n.playTooltip()));
    EXPECT_EQ(where(app->find(l10n.continueRecording())), resumeAt);
}

// Wide and centred, narrow under the player, and short enough to scroll.
INSTANTIATE_TEST_SUITE_P(Sizes, PanelOfSize,
                         testing::Values(QSize(1100, 760), QSize(360, 560), QSize(1100, 480)),
                         [](const testing::TestParamInfo<QSize>& size) {
                             // Gives names such as "360x560". GoogleTest wants them unique and
                             // made of letters, digits and underscores.
                             return std::to_string(size.param.width()) + "x" +
                                    std::to_string(size.param.height());
                         });

TEST_F(Panel, TermChipsMarkVisitAndRemove) {
    open();
    recordASecond();
    // Moves to 100 ms, which is shown as "0:00", the time in the name of the mark that is removed
    // below.
    app->click(app->find<WaveformTimeline>(), onWaveform(100ms));
    app->rightClick(u"neema"_s);
    app->click(u"neema 1"_s);
    app->click(l10n.removeVerseMarker(u"grace 0:00"_s));
    // With its mark gone the chip has lost its "1" and is plain "neema" again.
    EXPECT_TRUE(app->shows(u"neema"_s));

    // The host answers the panel's request for a term with this choice, so it has to be set before
    // the action is clicked.
    host.catalogChoice = u"light"_s;
    app->click(l10n.moreActions());
    const auto& shown = app->find<WaveformTimeline>().state();
    ASSERT_EQ(shown.termCaptions, QList<TermMarkCaption>({{u"light"_s, true}}));
}

// Keeps two kinds of "nothing" apart: no TakeOffer means that the sheet was never shown, and a
// TakeOffer without a choice means that it was shown and dismissed.
struct TakeOffer {
    /// None when the sheet was dismissed.
    std::optional<PendingTakeAnswer> choice;
};

/// Loads the take left unsaved and, unless it turns out to be stored, asks about it, as the
/// Translate tab does.
QCoro::Task<std::optional<TakeOffer>>
offerUnsavedTake(Ui ui, const QObject* owner, PendingTakeRecoveryService service, bool isSaved) {
    // The last callback tells whether the take found is already stored. Here it gives the fixed
    // answer of the test, and true makes the load come back empty.
    const auto take = co_await loadUnsavedTake(
        owner, std::move(service), [](const QString&) { return false; },
        [isSaved](const PendingTake&) { return isSaved; });
    if (!take) {
        co_return std::nullopt;
    }
    co_return TakeOffer{co_await showPendingTakeRecoverySheet(ui)};
}

TEST_F(Panel, OffersAnUnsavedTakeUnlessItTurnsOutToBeStored) {
    // The Translate tab under the panel looks once for takes that an earlier run left unsaved. On a
    // slow start it would look only now, find the one left below, and ask about it first.
    const TranslateScreen* tab = nullptr;
    // The tab may not be built yet, so the condition looks for it again each time and keeps the
    // pointer it finds.
    ASSERT_TRUE(test::waitUntil(
        [&] { return (tab = app.window().findChild<TranslateScreen*>()) != nullptr; }));
    test::await(tab->leftOverTakesOffered());

    auto& panel = open();
    recordASecond();
    const QString marker = app.profile.supportPath(pendingTakeFileName);
    // The marker file records that a take is pending. Once it exists the panel is deleted with the
    // take neither sent nor discarded, which leaves behind what an earlier run would have.
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(marker); }));
    delete &panel;

    const auto offer = [this](bool isSaved) {
        return offerUnsavedTake(app.context().ui, &app.state(),
                                PendingTakeRecoveryService(app.context().translate.recording),
                                isSaved);
    };
    auto dismissed = offer(false);
    ASSERT_TRUE(app->waitFor(l10n.pendingTakeUnsaved()));
    app->goBack();
    // value() holds only if the sheet was shown, and the empty choice says that it was dismissed.
    // The take stays pending, so the next offer finds it again.
    EXPECT_FALSE(test::await(std::move(dismissed)).value().choice);
    // A sheet on its way out still shows its buttons, and a click there answers nothing.
    ASSERT_TRUE(app->waitForGone(u"pending_take_recover"_s));

    auto chosen = offer(false);
    app->click(u"pending_take_recover"_s);
    // Choosing to recover only gives the answer here. The marker stays, and the offer can be made
    // a third time.
    EXPECT_EQ(test::await(std::move(chosen)).value().choice, PendingTakeAnswer::recover);
    ASSERT_TRUE(app->waitForGone(u"pending_take_recover"_s));

    auto byKeyboard = offer(false);
    ASSERT_TRUE(app->waitFor(l10n.pendingTakeUnsaved()));
    app->press(Qt::Key_Return);
    EXPECT_EQ(test::await(std::move(byKeyboard)).value().choice, PendingTakeAnswer::recover);

    // Has to come last: a take that proves to be stored is not asked about, and its marker is
    // removed, so no later offer would find it.
    EXPECT_FALSE(test::await(offer(true)));
    EXPECT_FALSE(QFile::exists(marker));
}

} // namespace
} // namespace orvel
