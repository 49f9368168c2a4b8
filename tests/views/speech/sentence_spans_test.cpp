#include "views/speech/sentence_spans.h"

#include "models/spoken_text/sentences.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(SentenceSpans, ALinkWorksOnlyWhileItLiesWithinOneSentence) {
    QStringList taps;
    const TextStyle linkStyle = type::bodyMedium.colored(colors::primary);
    const QList<SentenceRichPart> parts{
        SentenceTextPart{u"See "_s, type::bodyMedium.bold()},
        SentenceWidgetPart{u"this"_s, linkStyle, [&] { taps += u"link"_s; }},
        SentenceWidgetPart{u" one. And"_s, linkStyle, [&] { taps += u"cut link"_s; }},
        SentenceTextPart{u" more"_s},
    };
    const auto spans = buildSentenceAwareSpans(
        type::bodyMedium, parts, computeSentences(sentenceRichPlainText(parts)),
        {.activeSentenceIndex = 5,
         .dimInactive = true,
         .highlightColor = colors::amber,
         .sentenceIndexOffset = 5,
         .onTapSentence = [&](int index) { taps += QString::number(index); }});

    const TextStyle dimmed = type::bodyMedium.colored(faded(colors::onSurface, 0.4));
    const std::tuple<QString, TextStyle, QColor> expected[] = {
        {u"See "_s, type::bodyMedium.bold(), colors::amber},
        {u"this"_s, linkStyle, {}},
        {u" one."_s, type::bodyMedium, colors::amber},
        {u" "_s, dimmed, {}},
        {u"And"_s, dimmed, {}},
        {u" more"_s, dimmed, {}},
    };
    ASSERT_EQ(spans.size(), std::ssize(expected));
    for (int index = 0; const SentenceSpan& span : spans) {
        EXPECT_TRUE(std::tuple(span.text, span.style, span.background) == expected[index]) << index;
        ++index;
        if (span.onTap) {
            span.onTap();
        }
    }
    EXPECT_EQ(taps, (QStringList{u"5"_s, u"link"_s, u"6"_s}));
}

} // namespace
} // namespace orvel
