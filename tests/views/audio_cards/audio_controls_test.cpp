/*
 * Shows AudioProgress and AudioControls in a test window and checks them through names found on
 * screen, clicks, and the callbacks that those clicks set off. Each test puts the widget in a
 * boxed column, feeds it a track, actions or a state, and then looks the controls up by name or
 * type. They are looked up afresh because a new track can put another control behind the same
 * name.
 */
#include "support/test_environment.h"
#include "support/ui/test_window.h"
#include "utils/literals.h"
#include "views/audio_cards/audio_controls.h"
#include "views/audio_cards/audio_progress.h"
#include "views/kit/controls/slider.h"
#include "views/kit/layout/flex_layout.h"
#include "views/speech/playback_text_toggle.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(AudioProgress, IsASliderUntilItHasVersesOrRangesToShow) {
    qint64 soughtMs = 0;
    test::TestWindow window;
    auto* progress = new AudioProgress(
        window.ui(), {.actions = {.onSeek = [&](auto at) { soughtMs = at.count(); }}});
    window.show(boxed(column({progress})));
    // One marker at 0 leaves the slider in place; the second track below, with a marker at 9000 as
    // well, brings the verse view.
    progress->setTrack({.durationMs = 120'000, .markers = {{u"1"_s, 0}}});
    progress->setPositionMs(65'000);
    EXPECT_EQ(progress->elapsedText(), u"1:05"_s);
    // Setting the position from code must not come back as a seek.
    EXPECT_EQ(soughtMs, 0);
    window.click(u"Audio 2:00"_s);
    // The click lands halfway along, at 60,000 of 120,000 ms, give or take a pixel's worth of
    // time.
    EXPECT_NEAR(static_cast<double>(soughtMs), 60'000, 300);

    progress->setTrack({.durationMs = 120'000, .markers = {{u"1"_s, 0}, {u"2"_s, 9000}}});
    EXPECT_EQ(&window.find(u"Audio 2:00"_s), &window.find<VerseMarkerProgress>());
    EXPECT_TRUE(window.all<Slider>().isEmpty());

    progress->setTrack({});
    // With no markers left, an action that takes ranges is enough to call for the verse view.
    progress->setActions({.onRangeSelected = [](qint64, qint64) {}});
    EXPECT_EQ(window.all<VerseMarkerProgress>().size(), 1);
}

TEST(AudioProgress, SeeksWhereTheSliderPointsInAudioThatClaimsWeeks) {
    qint64 soughtMs = -1;
    test::TestWindow window;
    auto* progress = new AudioProgress(
        window.ui(), {.actions = {.onSeek = [&](auto at) { soughtMs = at.count(); }}});
    window.show(boxed(column({progress})));
    // About 35 days, more than a signed 32-bit int holds in milliseconds, so the slider's value is
    // compared as a share of its maximum.
    constexpr qint64 weeksMs = 3'000'000'000;
    progress->setTrack({.durationMs = weeksMs});
    progress->setPositionMs(weeksMs / 4);
    EXPECT_NEAR(window.find<Slider>().value(), window.find<Slider>().maximum() / 4.0, 1);
    window.click(window.find<Slider>());
    EXPECT_NEAR(static_cast<double>(soughtMs), weeksMs / 2.0, weeksMs / 100.0);
}

TEST(AudioControls, DisablesOrLeavesOutWhatHasNoAction) {
    int presses = 0;
    const Callback press = [&] { ++presses; };
    test::TestWindow window;
    auto* controls = new AudioControls(
        window.ui(), {.onPlayPause = press, .onSeekForward = press, .onNextVerse = press});
    window.show(boxed(column({controls})));
    // A verse step without an action is left out, while a seek without one keeps its place,
    // disabled.
    EXPECT_FALSE(window.shows(u"Previous verse"_s));
    EXPECT_FALSE(window.find(u"Back 5s"_s).isEnabled());
    window.click(u"Play"_s);
    window.click(u"Next verse"_s);
    EXPECT_EQ(presses, 2);

    // A missing voice disables even the steps that have actions, but running playback can still be
    // paused.
    controls->setState({.isPlaying = true, .voiceMissing = true});
    EXPECT_TRUE(window.find(u"Pause"_s).isEnabled());
    EXPECT_FALSE(window.find(u"Forward 5s"_s).isEnabled());
    EXPECT_FALSE(window.find(u"Next verse"_s).isEnabled());

    controls->setState({.voiceMissing = true});
    EXPECT_FALSE(window.shows(u"Play"_s));
    EXPECT_TRUE(window.shows(window.l10n().ttsVoiceUnavailable()));
}

TEST(AudioControls, KeepsTheSpeedChipAsWideAtEveryRate) {
    test::TestWindow window;
    auto* controls = new AudioControls(window.ui());
    window.show(boxed(column({controls})));
    const QRect atNormalSpeed = window.find(u"1x"_s).geometry();
    controls->setState({.speed = 1.25});
    window.settle();
    EXPECT_EQ(window.find(u"1.25x"_s).geometry(), atNormalSpeed);
}

TEST(AudioControls, NeverMirrorsButTheTextToggleReadsInTheLanguage) {
    test::TestWindow window;
    window.show(boxed(column({new AudioControls(window.ui(), {.onToggleText = [] {}})})));
    window.localization.setLanguage(u"ar"_s);
    window.settle();
    // Global coordinates compare the two buttons whatever parents they sit in.
    const auto xOf = [&](const QString& name) {
        return window.find(name).mapToGlobal(QPoint()).x();
    };
    EXPECT_LT(xOf(window.l10n().seekBackSecondsTooltip(5)),
              xOf(window.l10n().seekForwardSecondsTooltip(5)));
    EXPECT_EQ(window.find<PlaybackTextToggle>().layoutDirection(), Qt::RightToLeft);
}

} // namespace
} // namespace orvel
