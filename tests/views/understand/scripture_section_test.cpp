/*
 * Drives the section of Scripture cards in a test app and checks the cards' states, their pins,
 * the dragging of time ranges, the focus form and folding. The section asks the fixture's callback
 * for playback, and what the user presses comes back as strings in intents. A test therefore
 * changes playback, calls refreshPlayback() and then looks at a card; setPosition() is the shorter
 * way that moves a playing card only.
 */
#include "app/app_scope.h"
#include "support/app/test_app.h"
#include "utils/clock.h"
#include "views/audio_cards/audio_progress.h"
#include "views/audio_cards/card_buttons.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/layout/scroll_column.h"
#include "views/reference_cards/scripture_card.h"
#include "views/understand/scripture_section.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// Makes a passage of three verses that start at 0, 10 and 20 s of a 30 s recording. Without a name
// the entry carries no translationInfo, which the pin's label has to cope with.
ScriptureEntry entry(const QString& translation, const QString& name = {}) {
    ScriptureEntry made{
        .passage = {.translation = translation,
                    .reference = u"Genesis 1:1-3"_s,
                    .text = u"1 In the beginning.\n2 Void.\n3 Light."_s,
                    .audioSegments = {{.audioUrl = u"https://bible.example/gen1.mp3"_s,
                                       .startSeconds = 0,
                                       .endSeconds = 30}},
                    .verseMarkers = {{.verseNumber = 1, .offsetMs = 0},
                                     {.verseNumber = 2, .offsetMs = 10'000},
                                     {.verseNumber = 3, .offsetMs = 20'000}}}};
    if (!name.isEmpty()) {
        made.translationInfo = BibleTranslationInfo{.name = name, .language = u"eng"_s};
    }
    return made;
}

class ScriptureSectionTest : public testing::Test {
protected:
    // The section already exists here, built by its member initialiser, and is put into a
    // scrolling column as its only content.
    ScriptureSectionTest() {
        app.show(new ScrollColumn({}, {section}));
        section->setConditions(conditions);
    }

    [[nodiscard]] ScriptureCard& card(const ScriptureEntry& of) const {
        // Has to match the section's own key, such as "scripture:BSB:Genesis 1:1-3".
        ScriptureCard* found = section->cardFor(u"scripture:"_s + of.passage.translation + u':' +
                                                of.passage.reference);
        EXPECT_NE(found, nullptr);
        return *found;
    }

    test::TestApp app;
    SystemClock clock;
    UnderstandConditions conditions{
        .uiLanguage = u"en"_s, .playbackRate = 1.5, .ttsSpeechRate = 0.75};
    // As long as the recording that entry() describes: 30 seconds.
    ScripturePlayback playback{.totalMs = 30'000};
    /// Notes the presses that the tests look for, and ignores the rest.
    struct Presses final : ScriptureSectionActions {
        void playScripture(const ScripturePassage& at) override {
            intents.append(u"play "_s + at.translation);
        }
        void seekScriptureBy(const ScripturePassage&, int) override {}
        void seekScripture(const ScripturePassage&, std::chrono::milliseconds) override {}
        void goToAdjacentVerse(const ScripturePassage&, int) override {}
        void goToVerse(const ScripturePassage&, int) override {}
        void longPressVerse(const ScripturePassage&, int) override {}
        void selectScriptureRange(const ScripturePassage&, qint64 from, qint64 to) override {
            // Both ends are noted, but the tests only look for the word "range", so they do not
            // hang on the exact pixels of a drag.
            intents.append(u"range %1 %2"_s.arg(from).arg(to));
        }
        void clearScriptureSelection(const ScripturePassage&) override {
            intents.append(u"clear"_s);
        }
        void tapScriptureSpeed(const ScripturePassage&) override {}
        void toggleScriptureText() override {}
        void toggleScriptureExpanded(const ScripturePassage&) override {}
        void openScriptureFocus(const ScripturePassage&) override {}
        void changeVoice(std::function<void()>) override {}
        void togglePin(const ReferenceAudio& pin) override {
            intents.append(u"pin "_s + pin.key());
        }
        void openCopyright(const BibleTranslationInfo&) override {}

        QStringList intents;
    };

    Presses presses;
    QStringList& intents = presses.intents;
    // Declared last because it is built from the members above. The callback ignores which passage
    // is asked for, so all cards share one playback, read anew at each call.
    ScriptureSection* section = new ScriptureSection(
        app.context().ui, clock, [this](const ScripturePassage&) { return playback; }, presses);
};

TEST_F(ScriptureSectionTest, ACardShowsItsStateByTheRulesOfTheTab) {
    const ScriptureEntry bsb = entry(u"BSB"_s, u"Berean Standard Bible"_s);
    section->setEntries({bsb, entry(u"WEB"_s)});
    app->settle();
    EXPECT_EQ(section->cardKeys().size(), 2);
    // Idle and closed: no length; open: the passage's.
    EXPECT_EQ(card(bsb).state().duration, 0ms);
    EXPECT_EQ(card(bsb).state().speed, 1.5);
    // Changing the fixture's playback reaches no card by itself; the refresh makes the section ask
    // again.
    playback.view.isExpanded = true;
    section->refreshPlayback();
    EXPECT_EQ(card(bsb).state().duration, 30s);

    playback.view = {.playerState = PlayerState::paused, .position = 12s, .duration = 31s};
    // A pick that starts at 0 must count as a pick: zero is a value here, not the absence of one.
    playback.selectedVerseStart = 0;
    playback.selectedVerseEnd = 1;
    section->refreshPlayback();
    EXPECT_TRUE(card(bsb).state().isPaused);
    EXPECT_EQ(card(bsb).state().duration, 31s);
    EXPECT_EQ(card(bsb).state().position, 12s);
    EXPECT_EQ(card(bsb).state().selectedVerses, (MarkerRange{0, 1}));

    app->click(*card(bsb).findChild<ReferencePin*>());
    // The pin's key is the translation in lower case without the reference, unlike the key of the
    // card.
    EXPECT_EQ(intents.last(), u"pin scripture:bsb"_s);
    EXPECT_EQ(scripturePin(bsb.passage, bsb.translationInfo).label, u"Berean Standard Bible"_s);
    const ScriptureEntry web = entry(u"WEB"_s);
    EXPECT_EQ(scripturePin(web.passage, web.translationInfo).label, u"WEB"_s);
    // The same key, handed back through the conditions, marks the card as pinned.
    conditions.pinnedKeys = {u"scripture:bsb"_s};
    section->setConditions(conditions);
    EXPECT_TRUE(card(bsb).state().isPinned);

    // The focus form is always open, so it shows the length of an idle passage too.
    playback = {.totalMs = 30'000};
    section->refreshPlayback();
    auto* focus =
        static_cast<ScriptureCard*>(section->createFocusCard(u"scripture:BSB:Genesis 1:1-3"_s));
    ASSERT_NE(focus, nullptr);
    app.show(focus);
    EXPECT_TRUE(focus->state().isExpanded);
    EXPECT_EQ(focus->state().duration, 30s);
}

TEST_F(ScriptureSectionTest, ReadAloudOffersNoTimeRangesAndItsOwnSpeed) {
    const ScriptureEntry bsb = entry(u"BSB"_s);
    playback = {
        .view = {.isExpanded = true},
        .readAloud = true,
        .markers = {{.verseNumber = 1, .offsetMs = 0}, {.verseNumber = 2, .offsetMs = 4000}},
        .totalMs = 8000};
    section->setEntries({bsb});
    app->settle();
    EXPECT_TRUE(card(bsb).content().readAloud);
    // The two markers of the reading replace the passage's own three, since spoken text has its
    // own timing.
    EXPECT_EQ(card(bsb).content().playbackMarkers->size(), 2);
    EXPECT_EQ(card(bsb).state().speed, 0.75);
    auto& track = *card(bsb).findChild<VerseMarkerProgress*>();
    // The same drag is made twice on this one widget, so only the kind of playback can explain the
    // different outcome. The reference relies on the track outliving the refresh in between.
    app->drag(track, {40, 30}, {200, 30});
    EXPECT_FALSE(intents.join(u' ').contains(u"range"_s));

    // Back to played audio: the reading's markers go and the length becomes that of the recording,
    // so that a range has a time line to lie on.
    playback.readAloud = false;
    playback.markers.clear();
    playback.totalMs = 30'000;
    section->refreshPlayback();
    app->settle();
    app->drag(track, {40, 30}, {200, 30});
    EXPECT_TRUE(intents.join(u' ').contains(u"range"_s)) << intents.join(u", "_s).toStdString();
}

TEST_F(ScriptureSectionTest, CardsLiveOnAndOnlyThePlayingOneFollowsTheClock) {
    const ScriptureEntry bsb = entry(u"BSB"_s);
    const ScriptureEntry web = entry(u"WEB"_s);
    section->setEntries({bsb, web});
    ScriptureCard* first = &card(bsb);
    // Both cards get this state, so both stand at 1 s before the position moves.
    playback.view = {.playerState = PlayerState::playing, .position = 1s, .duration = 30s};
    section->refreshPlayback();
    section->setEntries({web, bsb});
    EXPECT_EQ(&card(bsb), first);
    // After the swap the last key is BSB's. Its card goes to 9 s while WEB's stays at 1 s, so a
    // position reaches the card it is addressed to and no other.
    section->setPosition(section->cardKeys().last(), 9s);
    EXPECT_EQ(card(bsb).state().position, 9s);
    EXPECT_EQ(card(web).state().position, 1s);

    // Empty until the signal comes, so a missing signal is told apart from one that reports false.
    std::optional<bool> folded;
    QObject::connect(section, &ScriptureSection::collapseToggled,
                     [&](bool collapsed) { folded = collapsed; });
    app->click(*section->findChild<SectionHeader*>());
    EXPECT_EQ(folded, true);
    // Folding hides the card but keeps it, which is why the pointer from the start is still used
    // after unfolding.
    EXPECT_FALSE(first->isVisibleTo(section));
    section->setCollapsed(false);
    app->settle();
    EXPECT_TRUE(first->isVisibleTo(section));
}

} // namespace
} // namespace orvel
