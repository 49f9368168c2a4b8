/*
 * Walks one recording from the empty recorder through recording, marking, playing and inserting to
 * discarding it, and then shows the sheet that offers to recover a take. A scripted microphone and
 * player stand in for sound, so the walk decides what is heard and how far playing has come. Waits
 * stand between steps where the recorder works on its own, and each step needs the state that the
 * one before left.
 */
#include "screenshots/scene.h"
#include "support/recorder/recorder_host.h"
#include "views/kit/input/pan_scroller.h"
#include "views/kit/overlays/page.h"
#include "views/recorder/pending_take_recovery_sheet.h"
#include "views/recorder/recording_panel.h"
#include "views/waveform/waveform_timeline.h"

#include <cmath>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

/// Rises and falls as syllables do.
void say(TestApp& app, std::chrono::milliseconds length) {
    // The division drops a remainder under 50 ms: 4700 ms gives 94 tones. The sine peaks about
    // every 260 ms and the cosine swells about every 1.4 s, so the level moves between -42 and at
    // most -8.
    for (int i = 0; i < length / 50ms; ++i) {
        const double loudness = std::abs(std::sin(i * 0.6)) * std::abs(std::cos(i * 0.11));
        app.audio.microphone()->speak(tone(220, 50ms, -42 + 34 * loudness));
    }
}

// The place is worked out from the timeline's present scroll and width, so call this right before
// the click and not ahead of a resize.
QPoint onWaveform(const WaveformTimeline& timeline, std::chrono::milliseconds position) {
    return {qRound(timeline.xOf(position)), timeline.height() / 2};
}

const Scene recorder("recorder", [](TestApp& app, const Shoot& shoot) {
    const AppLocalizations& l10n = app.l10n();
    ScriptedRecorderHost host;
    RecorderOptions options = threeVerseOptions();
    options.indexReference = u"43003001-43003009"_s;
    auto& panel =
        app.show(new RecordingPanel(app.context().translate.recorder, options, host.callbacks()));
    shoot(u"recorder-empty"_s);

    app->click(l10n.newRecording());
    std::ignore = app->find(l10n.pauseTooltip());
    // Verses 1 to 5 last 4000, 4700, 3300, 4000 and 4700 ms, each followed by 400 ms at -70, well
    // under the quietest speech. That makes 22.7 s, enough for every position used below.
    for (const int verse : {1, 2, 3, 4, 5}) {
        app->click(QString::number(verse));
        say(app, 3300ms + verse % 3 * 700ms);
        app.audio.microphone()->speak(tone(220, 400ms, -70));
    }
    shoot(u"recorder-recording"_s);
    app->click(l10n.pauseTooltip());
    std::ignore = app->find(l10n.playTooltip());
    auto& timeline = app->find<WaveformTimeline>();
    // Refining goes on after the pause, and a picture taken meanwhile could differ from run to
    // run.
    std::ignore = waitUntil([&] { return !timeline.state().refining; });

    app->click(timeline, onWaveform(timeline, 1s));
    app->rightClick(u"neema"_s);
    app->click(u"neema 1"_s);
    shoot(u"recorder-term"_s);
    app->longPress(timeline, onWaveform(timeline, 6s));
    shoot(u"recorder-selection"_s);
    // The end of the timeline lies elsewhere at each size, so the jump is made again after each
    // resize.
    shoot(u"recorder-end"_s, [&] {
        auto& scroller = *timeline.findChild<PanScroller*>();
        scroller.jumpTo(scroller.maxOffset());
    });

    app->click(l10n.playTooltip());
    std::ignore = app->find(l10n.pauseTooltip());
    // Moves the player by hand, so the picture has the same position however long the walk took.
    app.audio.player()->advanceTo(6200ms);
    shoot(u"recorder-playing"_s);
    app->click(l10n.pauseTooltip());

    app->click(timeline, onWaveform(timeline, 3s));
    app->click(l10n.continueRecording());
    // Speech waits until recording has truly begun again, or its start could be lost.
    std::ignore = waitUntil([&] { return timeline.state().recording; });
    say(app, 1500ms);
    app->rightClick(u"6"_s);
    shoot(u"recorder-inserting"_s);

    app->goBack();
    // The microphone stops before the question comes.
    std::ignore = app->waitFor(l10n.saveRecordingDialog());
    // What was inserted shows the levels heard while recording until its file has been read.
    std::ignore = waitUntil([&] { return !timeline.state().refining; });
    shoot(u"recorder-back"_s);
    app->click(l10n.discardButton());
    // The panel may go only after the host has heard of the cancelling. It must also go before the
    // walk ends, as the app outlives the host whose callbacks the panel holds.
    std::ignore = waitUntil([&] { return host.cancelled > 0; });
    delete &panel;
    // The question comes at the start, over the Translate tab, not over the recorder's own page.
    app.context().ui.pages.returnHome();
    // The sheet answers later, so its result is kept and awaited once goBack has dismissed it,
    // which leaves nothing pending when the walk ends.
    auto choice = showPendingTakeRecoverySheet(app.context().ui);
    shoot(u"recorder-recovery"_s);
    app->goBack();
    await(std::move(choice));
});

} // namespace
} // namespace orvel::test
