/*
 * Checks how runs of text and links are cut into spans at sentence ends, and which style,
 * highlight and tap a span gets. Both tests join the parts into one plain text, compute the
 * sentences from it and pass parts and sentences to buildSentenceAwareSpans. Sentence positions
 * thus refer to the joined text, so both calls must get the same parts.
 */
#include "views/speech/sentence_spans.h"

#include "models/spoken_text/sentences.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(SentenceSpans, ALinkWorksOnlyWhileItLiesWithinOneSentence) {
    QStringList taps;
    const TextStyle linkStyle = type::bodyMedium.colored(colors::primary);
    // The joined text is "See this one. And more". The link "this" lies within the first sentence,
    // while " one. And" crosses into the second and loses its link style and its tap.
    const QList<SentenceRichPart> parts{
        SentenceTextPart{u"See "_s, type::bodyMedium.bold()},
        SentenceWidgetPart{u"this"_s, linkStyle, [&] { taps += u"link"_s; }},
        SentenceWidgetPart{u" one. And"_s, linkStyle, [&] { taps += u"cut link"_s; }},
        SentenceTextPart{u" more"_s},
    };
    // With an offset of 5 the first sentence has index 5 and is the active one; the second has 6.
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
    // A wrong count must end the test here, as the loop uses the span's index to read expected.
    ASSERT_EQ(spans.size(), std::ssize(expected));
    for (int index = 0; const SentenceSpan& span : spans) {
        EXPECT_TRUE(std::tuple(span.text, span.style, span.background) == expected[index]) << index;
        ++index;
        if (span.onTap) {
            span.onTap();
        }
    }
    // Six spans yield three taps: "See " reports its sentence, "this" runs its link, and one span
    // of the second sentence reports 6.
    EXPECT_EQ(taps, (QStringList{u"5"_s, u"link"_s, u"6"_s}));
}

TEST(SentenceSpans, CutsEveryShapeOfRunsAtItsSentences) {
    // The spans' texts, the highlighted one's in brackets.
    const struct {
        const char* shape;
        QStringList runs;
        int active;
        QStringList spans;
    } cases[] = {
        {"a sentence across runs",
         {u"One. Tw"_s, u"o. Three."_s},
         1,
         {u"One."_s, u" "_s, u"[Tw]"_s, u"[o.]"_s, u" "_s, u"Three."_s}},
        {"empty runs", {{}, u"One."_s, {}, u" Two."_s, {}}, 0, {u"[One.]"_s, u" "_s, u"Two."_s}},
        {"a run across sentence ends",
         {u"One. Two. Three."_s},
         2,
         {u"One."_s, u" "_s, u"Two."_s, u" "_s, u"[Three.]"_s}},
        {"mixed directions",
         {u"سلام. "_s, u"Peace. "_s, u"سلام."_s},
         1,
         {u"سلام."_s, u" "_s, u"[Peace.]"_s, u" "_s, u"سلام."_s}},
        {"surrogate pairs",
         {u"Once 😀"_s, u" upon. 😀 End."_s},
         1,
         {u"Once 😀"_s, u" upon."_s, u" "_s, u"[😀 End.]"_s}},
        {"a text that ends within a sentence",
         {u"One."_s, u" And"_s},
         0,
         {u"[One.]"_s, u" "_s, u"And"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        QList<SentenceRichPart> parts;
        for (const QString& run : c.runs) {
            parts.append(SentenceTextPart{run});
        }
        // In the first shape the active sentence "Two." covers positions 5 to 8 and the first run
        // ends at 6, so it becomes [Tw] and [o.]. The space between sentences is a span of its own
        // without highlight, and empty runs give no span.
        const QList<SentenceSpan> spans = buildSentenceAwareSpans(
            type::bodyMedium, parts, computeSentences(sentenceRichPlainText(parts)),
            {.activeSentenceIndex = c.active, .highlightColor = colors::amber});
        QStringList texts;
        for (const SentenceSpan& span : spans) {
            texts.append(span.background.isValid() ? u'[' + span.text + u']' : span.text);
        }
        EXPECT_EQ(texts, c.spans);
    }
}

} // namespace
} // namespace orvel
