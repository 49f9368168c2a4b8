// How a text field grows, takes pastes, shows its hint and label, and starts in a mirrored window.

#include "support/ui/test_window.h"
#include "support/ui/told_changes.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/field_line.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/thin_scroll_bar.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/theme/text_block.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <span>

namespace orvel {

namespace {

TEST(TextField, GrowsToItsLimitsAndCutsFromItsOwnMenu) {
    test::TestWindow w;
    int edits = 0;
    auto* field = new TextField(
        {.maxLines = 3, .maxLength = 9, .onChanged = [&edits](const QString&) { ++edits; }});
    w.show(boxed(column({field})));
    field->setText(u"old"_s);
    EXPECT_EQ(edits, 0);
    const int oneLine = field->height();

    w.fill(*field, u"a\nb\nc"_s);
    const int threeLines = field->height();
    w.type(u"\nd\nefgh"_s);
    EXPECT_GT(threeLines, oneLine);
    EXPECT_EQ(field->height(), threeLines);
    EXPECT_EQ(field->text(), u"a\nb\nc\nd\ne"_s);

    field->selectAll();
    w.rightClick(*field);
    w.click(w.l10n().cutButton());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"a\nb\nc\nd\ne"_s);
    EXPECT_EQ(field->height(), oneLine);
    EXPECT_TRUE(field->hasFocus());

    w.press(Qt::Key_V, Qt::ControlModifier);
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    w.press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), u"a\nb\nc\nd\ne"_s) << "an empty clipboard pastes nothing";
}

struct PasteCase {
    const char* what;
    QString text;
    TextField::Selection selection;
    QString pasted;
    QString result;
};

/// Pastes each case into `field`, and takes each back with one undo and brings it again with one
/// redo.
void expectPastes(test::TestWindow& w, TextField& field, std::span<const PasteCase> cases) {
    for (const auto& [what, text, selection, pasted, result] : cases) {
        field.setText(text);
        field.setFocus();
        field.setSelection(selection);
        QGuiApplication::clipboard()->setText(pasted);
        w.press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field.text(), result) << what;
        EXPECT_TRUE(field.text().isValidUtf16()) << what;
        w.press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(field.text(), text) << what;
        w.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(field.text(), result) << what;
    }
}

// A paste is cut to the room that its place leaves, never inside a character, and is one step
// to undo.
TEST(TextField, APasteIntoSeveralLinesKeepsToTheLength) {
    test::TestWindow w;
    auto* field = new TextField({.maxLines = 3, .maxLength = 6});
    w.show(boxed(column({field})));
    const PasteCase cases[] = {
        {"at the end", u"abc"_s, {3, 3}, u"defghij"_s, u"abcdef"_s},
        {"over a selection", u"abc"_s, {1, 2}, u"WXYZ!"_s, u"aWXYZc"_s},
        {"before a pair of surrogates", u"abcd"_s, {4, 4}, u"e\U0001F600f"_s, u"abcde"_s},
        {"into a full field", u"abcdef"_s, {2, 2}, u"x"_s, u"abcdef"_s},
        // As one stored before there was a limit: it may shrink, never grow.
        {"over a selection of a longer text", u"abcdefgh"_s, {1, 4}, u"XYZW"_s, u"aXYZefgh"_s},
        {"at the end of a longer text", u"abcdefgh"_s, {8, 8}, u"XY"_s, u"abcdefgh"_s},
    };
    expectPastes(w, *field, cases);

    // A key typed over a selection of a longer text stays, as the text does not grow; the next
    // one would make it grow again.
    field->setText(u"abcdefgh"_s);
    field->textEdit()->setFocus();
    field->setSelection({1, 3});
    w.type(u"XY"_s);
    EXPECT_EQ(field->text(), u"aXdefgh"_s);
}

// A line's limit keeps a letter of two units whole wherever the caret stands, and the paste it
// cut is still one step to undo.
TEST(TextField, APasteIntoOneLineKeepsWholeLettersAndUndoes) {
    test::TestWindow w;
    auto* field = new TextField({.maxLength = 6});
    w.show(boxed(column({field})));
    const PasteCase cases[] = {
        {"at the end", u"abcd"_s, {4, 4}, u"e\U0001F600f"_s, u"abcde"_s},
        {"in the middle", u"abcd"_s, {2, 2}, u"x\U0001F600"_s, u"abxcd"_s},
        {"over a selection", u"abcdef"_s, {1, 2}, u"\U0001F600"_s, u"acdef"_s},
        {"that fits", u"abcd"_s, {4, 4}, u"\U0001F600"_s, u"abcd\U0001F600"_s},
        {"with marks",
         u"\u0628\u0650"_s,
         {2, 2},
         u"\u0633\u0652\u0645\u064E\U0001F600"_s,
         u"\u0628\u0650\u0633\u0652\u0645\u064E"_s},
    };
    expectPastes(w, *field, cases);

    // A longer text given to the field, as one stored before there was a limit.
    field->setText(u"abcde\U0001F600"_s);
    EXPECT_EQ(field->text(), u"abcde"_s);

    // An input method that hands over a letter of two units where one is left.
    field->setText(u"abcde"_s);
    QInputMethodEvent composed;
    composed.setCommitString(u"\U0001F600"_s);
    QApplication::sendEvent(field->lineEdit(), &composed);
    EXPECT_EQ(field->text(), u"abcde"_s);
}

/// Where the lines of `edit` that its viewport shows begin and end, in the viewport's pixels.
QList<std::pair<double, double>> shownLines(const QTextEdit& edit) {
    QList<std::pair<double, double>> shown;
    const double scrolled = edit.verticalScrollBar()->value();
    const double bottom = edit.viewport()->height();
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int index = 0; index < layout->lineCount(); ++index) {
            const QRectF line = layout->lineAt(index).rect().translated(layout->position());
            const double top = line.top() - scrolled;
            if (top + line.height() > 0 && top < bottom) {
                shown.append({top, top + line.height()});
            }
        }
    }
    return shown;
}

// A long code pasted into a field of three lines scrolls to its end, and shows three whole lines
// there, and as the caret climbs back: not a pixel of the lines beside them shows.
TEST(TextField, ALongPasteShowsWholeLines) {
    test::TestWindow w;
    auto* field = new TextField({.hint = u"code"_s, .maxLines = 3, .clearable = true});
    auto* page = boxed(column({field}));
    page->setFixedWidth(360);
    w.show(page);
    field->textEdit()->setFocus();
    QGuiApplication::clipboard()->setText(QString(700, u'W'));
    w.press(Qt::Key_V, Qt::ControlModifier);
    const QTextEdit& edit = *field->textEdit();
    const int height = edit.viewport()->height();
    for (const int climbs : {0, 1, 4}) {
        for (int step = 0; step < climbs; ++step) {
            w.press(Qt::Key_Up);
        }
        w.settle();
        ASSERT_GT(edit.verticalScrollBar()->value(), 0) << "the code is longer than the field";
        int whole = 0;
        for (const auto& [top, bottom] : shownLines(edit)) {
            const bool isWhole = top >= 0 && bottom <= height;
            whole += isWhole ? 1 : 0;
            EXPECT_TRUE(isWhole) << climbs << ": a line shows from " << top << " to " << bottom
                                 << " of " << height;
        }
        EXPECT_EQ(whole, 3) << climbs;
    }
}

// A code is one token with hyphens in it: breaking at them would leave "orvel-" alone on the first
// line. Typed, pasted or set, its lines fill to the edge.
TEST(TextField, ACodeThatBreaksAnywhereFillsItsFirstLine) {
    test::TestWindow w;
    auto* field = new TextField({.maxLines = 3, .breaksAnywhere = true});
    auto* page = boxed(column({field}));
    page->setFixedWidth(360);
    w.show(page);
    const QString code = u"orvel-recovery:"_s + QString(120, u'x');
    for (const bool typed : {false, true}) {
        field->setText(typed ? QString() : code);
        if (typed) {
            field->textEdit()->setFocus();
            QTest::keyClicks(field->textEdit(), code);
        }
        w.settle();
        const QTextLayout* layout = field->textEdit()->document()->begin().layout();
        ASSERT_GT(layout->lineCount(), 1) << typed;
        EXPECT_GT(layout->lineAt(0).textLength(), int(u"orvel-recovery:"_s.size())) << typed;
    }
}

TEST(TextField, ClearingByKeyboardLeavesTheKeyboardInTheField) {
    test::TestWindow w;
    auto* field = new TextField({.hint = u"code"_s, .clearable = true});
    auto* after = new Button({.text = u"Close"_s});
    w.show(boxed(column({field, after})));
    w.fill(*field, u"wrong"_s);
    w.press(Qt::Key_Tab);
    ASSERT_NE(dynamic_cast<SearchClearButton*>(QApplication::focusWidget()), nullptr);

    w.press(Qt::Key_Space);
    EXPECT_EQ(field->text(), QString());
    w.type(u"right"_s);
    EXPECT_EQ(field->text(), u"right"_s);
}

// The field's look follows every key, and a reader on it is told each name and description that
// is set: only those that change.
TEST(TextField, TellsAReaderItsNameAndDescriptionOnlyAsTheyChange) {
    if (!test::ToldChanges::canListen()) {
        GTEST_SKIP() << "this build cannot hear what readers are told";
    }
    test::TestWindow w;
    auto* line = new TextField({.label = u"Title"_s, .hint = u"A few words"_s});
    auto* area = new TextField({.hint = u"What it says"_s, .name = u"Verse 1"_s, .maxLines = 4});
    w.show(boxed(column({line, area})));
    for (TextField* field : {line, area}) {
        w.click(*field);
        const test::ToldChanges told;
        w.type(u"abc"_s);
        EXPECT_EQ(told.names(), QStringList());
        EXPECT_EQ(told.descriptions(), QStringList());

        field->setError(u"Too short"_s);
        EXPECT_EQ(told.descriptions().size(), 1);
        EXPECT_TRUE(told.descriptions().value(0).startsWith(u"Too short"_s));
    }
}

TEST(TextField, KeepsTheLinesOfAScrollingTextClearOfItsBar) {
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(testing::Message() << "mirrored: " << mirrored);
        test::TestWindow w;
        if (mirrored) {
            w.localization.setLanguage(u"ar"_s);
        }
        auto* field = new TextField({.maxLines = 3, .clearable = true});
        auto* page = boxed(column({field}));
        page->setFixedWidth(360);
        w.show(page);
        const QTextEdit& edit = *field->textEdit();
        const auto* bar = edit.findChild<ThinScrollBar*>();
        ASSERT_NE(bar, nullptr);
        field->setText(u"W"_s);
        w.settle();
        const int fullWidth = edit.viewport()->width();

        field->setText(u"W"_s.repeated(700));
        w.settle();
        ASSERT_TRUE(bar->isVisible()) << "the text is longer than the field";
        EXPECT_FALSE(edit.viewport()->geometry().intersects(bar->geometry()))
            << "lines end under the bar";

        field->setText(u"W"_s);
        w.settle();
        EXPECT_FALSE(bar->isVisible());
        EXPECT_EQ(edit.viewport()->width(), fullWidth) << "a short text keeps the room";
    }
}

TEST(TextField, AnEmptyFieldOfSeveralLinesShowsItsWholeHint) {
    test::TestWindow w;
    const QString longHint = u"The specific community — for example, young adults who prefer to "
                             u"listen, in the market towns along the river"_s;
    auto* shortHint = new TextField({.hint = u"Who?"_s, .maxLines = 3});
    auto* wrapped = new TextField({.hint = longHint, .maxLines = 3});
    auto* page = boxed(column({shortHint, wrapped}));
    page->setFixedWidth(320);
    w.show(page);
    const int oneLine = shortHint->height();
    EXPECT_GT(wrapped->height(), oneLine);
    w.fill(*wrapped, u"Elders"_s);
    EXPECT_EQ(wrapped->height(), oneLine) << "typed text sets the height again";
}

// The hint is drawn where and as the line drew its own placeholder, and the caret stands over it.
TEST(TextField, DrawsItsHintAsTheLineDrewItsPlaceholderUnderTheCaret) {
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    // A caret that does not blink is drawn alike in both pictures.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    const QString arabic =
        u"\u0627\u0628\u062D\u062B \u0628\u0627\u0644\u0639\u0646\u0648\u0627\u0646"_s;
    const struct {
        QString hint;
        bool mirrored;
        bool centered;
        bool enabled;
        bool focused;
        /// What an input method is composing, which hides the hint as typed text does.
        QString composing;
    } cases[] = {
        {u"Search by title"_s, false, false, true, false, {}},
        {u"Water, wind and fire"_s, false, false, true, true, {}},
        {arabic, true, false, true, false, {}},
        {arabic, true, false, true, true, {}},
        {u"Name"_s, true, false, true, true, {}},
        {u"Code"_s, false, true, true, false, {}},
        {u"Search by title"_s, false, false, false, false, {}},
        {u"Search by title"_s, false, false, true, true, u"ni"_s},
        {arabic, true, false, true, true, u"\u0628"_s},
    };
    for (const auto& [hint, mirrored, centered, enabled, focused, composing] : cases) {
        SCOPED_TRACE(hint.toStdString() + (focused ? " with the focus" : "") +
                     (composing.isEmpty() ? "" : " composing"));
        test::TestWindow w;
        w.window.setLayoutDirection(mirrored ? Qt::RightToLeft : Qt::LeftToRight);
        auto* field = new TextField({.hint = hint, .centered = centered});
        auto* plain = new QLineEdit;
        w.show(boxed(column({field, plain})));
        auto* line = field->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        line->setEnabled(enabled);
        plain->setFrame(false);
        plain->setPalette(line->palette());
        plain->setFont(line->font());
        plain->setAlignment(line->alignment());
        plain->setTextMargins(line->textMargins());
        plain->setFixedSize(line->size());
        plain->setPlaceholderText(hint);
        plain->setEnabled(enabled);
        const auto picture = [&](QLineEdit& editor) {
            if (focused) {
                editor.setFocus();
                w.settle();
                EXPECT_TRUE(editor.hasFocus());
            }
            if (!composing.isEmpty()) {
                QInputMethodEvent preedit(composing, {});
                QCoreApplication::sendEvent(&editor, &preedit);
                w.settle();
            }
            return editor.grab().toImage();
        };
        const QImage drawn = picture(*line);
        EXPECT_EQ(drawn, picture(*plain));
    }
    QGuiApplication::styleHints()->setCursorFlashTime(flashTime);
}

TEST(TextField, ALongLabelRestsSmallerToFitButNeverBelowItsRaisedSize) {
    const QString english = u"Name of the community that listens"_s;
    const QString arabic = u"\u0627\u0633\u0645 \u0627\u0644\u062C\u0645\u0627\u0639\u0629 "
                           u"\u0627\u0644\u062A\u064A \u062A\u0633\u062A\u0645\u0639"_s;
    const auto widthAt = [](const QString& label, double size) {
        return textWidth(label, type::bodyLarge.sized(size));
    };
    const struct {
        QString label;
        int room;
        double size;
    } cases[] = {
        {english, widthAt(english, 16) + 40, 16}, {english, widthAt(english, 16), 16},
        {english, widthAt(english, 14), 14},      {arabic, widthAt(arabic, 13), 13},
        {english, 40, type::bodySmall.size},      {arabic, 0, type::bodySmall.size},
    };
    for (const auto& [label, room, size] : cases) {
        EXPECT_EQ(restingLabelSize(label, room), size) << label.toStdString() << " in " << room;
    }
}

// A search hint in a field that buttons crowd is drawn smaller, then on two lines, and only cut
// when even they cannot hold it.
TEST(TextField, AHintTooLongForANarrowFieldShrinksAndThenBreaksRatherThanBeingCut) {
    const QString hint = u"Search by title or reference..."_s;
    const struct {
        int width;
        bool smaller;
        int lines;
    } cases[] = {{400, false, 1}, {270, true, 1}, {200, true, 2}, {400, false, 1}};
    test::TestWindow w;
    auto* field = new TextField({.hint = hint, .icon = Icon::Search, .rounded = true});
    field->addTrailing(new IconButton({.icon = Icon::Mic}));
    auto* page = boxed(column({field}));
    w.show(page);
    auto* line = dynamic_cast<FieldLine*>(field->lineEdit());
    ASSERT_NE(line, nullptr);
    std::optional<int> fieldHeight;
    for (const auto& [width, smaller, lines] : cases) {
        SCOPED_TRACE(width);
        page->setFixedWidth(width);
        w.settle();
        const FieldLine::HintFit& fit = line->hintFit();
        EXPECT_EQ(fit.room, line->width() - 4);
        EXPECT_EQ(fit.size < type::bodyLarge.size, smaller) << fit.size;
        EXPECT_EQ(fit.lines, lines);
        const TextStyle drawn = type::bodyLarge.sized(fit.size);
        if (lines == 1) {
            EXPECT_LE(textWidth(hint, drawn), fit.room) << "cut on one line";
        } else {
            EXPECT_EQ(fit.size, type::bodySmall.size);
            EXPECT_GE(line->height(), textHeight(hint, drawn, fit.room, 2)) << "cut below";
            EXPECT_LE(line->height(), field->height());
        }
        EXPECT_EQ(field->height(), fieldHeight.value_or(field->height())) << "the field grew";
        fieldHeight = field->height();
    }
}

TEST(TextField, StartsAtTheRightOfAMirroredWindowHoweverItGotThere) {
    for (const int lines : {1, 3}) {
        for (const bool mirroredFirst : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << lines << " lines, mirrored first: " << mirroredFirst);
            test::TestWindow w;
            if (mirroredFirst) {
                w.localization.setLanguage(u"ar"_s);
            }
            Sheet& sheet = w.ui().sheets.open();
            auto* field =
                sheet.add<TextField>({.hint = u"hint"_s, .maxLines = lines, .autofocus = true});
            w.localization.setLanguage(u"ar"_s);
            w.settle();
            QWidget* editor = QApplication::focusWidget();
            ASSERT_TRUE(editor && field->isAncestorOf(editor));
            const auto caretX = [editor] {
                return editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            };
            EXPECT_GT(caretX(), editor->width() / 2) << "empty, beside the hint";
            w.type(u"abc"_s);
            EXPECT_GT(caretX(), editor->width() / 2) << "after Latin text";
        }
    }
}

} // namespace

} // namespace orvel
