/*
 * Drives the read-aloud widgets against scripted speech devices: a test starts or stops speech
 * through the bar or directly on tts, moves the voice with engine->reach, then reads back what the
 * widgets show, say or spoke. The fixture joins the speech rig to one test window, and the speed
 * chip is tested without either. Results that come through workers or events are awaited with
 * waitUntil, while checks made without a wait assert that something holds at that very moment. The
 * long-text tests also occupy the workers, to fix the order in which their results arrive.
 */
#include "support/busy_pool.h"
#include "support/speech/speech_rig.h"
#include "support/ui/test_window.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/speech/playback_notices.h"
#include "views/speech/playback_text_toggle.h"
#include "views/speech/sentence_text.h"
#include "views/speech/speed_chip.h"
#include "views/speech/tts_controls.h"
#include "views/speech/tts_sentence_highlight.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::await;
using test::waitUntil;

const QString story = u"One fish. Two red fish. The end."_s;

// The window is a member and the rig a base, so the window is destroyed before the tts that its
// widgets refer to.
class TtsViews : public testing::Test, protected test::SpeechRig {
protected:
    // Speech is ready before a test body runs. A constructor cannot hold a fatal assertion, so a
    // failure here is recorded and the body still runs.
    TtsViews() { EXPECT_TRUE(await(tts.initialize({}))); }

    // Joins the text of every span that has a background. Comparing it with one sentence therefore
    // also proves that no second sentence is still tinted, and an empty result means no highlight.
    static QString highlighted(const SentenceText& view) {
        QString text;
        for (const SentenceSpan& span : view.spans()) {
            text += span.background.isValid() ? span.text : QString();
        }
        return text;
    }

    test::TestWindow w;
};

// One chip goes through all the rates, up and down, and is compared with a new one each time: a
// size kept from the rate before would differ.
TEST(SpeedChip, ItsSizeFollowsItsRate) {
    SpeedChip chip(Qt::black);
    QList<QSize> sizes;
    for (const double rate : {1.0, 0.625, 2.0, 12.375}) {
        chip.setRate(rate);
        SpeedChip fresh(Qt::black);
        fresh.setRate(rate);
        EXPECT_EQ(chip.sizeHint(), fresh.sizeHint()) << rate;
        sizes.append(chip.sizeHint());
    }
    // A hint that ignored the rate would pass the loop above, so the longest rate must also be
    // wider than the shortest.
    EXPECT_LT(sizes[0].width(), sizes[3].width());
}

TEST(SpeedChip, AListenerHearsWhatTheRateIsOfAndTheRate) {
    SpeedChip chip(Qt::black);
    chip.setRate(1.25);
    EXPECT_EQ(chip.accessibleName(), u"1.25x"_s) << "without a tooltip, the rate alone";
    chip.setTooltip(u"Speech speed"_s);
    EXPECT_EQ(chip.accessibleName(), u"Speech speed 1.25x"_s);
    // Set after the tooltip, the rate must still reach the combined name. Qt offers a tooltip as
    // the description where none is set, which would have a reader say it twice.
    chip.setRate(2);
    const QAccessibleInterface& node = *QAccessible::queryAccessibleInterface(&chip);
    EXPECT_EQ(node.text(QAccessible::Name), u"Speech speed 2x"_s);
    EXPECT_EQ(node.text(QAccessible::Description), QString()) << "the tooltip is in the name";
}

TEST_F(TtsViews, TheBarPlaysPausesAndResumesItsText) {
    // Counts the calls made before playing: one for Listen and one for Resume, so 2 at the end.
    int claims = 0;
    w.show(new TtsControls(w.ui(), tts,
                           {.text = story, .locale = u"fr-FR"_s, .stopOnDispose = true},
                           {.onBeforePlay = [&] { ++claims; }}));
    EXPECT_FALSE(w.shows(u"Restart"_s));
    w.click(u"Listen"_s);
    ASSERT_TRUE(waitUntil([&] { return tts.nativeStarted(); }));
    EXPECT_EQ(tts.locale(), u"fr-FR"_s);
    EXPECT_TRUE(w.waitFor(u"Restart"_s));
    EXPECT_FALSE(w.find(u"Speech speed"_s).isEnabled());

    // The voice is at "red" when paused. Resuming speaks from that word, not from the start of its
    // sentence, hence "red fish. The end."
    devices.engine->reach(u"red"_s);
    w.click(u"Pause"_s);
    w.click(u"Resume"_s);
    ASSERT_TRUE(w.waitFor(u"Pause"_s));
    EXPECT_EQ(devices.speech.spoken.last(), u"red fish. The end."_s);
    EXPECT_EQ(claims, 2);

    // Showing another widget takes the bar down, which ends the speech because stopOnDispose is
    // set.
    w.show(new QWidget);
    EXPECT_TRUE(waitUntil([&] { return !tts.isActive(); }));
}

TEST_F(TtsViews, APressWhileTheVoiceIsChosenStartsTheTextOnce) {
    w.show(new TtsControls(w.ui(), tts, {.text = story, .locale = u"fr-FR"_s}));
    // The first press is held at the choice of voice, so the second arrives before anything is
    // spoken. It must neither choose the voice again nor speak the story twice.
    devices.speech.stalling = {u"setLanguage"_s};
    w.click(u"Listen"_s);
    w.click(u"Listen"_s);
    devices.speech.stalling.clear();
    devices.engine->answerStalled();
    ASSERT_TRUE(w.waitFor(u"Restart"_s));
    EXPECT_EQ(devices.speech.calls.count(u"setLanguage fr-FR"_s), 1);
    EXPECT_EQ(devices.speech.spoken, QStringList{story});
}

TEST_F(TtsViews, TheBarAdoptsItsOwnTextAndLetsGoForAnother) {
    w.show(new TtsControls(w.ui(), tts, {.text = story}));
    // Speech begun outside the bar counts as its own when the text is the same, even from the
    // second sentence.
    await(tts.speak(story, {.fromSentence = 1}));
    EXPECT_TRUE(w.waitFor(u"Pause"_s));
    await(tts.speak(u"Something else."_s));
    EXPECT_TRUE(w.waitFor(u"Listen"_s));
}

TEST_F(TtsViews, TheBarNeverMirrorsButItsTextToggleReadsInTheLanguage) {
    w.show(new TtsControls(w.ui(), tts, {.text = story}, {.onToggleText = [] {}}));
    w.localization.setLanguage(u"ar"_s);
    w.settle();
    // Positions are taken in the window's coordinates, since the widgets compared need not share a
    // parent.
    const auto xOf = [&](const QWidget& widget) { return widget.mapTo(&w.window, QPoint()).x(); };
    EXPECT_LT(xOf(w.find(w.l10n().ttsListen())), xOf(w.find(w.l10n().ttsSpeechSpeed())));
    // The toggle's icon leads its word, which in Arabic is on the right.
    const auto& toggle = w.find<PlaybackTextToggle>();
    EXPECT_GT(xOf(*toggle.findChild<IconView*>()), xOf(*toggle.findChild<Label*>()));
}

TEST_F(TtsViews, TheUserIsToldWhyNothingIsHeardAndNoticesDoNotPileUp) {
    reportSpeechFailures(w.ui(), speech);
    w.show(new TtsControls(w.ui(), tts, {.text = story, .locale = u"ha-NG"_s}));
    EXPECT_FALSE(w.shows(u"Listen"_s));
    w.click(u"noVoiceButton"_s);
    EXPECT_EQ(w.snackBarText(), u"No voice installed for this language"_s);

    emit devices.engine->failed(u"No sound device was found"_s);
    EXPECT_EQ(w.snackBarText(), w.l10n().mediaPlayFailed());

    // Without a reason, the notice quotes the error's own text. With noDevice, as below, it takes
    // the translated words for that reason instead.
    emit speech.recognizer().errorOccurred(
        {u"No microphone was found"_s, SpeechRecognitionError::Source::microphone});
    EXPECT_EQ(w.snackBarText(), u"Recording failed: No microphone was found"_s);

    // Of the microphone the user hears in the language of the interface.
    w.localization.setLanguage(u"ar"_s);
    emit speech.recognizer().errorOccurred({u"No microphone was found"_s,
                                            SpeechRecognitionError::Source::microphone,
                                            MicrophoneException::Reason::noDevice});
    EXPECT_EQ(w.snackBarText(), w.l10n().recordingFailed(w.l10n().recordingFailedNoMicrophone()));
}

TEST_F(TtsViews, TheHighlightFollowsTheSpokenSentenceIntoView) {
    // The 80 lines of 18 characters put the story at offset 1440 and "red" at 1454, far enough
    // down that the view has to scroll.
    const QString text = u"A long way to go.\n"_s.repeated(80) + story;
    auto& highlight = w.show(new TtsSentenceHighlight(w.ui(), tts, ReadAloudText::plain(text)));
    auto& view = w.find<SentenceText>();
    await(tts.speak(text));
    devices.engine->reach(u"red"_s);
    EXPECT_EQ(highlighted(view), u"Two red fish."_s);
    // QRegion::contains is true of a rectangle that it merely overlaps, so a letter partly in view
    // is enough.
    EXPECT_TRUE(waitUntil([&] {
        return view.visibleRegion().contains(view.characterRect(int(text.indexOf(u"red"))));
    }));
    EXPECT_GT(highlight.verticalScrollBar()->value(), 0);

    await(tts.speak(u"Another text."_s));
    EXPECT_EQ(highlighted(view), QString());
}

// A long text's sentences are found on a worker: the last text given is the one that shows, and
// its sentences follow the voice and answer taps, also those offered meanwhile, as a short text's
// do.
TEST_F(TtsViews, ALongTextFoundApartShowsTheLastTextGivenWithItsSentences) {
    // 320,000 characters against 30,032 in the last text, so the earlier finding has far more to
    // do and may well end after the later one.
    const QString earlier = u"An old finding.\n"_s.repeated(20'000);
    const QString last = u"A new finding.\n"_s.repeated(2'000) + story;
    auto& highlight = w.show(new TtsSentenceHighlight(w.ui(), tts));
    highlight.setText(ReadAloudText::plain(earlier));
    highlight.setText(ReadAloudText::plain(last));
    // While its sentences are being found.
    QList<int> taps;
    highlight.setOnSentenceTap([&](int index) { taps += index; });
    auto& view = w.find<SentenceText>();
    ASSERT_TRUE(waitUntil([&] { return view.accessibleName() == last && view.isLaidOut(); }));
    {
        // Filling the workers waits out the finding for the earlier text. What it sent back is
        // then delivered as posted events, and must not replace the last text.
        const test::BusyPromptWork drained;
        ASSERT_TRUE(drained.isFilled());
    }
    test::deliverPostedEvents();
    EXPECT_EQ(view.accessibleName(), last) << "the earlier text's sentences came back after";

    w.click(view, view.characterRect(1).center());
    EXPECT_EQ(taps, QList{0});
    await(tts.speak(last));
    devices.engine->reach(u"red"_s);
    EXPECT_TRUE(waitUntil([&] { return highlighted(view) == u"Two red fish."_s; }));
}

// A long text's every sentence changes its look as its reading starts and stops, and its spans are
// made again on a worker: what shows at the end is what the voice does at the end, however quickly
// it stops, starts and moves on meanwhile.
TEST_F(TtsViews, ALongTextShowsItsReadingAsItEndsWhateverItDidMeanwhile) {
    const QString text = u"A finding.\n"_s.repeated(3'000) + story;
    w.show(new TtsSentenceHighlight(w.ui(), tts, ReadAloudText::plain(text)));
    auto& view = w.find<SentenceText>();
    ASSERT_TRUE(waitUntil([&] { return view.accessibleName() == text && view.isLaidOut(); }));
    // Counts the spans not in the plain text colour: none while nothing is read, and all but the
    // spoken sentence during a reading.
    const auto dimmed = [&view] {
        return std::ranges::count_if(view.spans(), [](const SentenceSpan& span) {
            return span.style.color != type::bodyLarge.color;
        });
    };

    // Stopped while the spans for its first sentence are being made.
    std::optional<test::BusyPromptWork> held(std::in_place);
    ASSERT_TRUE(held->isFilled());
    await(tts.speak(text));
    devices.engine->reach(u"fish"_s);
    test::deliverPostedEvents();
    await(tts.stop());
    test::deliverPostedEvents();
    held.reset();
    EXPECT_TRUE(waitUntil([&] { return highlighted(view).isEmpty() && dimmed() == 0; }));

    // Moved on meanwhile.
    held.emplace();
    ASSERT_TRUE(held->isFilled());
    await(tts.speak(text));
    devices.engine->reach(u"fish"_s);
    test::deliverPostedEvents();
    devices.engine->reach(u"red"_s);
    test::deliverPostedEvents();
    held.reset();
    EXPECT_TRUE(waitUntil([&] { return highlighted(view) == u"Two red fish."_s; }));
    // Had the first sentence kept its highlighted look, the count would be one lower.
    EXPECT_EQ(dimmed(), view.spans().size() - 1);
}

// Reading on through a long text restyles the two sentences that change: the text keeps the
// layout that it has, which would take a worker long to make again.
TEST_F(TtsViews, ALongTextReadOnKeepsItsLayoutAsTheHighlightMoves) {
    const QString text = u"A finding.\n"_s.repeated(3'000) + story;
    auto& highlight = w.show(new TtsSentenceHighlight(w.ui(), tts, ReadAloudText::plain(text)));
    QList<int> taps;
    highlight.setOnSentenceTap([&](int index) { taps += index; });
    auto& view = w.find<SentenceText>();
    ASSERT_TRUE(waitUntil([&] { return view.accessibleName() == text && view.isLaidOut(); }));
    await(tts.speak(text));
    devices.engine->reach(u"fish"_s);
    // The first highlight changes every sentence and calls for a new layout. That one must be
    // finished here, or the check after the next move could not tell whose layout is pending.
    ASSERT_TRUE(waitUntil([&] { return highlighted(view) == u"One fish."_s && view.isLaidOut(); }));

    devices.engine->reach(u"red"_s);
    ASSERT_TRUE(waitUntil([&] { return highlighted(view) == u"Two red fish."_s; }));
    // Checked without waiting: a layout begun again for this move would still be under way.
    EXPECT_TRUE(view.isLaidOut()) << "the text was laid out again";
    EXPECT_TRUE(waitUntil([&] {
        return view.visibleRegion().contains(view.characterRect(int(text.indexOf(u"red"))));
    }));
    // Behind the space in each sentence.
    const auto tintBehind = [&](const QString& words) {
        // A space has no ink, so the middle pixel shows the tint alone. For "Two red" it is at
        // 33,000 + 10 + 3 = 33,013.
        const QRect space = view.characterRect(int(text.indexOf(words) + words.indexOf(u' ')));
        const QImage picture = view.grab(space).toImage();
        return picture.pixelColor(picture.width() / 2, picture.height() / 2);
    };
    EXPECT_EQ(tintBehind(u"Two red"_s), colors::primaryContainer);
    EXPECT_NE(tintBehind(u"One fish"_s), colors::primaryContainer);

    w.click(view, view.characterRect(int(text.indexOf(u"The end"))).center());
    // The 3,000 lines are sentences 0 to 2,999 and the story's are 3,000 to 3,002, so "The end."
    // is the last.
    EXPECT_EQ(taps, QList{3'002});
}

TEST_F(TtsViews, ALongTextGivenInPlaceOfAnotherHidesTheOtherUntilItShows) {
    auto& highlight = w.show(new TtsSentenceHighlight(w.ui(), tts, ReadAloudText::plain(story)));
    auto& view = w.find<SentenceText>();
    ASSERT_TRUE(waitUntil([&] { return view.accessibleName() == story; }));
    const QString longer = u"A new finding.\n"_s.repeated(2'000);
    highlight.setText(ReadAloudText::plain(longer));
    // Read straight after setText, before the new sentences can have come back: the view is empty
    // meanwhile, not out of date.
    EXPECT_EQ(view.accessibleName(), QString()) << "the text it replaced still showed";
    EXPECT_TRUE(waitUntil([&] { return view.accessibleName() == longer; }));
}

TEST_F(TtsViews, ASentenceIsChosenByClickOrKeyboardInEitherDirection) {
    const QString text = u"في البدء خلق الله. وكانت الأرض خربة. وقال الله"_s;
    auto& highlight = w.show(new TtsSentenceHighlight(w.ui(), tts, ReadAloudText::plain(text)));
    QList<int> taps;
    highlight.setTextDirection(Qt::RightToLeft);
    highlight.setOnSentenceTap([&](int index) { taps += index; });
    auto& view = w.find<SentenceText>();
    EXPECT_GT(view.characterRect(0).left(), view.width() / 2);

    w.click(view, view.characterRect(int(text.indexOf(u"خربة"))).center());
    // The left edge lies past the end of the right-to-left line, so this click chooses no sentence
    // and adds nothing to the taps.
    w.click(view, QPoint(2, 8));
    view.setFocus();
    // Left reads onward here, so two presses reach the last sentence, index 2.
    w.press(Qt::Key_Left);
    w.press(Qt::Key_Left);
    w.press(Qt::Key_Return);
    EXPECT_EQ(taps, (QList{1, 2}));
}

TEST_F(TtsViews, ALatinSentenceInAnArabicColumnKeepsItsFullStopAtItsEnd) {
    const QString text = u"Meaning first, in the words people use at home."_s;
    auto& view = w.show(new SentenceText);
    view.setSpans({{.text = text, .style = type::bodyMedium}});
    view.setTextDirection(Qt::RightToLeft);
    w.settle();
    const QRect first = view.characterRect(0);
    const QRect stop = view.characterRect(int(text.size()) - 1);
    // Only on one line can the two left edges be compared. Ordered by the column's direction, the
    // full stop would stand left of the first letter.
    EXPECT_EQ(first.top(), stop.top());
    EXPECT_GT(stop.left(), first.left());
    // The column's side still decides where the line stands.
    EXPECT_GE(stop.right(), view.width() - 2);
}

TEST_F(TtsViews, AnUnderlineTakesItsOwnColourWhereOneIsGiven) {
    auto& view = w.show(new SentenceText);
    const TextStyle link = type::bodyMedium.sized(28).colored(colors::blue);
    // Looks for an exact match, which blended edge pixels do not give; the large type makes the
    // underline thick enough to hold the pure colour.
    const auto drawsIn = [&](const QColor& color) {
        const QImage picture = view.grab().toImage();
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (picture.pixelColor(x, y) == color) {
                    return true;
                }
            }
        }
        return false;
    };
    view.setSpans({{.text = u"____ ____"_s, .style = link.underlined(colors::error)}});
    w.settle();
    EXPECT_TRUE(drawsIn(colors::error));
    view.setSpans({{.text = u"____ ____"_s, .style = link.underlined()}});
    w.settle();
    EXPECT_FALSE(drawsIn(colors::error));
}

} // namespace
} // namespace orvel
