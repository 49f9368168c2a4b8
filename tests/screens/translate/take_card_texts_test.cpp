#include "screens/translate/take_card_texts.h"
#include "utils/literals.h"
#include "views/audio_cards/verse_text_list.h"
#include "views/audio_cards/verse_text_view.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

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
        texts.setPosition(9'999'500);
    }
    EXPECT_TRUE(view->document()->isEmpty());

    texts.setExpanded(true);
    EXPECT_TRUE(view->toPlainText().endsWith(u" Trois"_s));
    EXPECT_EQ(list->activeIndex(), 9'998);

    texts.setExpanded(false);
    texts.setTake(takes[0]);
    texts.setPosition(std::nullopt);
    texts.setExpanded(true);
    EXPECT_TRUE(view->toPlainText().endsWith(u" Un"_s));
    EXPECT_EQ(list->activeIndex(), std::nullopt);
}

} // namespace
} // namespace orvel
