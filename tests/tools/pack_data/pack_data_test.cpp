/*
 * Runs the pack_data program as a child process and reads back what it wrote with the
 * application's own readers. The tests write USFM text, manifests and recordings into a temporary
 * folder, pack them, and check the bundle's entries or the refusal's message. The PackedBibles
 * fixture goes on from there: it unpacks two bundles into a temporary profile and reloads a
 * BibleService, so that its tests can query them. Verse keys hold the book, then three digits each
 * for chapter and verse: 41001002 is Mark 1:2.
 */
#include "providers/packaged_data/sensitive_asset_service.h"
#include "services/content/end_user_terms.h"
#include "services/readers/bible/bible_library.h"
#include "services/readers/bible/bible_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/child_process.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/json_codec.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace orvel {
namespace {

ProcessResult runPackData(const QStringList& arguments) {
    // The program is taken from the folder of the test executable, so both must be built into the
    // same place.
    const QString program = QCoreApplication::applicationDirPath() + u"/pack_data"_s;
    return test::await(runProcess(program, arguments));
}

int packData(const QStringList& arguments) {
    return runPackData(arguments).exitCode;
}

QByteArray zipEntry(const QString& zipPath, const QString& name) {
    ZipReader reader(zipPath);
    const ZipEntry* entry = reader.find(name);
    // A name that the zip lacks gives empty bytes and no failure here, so it is the caller's
    // comparison that shows a missing entry.
    return entry ? reader.read(*entry, entry->size) : QByteArray();
}

TEST(PackData, TurnsSectionHeadingsIntoAListThatTheApplicationReads) {
    const QTemporaryDir root;
    const QString usfm = root.filePath(u"bible.usfm"_s);
    const QString list = root.filePath(u"bsb_pericopes.json"_s);
    // Several markers share a line on purpose, and the books stand out of their biblical order.
    // Verse 5 of John 2 is left out, and TOB has a heading of its own.
    writeFileDurably(usfm, R"(\id JHN
\c 1 \s1 The \nd Lord\nd* comes\f + \ft A note\f* near
\s2 Lesser \r (Genesis 1) \p \v 1 a \v 2 b \c 2 \v 1-3 c
\s Second \p \v 4 d \v 6 e
\id TOB \c 1 \s Outside \v 1 f
\id RUT \c 1 \v 1 g \v 2 h)");

    // USFM is refused by the pack command as it stands. It has to go through the passages command
    // first, whose JSON list is what pack then accepts.
    EXPECT_EQ(packData({u"pack"_s, root.path(), usfm}), 1);
    ASSERT_EQ(packData({u"passages"_s, u"bsb"_s, list, usfm}), 0);
    ASSERT_EQ(packData({u"pack"_s, root.path(), list}), 0);

    SensitiveAssetService service(root.path());
    // Ruth comes before John although it stands last in the input, and TOB gives nothing. A book
    // without headings becomes one section with an empty title. John's first section crosses into
    // chapter 2 and ends at 2:3, the end of the range 1-3, because the next \s begins a new
    // section while \s2 does not. The title loses its character markers and its footnote.
    EXPECT_EQ(parseJson(test::await(service.loadString(u"assets/bsb_pericopes.json"_s))),
              parseJson(R"([
        {"id": "bsb-08001001-08001002", "book": "Ruth", "reference": "1:1–2",
         "title": "", "indexReference": "08001001-08001002"},
        {"id": "bsb-43001001-43002003", "book": "John", "reference": "1:1–2:3",
         "title": "The Lord comes near", "indexReference": "43001001-43002003"},
        {"id": "bsb-43002004-43002006", "book": "John", "reference": "2:4–6",
         "title": "Second", "indexReference": "43002004-43002006"}])"));
}

TEST(PackData, PacksAUsfmBookWithTimedChapterAudioIntoABibleBundle) {
    const QTemporaryDir root;
    const QString usfm = root.filePath(u"mark.usfm"_s);
    // Each verse tries another feature: a note with a reference in verse 1, a poetry line in verse
    // 2, a word with an attribute in verse 3, a verse told in two parts as 4a and 4b, and two
    // verses under one number in chapter 2.
    writeFileDurably(usfm, R"(\id MRK Our text
\h Marcos
\toc1 The Gospel of Mark
\mt1 Mark
\c 1
\s1 The \nd messenger\nd*\f + \ft A note\f*
\p
\v 1 The start\f + \fr 1:1 \ft a note\f* of it.
\v 2 A voice
\q1 in the desert.
\s1 Second
\p
\v 3 \w Come|strong="G1"\w* here.
\v 4a In parts,
\v 4b as some texts tell a verse.
\c 2
\p
\v 1-2 Both at once.
)");
    const QString manifest = root.filePath(u"manifest.json"_s);
    writeFileDurably(manifest, R"({"publisher": "Team", "languageCode": "spa",
        "translationName": "Team Bible", "license": "CC BY 4.0",
        "licenseUrl": "https://creativecommons.org/licenses/by/4.0/"})");
    const QString audio = root.filePath(u"audio"_s);
    writeFileDurably(audio + u"/MRK_001.m4a"_s, "chapter one");
    // The columns are start, end and label, parted by tabs, with times in seconds. The third label
    // is "verse 3" rather than a bare number and must still time verse 3, from 3.25 to 4. Verse 4
    // has no row, so it stays untimed. Chapter 2 gets a recording but no label file at all.
    writeFileDurably(audio + u"/MRK_001.txt"_s, "0\t1.5\t1\n1.5\t3.25\t2\n3.25\t4\tverse 3\n");
    writeFileDurably(audio + u"/MRK_002.m4a"_s, "chapter two");
    const QString bundle = root.filePath(u"bundle.zip"_s);
    const ProcessResult packed =
        runPackData({u"bible"_s, manifest, usfm, bundle, audio, u"https://media.test/team"_s});
    ASSERT_TRUE(packed.succeeded()) << packed.errorOutput.toStdString();

    const Json manifestJson = parseJson(zipEntry(bundle, u"manifest.json"_s));
    EXPECT_EQ(manifestJson["contentType"], "bible_text");
    EXPECT_EQ(manifestJson["bookNumber"], 41);
    // The name comes from \h, not from \toc1, \mt1 or the text after the book's code in \id.
    EXPECT_EQ(manifestJson["bookName"], "Marcos");
    // The manifest given to the tool names no version, so this is the one the tool fills in.
    EXPECT_EQ(manifestJson["version"], "1.0.0");
    EXPECT_EQ(zipEntry(bundle, u"audio/MRK_001.m4a"_s), "chapter one");

    const BibleBook book = readBibleBook(parseJson(zipEntry(bundle, u"book.json"_s)));
    ASSERT_EQ(book.chapters.size(), 2);
    // Chapters are looked up by number, not by position, whereas the JSON read further down is a
    // plain list that starts at 0.
    const BibleChapter& first = book.chapters[1];
    // The address is the last argument of the command joined with the recording's file name.
    EXPECT_EQ(first.audioUrl, u"https://media.test/team/MRK_001.m4a"_s);
    // Verse text is joined over line breaks with one space, so the \q1 line continues verse 2.
    // Notes and word attributes are gone, and 4a and 4b become one verse 4, without times.
    const QList<BibleVerse> verses{
        {.number = 1, .text = u"The start of it."_s, .start = 0, .end = 1.5},
        {.number = 2, .text = u"A voice in the desert."_s, .start = 1.5, .end = 3.25},
        {.number = 3, .text = u"Come here."_s, .start = 3.25, .end = 4},
        {.number = 4, .text = u"In parts, as some texts tell a verse."_s}};
    EXPECT_EQ(first.verses, verses);
    EXPECT_EQ(parseJson(zipEntry(bundle, u"book.json"_s))["chapters"][0]["verses"].size(), 4)
        << "a verse told in parts is listed once";
    // Unlike the verses, the lines keep the layout. A heading belongs to no verse and has the key
    // 0. The first text after \p has the format p, a further verse in the same paragraph v, and a
    // \q1 line q. A verse that spans several lines repeats its key, as 41001002 and 41001004 do.
    const QList<UsfmLineData> lines{
        {.verseKey = 0, .format = u"s"_s, .text = u"The messenger"_s},
        {.verseKey = 41001001, .format = u"p"_s, .text = u"The start of it."_s},
        {.verseKey = 41001002, .format = u"v"_s, .text = u"A voice"_s},
        {.verseKey = 41001002, .format = u"q"_s, .text = u"in the desert."_s},
        {.verseKey = 0, .format = u"s"_s, .text = u"Second"_s},
        {.verseKey = 41001003, .format = u"p"_s, .text = u"Come here."_s},
        {.verseKey = 41001004, .format = u"v"_s, .text = u"In parts,"_s},
        {.verseKey = 41001004, .format = u"v"_s, .text = u"as some texts tell a verse."_s}};
    EXPECT_EQ(first.lines, lines);
    const BibleChapter& second = book.chapters[2];
    ASSERT_EQ(second.verses.size(), 1);
    // "\v 1-2" stays one verse, numbered by its start and carrying its end.
    EXPECT_EQ(second.verses.first().endNumber, 2);
    EXPECT_FALSE(second.verses.first().isTimed()) << "a recording without labels plays whole";
}

TEST(PackData, EndsANoteThatIsNotClosedAtTheNextVerseChapterOrParagraph) {
    const QTemporaryDir root;
    const QString usfm = root.filePath(u"isaiah.usfm"_s);
    // Three notes lack their end marker: those in 33:1, 35:1 and 35:2. The notes in 34:2 and 35:3
    // are closed and serve as the contrast. In 34:2 the inner \fq* must not be taken for the end
    // of the note, or "upon all" would slip into the verse.
    writeFileDurably(usfm, R"(\id ISA
\c 33
\p
\v 1 Woe to you.\f + \ft A note that is never closed
\c 34
\p
\v 1 Come near.
\s5
\v 2 For the anger.\f + \fq is\fq* upon all\f* Amen.
\c 35
\p
\v 1 The desert rejoices.\x - \xo 35:1 \xt Isa 41:18
\q1
\v 2 It blossoms.\x - \xt unclosed
\q1 It sings.
\v 3 Strengthen the weak.\f + \ft a later note\f*
)");
    const QString manifest = root.filePath(u"manifest.json"_s);
    writeFileDurably(manifest, R"({"publisher": "open", "languageCode": "eng",
        "translationName": "Open Bible", "license": "Public Domain"})");
    const QString bundle = root.filePath(u"bundle.zip"_s);
    // The recordings are optional: without the last two arguments the tool packs text alone.
    const ProcessResult packed = runPackData({u"bible"_s, manifest, usfm, bundle});
    ASSERT_TRUE(packed.succeeded()) << packed.errorOutput.toStdString();

    const BibleBook book = readBibleBook(parseJson(zipEntry(bundle, u"book.json"_s)));
    QStringList verses;
    for (const BibleChapter& chapter : book.chapters) {
        for (const BibleVerse& verse : chapter.verses) {
            verses.append(u"%1:%2 %3"_s.arg(chapter.number).arg(verse.number).arg(verse.text));
        }
    }
    // Had an open note run on to the next closing marker, the one in 33:1 would have swallowed
    // 34:1 and part of 34:2. In 35:2 the \q1 ends the note, so "It sings." counts as verse text
    // again.
    EXPECT_EQ(verses,
              (QStringList{u"33:1 Woe to you."_s, u"34:1 Come near."_s,
                           u"34:2 For the anger. Amen."_s, u"35:1 The desert rejoices."_s,
                           u"35:2 It blossoms. It sings."_s, u"35:3 Strengthen the weak."_s}));
    // The \s5 in chapter 34 has no text after it, which makes it the line to look for here.
    for (const BibleChapter& chapter : book.chapters) {
        for (const UsfmLineData& line : chapter.lines) {
            EXPECT_NE(line.format, u"s"_s) << "an empty section marker shows nothing";
        }
    }
    // Each note is named where it began, with the marker that ended it.
    for (const char* closed : {"isaiah.usfm: ISA 33:1: \\f is not closed; it ends at \\c 34",
                               "isaiah.usfm: ISA 35:1: \\x is not closed; it ends at \\q",
                               "isaiah.usfm: ISA 35:2: \\x is not closed; it ends at \\q"}) {
        EXPECT_TRUE(packed.errorOutput.contains(QString::fromUtf8(closed)))
            << packed.errorOutput.toStdString();
    }
    // The count rules out a fourth message, such as one about the closed notes.
    EXPECT_EQ(packed.errorOutput.count(u"is not closed"_s), 3);
}

/// Two chapters of Mark with timed audio, and a chapter of John restricted to the application,
/// packed by the tool and installed as a download would install them.
class PackedBibles : public testing::Test {
protected:
    // Both bundles are installed before the one reload, so that it meets them together. The
    // members are already built when this body runs, which lets it use the service and the
    // profile.
    PackedBibles() {
        writeFileDurably(root.filePath(u"mark.usfm"_s), R"(\id MRK
\h Mark
\c 1
\s1 The messenger in the desert
\p
\v 1 This is where the good news begins.
\v 2 A voice was sent ahead.
\v 3 It called out in the desert.
\v 4 John came and taught.
\v 5 People came from every town.
\v 6 He wore rough clothes.
\v 7 He said one greater would come.
\v 8 He would give the Spirit.
\c 2
\s1 A man is carried to the house
\p
\v 1 Jesus came home.
\v 2 Many gathered at the door.
\v 3 Four men carried a friend.
)");
        writeFileDurably(root.filePath(u"john.usfm"_s), R"(\id JHN
\h John
\c 1
\p
\v 1 In the beginning was the word.
\v 2 Through it everything came to be.
)");
        writeFileDurably(audio + u"/MRK_001.m4a"_s, "chapter one");
        // Each row ends where the next begins: verse 2 runs from 1.25 to 2.5 and verse 8 from 8.75
        // to 10. The steps of 1.25 print without rounding, so the tests can compute the same times
        // with start().
        QString labels;
        for (int verse = 1; verse <= 8; ++verse) {
            labels += u"%1\t%2\t%3\n"_s.arg(start(verse)).arg(start(verse + 1)).arg(verse);
        }
        writeFileDurably(audio + u"/MRK_001.txt"_s, labels.toUtf8());
        writeFileDurably(audio + u"/MRK_002.m4a"_s, "chapter two");
        // These lengths are uneven, 2, 1.5 and 1.5 seconds, and differ from chapter 1, so a mix-up
        // of the two label files would show in the offsets.
        writeFileDurably(audio + u"/MRK_002.txt"_s, "0\t2\t1\n2\t3.5\t2\n3.5\t5\t3\n");
        install(u"mark.usfm"_s,
                R"({"publisher": "ofxbible", "languageCode": "eng", "translationName": "Bible",
                    "license": "CC BY 4.0"})",
                std::pair(audio, u"https://media.test/ofxbible"_s));
        // John has neither recordings nor an open licence. Its usageRestriction is what the test
        // of the terms depends on.
        install(u"john.usfm"_s,
                R"({"publisher": "ofxlocked", "languageCode": "eng", "translationName": "Locked",
                    "license": "All rights reserved", "usageRestriction": "appOnly"})");
        test::await(service.reload());
    }

    void TearDown() override {
        // TearDown runs before the members are destroyed, so walks still under way can end while
        // the fingerprints and the profile exist.
        EXPECT_TRUE(test::waitUntil([&] { return fingerprints.walksInFlight() == 0; }));
    }

    /// Where verse `verse` of Mark 1 starts in its recording, in seconds.
    static double start(int verse) { return 1.25 * (verse - 1); }

    // The assertion needs a function that returns void, which a constructor is not. When it fails
    // it leaves only this method: the test is marked as failed, but the constructor goes on.
    void install(const QString& usfm, const QByteArray& manifestText,
                 std::optional<std::pair<QString, QString>> recordings = std::nullopt) {
        const QString manifest = root.filePath(u"manifest.json"_s);
        writeFileDurably(manifest, manifestText);
        const QString bundle = root.filePath(usfm + u".zip"_s);
        QStringList arguments{u"bible"_s, manifest, root.filePath(usfm), bundle};
        // The folder of recordings and their base address are passed together or not at all.
        if (recordings) {
            arguments << recordings->first << recordings->second;
        }
        const ProcessResult packed = runPackData(arguments);
        ASSERT_TRUE(packed.succeeded()) << packed.errorOutput.toStdString();
        // The folder is named from the manifest in the bundle, not from the text passed in,
        // because the tool adds the book number. Mark ends up in content_bundles/ofxbible/eng/41.
        const Json written = parseJson(zipEntry(bundle, u"manifest.json"_s));
        const QString folder = profile.supportPath(u"content_bundles/%1/%2/%3"_s.arg(
            decodeJson<QString>(written["publisher"]), decodeJson<QString>(written["languageCode"]),
            QString::number(written["bookNumber"].get<int>())));
        ZipReader reader(bundle);
        // Entry names keep their subfolders, so a recording lands in audio below the book's
        // folder.
        for (const ZipEntry& entry : reader.entries()) {
            writeFileDurably(folder + u'/' + entry.name, reader.read(entry, entry.size));
        }
    }

    // The order matters, as members are built from top to bottom and destroyed in reverse: audio
    // needs root, fingerprints needs storage, and the service is given nearly all of them, so it
    // stays last.
    const QTemporaryDir root;
    const QString audio = root.filePath(u"audio"_s);
    test::TempProfile profile;
    ResourceStorageState storage;
    ContentBundleFingerprints fingerprints{storage};
    EndUserTermsStore terms{profile.preferences()};
    BibleService service{{.preferences = profile.preferences(),
                          .folders = profile.folders(),
                          .storage = storage,
                          .fingerprints = fingerprints,
                          .terms = terms,
                          .contentLanguages = {}}};
};

TEST_F(PackedBibles, ComposeTimedPassagesAcrossChapters) {
    // A passage is named by its first and last verse key, here the whole of Mark 1. Its text has
    // one line for each verse.
    const auto opening = service.findPassage(u"41001001-41001008"_s);
    ASSERT_TRUE(opening);
    EXPECT_EQ(opening->text.split(u'\n').size(), 8);
    ASSERT_EQ(opening->audioSegments.size(), 1);
    EXPECT_EQ(opening->audioSegments.first().audioUrl,
              u"https://media.test/ofxbible/MRK_001.m4a"_s);
    EXPECT_DOUBLE_EQ(opening->audioSegments.first().startSeconds, 0);
    // start(9) is the end of verse 8, at 10 seconds.
    EXPECT_DOUBLE_EQ(opening->audioSegments.first().endSeconds, start(9));
    ASSERT_EQ(opening->verseMarkers.size(), 8);
    for (int verse = 1; verse <= 8; ++verse) {
        // Markers count in milliseconds: verse 2 starts at 1.25 seconds, hence 1250.
        EXPECT_EQ(opening->verseMarkers[verse - 1].offsetMs, std::llround(start(verse) * 1000));
    }
    EXPECT_EQ(
        opening->usfmLines.first(),
        (UsfmLineData{.verseKey = 0, .format = u"s"_s, .text = u"The messenger in the desert"_s}));

    // Mark 1:8 to 2:2 needs the end of one recording and the beginning of another, hence two
    // segments.
    const auto join = service.findPassage(u"41001008-41002002"_s);
    ASSERT_TRUE(join);
    ASSERT_EQ(join->audioSegments.size(), 2);
    QList<qint64> offsets;
    for (const VerseMarker& marker : join->verseMarkers) {
        offsets.append(marker.offsetMs);
    }
    // Offsets count from the start of the passage, not of the recording, so verse 8 is at 0
    // although it is spoken at 8.75 seconds. It lasts 10 - 8.75 seconds, which puts 2:1 at 1250.
    // Verse 2:1 lasts 2 seconds by its label, which puts 2:2 at 3250.
    const qint64 verseEight = std::llround((start(9) - start(8)) * 1000);
    EXPECT_EQ(offsets, (QList<qint64>{0, verseEight, verseEight + 2000}))
        << "the second chapter's offsets run on from the end of the first";
}

TEST_F(PackedBibles, GiveChaptersSectionsAndAppOnlyTextOnlyAfterTheTerms) {
    EXPECT_EQ(service.chaptersInBook(u"ofxbible"_s, 41), (QList<int>{1, 2}));
    const auto chapter = service.getChapter(u"ofxbible"_s, 41, 2);
    ASSERT_TRUE(chapter);
    EXPECT_EQ(chapter->text.split(u'\n').size(), 3);
    // Each heading of Mark gives one section that ends with its chapter here. John adds none
    // before the terms are accepted.
    QStringList sections;
    for (const Pericope& section : service.bsbPericopes()) {
        sections.append(section.id + u' ' + section.title);
    }
    EXPECT_EQ(sections, (QStringList{u"bsb-41001001-41001008 The messenger in the desert"_s,
                                     u"bsb-41002001-41002003 A man is carried to the house"_s}));

    const QString john = u"43001001-43001002"_s;
    // The book is installed, yet the passage is not found and its translation is not offered.
    // Accepting the terms turns both answers about the passage round, with no second reload in
    // between.
    EXPECT_FALSE(service.findPassage(john));
    EXPECT_TRUE(service.withholdsAppOnlyPassage(john));
    EXPECT_EQ(service.presentableTranslations(), QStringList{u"ofxbible"_s});
    test::await(terms.accept());
    ASSERT_TRUE(service.findPassage(john));
    EXPECT_EQ(service.findPassage(john)->translation, u"ofxlocked"_s);
    EXPECT_FALSE(service.withholdsAppOnlyPassage(john));
    // The two manifests differ in their licence, "All rights reserved" against "CC BY 4.0", and
    // accepting the terms does not make the first an open one.
    EXPECT_FALSE(service.translationInfo(u"ofxlocked"_s)->allBooksOpenlyLicensed);
    EXPECT_TRUE(service.translationInfo(u"ofxbible"_s)->allBooksOpenlyLicensed);
}

TEST(PackData, RefusesBooksOutsideTheSixtySix) {
    const QTemporaryDir root;
    const QString manifest = root.filePath(u"manifest.json"_s);
    writeFileDurably(manifest, R"({"publisher": "team", "languageCode": "eng",
        "translationName": "Team Bible", "license": "Public Domain"})");
    // The first three are valid USFM codes, for Tobit, front matter and a glossary, so the refusal
    // is about the choice of books and not about a malformed code. The last has no \id line and
    // gets a message of its own.
    const std::pair<const char*, QString> cases[] = {
        {"\\id TOB\n\\c 1\n\\v 1 x", u"\"TOB\" is not one of the 66 books"_s},
        {"\\id FRT front matter\n\\p x", u"\"FRT\" is not one of the 66 books"_s},
        {"\\id GLO\n\\p x", u"\"GLO\" is not one of the 66 books"_s},
        {"\\c 1\n\\v 1 no id", u"no \\id line"_s}};
    for (const auto& [text, message] : cases) {
        const QString usfm = root.filePath(u"book.usfm"_s);
        writeFileDurably(usfm, text);
        const QString bundle = root.filePath(u"book.zip"_s);
        const ProcessResult refused = runPackData({u"bible"_s, manifest, usfm, bundle});
        EXPECT_EQ(refused.exitCode, 1) << text;
        EXPECT_TRUE(refused.errorOutput.contains(message)) << refused.errorOutput.toStdString();
        // The cases share one bundle path, so a file left behind by a refusal would fail this
        // check in its own case and in those after it.
        EXPECT_FALSE(QFileInfo::exists(bundle)) << text;
    }
}

} // namespace
} // namespace orvel
