#include "support/thread_clock.h"
#include "support/ui/test_window.h"
#include "utils/literals.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/selectable_region.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/theme/line_breaks.h"
#include "views/kit/theme/text_block.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QPainter>
#include <QRawFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <array>
#include <gtest/gtest.h>
#include <random>

namespace orvel {

namespace {

QString longText(qsizetype size) {
    const QString sentence = u"In the beginning was the word, and the word was with God. "_s;
    return sentence.repeated(size / sentence.size() + 1).left(size);
}

/// Shows `children` in a column as wide as a narrow window.
void showNarrow(test::TestWindow& w, FlexItems children) {
    auto* page = boxed(column(children));
    page->setFixedWidth(360);
    w.show(page);
}

// Spacing letters out parts the letters of a script that joins them up, as the words of an
// Arabic or Hindi fingerprint.
TEST(TextStyle, SpacesOutOnlyTheLettersOfScriptsThatStandApart) {
    const TextStyle style = type::titleMedium.bold();
    const std::pair<QString, bool> cases[] = {
        {u"Dolphin-Storm-Onion"_s, true},
        {u"ນົກອິນຊີ-ແຮ້ງ-ຫົງ"_s, true},
        {u"鹰-隼-鹞"_s, true},
        {u"رصاص-ديك-فضة"_s, false},
        {u"गरुड़-बाज़-शिकरा"_s, false},
        {u"Amina · رصاص-ديك-فضة"_s, false},
    };
    for (const auto& [text, spread] : cases) {
        EXPECT_EQ(textWidth(text, style.spaced(2)) > textWidth(text, style), spread) << text;
    }
}

// A character whose forms differ between the two scripts is drawn in those of the interface
// language, both in the kit's texts and in the window's own font.
TEST(TextStyle, DrawsHanCharactersInTheShapesOfTheInterfaceLanguage) {
    const auto faceOf = [](const QFont& font) {
        QTextLayout layout(u"骨"_s, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        return layout.glyphRuns().value(0).rawFont().familyName();
    };
    test::TestWindow window;
    // Back and forth, as a face once made is kept for what asks for it again.
    const std::pair<QString, QString> cases[] = {{u"zh_Hant"_s, u"Noto Sans CJK TC"_s},
                                                 {u"zh"_s, u"Noto Sans CJK SC"_s},
                                                 {u"zh_Hant"_s, u"Noto Sans CJK TC"_s},
                                                 {u"en"_s, u"Noto Sans CJK SC"_s}};
    for (const auto& [language, face] : cases) {
        window.localization.setLanguage(language);
        EXPECT_EQ(faceOf(type::bodyMedium.font()), face) << language;
        EXPECT_EQ(faceOf(window.window.font()), face) << language;
    }
}

// The marks that every script shares, such as the middle dot between the parts of a heading, keep
// the Latin face beside letters of a face that lacks them, rather than the Han face of one further
// on, whose dot is heavier and spaced wider.
TEST(TextStyle, DrawsSharedMarksBesideOtherScriptsInTheLatinFace) {
    const auto faceOf = [](const QString& text, QChar mark) {
        QTextLayout layout(text, type::bodyMedium.font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns(int(text.indexOf(mark)), 1);
        return runs.isEmpty() ? QString() : runs.first().rawFont().familyName();
    };
    const QString cases[] = {u"चित्र · वीडियो"_s, u"ຮູບພາບ · ວິດີໂອ"_s, u"ภาพ · วิดีโอ"_s,
                             u"ছবি · ভিডিও"_s, u"صور · فيديو"_s};
    for (const QString& text : cases) {
        EXPECT_EQ(faceOf(text, u'·'), u"Noto Sans"_s) << text;
    }
}

// A text already laid out, in a label, a field or a region to select in, takes the shapes of a
// new interface language as one made afterwards does.
TEST(TextStyle, TextsShownBeforeALanguageChangeTakeItsShapes) {
    const QString han = u"骨"_s;
    const auto texts = [&han](QWidget& owner) {
        auto* field = new TextField({});
        field->setText(han);
        const std::array<QWidget*, 3> made{label(han, type::bodyLarge),
                                           new OrvelSelectableRegion({.text = han}), field};
        for (QWidget* text : made) {
            text->setParent(&owner);
            text->resize(96, 56);
        }
        return made;
    };
    const auto drawn = [](QWidget* text) { return text->grab().toImage(); };
    test::TestWindow window;
    window.localization.setLanguage(u"zh"_s);
    QWidget early;
    const auto before = texts(early);
    const QImage simplified = drawn(before[0]);
    window.localization.setLanguage(u"zh_Hant"_s);
    QWidget late;
    const auto after = texts(late);
    ASSERT_FALSE(drawn(after[0]) == simplified);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(drawn(before[i]) == drawn(after[i])) << before[i]->metaObject()->className();
    }
    // The shapes hold for the whole application: the tests after this one draw in the usual ones.
    window.localization.setLanguage(u"en"_s);
}

// A hostile text of some two million characters, in a label of a few lines: measuring it and
// drawing it costs what those lines cost, and it still reads as cut. The cost is the thread's
// processor time, which a busy machine does not stretch.
TEST(Label, MeasuresAndDrawsAVeryLongTextInAnyScriptWithoutHoldingTheWindow) {
    const struct {
        const char* what;
        QString text;
        /// Colour emoji are slow to shape, and a line as wide as the widest screen holds many.
        qint64 mostMs = 150;
    } cases[] = {
        {"sentences", longText(2'000'000)},
        {"long paragraphs", (longText(40'000) + u'\n').repeated(50)},
        {"one word", QString(2'000'000, u'W')},
        {"marks on letters", u"a\u0301\u0302\u0303"_s.repeated(500'000)},
        {"emoji", QString::fromUcs4(U"\U0001F600\U0001F44D\U0001F3FD").repeated(300'000), 1200},
        {"Arabic",
         u"\u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u0647\u0650 "_s.repeated(
             200'000)},
        {"Lao without spaces", u"ແບ່ງປັນລະຫັດນີ້ເພື່ອກູ້ຄືນ"_s.repeated(80'000)},
    };
    for (const auto& [what, text, mostMs] : cases) {
        for (const int lines : {1, 3}) {
            const test::ThreadClock took;
            Label label({.text = text, .maxLines = lines});
            label.resize(label.sizeHint().boundedTo({300, 1000}));
            const int height = label.heightForWidth(300);
            label.resize(300, height);
            QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
            label.render(&image);
            EXPECT_LT(took.elapsed(), mostMs) << what << " on " << lines;
            EXPECT_TRUE(label.isElided()) << what << " on " << lines;
            EXPECT_EQ(height, lines * type::bodyMedium.lineHeight()) << what << " on " << lines;
            EXPECT_GT(label.sizeHint().width(), 300) << what << " on " << lines;
        }
    }
}

// A label of as many lines as its text takes breaks a run of letters without a space, as a blob
// of data from elsewhere may be, without holding the window for the length of the run on every
// line.
TEST(Label, LaysOutARunOfLettersWithoutASpaceOnAllItsLinesWithoutHoldingTheWindow) {
    const test::ThreadClock took;
    Label label({.text = u"Data: "_s + QString(200'000, u'W'), .maxLines = 0});
    const int height = label.heightForWidth(300);
    label.resize(300, height);
    QImage image(300, 600, QImage::Format_ARGB32_Premultiplied);
    label.render(&image);
    EXPECT_LT(took.elapsed(), 1000);
    EXPECT_GT(height, 1000 * type::bodyMedium.lineHeight());
    EXPECT_FALSE(label.isElided());
}

// Lao is written without spaces between its words: a line breaks between them, so that a
// sentence fills its lines rather than stopping at its first space and then breaking anywhere.
TEST(Label, BreaksLaoBetweenItsWords) {
    const QString spaced = u"ສະແກນ ຫຼື "_s;
    const QString run = u"ແບ່ງປັນລະຫັດນີ້ເພື່ອກູ້ຄືນຕົວຕົນຂອງທ່ານໃນອຸປະກອນໃໝ່"_s;
    const TextStyle style = type::bodyMedium;
    const int width = textWidth(spaced + run, style) * 6 / 10;
    ASSERT_GT(textWidth(run, style), width) << "the run alone takes more than a line";
    EXPECT_EQ(textHeight(spaced + run, style, width), 2 * style.legibleFor(run).lineHeight());

    const QString marked = withLineBreaks(spaced + run);
    EXPECT_GT(marked.count(u'\u200B'), 2);
    EXPECT_EQ(QString(marked).remove(u'\u200B'), spaced + run);
    for (qsizetype at = marked.indexOf(u'\u200B'); at >= 0;
         at = marked.indexOf(u'\u200B', at + 1)) {
        EXPECT_NE(marked[at + 1].category(), QChar::Mark_NonSpacing) << "a sign left its letter";
    }
    for (const QString& other :
         {u"Scan or share this code"_s, u"امسح هذا الرمز"_s, u"按标题搜索"_s}) {
        EXPECT_EQ(withLineBreaks(other), other);
    }
}

// An input method may hand over a long text at once, as a dictation does: what runs past the
// field's length goes in one step, whole characters at a time, and the window does not wait on
// the text for each character cut.
TEST(TextField, CutsALongTextFromAnInputMethodToItsLengthWithoutHoldingTheWindow) {
    test::TestWindow w;
    auto* field = new TextField({.maxLines = 4, .maxLength = 100'000});
    w.show(boxed(column({field})));
    QStringList edits;
    QObject::connect(field, &TextField::edited, [&](const QString& text) { edits.append(text); });
    const QString kept = longText(90'000);
    field->setText(kept);
    field->textEdit()->setFocus();

    QInputMethodEvent commit;
    const QString said = longText(9'999);
    commit.setCommitString(said + u"\U0001F600"_s + longText(20'000));
    const test::ThreadClock took;
    QCoreApplication::sendEvent(field->textEdit(), &commit);
    EXPECT_LT(took.elapsed(), 1000);
    // The limit falls inside the smile, which goes whole.
    EXPECT_EQ(field->text(), kept + said);
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits.front(), field->text());
}

// What an input method hands over past the limit is cut with it in one step: an undo takes both
// back and leaves the text as it was written, and a redo brings both again.
TEST(TextField, UndoesAnInputCutToItsLengthInOneStepWithTheCut) {
    test::TestWindow w;
    auto* field = new TextField({.maxLines = 4, .maxLength = 12'000});
    w.show(boxed(column({field})));
    const QString written = longText(3'000);
    field->setText(written);
    field->textEdit()->setFocus();
    field->textEdit()->moveCursor(QTextCursor::End);
    QInputMethodEvent commit;
    commit.setCommitString(QString(20'000, u'W'));
    QCoreApplication::sendEvent(field->textEdit(), &commit);
    const QString cut = written + QString(9'000, u'W');
    ASSERT_EQ(field->text(), cut);

    w.press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), written);
    w.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(field->text(), cut);
}

// A pasted blob of letters without a space, as a code or data may be, breaks across the field's
// lines without holding the window for the length of the blob on every line; once it has gone,
// words wrap whole again.
TEST(TextField, TakesAPastedRunOfLettersWithoutASpaceWithoutHoldingTheWindow) {
    test::TestWindow w;
    auto* field = new TextField({.maxLines = 4});
    showNarrow(w, {field});
    field->textEdit()->setFocus();
    QGuiApplication::clipboard()->setText(u"Code: "_s + QString(200'000, u'W'));
    const test::ThreadClock took;
    w.press(Qt::Key_V, Qt::ControlModifier);
    w.settle();
    EXPECT_LT(took.elapsed(), 1000);
    EXPECT_EQ(field->text().size(), 200'006);

    field->setText({});
    w.fill(*field, longText(400));
    const QTextBlock block = field->textEdit()->document()->firstBlock();
    const QTextLayout& layout = *block.layout();
    ASSERT_GT(layout.lineCount(), 2);
    for (int line = 1; line < layout.lineCount(); ++line) {
        EXPECT_EQ(block.text()[layout.lineAt(line).textStart() - 1], u' ') << line;
    }
}

// Ten megabytes pasted into a field that sets no limit of its own, a name or an answer, neither
// holds the window as they come in nor at each key after; a longer text that the field is given,
// as one stored before, is kept whole.
TEST(TextField, ABlobPastedIntoAFieldWithoutALimitOfItsOwnHoldsNoKey) {
    test::TestWindow w;
    auto* line = new TextField({});
    auto* area = new TextField({.maxLines = 4});
    showNarrow(w, {line, area});
    const QString blob = u"word "_s.repeated(2'000'000);
    for (TextField* field : {line, area}) {
        SCOPED_TRACE(field == line ? "one line" : "several lines");
        field->setFocus();
        QGuiApplication::clipboard()->setText(blob);
        const test::ThreadClock took;
        w.press(Qt::Key_V, Qt::ControlModifier);
        w.settle();
        w.press(Qt::Key_End);
        w.press(Qt::Key_A);
        w.settle();
        EXPECT_LT(took.elapsed(), 1000);
        const QString kept = field->text();
        EXPECT_GT(kept.size(), 5'000);
        EXPECT_LT(kept.size(), blob.size());
        EXPECT_TRUE(blob.startsWith(kept.chopped(1))) << kept.size();

        field->setText(blob);
        EXPECT_EQ(field->text(), blob);
        field->setText({});
    }
}

/// Whether every line of the field's first paragraph after its first begins where a word does.
bool wrapsWholeWords(TextField& field) {
    const QTextBlock block = field.textEdit()->document()->firstBlock();
    const QTextLayout& layout = *block.layout();
    for (int line = 1; line < layout.lineCount(); ++line) {
        if (block.text()[layout.lineAt(line).textStart() - 1] != u' ') {
            return false;
        }
    }
    return layout.lineCount() > 2;
}

// A long text keeps wrapping whole words once a blob pasted into it has gone again, by an undo or
// a deletion, and a blob kept in one paragraph still breaks anywhere while another is edited.
TEST(TextField, WrapsWholeWordsAgainWhenAPastedRunOfLettersLeavesALongText) {
    test::TestWindow w;
    auto* field = new TextField({.maxLines = 4});
    showNarrow(w, {field});
    const QString words = longText(12'000);
    field->setText(words);
    field->textEdit()->setFocus();
    field->textEdit()->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(QString(20'000, u'W'));
    const auto pasteBlob = [&] {
        w.press(Qt::Key_V, Qt::ControlModifier);
        w.settle();
        ASSERT_EQ(field->text().size(), words.size() + 20'000);
    };

    pasteBlob();
    w.press(Qt::Key_Z, Qt::ControlModifier);
    w.settle();
    ASSERT_EQ(field->text(), words);
    EXPECT_TRUE(wrapsWholeWords(*field)) << "after an undo";

    pasteBlob();
    for (int left = 0; left < 20'000; ++left) {
        field->textEdit()->moveCursor(QTextCursor::Left, QTextCursor::KeepAnchor);
    }
    w.press(Qt::Key_Delete);
    w.settle();
    ASSERT_EQ(field->text(), words);
    EXPECT_TRUE(wrapsWholeWords(*field)) << "after a deletion";

    field->setText(u"Code: "_s + QString(20'000, u'W') + u'\n' + words);
    field->textEdit()->moveCursor(QTextCursor::End);
    w.press(Qt::Key_Backspace);
    w.settle();
    EXPECT_EQ(field->textEdit()->wordWrapMode(), QTextOption::WrapAnywhere);
}

// Whatever edits, undos, redos and replacements a document goes through, the mode followed from its
// changes is the one its whole text calls for.
TEST(WrapModeFollower, KeepsTheModeOfTheWholeTextThroughAnyEdits) {
    std::mt19937 random(11);
    const auto piece = [&] {
        switch (random() % 4) {
        case 0:
            return QString(4'000 + static_cast<int>(random() % 4'000), u'W');
        case 1:
            return longText(2'000 + random() % 6'000);
        case 2:
            return u"\n"_s;
        default:
            return u" "_s;
        }
    };
    QTextDocument document;
    // A document tells of its changes once something lays it out.
    document.documentLayout();
    WrapModeFollower follower(document);
    QTextOption::WrapMode followed = follower.mode();
    QObject::connect(&document, &QTextDocument::contentsChange, &document,
                     [&](int at, int, int added) { followed = follower.afterChange(at, added); });
    for (int step = 0; step < 400; ++step) {
        const int length = document.characterCount() - 1;
        QTextCursor cursor(&document);
        cursor.setPosition(static_cast<int>(random() % (length + 1)));
        const unsigned what = random() % 10;
        if (what < 4) {
            cursor.insertText(piece());
        } else if (what < 7) {
            cursor.setPosition(
                std::min(length, cursor.position() + static_cast<int>(random() % 9'000)),
                QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else if (what == 7) {
            document.undo();
        } else if (what == 8) {
            document.redo();
        } else {
            document.setPlainText(piece() + piece());
        }
        ASSERT_EQ(followed, wrapModeFor(document.toPlainText())) << step << " " << what;
    }
}

} // namespace

} // namespace orvel
