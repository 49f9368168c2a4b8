#include "utils/literals.h"
#include "views/helper_chat/helper_answer_blocks.h"
#include "views/kit/theme/text_style.h"
#include "views/speech/sentence_text.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

/// A block as `marker|indent|quoted|text`, its words marked as the look they are drawn in:
/// *bold*, _italic_, `code`, <link>.
QString described(const RichBlock& block) {
    QString text;
    for (const SentenceSpan& span : block.spans) {
        QString part = span.text;
        if (span.style.isMonospace) {
            part = u'`' + part + u'`';
        }
        if (span.style.isItalic) {
            part = u'_' + part + u'_';
        }
        if (span.style.weight >= QFont::Bold) {
            part = u'*' + part + u'*';
        }
        if (span.style.isUnderlined) {
            part = u'<' + part + u'>';
        }
        text += part;
    }
    return u"%1|%2|%3|%4"_s.arg(block.marker).arg(block.indent).arg(block.quoted).arg(text);
}

QStringList described(const QList<RichBlock>& blocks) {
    QStringList all;
    for (const RichBlock& block : blocks) {
        all.append(described(block));
    }
    return all;
}

/// The characters of `blocks` that are laid out on the window's thread, where each block of
/// at most so many is.
qsizetype laidOutInPlace(const QList<RichBlock>& blocks) {
    qsizetype characters = 0;
    for (const RichBlock& block : blocks) {
        const qsizetype length = SentenceText::laidOutLength(block.spans);
        characters += length <= charactersListedAtOnce ? length : 0;
    }
    return characters;
}

TEST(HelperAnswerBlocks, ShowsTheLooksOfTheFormattedAnswer) {
    const std::pair<QString, QStringList> cases[] = {
        {u"# Verse 2\n\nIt keeps **the sense** of *with God*, as [the notes](https://x.org) say."_s,
         {u"|0|0|*Verse 2*\nIt keeps *the sense* of _with God_, as <the notes> say."_s}},
        {u"- one\n- two\n  - under two\n\n1. first\n2. second"_s,
         {u"\u2022|0|0|one"_s, u"\u2022|0|0|two"_s, u"\u2022|24|0|under two"_s, u"1.|0|0|first"_s,
          u"2.|0|0|second"_s}},
        {u"Before.\n\n> The elders\n> said so.\n\n```\nline 1\n  line 2\n```"_s,
         {u"|0|0|Before."_s, u"|0|1|The elders said so."_s, u"|0|0|`line 1`\n`  line 2`"_s}},
        {u"Two of three: $\\frac{6}{9}$, and `$5`."_s,
         {u"|0|0|Two of three: `$\\frac{6}{9}$`, and `$5`."_s}},
        {u"A map ![of the hills](file:///etc/hostname) and <b>markup</b>."_s,
         {u"|0|0|A map of the hills and <b>markup</b>."_s}},
        {u"- "_s.repeated(2'000) + u"deep"_s, {u"\u2022|144|0|deep"_s}},
    };
    for (const auto& [markdown, blocks] : cases) {
        EXPECT_EQ(described(answerBlocks(markdown, type::bodyLarge).blocks), blocks)
            << markdown.toStdString();
    }
}

// A book's worth of paragraphs is a few blocks, each long enough to be laid out on a worker, and
// reads and copies as it was written.
TEST(HelperAnswerBlocks, JoinsParagraphsIntoBlocksLaidOutOnAWorker) {
    QStringList paragraphs;
    for (int line = 0; line < 5'000; ++line) {
        paragraphs.append(u"Line %1 keeps the sense of with God, as the elders said."_s.arg(line));
    }
    const QString answer = paragraphs.join(u"\n\n"_s);
    const AnswerBlocks made = answerBlocks(answer, type::bodyLarge);
    // Not compared whole, which would print a book where they differ. Blocks are copied one to a
    // line.
    EXPECT_TRUE(made.plainText.split(u'\n', Qt::SkipEmptyParts) == paragraphs);
    EXPECT_LT(made.blocks.size(), answer.size() / charactersListedAtOnce + 2);
    EXPECT_EQ(laidOutInPlace(made.blocks), 0) << "the last paragraphs go on the block before";
}

// However its blocks are shaped, an answer never makes hundreds of them nor lays out more than a
// frame's worth of them on the window's thread: a hostile one shows as plain paragraphs.
TEST(HelperAnswerBlocks, ShowsAnAnswerOfThousandsOfSmallBlocksAsPlainParagraphs) {
    QString items;
    QString quotes;
    for (int item = 0; item < 5'000; ++item) {
        items += u"- item %1\n"_s.arg(item);
        quotes += u"> quoted %1\n\nsaid %1\n\n"_s.arg(item);
    }
    for (const QString& answer : {items, quotes}) {
        const AnswerBlocks made = answerBlocks(answer, type::bodyLarge);
        EXPECT_LE(made.blocks.size(), answer.size() / charactersListedAtOnce + 2);
        EXPECT_LE(laidOutInPlace(made.blocks), charactersListedAtOnce);
    }
    const AnswerBlocks listed = answerBlocks(items, type::bodyLarge);
    EXPECT_TRUE(listed.plainText.startsWith(u"\u2022 item 0\n\u2022 item 1\n"_s));
    EXPECT_TRUE(listed.plainText.endsWith(u"\u2022 item 4999"_s));
}

// The opening is cut where a block ends: after a paragraph, between the items of a long list, and
// never inside a block of code.
TEST(HelperAnswerBlocks, OpensWithTheFirstBlocksOfAScreenfulAndMore) {
    const QString paragraph = u"The elders said so. "_s.repeated(40) + u"\n\n"_s;
    const QString item = u"- The elders said so.\n"_s;
    const QString code = u"```\n"_s + u"let said = so;\n\n"_s.repeated(400) + u"```\n\n"_s;
    const std::pair<QString, QString> cases[] = {
        {paragraph.repeated(100), u"The elders"_s},
        {item.repeated(1'000), u"- The elders"_s},
        {code + paragraph.repeated(10), u"\nThe elders"_s}};
    for (const auto& [answer, next] : cases) {
        const QString opening = answerOpening(answer);
        EXPECT_TRUE(answer.startsWith(opening));
        EXPECT_TRUE(answer.sliced(opening.size()).startsWith(next)) << next.toStdString();
        EXPECT_LT(opening.size(), answer.size() / 2);
    }
    EXPECT_EQ(answerOpening(paragraph), paragraph);
    // A line of megabytes is cut all the same, and never inside a pair of surrogates.
    for (const QString& line : {u"word "_s.repeated(100'000), u"\U0001D11E"_s.repeated(100'000)}) {
        const QString opening = answerOpening(line);
        EXPECT_LE(opening.size(), 4 * answerOpeningLength);
        EXPECT_FALSE(opening.back().isHighSurrogate());
    }
}

} // namespace
} // namespace orvel
