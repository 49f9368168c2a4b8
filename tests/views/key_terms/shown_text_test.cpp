#include "views/key_terms/shown_text.h"

#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(ShownText, CutsALongTextBetweenLettersOnly) {
    const struct {
        QString text;
        qsizetype length;
        QString shown;
    } cases[] = {
        {u"  abcd  "_s, 4, u"abcd"_s},
        {u"abcde"_s, 4, u"abcd…"_s},
        // A letter keeps its mark, and a character its two halves.
        {u"abce\u0301f"_s, 4, u"abc…"_s},
        {u"رَحْمَة"_s, 3, u"رَ…"_s},
        {u"abc😀"_s, 4, u"abc…"_s},
        // A flag is two characters that show as one.
        {u"ab🇳🇬"_s, 4, u"ab…"_s},
        // So is a family, joined of three.
        {u"a👩\u200D👩\u200D👧b"_s, 4, u"a…"_s},
        {u"a👩\u200D👩\u200D👧b"_s, 9, u"a👩\u200D👩\u200D👧…"_s},
        {u"😀b"_s, 1, u"…"_s},
        {u"abc"_s, 0, u"…"_s},
    };
    for (const auto& [text, length, shown] : cases) {
        EXPECT_EQ(shownText(text, length), shown) << text.toStdString();
    }
}

} // namespace
} // namespace orvel
