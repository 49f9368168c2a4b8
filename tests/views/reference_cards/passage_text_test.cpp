/*
 * Checks how a scripture card lays out, highlights, scrolls and copies its passage. A passage
 * without paragraph lines is shown by ScripturePlainText or PassageVerseList, a paragraphed one by
 * UsfmPassageText and UsfmWidget. Many tests give a ScriptureCard its content, actions and state,
 * settle the window and then move setPosition, which decides the verse being heard; others drive
 * the text views directly. The whole-book tests lay out 2500 verses before the clock starts, so
 * that their limits measure playback and not the first layout.
 */
#include "support/thread_clock.h"
#include "support/ui/selectable_text.h"
#include "support/ui/test_window.h"
#include "utils/clock.h"
#include "utils/literals.h"
#include "views/reference_cards/passage_text.h"
#include "views/reference_cards/scripture_card.h"
#include "views/reference_cards/shown_buttons.h"
#include "views/reference_cards/usfm_passage_text.h"
#include "views/scripture_text/usfm_widget.h"

#include "support/waiting.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/theme/motion.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

/// An older passage without paragraphs, with verses ten seconds apart.
ScripturePassage plainPassage(int verses, int wordsPerVerse) {
    ScripturePassage passage{.translation = u"bsb"_s};
    for (int verse = 1; verse <= verses; ++verse) {
        // Verse n starts at (n - 1) * 10,000 ms: 75 s falls in verse 8, which runs from 70 s to 80
        // s, and verse 2500 starts at 24,990 s. The tests choose their positions and durations by
        // this.
        passage.verseMarkers.append(
            {verse, (verse - 1) * 10'000,
             QString::number(verse) + u" And so on, "_s.repeated(wordsPerVerse)});
        // The whole text is the markers' texts with a line break after each, the last one
        // included, so both hold the same lines in the same order.
        passage.text += passage.verseMarkers.last().text + u'\n';
    }
    return passage;
}

class PassageTexts : public testing::Test {
protected:
    test::TestWindow w;
    SystemClock clock;
};

TEST_F(PassageTexts, APlainPassageScrollsItsPlayingVerseIntoViewByRows) {
    ScripturePassage passage = plainPassage(12, 40);
    passage.reference = u"Mark 1:1–12"_s;
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = passage});
    card.setActions({.onToggleExpanded = [] {}});
    const ScriptureCardState playing{.isActive = true,
                                     .isPlaying = true,
                                     .duration = 120s,
                                     .isExpanded = true,
                                     .showText = true};
    card.setState(playing);
    w.settle();
    auto& scroll = *card.findChild<ScrollColumn*>();
    const int extent = scroll.verticalScrollBar()->maximum();
    // A scroll bar clamps its value to its maximum. The positions awaited below are the verse's
    // index times 48, so 336 and 384, and with a shorter extent the second could not be reached.
    ASSERT_GT(extent, 8 * 48);

    // Far away, the eighth verse (index 7) is jumped to; a near one is reached in a short glide.
    card.setPosition(75s);
    EXPECT_TRUE(test::waitUntil([&] { return scroll.verticalScrollBar()->value() == 7 * 48; }));
    // 85 s lies in verse 9, which has index 8: the very next row, and so the near case.
    card.setPosition(85s);
    EXPECT_TRUE(test::waitUntil([&] { return scroll.verticalScrollBar()->value() == 8 * 48; }));
}

TEST_F(PassageTexts, APlainPassageHighlightsTheHeardVerseWhateverBreaksItsVersesHold) {
    PassageVerseList& list = w.show(new PassageVerseList(colors::scriptureAccent, false));
    list.setVerses({{1, 0, u"1 One\r\nline\u2029more"_s},
                    {2, 4000, u"2 Two\uFDD0framed\uFDD1"_s},
                    {3, 8000, u"3 Three."_s}},
                   Qt::LeftToRight);
    // Each verse has to stay one block. If the breaks in verse 1 or the frame marks in verse 2
    // opened blocks of their own, index 2 would no longer point to the third verse.
    EXPECT_EQ(list.document()->blockCount(), 3);
    // The argument is an index from 0 and not a verse number, so 2 means "3 Three.".
    list.setActiveVerse(2);
    const auto weightOf = [&](const QString& words) {
        return list.document()->find(words).charFormat().fontWeight();
    };
    EXPECT_EQ(weightOf(u"Three"_s), QFont::DemiBold);
    EXPECT_EQ(weightOf(u"framed"_s), QFont::Normal);
    list.selectAll();
    list.copy();
    // CR LF comes out as one line break, and so does each frame mark. That is why two breaks
    // follow "framed": one for the closing mark and one for the end of the verse.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              u"1 One\nline\nmore\n2 Two\nframed\n\n3 Three."_s);
}

TEST_F(PassageTexts, APlainPassageWithOtherTimesForTheSameVersesHighlightsOnlyTheHeardOne) {
    PassageVerseList& list = w.show(new PassageVerseList(colors::scriptureAccent, false));
    QList<VerseMarker> verses{
        {1, 0, u"1 One."_s}, {2, 4000, u"2 Two."_s}, {3, 8000, u"3 Three."_s}};
    list.setVerses(verses, Qt::LeftToRight);
    list.setActiveVerse(1);
    // Only a start time changes and the words stay the same. Verse 2 is bold at this point, and
    // its weight must not linger once the new list is in and verse 3 is heard.
    verses[2].offsetMs = 9000;
    list.setVerses(verses, Qt::LeftToRight);
    list.setActiveVerse(2);
    EXPECT_EQ(list.document()->find(u"Two"_s).charFormat().fontWeight(), QFont::Normal);
    EXPECT_EQ(list.document()->find(u"Three"_s).charFormat().fontWeight(), QFont::DemiBold);
}

TEST_F(PassageTexts, APlainPassageIsLaidOutOnceWhileItPlaysWhateverItsLineEnds) {
    ScripturePassage passage = plainPassage(3, 4);
    // The document keeps CR LF as a plain block end, so its text reads back different from
    // passage.text. Comparing the two to decide whether the passage changed would lay it out again
    // at every tick.
    passage.text.replace(u'\n', u"\r\n"_s);
    // With the markers' texts empty, passage.text is the only wording left to show, and
    // ScripturePlainText shows it.
    for (VerseMarker& verse : passage.verseMarkers) {
        verse.text.clear();
    }
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = passage});
    card.setActions({.onToggleExpanded = [] {}});
    card.setState({.isActive = true, .isPlaying = true, .duration = 30s, .isExpanded = true});
    w.settle();
    auto& text = *card.findChild<ScripturePlainText*>();
    ASSERT_TRUE(text.isVisible());
    // The revision rises with each change to the document, formats included. The positions 1 s and
    // 2 s lie in verse 1 and 12 s in verse 2, so even a change of verse has to leave this text
    // untouched.
    const int revision = text.document()->revision();
    for (const auto position : {1s, 2s, 12s}) {
        card.setPosition(position);
    }
    EXPECT_EQ(text.document()->revision(), revision);

    // The words are the same as before, so the direction alone has to be enough for the view to
    // take the new content.
    card.setContent({.passage = passage, .textDirection = Qt::RightToLeft});
    EXPECT_EQ(text.layoutDirection(), Qt::RightToLeft);
}

TEST_F(PassageTexts, APlainPassageMovesItsHighlightFromVerseToVerseGently) {
    PassageVerseList& list = w.show(new PassageVerseList(colors::scriptureAccent, false));
    // The fade is what is tested here, so motion is switched on for this window.
    setMotionEnabled(*list.window(), true);
    list.setVerses({{1, 0, u"1 One."_s}, {2, 4000, u"2 Two."_s}, {3, 8000, u"3 Three."_s}},
                   Qt::LeftToRight);
    list.setActiveVerse(0);
    ASSERT_TRUE(test::waitUntil([&] { return list.highlightOf(0) == 1; }));
    list.setActiveVerse(1);
    // Read straight after the call, before the fade has had time to run: the old verse must still
    // be mostly shaded and the new one hardly.
    EXPECT_GT(list.highlightOf(0), 0.5) << "the verse left behind fades out";
    EXPECT_LT(list.highlightOf(1), 0.5) << "the verse reached fades in";
    EXPECT_TRUE(
        test::waitUntil([&] { return list.highlightOf(0) == 0 && list.highlightOf(1) == 1; }));
    list.setActiveVerse(2);
    // This cuts short the fade from verse index 1 to 2. Only the rows at 2 and 0 take part in the
    // new fade, so the row at 1 has to drop to 0 at once, or it would keep its shade.
    list.setActiveVerse(0);
    EXPECT_EQ(list.highlightOf(1), 0)
        << "a change that cuts another short leaves no row half shaded";
    EXPECT_TRUE(
        test::waitUntil([&] { return list.highlightOf(2) == 0 && list.highlightOf(0) == 1; }));
}

TEST_F(PassageTexts, APlainPassageOfAWholeBookPlaysWithoutHoldingTheWindow) {
    const ScripturePassage passage = plainPassage(2500, 4);
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = passage});
    card.setActions({.onToggleExpanded = [] {}});
    // The card is first laid out while it is not playing, so the clock below covers only the
    // switch to playing and the first five verses, at 5 s to 45 s.
    card.setState({.duration = 25'000s, .isExpanded = true});
    w.settle();
    const test::ThreadClock took;
    card.setState({.isActive = true, .isPlaying = true, .duration = 25'000s, .isExpanded = true});
    for (int verse = 0; verse < 5; ++verse) {
        card.setPosition(std::chrono::seconds(verse * 10 + 5));
    }
    w.settle();
    // A row of its own for each verse would take half a minute here.
    EXPECT_LT(took.elapsed(), 5000);
    // 2500 verses with a break between each two make 2499 breaks, so one list holds the whole book
    // and nothing was left out to save time.
    EXPECT_EQ(card.findChild<PassageVerseList*>()->toPlainText().count(u'\n'), 2499);
}

// Each tick of playback hands the card its passage again: laid out anew each time, a whole book
// held the window for a fifth of a second at every tick.
TEST_F(PassageTexts, AParagraphedPassageOfAWholeBookFollowsPlaybackInAMoment) {
    constexpr int verses = 2500;
    constexpr int psalm = 19'000'000;
    ScripturePassage passage = plainPassage(verses, 4);
    for (int verse = 1; verse <= verses; ++verse) {
        // The marker's reference and the line's verseKey get the same number, which ties a heard
        // verse to its words. At 15 s the second marker is heard, so the selection has to start at
        // word 0 of 19,000,002.
        passage.verseMarkers[verse - 1].reference = psalm + verse;
        passage.usfmLines.append({.verseKey = psalm + verse,
                                  .format = u"p"_s,
                                  .text = u"And so on and so on, and so forth."_s});
    }
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = passage});
    card.setActions({.onToggleExpanded = [] {}});
    card.setState({.isActive = true, .isPlaying = true, .duration = 25'000s, .isExpanded = true});
    w.settle();
    const test::ThreadClock took;
    // The 50 ticks run from 5.0 s to 9.9 s and so stay within verse 1, where nothing has to
    // change. Only the step to 15 s afterwards moves the highlight.
    for (int tick = 0; tick < 50; ++tick) {
        card.setPosition(std::chrono::milliseconds(5000 + tick * 100));
        w.settle();
    }
    card.setPosition(15s);
    w.settle();
    EXPECT_LT(took.elapsed(), 2000);
    const ScriptureSelectionController& playing = card.findChild<UsfmPassageText*>()->selection();
    EXPECT_EQ(playing.start(), scriptureWordId(psalm + 2, 0)) << "the second verse is heard";
}

TEST_F(PassageTexts, APlainPassageOfAWholeBookMovesFromVerseToVerseInAMoment) {
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = plainPassage(2500, 4)});
    card.setActions({.onToggleExpanded = [] {}});
    card.setState({.isActive = true, .isPlaying = true, .duration = 25'000s, .isExpanded = true});
    // The first verse is highlighted before the clock starts, so that only moves from one verse to
    // the next are measured.
    card.setPosition(5s);
    w.settle();
    const test::ThreadClock took;
    constexpr int changes = 10;
    // The positions run from 15 s to 105 s, so each step enters a new verse, from the 2nd to the
    // 11th. Settling inside the loop makes each move do its work by itself; otherwise several
    // could be merged into one.
    for (int verse = 1; verse <= changes; ++verse) {
        card.setPosition(std::chrono::seconds(verse * 10 + 5));
        w.settle();
    }
    RecordProperty("msPerVerse", QString::number(took.elapsed() / changes).toStdString());
    // Laying the whole book out again took about half a second for each verse here.
    EXPECT_LT(took.elapsed(), changes * 100);
}

TEST_F(PassageTexts, APlainPassageLaysEveryLineOutInTheEditionsDirection) {
    // A line may well start with a word in other letters, such as a name.
    const QList<VerseMarker> verses = {{1, 0, u"1 Jesus \u0628\u0643\u0649"_s},
                                       {2, 1000, u"2 \u0627\u0644\u0644\u0647 Elohim"_s}};
    // A block whose format sets no direction takes it from its own words. Left to that, the first
    // line would run left to right and the second right to left, so equal entries show that the
    // direction was set on both.
    const auto directions = [](const QTextDocument& document) {
        QList<Qt::LayoutDirection> each;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            each.append(block.textDirection());
        }
        return each;
    };
    auto* plain = new ScripturePlainText(false);
    auto* list = new PassageVerseList(colors::scriptureAccent, false);
    w.show(boxed(column({plain, list})));
    // The same words are handed over three times, so the direction alone has to bring about the
    // change, both ways.
    for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight, Qt::RightToLeft}) {
        plain->setPassageText(verses[0].text + u'\n' + verses[1].text, direction);
        list->setVerses(verses, direction);
        // Highlighting changes formats too, and must not take the direction away from the line.
        list->setActiveVerse(1);
        const QList<Qt::LayoutDirection> expected(2, direction);
        EXPECT_EQ(directions(*plain->document()), expected) << direction;
        EXPECT_EQ(directions(*list->document()), expected) << direction;
    }
}

TEST_F(PassageTexts, APlainPassageKeepsNoHistoryOfTheLooksItTakesAsItPlays) {
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = plainPassage(200, 4)});
    card.setActions({.onToggleExpanded = [] {}});
    card.setState({.duration = 2'000s, .isExpanded = true});
    w.settle();
    card.setState({.isActive = true, .isPlaying = true, .duration = 2'000s, .isExpanded = true});
    // The positions run from 5 s to 1,995 s, one in each verse, so the highlight moves at every
    // step. In a document with undo switched on, each move would be recorded.
    for (int verse = 0; verse < 200; ++verse) {
        card.setPosition(std::chrono::seconds(verse * 10 + 5));
    }
    w.settle();
    // Nobody undoes a look of a text that cannot be edited: a history of them grows all along.
    for (const auto* text : card.findChildren<ScripturePlainText*>()) {
        EXPECT_EQ(text->document()->availableUndoSteps(), 0) << text->metaObject()->className();
    }
}

/// A numbered verse for each sentence of `text`.
QList<VerseMarker> versesOf(const QString& text) {
    // The text must hold at least one sentence, since the callers take a remainder by the size of
    // this list. "One. Two." gives "1 One" at 1000 ms and "2 Two." at 2000 ms: the separator is
    // dropped, and the last full stop stays.
    QList<VerseMarker> verses;
    for (const QString& sentence : text.split(u". "_s, Qt::SkipEmptyParts)) {
        const int verse = int(verses.size()) + 1;
        verses.append({verse, verse * 1000, QString::number(verse) + u' ' + sentence});
    }
    return verses;
}

TEST_F(PassageTexts, APassageTextShowsAllItsLinesAsItsTextWidthDirectionAndHeardVerseChange) {
    {
        auto* text = new ScripturePlainText(false);
        QWidget& host = w.show(boxed(column({.align = Align::Start}, {text})));
        test::expectShownWholeThroughChanges(
            w, host, *text,
            {.setText =
                 [text](const QString& words) {
                     // Each callback changes one thing and hands back the other as the view now
                     // has it, so a failure belongs to that one change.
                     text->setPassageText(words, text->layoutDirection());
                 },
             .setDirection =
                 [text](Qt::LayoutDirection way) {
                     text->setPassageText(text->toPlainText(), way);
                 }});
    }
    auto* list = new PassageVerseList(colors::scriptureAccent, false);
    QWidget& host = w.show(boxed(column({.align = Align::Start}, {list})));
    // setVerses takes verses and direction together, so both are kept here for the callback that
    // changes only the other one.
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QList<VerseMarker> verses;
    int heard = 0;
    test::expectShownWholeThroughChanges(
        w, host, *list,
        {.setText =
             [&](const QString& words) {
                 verses = versesOf(words);
                 list->setVerses(verses, direction);
                 // The heard verse is set in bold, which can take another line.
                 list->setActiveVerse(heard++ % int(verses.size()));
             },
         .setDirection =
             [&](Qt::LayoutDirection way) {
                 direction = way;
                 list->setVerses(verses, direction);
                 // The count goes on through both callbacks, so the bold wanders over the verses:
                 // with three of them the indexes are 0, 1, 2 and 0 again.
                 list->setActiveVerse(heard++ % int(verses.size()));
             }});
}

TEST_F(PassageTexts, AFillingPassageGivesItsTextTheCardsWholeHeight) {
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    const ScripturePassage passage{
        .translation = u"bsb"_s, .reference = u"Mark 1:1"_s, .text = u"1 The beginning."_s};
    card.setActions({.onToggleExpanded = [] {}});
    card.setState({.isExpanded = true, .showText = true});
    card.setContent({.passage = passage, .fillHeight = true});
    card.resize(600, 900);
    w.settle();
    auto& scroll = *card.findChild<ScrollColumn*>();
    // The next check needs a tall card: at a height below 200 its limit would be negative, and a
    // text area of any height would pass.
    ASSERT_GT(card.height(), 500);
    EXPECT_GT(scroll.height(), card.height() - 200);

    // The same passage without fillHeight: the text area has to shrink back to what one short line
    // needs, although the card was tall a moment ago.
    card.setContent({.passage = passage});
    w.settle();
    EXPECT_LE(scroll.height(), 200);
}

/// One verse of 300 characters whose last space before the 240th lies at 199.
ScripturePassage longVerse() {
    // Words 0 to 39 are "abcd" and word 40 is the run of 100 x. The number "1 " stands only in the
    // passage's text and not in the paragraph line, so a copy shows which of the two it was taken
    // from.
    const QString words = u"abcd "_s.repeated(40) + u"x"_s.repeated(100);
    return {.translation = u"ofa"_s,
            .reference = u"John 1:1"_s,
            .text = u"1 "_s + words,
            .verseMarkers = {{1, 0, {}, 43001001}},
            .usfmLines = {{.verseKey = 43001001, .format = u"p"_s, .text = words}}};
}

TEST_F(PassageTexts, CopiesOfAppOnlyWordsAreCutShortAndSaySo) {
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    // The restriction comes with the translation's info and not with the passage; without it the
    // same verse is copied whole.
    card.setContent({.passage = longVerse(),
                     .translationInfo = BibleTranslationInfo{.usageRestriction = u"appOnly"_s}});
    card.setActions({.onToggleExpanded = [] {}});
    card.setState({.isExpanded = true});
    w.settle();
    auto& view = w.find<UsfmWidget>();
    w.click(view, view.wordRect(scriptureWordId(43001001, 0))->center());
    // The second tap extends the choice from the first word to the last, so all 300 characters are
    // selected.
    w.click(view, view.wordRect(scriptureWordId(43001001, 40))->center());
    w.settle();
    EXPECT_TRUE(test::showsButton(card, w.l10n().copyButton()));

    card.findChild<UsfmPassageText*>()->copySelection();
    // The cut goes back to the last space, at 199, and so keeps the 40 whole words. A cut at 240
    // sharp would have added 40 of the x.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"abcd "_s.repeated(40).trimmed());
    EXPECT_EQ(w.snackBarText(), w.l10n().copySpanLimited());
    w.settle();
    // The button goes once the words are copied, as the copy ends the selection.
    EXPECT_FALSE(test::showsButton(card, w.l10n().copyButton()));

    // Nothing selects all of it.
    card.findChild<UsfmPassageText*>()->selectAll();
    EXPECT_FALSE(card.findChild<UsfmPassageText*>()->selection().hasSelection());
}

TEST_F(PassageTexts, SelectingAllCopiesThePassageAsItIsWritten) {
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = longVerse()});
    card.setState({.isExpanded = true});
    w.settle();
    auto& text = *card.findChild<UsfmPassageText*>();
    text.selectAll();
    text.copySelection();
    // The copy starts with "1 ", which only the passage's own text holds. Its 302 characters are
    // not cut, as no restriction came with the content.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), longVerse().text);
    EXPECT_EQ(w.snackBarText(), w.l10n().copiedToClipboard());

    // While it plays, the verse being heard is highlighted and taps choose nothing.
    card.setState({.isActive = true, .isPlaying = true, .duration = 5s, .isExpanded = true});
    w.settle();
    // The heard verse is highlighted through the same selection that a reader's choice uses.
    // hasSelection alone therefore cannot tell them apart, and hasUserSelection has to.
    EXPECT_TRUE(text.selection().hasSelection());
    EXPECT_FALSE(text.hasUserSelection());
    card.setState({.duration = 5s, .isExpanded = true});
    w.settle();
    // The highlight goes with the playback, and the choice made before it does not come back.
    EXPECT_FALSE(text.selection().hasSelection());
}

TEST_F(PassageTexts, AReaderFindsThePassageByItsReferenceAndItsMenuIsNamedSo) {
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = longVerse()});
    card.setState({.isExpanded = true});
    w.settle();
    QAccessibleInterface* text = nullptr;
    // Searches depth first and stops at the first node that offers text; a std::function is used
    // so that the lambda can call itself. A child may be null and is then passed over.
    std::function<void(QAccessibleInterface&)> find = [&](QAccessibleInterface& node) {
        for (int index = 0; index < node.childCount() && !text; ++index) {
            QAccessibleInterface* child = node.child(index);
            if (child && child->textInterface()) {
                text = child;
            } else if (child) {
                find(*child);
            }
        }
    };
    find(*QAccessible::queryAccessibleInterface(&card));
    ASSERT_NE(text, nullptr) << "the passage is in the tree as text";
    EXPECT_EQ(text->role(), QAccessible::StaticText);
    EXPECT_EQ(text->text(QAccessible::Name), u"John 1:1"_s);
    EXPECT_TRUE(text->textInterface()->text(0, 100).contains(u"abcd abcd"_s));

    w.rightClick(w.find<UsfmWidget>());
    ASSERT_TRUE(w.waitFor(w.l10n().selectAll()));
    // The menu is the topmost layer while it is open, and it has to carry the passage's reference
    // as its name.
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(w.window.layers().top())->text(QAccessible::Name),
        u"John 1:1"_s);
}

} // namespace
} // namespace orvel
