/*
 * Builds helper chat bubbles on their own, with no app window or backend, and checks what they
 * show, announce and copy. Most tests construct a bubble from a turn and then call update() with
 * the turn's text, the streaming-free path that fills in the text and the buttons' descriptions.
 * What came of it is read from child widgets found by type, so the kind of child is itself part of
 * what is checked: a long answer is held in a RichBlockColumn, a typeset one in a MarkdownText.
 */
#include "views/helper_chat/helper_chat_bubble.h"

#include "l10n/app_localizations.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/content_views/rich_blocks.h"
#include "views/kit/controls/button.h"
#include "views/kit/theme/text_style.h"
#include "views/markdown/markdown_text.h"

#include <QAccessible>
#include <QClipboard>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace orvel {
namespace {

/// The font that the bubble's text is drawn in, at its first word.
QFontInfo bubbleFont(const HelperChatBubble& bubble) {
    const QTextDocument& document = *bubble.findChild<QTextEdit*>()->document();
    // QTextCursor takes a non-const document, though here it only reads the format.
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    // A cursor's charFormat() describes the character before it, so position 1 reads the first
    // letter.
    cursor.setPosition(1);
    // A character format may set only some font properties; resolving against the default font
    // fills in the rest, and QFontInfo then tells the font really used.
    return QFontInfo(cursor.charFormat().font().resolve(document.defaultFont()));
}

TEST(HelperChatBubble, WritesAnAnswerInTheBodyStyleOfTheQuestion) {
    const AppLocalizations l10n;
    HelperChatBubble question({.id = u"q"_s, .role = HelperTurnRole::user}, {});
    question.update({.id = u"q"_s, .text = u"Why here?"_s}, false, l10n);
    HelperChatBubble reply({.id = u"a"_s, .role = HelperTurnRole::assistant}, {});
    // The emphasised word stands after the first letter, so bubbleFont() reads the plain body text
    // and not the italic.
    reply.update({.id = u"a"_s, .role = HelperTurnRole::assistant, .text = u"Because *so*."_s},
                 false, l10n);
    const QFontInfo body(type::bodyLarge.font());
    for (const HelperChatBubble* bubble : {&question, &reply}) {
        EXPECT_EQ(bubbleFont(*bubble).pixelSize(), body.pixelSize());
        EXPECT_EQ(bubbleFont(*bubble).family(), body.family());
    }
}

TEST(HelperChatBubble, GivesItsActionsWholeTouchTargets) {
    const AppLocalizations l10n;
    HelperChatBubble reply({.id = u"a"_s, .role = HelperTurnRole::assistant}, {});
    reply.update({.id = u"a"_s, .role = HelperTurnRole::assistant, .text = u"Yes."_s}, false, l10n);
    reply.resize(600, 200);
    reply.show();
    const auto buttons = reply.findChildren<IconButton*>();
    // Asserting the count first keeps the loop below from passing with no buttons to measure.
    ASSERT_EQ(buttons.size(), 2);
    for (const IconButton* button : buttons) {
        EXPECT_GE(button->width(), 48) << button->toolTip().toStdString();
        EXPECT_GE(button->height(), 48) << button->toolTip().toStdString();
    }
}

// A long answer shows its first paragraphs at once, and the whole once a worker has made it: a
// reader hears it whole, and selecting all copies it whole.
TEST(HelperChatBubble, ShowsALongAnswerAtOnceAndWholeOnceMade) {
    const AppLocalizations l10n;
    QStringList paragraphs;
    QStringList lines;
    for (int line = 0; line < 2'000; ++line) {
        paragraphs.append(u"Line %1 keeps **the sense**."_s.arg(line));
        lines.append(u"Line %1 keeps the sense."_s.arg(line));
    }
    const HelperTurn turn{
        .id = u"a"_s, .role = HelperTurnRole::assistant, .text = paragraphs.join(u"\n\n"_s)};
    HelperChatBubble reply(turn, {});
    reply.announceWhenShown();
    reply.update(turn, false, l10n);
    // Empty parts are skipped so that blank lines between paragraphs do not shift the comparison
    // with the expected lines.
    const auto shownLines = [&reply] { return reply.shownText().split(u'\n', Qt::SkipEmptyParts); };
    const QStringList opening = shownLines();
    ASSERT_GT(opening.size(), 10);
    // Of 2,000 lines, more than 10 but fewer than 200 may be there before the worker is done, and
    // they must be the first ones in order.
    EXPECT_LT(opening.size(), lines.size() / 10);
    EXPECT_EQ(opening, lines.first(opening.size()));
    ASSERT_TRUE(test::waitUntil([&] { return shownLines().size() == lines.size(); }));
    EXPECT_EQ(shownLines(), lines);
    EXPECT_EQ(test::alertOf(reply), reply.shownText());
    for (IconButton* button : reply.findChildren<IconButton*>()) {
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description),
                  lines.first());
    }

    reply.resize(600, 400);
    reply.show();
    auto& text = *reply.findChild<RichBlockColumn*>();
    text.setFocus();
    // The keys go to the block column itself, so its own handling of select all and copy must span
    // every block.
    QTest::keySequence(&text, QKeySequence::SelectAll);
    QTest::keySequence(&text, QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), reply.shownText());
}

// Blocks cannot typeset formulas, so an answer with formulas is typeset whole up to the longest the
// assistant gives; only a longer one, stored before answers had a limit, shows as blocks.
TEST(HelperChatBubble, TypesetsTheFormulasOfAnyAnswerThatTheAssistantGives) {
    // The sentence has 22 characters, so the prose has 44,000 and the tripled prose 132,000: the
    // length up to which formulas are typeset must lie between those two.
    const QString prose = u"A verse of the sense. "_s.repeated(2'000);
    const struct {
        const char* what;
        QString text;
        bool blocks;
    } cases[] = {
        {"long, without formulas", prose, true},
        {"long, with a formula", prose + u"$x^2$"_s, false},
        {"longer than any answer, with a formula", prose.repeated(3) + u"$x^2$"_s, true},
    };
    for (const auto& [what, text, blocks] : cases) {
        const HelperTurn turn{.id = u"a"_s, .role = HelperTurnRole::assistant, .text = text};
        // No update() follows, as the constructor alone already chooses the kind of child from the
        // turn's text.
        const HelperChatBubble reply(turn, {});
        EXPECT_EQ(reply.findChild<RichBlockColumn*>() != nullptr, blocks) << what;
        EXPECT_EQ(reply.findChild<MarkdownText*>() != nullptr, !blocks) << what;
    }
}

// Every turn has a button of its actions, and a reader going from one to the next hears whose it
// is.
TEST(HelperChatBubble, TellsItsButtonsFromThoseOfOtherTurnsByItsFirstLine) {
    const AppLocalizations l10n;
    HelperChatBubble question({.id = u"q"_s, .role = HelperTurnRole::user}, {});
    question.update({.id = u"q"_s, .text = u"Is verse 2 clear?"_s}, false, l10n);
    HelperChatBubble reply({.id = u"a"_s, .role = HelperTurnRole::assistant}, {});
    // The text opens with an empty line and a bold title, so the description must skip the one and
    // drop the marks of the other.
    reply.update({.id = u"a"_s,
                  .role = HelperTurnRole::assistant,
                  .text = u"\n**Verse 2**\n\nThe rendering keeps the sense."_s},
                 false, l10n);
    const std::pair<const HelperChatBubble*, QString> cases[] = {
        {&question, u"Is verse 2 clear?"_s}, {&reply, u"Verse 2"_s}};
    for (const auto& [bubble, opening] : cases) {
        for (IconButton* button : bubble->findChildren<IconButton*>()) {
            const QAccessibleInterface& node = *QAccessible::queryAccessibleInterface(button);
            EXPECT_EQ(node.text(QAccessible::Description), opening)
                << node.text(QAccessible::Name).toStdString();
        }
    }
}

TEST(HelperChatBubble, ShowsAnAnswerWithoutTheOverridesThatWouldTurnItAround) {
    const AppLocalizations l10n;
    HelperChatBubble reply({.id = u"a"_s, .role = HelperTurnRole::assistant}, {});
    // U+202E, U+202C and U+2067 steer the direction of text without being visible; the comparison
    // with the plain words fails if even one of them stays in the document.
    reply.update({.id = u"a"_s,
                  .role = HelperTurnRole::assistant,
                  .text = u"\u202Ereversed\u202C and \u2067isolated"_s},
                 false, l10n);
    EXPECT_EQ(reply.findChild<QTextEdit*>()->document()->toPlainText(), u"reversed and isolated"_s);
}

} // namespace
} // namespace orvel
