// Verses read aloud and verses picked: how each host reads a passage to its end, plays picked
// verses to theirs, and keeps its place through a change of speed.

#include "services/reference_playback/passage_hosts.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace orvel::test {
namespace {

// The body runs once for each host type registered with the fixture, and members are reached
// through this-> because the fixture is a dependent base class.
TYPED_TEST(PassageHostTest, ReadsAPassageAloudToItsEndPassingOverVersesWithoutWords) {
    // One row: the verses to blank, keyed by zero-based marker index, and the utterances expected
    // in order.
    struct Case {
        /// Verses whose text is only what is given here.
        QList<std::pair<int, QString>> wordless;
        QStringList spoken;
    };
    const Case cases[] = {
        {{{1, u""_s}},
         {u"The beginning of the good news."_s, u"A voice of one calling in the wilderness."_s,
          u"And so John came, baptizing."_s}},
        // The last verse has no words either: the passage is over after verse 3.
        {{{1, u""_s}, {3, u"  "_s}},
         {u"The beginning of the good news."_s, u"A voice of one calling in the wilderness."_s}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.spoken.size());
        // A fresh copy for each row, so blanked texts do not carry over into the next one.
        QList<VerseMarker> markers = markOne;
        for (const auto& [index, text] : row.wordless) {
            markers[index].text = text;
        }
        // The fixture's speech record lives across rows, and the counts below start from an empty
        // list.
        this->speech.speech.spoken.clear();
        this->host.open(this->spokenPassage(markers));
        this->run(this->host.play());
        ASSERT_TRUE(this->host.readsAloud());
        ASSERT_EQ(this->host.state(), PlayerState::playing);
        EXPECT_TRUE(this->host.ownsPlayback());
        // Play has already spoken the first verse, so counting starts at 1. With three expected
        // utterances the loop finishes two of them, waiting each time for the next to begin, and
        // leaves the last one in progress.
        for (qsizetype said = 1; said < row.spoken.size(); ++said) {
            this->finishUtterance();
            ASSERT_TRUE(waitUntil([&] { return this->speech.speech.spoken.size() == said + 1; }));
        }
        // Skipped verses still count in the index: three utterances end on marker 3, while two end
        // on marker 2 because marker 3 holds nothing but spaces.
        EXPECT_EQ(this->host.verse(), row.spoken.size() == 3 ? 3 : 2);
        this->finishUtterance();
        EXPECT_EQ(this->speech.speech.spoken, row.spoken);
        EXPECT_TRUE(this->host.isBackAtTheStart());
        EXPECT_FALSE(this->host.ownsPlayback());

        this->run(this->host.play());
        EXPECT_EQ(this->speech.speech.spoken.last(), u"The beginning of the good news."_s)
            << "the next play starts from the top";
        this->run(this->host.play());
    }
}

TYPED_TEST(PassageHostTest, PickedVersesAreReadAloudToTheirEndAndWaitAtTheirStart) {
    this->host.open(this->spokenPassage());
    this->host.pickVerse(1);
    this->host.pickVerse(2);
    // A copy of the window at the first speed, kept for comparison after the speed change.
    const VerseWindow picked = *this->host.picked();

    this->run(this->host.play());
    EXPECT_EQ(this->speech.speech.spoken, QStringList{u"As it is written in the prophets."_s});
    this->finishUtterance();
    ASSERT_TRUE(waitUntil([&] { return this->speech.speech.spoken.size() == 2; }));
    EXPECT_EQ(this->speech.speech.spoken.last(), u"A voice of one calling in the wilderness."_s);
    this->finishUtterance();
    EXPECT_EQ(this->speech.speech.spoken.size(), 2)
        << "the verse after the picked ones stays unread";
    EXPECT_EQ(this->host.state(), PlayerState::paused);
    EXPECT_EQ(this->host.position().count(), picked.startMs);
    EXPECT_EQ(this->host.previewWindow(), std::nullopt);

    // At another speed the picked verses are the same verses, read to their end again.
    this->run(this->host.cycleReadingSpeed());
    const VerseWindow faster = *this->host.picked();
    // Faster reading shortens the spoken timeline, so the old millisecond bounds no longer fit the
    // picked verses. The new window has to match the current windows of verses 1 and 2.
    EXPECT_LT(faster.endMs, picked.endMs);
    EXPECT_EQ(faster.startMs, this->host.verseWindow(1)->startMs);
    EXPECT_EQ(faster.endMs, this->host.verseWindow(2)->endMs);
    this->run(this->host.play());
    EXPECT_EQ(this->speech.speech.spoken.last(), u"As it is written in the prophets."_s);
    this->finishUtterance();
    // The record was not cleared, so the replay adds its two utterances to the earlier two.
    ASSERT_TRUE(waitUntil([&] { return this->speech.speech.spoken.size() == 4; }));
    this->finishUtterance();
    EXPECT_EQ(this->speech.speech.spoken.size(), 4);
    EXPECT_EQ(this->host.state(), PlayerState::paused);
    EXPECT_EQ(this->host.position().count(), faster.startMs);
}

TYPED_TEST(PassageHostTest, TwoLongPressedVersesPlayAcrossTheJoinAndWaitAtTheirStart) {
    this->host.open(this->passage());
    if constexpr (std::is_same_v<TypeParam, UnderstandHost>) {
        UnderstandPlaybackController& tab = this->host.tab();
        const ScripturePassage& mark = this->host.shown();
        this->host.pickVerse(3);
        // A single pick leaves its verse as the anchor, from which the next pick makes a range.
        ASSERT_EQ(tab.scriptureSelection().selectionFor(mark)->anchor, 3);
        this->host.pickVerse(1);
        const auto selection = tab.scriptureSelection().selectionFor(mark);
        ASSERT_TRUE(selection);
        // Picking backwards from 3 to 1 still gives a window that opens at verse 1, and completing
        // the range drops the anchor.
        EXPECT_EQ(selection->window, (VerseWindow{1, 2000, 7000}));
        EXPECT_EQ(selection->anchor, std::nullopt);
        // A pick after a completed range starts a new one: verse 1 becomes the anchor and verse 2
        // closes the range, so the end moves from 7000 to 5500.
        this->host.pickVerse(1);
        this->host.pickVerse(2);
    } else {
        this->host.pickVerse(2);
        this->host.pickVerse(1);
    }
    ASSERT_EQ(this->host.picked(), (VerseWindow{1, 2000, 5500}));

    this->run(this->host.play());
    // Passage time 2000 lies at 12,000 in the first file, an offset of 10,000. The join at 14,000
    // is therefore passage time 4000, and 1500 into the second file is 5500, the end of the picked
    // window.
    EXPECT_EQ(this->device().position(), 12'000ms);
    this->device().advanceTo(14'000ms); // The range goes on in the second file.
    this->settle();
    ASSERT_EQ(this->host.segment(), 1);
    this->device().advanceTo(1500ms); // The end of verse 3.
    // The range starts in the first file, so going back to its start also means changing segment
    // again.
    ASSERT_TRUE(waitUntil([&] { return this->host.segment() == 0; }));
    this->settle();
    EXPECT_EQ(this->host.state(), PlayerState::paused);
    EXPECT_EQ(this->host.position(), 2000ms);
    EXPECT_EQ(this->host.previewWindow(), std::nullopt);
    if constexpr (std::is_same_v<TypeParam, UnderstandHost>) {
        UnderstandPlaybackController& tab = this->host.tab();
        const ScripturePassage& mark = this->host.shown();
        EXPECT_TRUE(tab.scriptureSelection().selectionFor(mark))
            << "the selection stays to play again";

        // A verse inside the selection only clears it; a seek moves and keeps the pause.
        this->run(tab.scripture().navigateToVerse(mark, 2));
        EXPECT_FALSE(tab.scriptureSelection().selection());
        EXPECT_EQ(this->host.position(), 2000ms);
        this->run(tab.scripture().seekRelative(mark, 5));
        EXPECT_EQ(this->host.position(), 7000ms) << "clamped to the passage";
        EXPECT_EQ(this->host.state(), PlayerState::paused);

        tab.scriptureSelection().selectTimeRange(mark, 5000, 4920);
        EXPECT_FALSE(tab.scriptureSelection().selection()) << "80 ms is too short to hear";
        // The bounds come in reverse and are put in order. The window carries -1 where a picked
        // range carries the index of its first verse.
        tab.scriptureSelection().selectTimeRange(mark, 5000, 2000);
        EXPECT_EQ(tab.scriptureSelection().selection()->window, (VerseWindow{-1, 2000, 5000}));
    }
}

TYPED_TEST(PassageHostTest, ASpeedChangeAfterASeekKeepsThePlaceInTheVerse) {
    // Both speed tests share one fixture helper, and the flag tells it whether a seek comes before
    // the speed change.
    this->changeSpeedWhilePaused(true);
}

TYPED_TEST(PassageHostTest, ASpeedChangeWhereReadingPausedKeepsThePlaceInTheVerse) {
    this->changeSpeedWhilePaused(false);
}

} // namespace
} // namespace orvel::test
