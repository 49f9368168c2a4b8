/*
 * Reads a paragraph with the real voice and measures what is heard, so that highlights, jumps and
 * pauses are checked against sound. The controls and the highlighted text share one TtsService.
 * While a test waits, the fixture polls the text for highlights, and a listener measures the
 * sound. Its record is cleared after each measurement, so the lengths can be compared.
 */
#include "platform/speech/speech_devices.h"
#include "services/speech/speech_services.h"
#include "support/audio/audio_rig.h"
#include "support/audio/virtual_sound.h"
#include "support/ui/test_window.h"
#include "utils/async.h"
#include "views/kit/layout/flex_layout.h"
#include "views/speech/sentence_text.h"
#include "views/speech/tts_controls.h"
#include "views/speech/tts_sentence_highlight.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// Two long sentences and a short one: read alone, the last must take less than a third of the
// whole.
const QStringList sentences{
    u"A sower went out to sow his seed, and as he sowed some of it fell beside the path."_s,
    u"The birds came down from the sky and ate it all up before the evening."_s,
    u"The rest grew well."_s};
const QString paragraph = sentences.join(u' ');

/// A paragraph under its read-aloud bar, with the real voice.
class RealReadAloud : public testing::Test {
protected:
    RealReadAloud() {
        EXPECT_TRUE(test::await(tts.initialize({})));
        auto* text = new TtsSentenceHighlight(window.ui(), tts, ReadAloudText::plain(paragraph));
        text->setOnSentenceTap(
            [this](int index) { launch(tts.speak(paragraph, {.fromSentence = index})); });
        window.show(boxed(column({new TtsControls(window.ui(), tts, {.text = paragraph}), text})));
        view = &window.find<SentenceText>();
    }

    /// Notes each sentence as it is highlighted.
    bool watchUntil(const std::function<bool()>& condition) {
        // Highlights are noted before the condition is tested, so the final poll counts too. A
        // sentence already at the end of the list is not added again, however many polls see it.
        return waitUntil([&] {
            for (const SentenceSpan& span : view->spans()) {
                if (span.background.isValid() && !highlights.endsWith(span.text)) {
                    highlights << span.text;
                }
            }
            return condition();
        });
    }

    std::chrono::milliseconds hearToTheEnd() {
        // Without this wait the next one could end at once, as the service is not yet active
        // before the reading starts.
        EXPECT_TRUE(watchUntil([this] { return tts.isPlaying(); }));
        EXPECT_TRUE(watchUntil([this] { return !tts.isActive(); }));
        const auto length = test::lengthOf(listener.heardUntilQuiet());
        listener.forget();
        return length;
    }

    // The order matters: devices and speech are built from members above them, and the window with
    // its widgets is destroyed before the service they refer to.
    test::RealAudioRig audio;
    SystemSpeechDevices devices{audio.devices()};
    SpeechServices speech{devices, audio.screenWake()};
    TtsService& tts = speech.sharedRuntimeInstance();
    test::Listener listener;
    test::TestWindow window;
    SentenceText* view = nullptr;
    QStringList highlights;
};

TEST_F(RealReadAloud, TheHighlightAdvancesAndAClickedSentenceIsReadFromThere) {
    window.click(u"Listen"_s);
    const auto whole = hearToTheEnd();
    EXPECT_EQ(highlights, sentences);
    EXPECT_GT(whole, 8s);

    highlights.clear();
    window.click(*view, view->characterRect(int(paragraph.indexOf(u"grew"))).center());
    const auto last = hearToTheEnd();
    EXPECT_EQ(highlights, QStringList{sentences.last()});
    EXPECT_GT(last, 500ms);
    EXPECT_LT(last, whole / 3);
}

TEST_F(RealReadAloud, APauseIsSilentAndKeepsThePlace) {
    window.click(u"Listen"_s);
    ASSERT_TRUE(watchUntil([this] { return tts.progressOffset() >= paragraph.indexOf(u"came"); }));
    window.click(u"Pause"_s);
    ASSERT_TRUE(window.waitFor(u"Resume"_s));
    const auto before = test::lengthOf(listener.heardUntilQuiet());
    listener.forget();
    EXPECT_FALSE(waitUntil([this] { return listener.hasHeardSound(); }, 500ms));

    window.click(u"Resume"_s);
    const auto after = hearToTheEnd();
    EXPECT_EQ(highlights, sentences);
    EXPECT_GT(after, 2s);
    // The pause came early in the second sentence. Starting over would sound longer than the part
    // before it, and would add the first sentence to the highlights again.
    EXPECT_LT(after, before);
}

} // namespace
} // namespace orvel
