/*
 * Checks how a take card shows the texts of its verses: the full list when expanded, and lines for
 * the verse being heard. The tests hand over a take with setTake and then a position with
 * setPosition, which picks the heard verse from the markers. What was set while the card was
 * collapsed has to show once it is expanded. The later tests read the labels' texts, measure
 * cursor places or look at drawn pixels, because the order and side of mixed scripts cannot be
 * told from the strings alone.
 */
#include "screens/translate/take_card_texts.h"
#include "support/ui/text_line.h"
#include "utils/literals.h"
#include "views/audio_cards/verse_text_list.h"
#include "views/audio_cards/verse_text_view.h"
#include "views/kit/controls/label.h"

#include <QImage>
#include <QLayout>
#include <gtest/gtest.h>

namespace orvel {
namespace {

// Verse n starts at n seconds and sits at index n - 1. Only the last transcription differs between
// takes, so the end of the laid out text tells which take is shown.
TranslationRecording longTake(const QString& lastText) {
    TranslationRecording take;
    for (int verse = 1; verse <= 10'000; ++verse) {
        take.verseMarkers.append({.verseStart = verse,
                                  .positionMs = verse * 1000,
                                  .backTranslation = u"A verse as the team told it again"_s,
                                  .transcription = u"Un verset comme l'équipe l'a dit"_s});
    }
    take.verseMarkers.last().transcription = lastText;
    return take;
}

TEST(TakeCardTexts, LeavesTheTextsOfALongTakeUnlaidWhileCollapsed) {
    const TranslationRecording takes[] = {longTake(u"Un"_s), longTake(u"Deux"_s),
                                          longTake(u"Trois"_s)};
    TakeCardTexts texts;
    const auto* list = texts.findChild<VerseTextList*>();
    const auto* view = texts.findChild<VerseTextView*>();
    // As a collapsed card hears of each saved text: its list lays out none of them.
    for (const TranslationRecording& take : takes) {
        texts.setTake(take);
        // 9,999,500 ms falls between verse 9,999, which starts at 9,999,000 ms, and verse 10,000.
        // The heard verse is therefore at index 9,998, as checked after expanding.
        texts.setPosition(9'999'500);
    }
    EXPECT_TRUE(view->document()->isEmpty());

    texts.setExpanded(true);
    EXPECT_TRUE(view->toPlainText().endsWith(u" Trois"_s));
    EXPECT_EQ(list->activeIndex(), 9'998);

    // A take and a position changed while collapsed must replace what the earlier expansion laid
    // out, and a position of std::nullopt must leave no verse active.
    texts.setExpanded(false);
    texts.setTake(takes[0]);
    texts.setPosition(std::nullopt);
    texts.setExpanded(true);
    EXPECT_TRUE(view->toPlainText().endsWith(u" Un"_s));
    EXPECT_EQ(list->activeIndex(), std::nullopt);
}

// A take's texts come from other installs too, of any size: no override of them turns a heard
// verse around.
TEST(TakeCardTexts, TheHeardVerseShowsTheStartOfItsTextsWithoutTheirOverrides) {
    TakeCardTexts texts;
    TranslationRecording take;
    take.verseMarkers = {{.verseStart = 16,
                          .backTranslation = u"\u202Edevol\u202C God"_s,
                          .transcription = u"\u2067\u202Elive"_s}};
    texts.setTake(take);
    texts.setPosition(0);
    QStringList shown;
    for (const Label* line : texts.findChildren<Label*>()) {
        shown.append(line->text());
    }
    // The whole label is compared, so a mark of direction left anywhere in it, the isolate U+2067
    // included, would fail the test.
    EXPECT_TRUE(shown.contains(u"16 devol God"_s)) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(u"16 live"_s)) << shown.join(u'|').toStdString();

    // Nor is more of a text laid out than two lines could show.
    take.verseMarkers[0].backTranslation = u"word "_s.repeated(400'000);
    texts.setTake(take);
    const auto lines = texts.findChildren<Label*>();
    const auto heard = std::ranges::find_if(
        lines, [](const Label* line) { return line->text().startsWith(u"16 word word"_s); });
    ASSERT_NE(heard, lines.end());
    // The text set above has 2,000,000 characters; the label keeps a small part of it and ends in
    // an ellipsis to show the cut.
    EXPECT_LT((*heard)->text().size(), 10'010);
    EXPECT_TRUE((*heard)->text().endsWith(QChar(0x2026)));
}

// A line of Arabic takes the dash of a range of verses before it as its own, and "1–3" would read
// "3–1".
TEST(TakeCardTexts, TheHeardRangeOfVersesKeepsItsOrderBeforeARightToLeftText) {
    TakeCardTexts texts;
    TranslationRecording take;
    take.verseMarkers = {{.verseStart = 1,
                          .verseEnd = 3,
                          .backTranslation = u"In the beginning"_s,
                          .transcription = u"\u0641\u064A \u0627\u0644\u0628\u062F\u0621"_s}};
    texts.setTake(take);
    texts.setPosition(0);
    qsizetype checked = 0;
    for (const Label* line : texts.findChildren<Label*>()) {
        const QString text = line->text();
        // Neither text holds a digit, so a label with both a 1 and a 3 is one that shows the
        // range.
        const qsizetype first = text.indexOf(u'1');
        const qsizetype last = text.indexOf(u'3');
        if (first < 0 || last < 0) {
            continue;
        }
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            // Measured within the range: where it meets the text, a cursor has two places.
            EXPECT_LT(test::cursorXOnLine(text, first + 1, direction),
                      test::cursorXOnLine(text, last, direction))
                << text.toStdString();
        }
        ++checked;
    }
    // Without this count the test would pass when no label showed the range. One line is due for
    // the back translation and one for the transcription.
    EXPECT_EQ(checked, 2);
}

/// Whether the text of the line that shows `text` stands at the left of the card.
bool standsAtLeft(const TakeCardTexts& texts, const QString& text) {
    for (Label* line : texts.findChildren<Label*>()) {
        if (line->isVisible() && line->text().endsWith(text)) {
            // Finds the side from the drawn pixels: the opaque, dark ones count as ink, and first
            // and last close in on its leftmost and rightmost columns. They start crossed, so a
            // line with no ink fails the check below.
            const QImage image = line->grab().toImage();
            int first = image.width();
            int last = -1;
            for (int x = 0; x < image.width(); ++x) {
                for (int y = 0; y < image.height(); ++y) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (pixel.alpha() > 128 && pixel.lightness() < 200) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
                }
            }
            EXPECT_LT(first, last) << text.toStdString();
            // Compares the empty space on both sides. With ink from column 10 to 200 in an image
            // 600 wide, 10 is less than 399, so the text stands at the left.
            return first < image.width() - 1 - last;
        }
    }
    ADD_FAILURE() << "no line shows " << text.toStdString();
    return false;
}

TEST(TakeCardTexts, TheHeardVersesLinesStandWhereItsBackTranslationStarts) {
    const QString english = u"God loved"_s;
    const QString arabic = u"\u0644\u0623\u0646\u0647 \u0644\u0645"_s;
    // The back translation sets the side for both lines, and the transcription decides only where
    // there is none.
    const struct {
        QString backTranslation;
        QString transcription;
        bool atLeft;
    } cases[] = {
        {english, arabic, true},
        {arabic, english, false},
        {{}, arabic, false},
        {{}, english, true},
    };
    // The lines follow the texts, not the interface, which may read either way.
    for (const auto& c : cases) {
        for (const Qt::LayoutDirection interface : {Qt::LeftToRight, Qt::RightToLeft}) {
            TakeCardTexts texts;
            texts.setLayoutDirection(interface);
            TranslationRecording take;
            take.verseMarkers = {{.verseStart = 16,
                                  .backTranslation = c.backTranslation,
                                  .transcription = c.transcription}};
            texts.setTake(take);
            texts.setPosition(0);
            // The card is much wider than these short texts, so the space beside them shows
            // clearly which side they keep to. The height is asked for after the position is set,
            // when the lines have their texts.
            texts.resize(600, texts.sizeHint().height());
            texts.show();
            // Applies the layout now, since the lines are grabbed without the event loop running
            // in between.
            texts.layout()->activate();
            for (const QString& text : {c.backTranslation, c.transcription}) {
                // Every string ends with an empty one, so an empty text would match whichever
                // visible line came first.
                if (!text.isEmpty()) {
                    EXPECT_EQ(standsAtLeft(texts, text), c.atLeft)
                        << text.toStdString() << interface;
                }
            }
        }
    }
}

} // namespace
} // namespace orvel
