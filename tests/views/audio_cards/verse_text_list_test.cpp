/*
 * Checks how verse texts are chosen, shown, copied, measured and scrolled as playback moves on.
 * VerseTextList takes markers and a position and keeps the playing verse in sight, while the
 * VerseTextView inside it holds the text and answers heightForWidth for a layout. Several tests
 * compare a view that has been through changes with a fresh one given the same entries, so a
 * height left over from an earlier state shows up as a difference. The tests on very long takes
 * put a time limit on the same calls.
 */
#include "support/test_environment.h"
#include "support/thread_clock.h"
#include "support/ui/selectable_text.h"
#include "support/ui/test_window.h"
#include "utils/literals.h"
#include "views/audio_cards/verse_text_list.h"
#include "views/audio_cards/verse_text_view.h"
#include "views/kit/layout/scroll_column.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

namespace orvel {
namespace {

TEST(VerseTextList, TheActiveEntryIsTheLatestReached) {
    const QList<TranslationVerseMarker> entries{
        {.positionMs = 5000}, {.positionMs = 2000}, {.positionMs = 5000}, {.positionMs = 2000}};
    // The entries are unsorted and share positions. Before 0 none is active; at 0, though nothing
    // is reached yet, the first of the earliest entries is, index 1. At 2000 the later of the two
    // equals wins, index 3, and at 9000 likewise index 2.
    const std::pair<qint64, std::optional<int>> cases[] = {{-1, {}}, {0, 1}, {2000, 3}, {9000, 2}};
    for (const auto& [positionMs, active] : cases) {
        EXPECT_EQ(activeVerseTextIndex(entries, positionMs), active) << positionMs;
    }
}

TEST(VerseTextList, TakesNoRoomWithoutTextsAndCopiesAcrossVerses) {
    test::TestWindow window;
    auto* list = new VerseTextList;
    list->setMarkers({{.verseStart = 1}});
    window.show(boxed(column({list})));
    EXPECT_EQ(list->height(), 0);

    // Verse 2 has neither text and so gives no line. The others give the back translation before
    // the transcription, each line led by its verse label, and the tags stay as literal
    // characters.
    list->setMarkers(
        {{.verseStart = 1, .backTranslation = u"<b>One</b>\nmore"_s, .transcription = u"Un"_s},
         {.verseStart = 2},
         {.verseStart = 3, .verseEnd = 4, .transcription = u"Trois"_s}});
    auto& text = window.find<VerseTextView>();
    text.selectAll();
    text.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"1 <b>One</b>\nmore\n1 Un\n3–4 Trois"_s);
    // Shown, the range is set apart: before a verse written right to left it would read "4–3".
    EXPECT_TRUE(text.toPlainText().contains(u"\u20683–4\u2069 Trois"_s));
}

// Texts come from other installs: an override, closed or left open, turns no verse around.
TEST(VerseTextList, ShowsTextsFromElsewhereWithoutTheirOverrides) {
    // The first text closes its override with U+202C, while the second leaves an override and an
    // isolate open. All of these marks go, and the letters stay in their stored order.
    VerseTextView view(Qt::blue);
    view.setEntries({{.verseStart = 1,
                      .backTranslation = u"\u202Eenola\u202C here"_s,
                      .transcription = u"\u202Dsoul\u2067 \u0634"_s},
                     {.verseStart = 2, .backTranslation = u"\u202Eevil"_s}});
    EXPECT_EQ(view.document()->toPlainText().split(u'\n'),
              QStringList({u"1 enola here"_s, u"1 soul \u0634"_s, u"2 evil"_s}));
}

TEST(VerseTextList, MeasuresItsTextAtEachWidthThatALayoutTries) {
    const auto markers = [](int count) {
        QList<TranslationVerseMarker> entries;
        for (int verse = 1; verse <= count; ++verse) {
            entries.append({.verseStart = verse,
                            .backTranslation = u"A verse as the team told it again in words of "
                                               u"their own, for a visitor to follow"_s});
        }
        return entries;
    };
    // A view that has measured nothing before is the reference for the reused one below.
    const auto freshHeight = [&](int count, int width) {
        VerseTextView view(Qt::blue);
        view.setEntries(markers(count));
        return view.heightForWidth(width);
    };
    VerseTextView view(Qt::blue);
    // Going from 6 entries to 2 in the same view shows that heights measured for the old texts do
    // not outlive setEntries.
    for (const int count : {6, 2}) {
        view.setEntries(markers(count));
        // More widths than are kept, asked in turn, as a card's layout does.
        for (int round = 0; round < 2; ++round) {
            for (const int width : {640, 320, 200, 480, 1000}) {
                EXPECT_EQ(view.heightForWidth(width), freshHeight(count, width))
                    << count << " at " << width;
            }
        }
    }
    // Heights must really differ by width and by count, or the comparisons above would hold for a
    // constant.
    EXPECT_GT(freshHeight(6, 320), freshHeight(6, 640));
    EXPECT_GT(freshHeight(6, 320), freshHeight(2, 320));
}

TEST(VerseTextList, ShowsAllItsLinesAsItsTextWidthDirectionAndPlayingVerseChange) {
    test::TestWindow window;
    auto* view = new VerseTextView(Qt::blue);
    QWidget& host = window.show(boxed(column({.align = Align::Start}, {view})));
    // Counts on through both callbacks, so each change of text or direction also moves the playing
    // verse; the modulo keeps it within the entries. Each text therefore needs at least one
    // sentence, and a text must be set before a direction.
    int playing = 0;
    QList<TranslationVerseMarker> entries;
    test::expectShownWholeThroughChanges(
        window, host, *view,
        {.setText =
             [&](const QString& text) {
                 entries.clear();
                 for (const QString& sentence : text.split(u". "_s, Qt::SkipEmptyParts)) {
                     // The size is read before the append, so verses count from 1. The
                     // transcription is the first half of the sentence, which gives the two lines
                     // of a verse different lengths.
                     entries.append({.verseStart = int(entries.size()) + 1,
                                     .backTranslation = sentence,
                                     .transcription = sentence.first(sentence.size() / 2)});
                 }
                 view->setEntries(entries);
                 // The playing verse is set in a heavier weight, which can take another line.
                 view->setActive(playing++ % int(entries.size()));
             },
         .setDirection =
             [&](Qt::LayoutDirection way) {
                 view->setLayoutDirection(way);
                 view->setActive(playing++ % int(entries.size()));
             }});
}

TEST(VerseTextList, TakesInTheVersesOfAVeryLongTakeWithoutHoldingTheWindow) {
    QList<TranslationVerseMarker> entries;
    for (int verse = 1; verse <= 10'000; ++verse) {
        entries.append({.verseStart = verse, .backTranslation = u"b"_s, .transcription = u"t"_s});
    }
    VerseTextView view(Qt::blue);
    // Started after the entries are built, so that the limit covers setEntries alone.
    const test::ThreadClock took;
    view.setEntries(entries);
    // Styling each verse's lines by walking all the lines took several times as long.
    EXPECT_LT(took.elapsed(), 3000);
    // Indices count from 0, so this is verse 10,000, whose two lines must still end the text once
    // it is active.
    view.setActive(9'999);
    const QString last = entries.last().label();
    EXPECT_TRUE(view.document()->toPlainText().endsWith(last + u" b\n"_s + last + u" t"_s));
}

TEST(VerseTextList, CentresEachNewVerseOnce) {
    QList<TranslationVerseMarker> markers;
    for (int verse = 0; verse < 40; ++verse) {
        markers.append(
            {.verseStart = verse + 1, .positionMs = verse * 1000, .transcription = u"Text"_s});
    }
    test::TestWindow window;
    auto* list = new VerseTextList({.maxHeight = 200});
    list->setMarkers(markers);
    window.show(boxed(column({list})));
    EXPECT_EQ(list->height(), 200);

    list->setPositionMs(20'000);
    const auto& text = window.find<VerseTextView>();
    // Entry 20 starts at 20,000 ms, and its middle must stand at half of the list's 200 pixels.
    EXPECT_NEAR(text.mapTo(list, text.entryRect(20).center()).y(), 100, 1);

    // Scrolls away by hand while verse 20 plays. At 20,500 ms the same verse is still playing, as
    // the next starts at 21,000, so the list must leave the reader's place alone.
    QScrollBar* bar = window.find<ScrollColumn>().verticalScrollBar();
    bar->setValue(0);
    list->setPositionMs(20'500);
    EXPECT_EQ(bar->value(), 0);
}

TEST(VerseTextList, FollowsThePlayingVerseOfAVeryLongTakeWithoutHoldingTheWindow) {
    QList<TranslationVerseMarker> entries;
    for (int verse = 1; verse <= 10'000; ++verse) {
        entries.append({.verseStart = verse,
                        .backTranslation = u"A verse as the team told it again"_s,
                        .transcription = u"Un verset comme l'équipe l'a dit"_s});
    }
    VerseTextView view(Qt::blue);
    view.setEntries(entries);
    // The first layout at each width is done before the clock starts; only the changes of verse
    // are timed.
    for (const int width : {320, 640}) {
        EXPECT_GT(view.heightForWidth(width), 0);
    }
    // Each verse that starts playing restyles two verses, and a card's layout asks again for both
    // of its widths: laying the whole text out anew each time took seconds a verse.
    const test::ThreadClock took;
    for (int verse = 5'000; verse < 5'010; ++verse) {
        view.setActive(verse);
        for (const int width : {320, 640}) {
            EXPECT_GT(view.heightForWidth(width), 0);
        }
    }
    EXPECT_LT(took.elapsed(), 3000);

    // The last verse set in the loop is 5,009. A fresh view with that verse active must have the
    // same heights, so the quick updates may not drift from a full layout.
    VerseTextView fresh(Qt::blue);
    fresh.setEntries(entries);
    fresh.setActive(5'009);
    for (const int width : {320, 640}) {
        EXPECT_EQ(view.heightForWidth(width), fresh.heightForWidth(width)) << width;
    }
}

TEST(VerseTextList, ShowsTheStartOfAVerseTextOfAnySizeWithoutHoldingTheWindow) {
    QString huge;
    // Five characters a turn, so it stops at exactly 2,000,000, or 400,000 words.
    while (huge.size() < 2'000'000) {
        huge += u"word "_s;
    }
    const QList<TranslationVerseMarker> entries{
        {.verseStart = 1, .backTranslation = huge, .transcription = u"Un"_s},
        {.verseStart = 2, .backTranslation = u"Two"_s}};
    VerseTextView view(Qt::blue);
    const test::ThreadClock took;
    view.setEntries(entries);
    // Makes the huge verse active and then inactive again, so its text is restyled both ways
    // within the time limit.
    for (const std::optional<int> active : {std::optional(0), std::optional(1)}) {
        view.setActive(active);
        for (const int width : {320, 640}) {
            EXPECT_GT(view.heightForWidth(width), 0);
        }
    }
    // Each layout of the whole text took half a second.
    EXPECT_LT(took.elapsed(), 1000);
    const QStringList lines = view.document()->toPlainText().split(u'\n');
    // Two lines for verse 1 and one for verse 2. Only the huge line is cut short, ending in an
    // ellipsis; the short texts after it stay whole.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(u"1 word word"_s));
    EXPECT_TRUE(lines[0].endsWith(u'…'));
    EXPECT_LT(lines[0].size(), 100'000);
    EXPECT_EQ(lines.mid(1), QStringList({u"1 Un"_s, u"2 Two"_s}));
}

} // namespace
} // namespace orvel
