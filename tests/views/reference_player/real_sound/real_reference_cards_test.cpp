/*
 * Plays the reference cards through real sound and a real voice, and checks that what is heard and
 * what the cards show agree. The fixture starts the app, readies speech, installs the fixture
 * references and shows them in a gallery. A test takes a player from that gallery, starts it by a
 * click or an action, and waits until a listener has heard something. Sound and speech advance in
 * their own time, so the tests poll for states and compare positions with lower bounds, then stop
 * what still plays.
 */
#include "app/app_scope.h"
#include "providers/settings/settings_store.h"
#include "services/speech/speech_services.h"
#include "services/speech/tts_service.h"
#include "support/app/test_app.h"
#include "support/audio/virtual_sound.h"
#include "support/reference_cards/reference_card_gallery.h"
#include "support/waiting.h"
#include "views/audio_cards/transport_buttons.h"
#include "views/audio_cards/verse_marker_progress.h"
#include "views/content_views/otn_rich_content.h"
#include "views/reference_cards/scripture_card.h"
#include "views/speech/sentence_text.h"

#include <QAccessible>
#include <QApplication>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

/// The gallery of cards on the computer's own speakers, microphone and voice.
class RealReferenceCards : public testing::Test {
protected:
    RealReferenceCards() {
        const AppScope& scope = app.context();
        for (const auto type : {PlaybackTextContentType::scripture, PlaybackTextContentType::otn}) {
            scope.state.settings().setShowPlaybackText(type, true);
        }
        TtsService& tts = scope.speech.sharedRuntimeInstance();
        // A constructor cannot use the ASSERT macros, since they return from the function. A voice
        // that fails to start is therefore recorded as a failure while the setup goes on.
        EXPECT_TRUE(await(tts.initialize(u"en-US"_s)));
        const QString bundles = app.profile.supportPath(u"content_bundles"_s);
        references = test::installFixtureReferences(scope.preferences, scope.folders,
                                                    scope.contentTerms.endUserTerms, bundles);
        gallery = &app.show(new test::ReferenceCardGallery({.terms = scope.contentTerms,
                                                            .clock = scope.clock,
                                                            .tts = tts,
                                                            .network = app.network,
                                                            .bundlesFolder = bundles},
                                                           references));
        app->settle();
    }

    // Takes the first play button that is not hidden inside the player. isVisibleTo leaves out
    // whether the player itself is on screen, so a card elsewhere in the gallery still counts.
    static AudioButton& headerPlay(const ReferenceAudioPlayer& player) {
        for (AudioButton* button : player.findChildren<AudioButton*>()) {
            if (button->isVisibleTo(&player)) {
                return *button;
            }
        }
        // A reference cannot stand for "none", so this throws, and GoogleTest reports the
        // exception as a failure of the running test.
        throw std::runtime_error("no play button");
    }

    // Declared before the other members, so it is built first and destroyed last.
    test::TestApp app{{.realSound = true}};
    test::FixtureReferences references;
    test::ReferenceCardGallery* gallery = nullptr;
};

TEST_F(RealReferenceCards, APassageIsHeardAndItsCardFollowsTheVerses) {
    ReferenceAudioPlayer& player = gallery->playerOf(references.scripture);
    auto& card = *player.findChild<ScriptureCard*>();
    // Made before the click, so that it already exists when the sound starts.
    test::Listener listener;
    app->click(headerPlay(player));
    ASSERT_TRUE(waitUntil([&] { return listener.hasHeardSound(); }));
    // At least 1 rather than exactly 1, because the reading may enter a later verse between two
    // polls.
    ASSERT_TRUE(waitUntil([&] { return card.activeVerse() >= 1; }));
    EXPECT_TRUE(player.controller().states().isExpanded());
    EXPECT_GT(player.controller().playhead().position(), 0ms);

    // Another card that starts takes the speakers: the passage pauses where it was.
    ReferenceAudioPlayer& take = gallery->playerOf(references.take);
    app->click(headerPlay(take));
    ASSERT_TRUE(waitUntil([&] { return take.controller().playhead().isPlaying(); }));
    EXPECT_TRUE(
        waitUntil([&] { return player.controller().playhead().state() == PlayerState::paused; }));
    await(take.controller().transport().stop());
}

TEST_F(RealReferenceCards, TheKeyboardGoesToAVerseAndPicksARangeWhileThePassageIsHeard) {
    ReferenceAudioPlayer& player = gallery->playerOf(references.scripture);
    ReferenceAudioPlayerController& controller = player.controller();
    test::Listener listener;
    app->click(headerPlay(player));
    ASSERT_TRUE(waitUntil([&] { return listener.hasHeardSound(); }));
    VerseMarkerProgress* track = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto* shown : player.findChildren<VerseMarkerProgress*>()) {
            // A track that does not fit leaves an earlier find in place, so the last visible one
            // with enough markers is kept.
            track = shown->isVisible() && shown->track().markers.size() >= 3 ? shown : track;
        }
        return track != nullptr;
    }));
    const qsizetype verses = track->track().markers.size();
    track->setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Tab);
    app->press(Qt::Key_End);
    app->press(Qt::Key_Return);
    // The jump keeps the passage playing, from the start of its last verse.
    const auto lastStart = std::chrono::milliseconds(track->track().markers.last().offsetMs);
    // The passage plays on while this polls, so the position may already be past the start of the
    // verse.
    ASSERT_TRUE(waitUntil([&] { return controller.playhead().position() >= lastStart; }));
    EXPECT_TRUE(controller.playhead().isPlaying());

    // Shift+F10 is the long press that starts a range and the one that ends it.
    app->press(Qt::Key_Home);
    app->press(Qt::Key_Right);
    app->press(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(controller.verses().scriptureSelection().anchor, 1);
    app->press(Qt::Key_Right);
    app->press(Qt::Key_F10, Qt::ShiftModifier);
    const VerseRangeSelection& picked = controller.verses().scriptureSelection();
    EXPECT_EQ(std::tuple(picked.first, picked.last, picked.anchor),
              std::tuple(std::optional(1), std::optional(2), std::optional<int>()));
    // Walks the markers by keyboard and notes which ones are announced as selected. Home lands on
    // the marker before verse 1, so a range of verses 1 to 2 gives false, true, true, false for
    // the first four.
    QList<bool> heardSelected;
    for (qsizetype index = 0; index < verses; ++index) {
        app->press(index == 0 ? Qt::Key_Home : Qt::Key_Right);
        heardSelected.append(
            QAccessible::queryAccessibleInterface(QApplication::focusWidget())->state().selected);
    }
    EXPECT_EQ(heardSelected.mid(0, 4), (QList{false, true, true, false}));
    app->press(Qt::Key_Escape);
    EXPECT_TRUE(controller.verses().scriptureSelection().isEmpty());
    await(controller.transport().stop());
}

TEST_F(RealReferenceCards, ANoteIsReadAloudWithItsSentenceHighlighted) {
    ReferenceAudioPlayer& player = gallery->playerOf(references.note);
    test::Listener listener;
    player.runInlinePlayAction(references.note.speakableText.trimmed());
    ASSERT_TRUE(waitUntil([&] { return listener.hasHeardSound(); }));
    ASSERT_TRUE(waitUntil([&] { return player.controller().states().isExpanded(); }));
    const auto highlighted = [&] {
        for (SentenceText* text : player.findChildren<SentenceText*>()) {
            for (const SentenceSpan& span : text->spans()) {
                // Both checks are needed: a default QColor is invalid yet reports full alpha, and
                // a valid colour can still be fully transparent.
                if (span.background.isValid() && span.background.alpha() > 0) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(waitUntil(highlighted));
    await(player.controller().tts().stop());
}

} // namespace
} // namespace orvel
