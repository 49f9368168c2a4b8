// What the section text sheet copies, imports, pastes and exports, and what it refuses.

#include "verse_text_sheet_fixture.h"

#include "utils/files.h"
#include "utils/literals.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST_F(VerseTextSheetTest, ImportsWhatItCanReadAndChangesNothingOtherwise) {
    // Neither marker has text yet, so copying and exporting only report that there is nothing to
    // take.
    open(test::makeMarkers(2));
    EXPECT_EQ(choose({u"Copy text"_s}), u"No text to copy"_s);
    EXPECT_EQ(choose({u"Export text"_s}), u"No text to export"_s);
    QGuiApplication::clipboard()->setText(u"no verses here"_s);
    EXPECT_EQ(choose({u"Import text"_s, u"Paste from clipboard"_s}), u"No verses found"_s);

    // A lone \xE9 byte is not valid UTF-8, so the file is refused whole, without even its readable
    // part reaching verse 16.
    EXPECT_EQ(importFile("verses.txt", "16 caf\xE9"), app.l10n().importFailed());
    EXPECT_FALSE(app->find(u"Save"_s).isEnabled());
    // Verse 16 meets an existing marker and is filled, while 18 meets none and is added. The
    // literal is split after \xBF because the digits of 16 would otherwise continue the hex
    // escape.
    EXPECT_EQ(importFile("verses.txt", "\xEF\xBB\xBF"
                                       "16 one\r\n18 three\r\n"),
              u"Imported 1 filled, 1 added, 0 skipped"_s);
    EXPECT_EQ(choose({u"Copy text"_s}), u"Copied to clipboard"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed(), u"JHN 3:16\tone\nJHN 3:18\tthree"_s);
}

TEST_F(VerseTextSheetTest, RefusesAFileThatWouldHoldTheWindowOrThatIsNoText) {
    open(test::makeMarkers(2));
    app->fill(field(0), u"typed"_s);
    const QByteArray unbroken(60'000, 'w');
    // The files are too large, hold too many verses or too long a verse, or contain bytes that are
    // no plain text. The last two arrays state their lengths because a C string would end at the
    // first zero byte, and wide.txt is split so that \0 does not take the 6 as another octal
    // digit.
    const std::pair<const char*, QByteArray> files[] = {
        {"huge.txt", QByteArray(40 * 1024 * 1024, '1')},
        // More verses than any Bible holds: refused, not taken for a text without verses.
        {"many.txt", QByteArray("16 a\n").repeated(mostImportedVerses + 1)},
        {"many.usfm", "\\c 3\n" + QByteArray("\\v 16 a\n").repeated(mostImportedVerses + 1)},
        {"unbroken.txt", "16 " + unbroken},
        {"unbroken.usfm", "\\c 3\n\\v 17 " + unbroken},
        {"picture.txt", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"wide.txt", QByteArray("1\0"
                                "6\0"
                                " \0"
                                "\x27\x06",
                                8)},
    };
    for (const auto& [name, bytes] : files) {
        EXPECT_EQ(importFile(name, bytes), app.l10n().importFailed()) << name;
        EXPECT_EQ(field(0).text(), u"typed"_s) << name;
        EXPECT_EQ(field(1).text(), QString()) << name;
    }
    QGuiApplication::clipboard()->setText(u"17 "_s + QString::fromLatin1(unbroken));
    EXPECT_EQ(choose({u"Import text"_s, u"Paste from clipboard"_s}), app.l10n().importFailed());
    EXPECT_EQ(field(1).text(), QString());
}

TEST_F(VerseTextSheetTest, ReadsTheTextFilesThatEditorsWrite) {
    open(test::makeMarkers(2));
    const QString love = u"\u0645\u062D\u0628\u0629"_s;
    // marked.txt has verse markers despite its .txt name, rtl.txt a right-to-left mark that stays
    // in the text, and old.txt lone carriage returns as line ends. The last one's verse 17 has no
    // text and counts neither as filled nor as skipped.
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
    } files[] = {
        {"marked.txt", "\xEF\xBB\xBF\\c 3\n\\v 16 " + love.toUtf8() + "\n", love},
        {"rtl.txt", "\xEF\xBB\xBF 16 \xE2\x80\x8F" + love.toUtf8() + "\r\n", u"\u200F"_s + love},
        {"old.txt", "16 " + love.toUtf8() + "\r17 \r", love},
    };
    for (const auto& file : files) {
        // From the second file on, field 0 already holds text; the import replaces it and still
        // counts it as filled.
        EXPECT_EQ(importFile(file.name, file.bytes), u"Imported 1 filled, 0 added, 0 skipped"_s)
            << file.name;
        EXPECT_EQ(field(0).text(), file.text) << file.name;
    }
}

TEST_F(VerseTextSheetTest, AnImportedTextKeepsNoControlCharacter) {
    open(test::makeMarkers(2));
    // Escape, bell, delete and U+0085 are dropped, the tab becomes a space, and the direction
    // character U+202B stays. Only the escape character itself goes, so its printable rest, [1m,
    // remains.
    QGuiApplication::clipboard()->setText(u"16 one\x1b[1m\ttwo\a\n17 \u202Bthree\x7f\u0085"_s);
    EXPECT_EQ(choose({u"Import text"_s, u"Paste from clipboard"_s}),
              u"Imported 2 filled, 0 added, 0 skipped"_s);
    app->click(u"Save"_s);
    ASSERT_TRUE(isClosed());
    EXPECT_EQ(stored().verseMarkers[0].backTranslation, u"one[1m two"_s);
    EXPECT_EQ(stored().verseMarkers[1].backTranslation, u"\u202Bthree"_s);
}

TEST_F(VerseTextSheetTest, TakesBackTheTextOfALongChapterThatItCopied) {
    open(test::makeMarkers(2));
    const QString chapter = u"Blessed are those whose way is blameless. "_s.repeated(600);
    QGuiApplication::clipboard()->setText(chapter);
    app->fill(field(0), u"x"_s);
    app->press(Qt::Key_A, Qt::ControlModifier);
    app->press(Qt::Key_V, Qt::ControlModifier);
    // Copying replaces the clipboard, so the import below reads the sheet's own output and not the
    // chapter put there at the start.
    EXPECT_EQ(choose({u"Copy text"_s}), u"Copied to clipboard"_s);
    app->fill(field(0), u"typed"_s);
    EXPECT_EQ(choose({u"Import text"_s, u"Paste from clipboard"_s}),
              u"Imported 1 filled, 0 added, 0 skipped"_s);
    EXPECT_TRUE(field(0).text() == chapter.trimmed());
}

TEST_F(VerseTextSheetTest, APasteLongerThanASectionTakesIsCutBeforeItHoldsTheWindow) {
    open(test::makeMarkers(2));
    // Laid out whole, two million characters held the window for minutes.
    const QString words = u"word "_s.repeated(400'000);
    QGuiApplication::clipboard()->setText(words);
    app->fill(field(0), u"x"_s);
    app->press(Qt::Key_V, Qt::ControlModifier);
    app->type(u"yz"_s);
    // The x already in the field takes one place of the limit, which leaves one less for the
    // paste. The field is then full, so the typed yz is refused.
    const QString kept = u"x"_s + words.first(maxImportedVerseTextLength - 1);
    EXPECT_TRUE(field(0).text() == kept);

    app->click(u"Save"_s);
    ASSERT_TRUE(isClosed());
    EXPECT_TRUE(stored().verseMarkers[0].backTranslation == kept.trimmed());
}

TEST_F(VerseTextSheetTest, ATextLongerThanAFieldTakesIsKeptWholeWhileTypedInto) {
    const QString before = u"Kept from before. "_s.repeated(4000).trimmed();
    ASSERT_GT(before.size(), maxImportedVerseTextLength);
    open({{16, {}, 0, before}, {17, {}, 3000}});
    field(0).setFocus();
    app->press(Qt::Key_End, Qt::ControlModifier);
    app->type(u"!"_s);
    EXPECT_TRUE(field(0).text() == before);
    // Deleting is allowed above the limit. One character less still leaves the field at the limit
    // or over it, so the question mark is refused like the exclamation mark.
    app->press(Qt::Key_Backspace);
    app->type(u"?"_s);
    EXPECT_TRUE(field(0).text() == before.chopped(1));
    app->click(u"Save"_s);
    ASSERT_TRUE(isClosed());
    EXPECT_TRUE(stored().verseMarkers[0].backTranslation == before.chopped(1));
}

// Laid out whole, a text stored before there was a limit could hold the window for minutes: its
// start is shown, it cannot be changed here, and it stays whole through a save.
TEST_F(VerseTextSheetTest, ATextFarPastTheLimitIsShownInPartAndKeptWhole) {
    const QString kept = u"Kept from before. "_s.repeated(8000).trimmed();
    ASSERT_GT(kept.size(), maxEditedVerseTextLength);
    open({{16, {}, 0, kept}, {17, {}, 3000}});
    // 16 repeats of 18 characters make 288, and the next 12 are "Kept from be", so the field ends
    // in that broken word and an ellipsis.
    const QString shown = kept.first(300).trimmed() + u'…';
    EXPECT_TRUE(field(0).text() == shown);
    EXPECT_TRUE(app->shows(app.l10n().verseTextTooLongToChange()));
    field(0).setFocus();
    app->press(Qt::Key_End, Qt::ControlModifier);
    app->press(Qt::Key_Backspace);
    app->type(u"!"_s);
    EXPECT_TRUE(field(0).text() == shown);

    // An edit in the other field gives the sheet something to save; verse 16 must go through with
    // its full text, not the shortened one on screen.
    app->fill(field(1), u"typed"_s);
    app->click(u"Save"_s);
    ASSERT_TRUE(isClosed());
    EXPECT_TRUE(stored().verseMarkers[0].backTranslation == kept);
    EXPECT_EQ(stored().verseMarkers[1].backTranslation, u"typed"_s);
}

TEST_F(VerseTextSheetTest, SaysWhetherAnExportWasSaved) {
    open(test::makeMarkers(2));
    app->fill(field(1), u"two"_s);
    const QString saved = app.profile.outsidePath(u"texts.txt"_s);
    // Inside a file, where no folder can be made.
    const QString unwritable = saved + u"/texts.txt"_s;
    // The exports take these targets in order. The first must succeed, because the second path is
    // unwritable only once texts.txt exists as a file.
    app.fileDialogs.saveTargets = {saved, unwritable};
    const QStringList exporting{u"Export text"_s, app.l10n().exportDestinationSaveButton()};

    EXPECT_EQ(choose(exporting), u"Text exported"_s);
    EXPECT_EQ(readFile(saved).trimmed(), "JHN 3:17\ttwo");
    EXPECT_EQ(choose(exporting), app.l10n().exportFailed());
    EXPECT_FALSE(QFileInfo::exists(unwritable));
}

} // namespace
} // namespace orvel
