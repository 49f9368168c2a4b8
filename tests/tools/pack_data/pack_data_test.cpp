#include "providers/packaged_data/sensitive_asset_service.h"
#include "services/readers/bible/bible_library.h"
#include "support/waiting.h"
#include "utils/child_process.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

ProcessResult runPackData(const QStringList& arguments) {
    const QString program = QCoreApplication::applicationDirPath() + u"/pack_data"_s;
    return test::await(runProcess(program, arguments));
}

int packData(const QStringList& arguments) {
    return runPackData(arguments).exitCode;
}

QByteArray zipEntry(const QString& zipPath, const QString& name) {
    ZipReader reader(zipPath);
    const ZipEntry* entry = reader.find(name);
    return entry ? reader.read(*entry, entry->size) : QByteArray();
}

TEST(PackData, TurnsSectionHeadingsIntoAListThatTheApplicationReads) {
    const QTemporaryDir root;
    const QString usfm = root.filePath(u"bible.usfm"_s);
    const QString list = root.filePath(u"bsb_pericopes.json"_s);
    writeFileDurably(usfm, R"(\id JHN
\c 1 \s1 The \nd Lord\nd* comes\f + \ft A note\f* near
\s2 Lesser \r (Genesis 1) \p \v 1 a \v 2 b \c 2 \v 1-3 c
\s Second \p \v 4 d \v 6 e
\id TOB \c 1 \s Outside \v 1 f
\id RUT \c 1 \v 1 g \v 2 h)");

    EXPECT_EQ(packData({u"pack"_s, root.path(), usfm}), 1);
    ASSERT_EQ(packData({u"passages"_s, u"bsb"_s, list, usfm}), 0);
    ASSERT_EQ(packData({u"pack"_s, root.path(), list}), 0);

    SensitiveAssetService service(root.path());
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
    writeFileDurably(audio + u"/MRK_001.txt"_s, "0\t1.5\t1\n1.5\t3.25\t2\n3.25\t4\tverse 3\n");
    writeFileDurably(audio + u"/MRK_002.m4a"_s, "chapter two");
    const QString bundle = root.filePath(u"bundle.zip"_s);
    const ProcessResult packed =
        runPackData({u"bible"_s, manifest, usfm, bundle, audio, u"https://media.test/team"_s});
    ASSERT_TRUE(packed.succeeded()) << packed.errorOutput.toStdString();

    const Json manifestJson = parseJson(zipEntry(bundle, u"manifest.json"_s));
    EXPECT_EQ(manifestJson["contentType"], "bible_text");
    EXPECT_EQ(manifestJson["bookNumber"], 41);
    EXPECT_EQ(manifestJson["bookName"], "Marcos");
    EXPECT_EQ(manifestJson["version"], "1.0.0");
    EXPECT_EQ(zipEntry(bundle, u"audio/MRK_001.m4a"_s), "chapter one");

    const BibleBook book = readBibleBook(parseJson(zipEntry(bundle, u"book.json"_s)));
    ASSERT_EQ(book.chapters.size(), 2);
    const BibleChapter& first = book.chapters[1];
    EXPECT_EQ(first.audioUrl, u"https://media.test/team/MRK_001.m4a"_s);
    const QList<BibleVerse> verses{
        {.number = 1, .text = u"The start of it."_s, .start = 0, .end = 1.5},
        {.number = 2, .text = u"A voice in the desert."_s, .start = 1.5, .end = 3.25},
        {.number = 3, .text = u"Come here."_s, .start = 3.25, .end = 4}};
    EXPECT_EQ(first.verses, verses);
    const QList<UsfmLineData> lines{
        {.verseKey = 0, .format = u"s"_s, .text = u"The messenger"_s},
        {.verseKey = 41001001, .format = u"p"_s, .text = u"The start of it."_s},
        {.verseKey = 41001002, .format = u"v"_s, .text = u"A voice"_s},
        {.verseKey = 41001002, .format = u"q"_s, .text = u"in the desert."_s},
        {.verseKey = 0, .format = u"s"_s, .text = u"Second"_s},
        {.verseKey = 41001003, .format = u"p"_s, .text = u"Come here."_s}};
    EXPECT_EQ(first.lines, lines);
    const BibleChapter& second = book.chapters[2];
    ASSERT_EQ(second.verses.size(), 1);
    EXPECT_EQ(second.verses.first().endNumber, 2);
    EXPECT_FALSE(second.verses.first().isTimed()) << "a recording without labels plays whole";
}

TEST(PackData, RefusesBooksOutsideTheSixtySix) {
    const QTemporaryDir root;
    const QString manifest = root.filePath(u"manifest.json"_s);
    writeFileDurably(manifest, R"({"publisher": "team", "languageCode": "eng",
        "translationName": "Team Bible", "license": "Public Domain"})");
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
        EXPECT_FALSE(QFileInfo::exists(bundle)) << text;
    }
}

} // namespace
} // namespace orvel
