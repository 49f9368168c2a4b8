/*
 * Checks the readers that turn APM, AVTT and BTT export ZIPs into tables, passage groups and take
 * lists, before anything is stored in a project. The ExportArchives fixture writes small archives
 * into a temporary folder, and the tests fill them with odd names, damaged or oversized JSON,
 * links and false sizes. Depending on the entry point, bad input either throws or comes back as an
 * empty or fallback answer, and several tests check both. The closing tests cover the entry and
 * size bounds, the names given to staged files and the wording of the APM report.
 */
#include "l10n/app_localizations.h"
#include "services/tool_imports/apm_export_archive.h"
#include "services/tool_imports/apm_import_report.h"
#include "services/tool_imports/apm_import_service.h"
#include "services/tool_imports/avtt_export_archive.h"
#include "services/tool_imports/btt_export_archive.h"
#include "services/tool_imports/tool_import_pipeline.h"
#include "services/tool_imports/tool_import_service.h"
#include "support/content/test_archive.h"
#include "support/json/zero_list.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/zip/zip_error.h"
#include "utils/zip/zip_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvel {
namespace {

class ExportArchives : public ::testing::Test {
protected:
    // Entries are stored uncompressed unless a test asks for deflate, and their order is the order
    // in the archive. The counter gives each archive a new file.
    QString write(const QList<std::pair<QString, QByteArray>>& entries,
                  ZipCompression compression = ZipCompression::store) {
        const QString path = _dir.filePath(u"export%1.zip"_s.arg(++_count));
        ZipWriter writer(path, compression);
        for (const auto& [name, bytes] : entries) {
            writer.addBytes(name, bytes);
        }
        writer.finish();
        return path;
    }

    QTemporaryDir _dir;
    int _count = 0;
};

// A star marks a selected take, so one list comparison checks the choice, the order and the entry
// names together.
QStringList names(const QList<BttTake>& takes) {
    QStringList result;
    for (const BttTake& take : takes) {
        result.append(take.entry.name + (take.selected ? u"*"_s : u""_s));
    }
    return result;
}

TEST_F(ExportArchives, ApmTablesComeFromTheDataFolderOnly) {
    const QByteArray passages = R"({"data": [{"id": "p1", "attributes": {"book": "LUK"}}]})";
    // The first and third entries count as tables: the number before the underscore is dropped,
    // and a backslash or an upper-case extension does not matter. The file in a subfolder is
    // passed over, so its project "x" cannot displace "A", and the empty users file yields no
    // table.
    ZipReader archive(
        write({{u"data/1_passages.json"_s, passages},
               {u"data/sub/projects.json"_s, R"([{"id": "x"}])"},
               {u"data\\2_projects.JSON"_s, R"([{"id": "9", "attributes": {"name": "A"}}])"},
               {u"data/3_users.json"_s, ""},
               {u"media/a.mp3"_s, "audio"}}));
    const ApmTables tables = readApmTables(archive);
    EXPECT_EQ(QSet<QString>(tables.keyBegin(), tables.keyEnd()),
              (QSet<QString>{u"passages"_s, u"projects"_s}));
    const auto apm = readApmExport(archive);
    ASSERT_TRUE(apm);
    EXPECT_EQ(apm->projectName, u"A"_s);
    EXPECT_TRUE(apmFilesByEntryName(archive).contains(u"media/a.mp3"_s));
    // The key has a forward slash although the entry was written with a backslash. The case of the
    // extension is kept.
    EXPECT_TRUE(apmFilesByEntryName(archive).contains(u"data/2_projects.JSON"_s));

    const QString path = write({{u"data/passages.json"_s, passages}});
    // withPtf opens the path, hands the archive and the parsed export to this function and returns
    // its answer. The third argument, -1 here, is the answer when that does not work out.
    const std::function<int(ZipReader&, const ApmExport&)> count =
        [](ZipReader&, const ApmExport& found) { return int(found.passages.size()); };
    EXPECT_EQ(withPtf(path, count, -1), 1);
    // A users table alone does not make an export, so the function is not called; had it been, it
    // would have answered 0.
    EXPECT_EQ(withPtf(write({{u"data/users.json"_s, "[]"}}), count, -1), -1);
    EXPECT_EQ(withPtf(_dir.filePath(u"missing.ptf"_s), count, -1), -1);
    const std::function<int(ZipReader&, const ApmExport&)> failing =
        [](ZipReader&, const ApmExport&) -> int { throw std::runtime_error("x"); };
    // An exception thrown by the callback itself also ends in the fallback and does not reach the
    // caller.
    EXPECT_EQ(withPtf(path, failing, -1), -1);
}

TEST_F(ExportArchives, ADamagedApmTableRefusesTheWholeExport) {
    const std::function<int(ZipReader&, const ApmExport&)> count =
        [](ZipReader&, const ApmExport& found) { return int(found.passages.size()); };
    // The brackets balance, so it is the depth of 200 that must be refused, not a syntax error.
    const QByteArray tooDeep = QByteArray(200, '[') + QByteArray(200, ']');
    // Well formed, but asking for more values than any document from outside is read with.
    const QByteArray tooMany =
        R"([{"id": "m1", "padding": [)" + test::zeroList(mostOutsideJsonValues + 1) + "]}]";
    // The last two inputs are well-formed JSON but hold no list of rows. The passages table beside
    // them is sound in each case, yet the export must not be read in part, since an import would
    // then silently lack its media.
    for (const QByteArray& media : {QByteArray("not json"), tooDeep, tooMany, QByteArray("5"),
                                    QByteArray(R"({"data": {}})")}) {
        const QString path = write({{u"data/1_passages.json"_s, R"([{"id": "p1"}])"},
                                    {u"data/2_mediafiles.json"_s, media}});
        ZipReader archive(path);
        // The same damage is seen at two levels: readApmTables throws, while withPtf turns that
        // into its fallback.
        EXPECT_THROW((void)readApmTables(archive), ZipError) << media.first(20).toStdString();
        EXPECT_EQ(withPtf(path, count, -1), -1) << media.first(20).toStdString();
    }
}

TEST_F(ExportArchives, ApmTablesReadAsTextWhateverTheirBytes) {
    // Three encodings of a name: plain UTF-8, UTF-8 after a byte order mark, and a stray FF byte.
    // The stray byte becomes the replacement character U+FFFD and does not cost the export its
    // table.
    const std::pair<QByteArray, QString> cases[] = {
        {R"([{"id": "9", "attributes": {"name": "Ä"}}])", u"Ä"_s},
        {"\xEF\xBB\xBF"
         R"([{"id": "9", "attributes": {"name": "A"}}])",
         u"A"_s},
        {R"([{"id": "9", "attributes": {"name": "A)"
         "\xFF"
         R"("}}])",
         u"A\uFFFD"_s},
    };
    for (const auto& [projects, name] : cases) {
        ZipReader archive(write({{u"data/1_passages.json"_s, R"([{"id": "p1"}])"},
                                 {u"data/2_projects.json"_s, projects}}));
        const auto apm = readApmExport(archive);
        ASSERT_TRUE(apm) << projects.toStdString();
        EXPECT_EQ(apm->projectName, name) << projects.toStdString();
    }
}

TEST_F(ExportArchives, AvttPassagesGroupAudioWithTimecodes) {
    // A name without "-audio" counts as audio at the top level but not in a folder, so Luke 1.1-4
    // has audio and sub/Luke 3.1 has only its timecodes. The hidden file and the __MACOSX copy
    // form no group.
    ZipReader archive(write({
        {u"Luke 1.1-4-timecodes.txt"_s, "0\t1\tLUK 1:1"},
        {u"Luke 1.1-4.mp3"_s, "plain"},
        {u"Luke 1.5-9-audio.m4a"_s, "a"},
        {u"sub/Luke 2.1-audio.opus"_s, "b"},
        {u"sub/Luke 2.1-timecodes.txt"_s, "c"},
        {u"sub/Luke 3.1.mp3"_s, "plain in a folder"},
        {u"sub/Luke 3.1-timecodes.txt"_s, "d"},
        {u".hidden-audio.mp3"_s, "e"},
        {u"__MACOSX/Luke 4.1-audio.mp3"_s, "f"},
        {u"../Acts 1.1-audio.mp3"_s, "g"},
    }));
    const auto groups = groupAvttPassages(archive);
    QStringList keys;
    QStringList withAudio;
    // The key joins the folder and the passage name, with "." for the top level, so equal names in
    // different folders stay apart. Groups come in the order of their first entry: "../Acts 1.1"
    // is last, where sorting would put it first.
    for (const auto& [key, files] : groups) {
        keys.append(key);
        if (files.audio) {
            withAudio.append(files.audio->name);
        }
    }
    EXPECT_EQ(keys, (QStringList{u"./Luke 1.1-4"_s, u"./Luke 1.5-9"_s, u"sub/Luke 2.1"_s,
                                 u"sub/Luke 3.1"_s, u"../Acts 1.1"_s}));
    EXPECT_EQ(withAudio, (QStringList{u"Luke 1.1-4.mp3"_s, u"Luke 1.5-9-audio.m4a"_s,
                                      u"sub/Luke 2.1-audio.opus"_s, u"../Acts 1.1-audio.mp3"_s}));
    EXPECT_EQ(readAvttTimecodes(archive, groups.find(u"./Luke 1.1-4"_s)->timecodes.value()),
              u"0\t1\tLUK 1:1"_s);
    EXPECT_EQ(avttRecordingCount(write({{u"Luke 1.1-4-audio.mp3"_s, "a"}})), 1);
    // A file that cannot be opened counts as zero recordings and raises no error.
    EXPECT_EQ(avttRecordingCount(_dir.filePath(u"missing.zip"_s)), 0);
}

TEST_F(ExportArchives, AnEntryThatInflatesPastItsDeclaredSizeFails) {
    // 4096 bytes against a declared 16. Deflate is needed here because the entry has to grow while
    // it is read.
    const QByteArray content(4096, 'x');
    const QString path = write({{u"Luke 1.1-4-timecodes.txt"_s, content}}, ZipCompression::deflate);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Declare 16 bytes in both the local header and the directory.
    const qsizetype local = bytes.indexOf("PK\x03\x04");
    const qsizetype central = bytes.indexOf("PK\x01\x02");
    ASSERT_GE(local, 0);
    ASSERT_GE(central, 0);
    // In the ZIP format the uncompressed size is a little-endian 32-bit field, 22 bytes into the
    // local header and 24 bytes into the directory record. Both are changed so that the two agree
    // with each other and only the data contradicts them.
    qToLittleEndian<quint32>(16, bytes.data() + local + 22);
    qToLittleEndian<quint32>(16, bytes.data() + central + 24);
    // Reading left the position at the end, so without this step the changed bytes would be
    // appended. Their length is unchanged, so they overwrite the file exactly.
    file.seek(0);
    file.write(bytes);
    file.close();

    ZipReader archive(path);
    // Shows that the reader has accepted the false size, so the exception below can come only from
    // reading the content.
    ASSERT_EQ(archive.entries().front().size, 16);
    EXPECT_THROW(std::ignore = readAvttTimecodes(archive, archive.entries().front()), ZipError);
}

TEST_F(ExportArchives, BttTakesFollowTheSelectionElseTheLastListedTake) {
    // The chunks are listed out of verse order, take 3 is named in another folder than the one it
    // is stored in, and gone.wav has no entry. Take 9 exists only as a __MACOSX copy, which does
    // not count as present.
    const QByteArray manifest = R"({"book": {"slug": "mrk"}, "language": {"name": "Kiswahili"},
        "manifest": [{"chapter": 1, "chunks": [
            {"startv": 3, "endv": 5, "takes": [{"name": "mrk_c01_v03-05_t1.wav"},
                {"name": "mrk_c01_v03-05_t2.wav"}, {"name": "audio/mrk_c01_v03-05_t3.wav"}]},
            {"startv": 1, "takes": [{"name": "mrk_c01_v01_t1.wav"}, {"name": "mrk_c01_v01_t2.wav"},
                {"name": "mrk_c01_v01_t9.wav"}]},
            {"startv": 6, "takes": [{"name": "gone.wav"}]}]}]})";
    const QList<std::pair<QString, QByteArray>> takes{
        {u"takes/mrk_c01_v03-05_t1.wav"_s, "1"},  {u"takes/mrk_c01_v03-05_t2.wav"_s, "2"},
        {u"takes\\mrk_c01_v03-05_t3.wav"_s, "3"}, {u"mrk_c01_v01_t1.wav"_s, "4"},
        {u"mrk_c01_v01_t2.wav"_s, "5"},           {u"__MACOSX/mrk_c01_v01_t9.wav"_s, "6"}};

    auto entries = takes;
    entries.prepend({u"manifest.json"_s, "{broken"});
    // Passed over as the broken one is: more values than any document from outside.
    QByteArray padded = manifest;
    // Renaming the book to Luke makes a mistake visible, since the suggested name would no longer
    // start with Mark. The second replacement swaps the opening brace for one with a padded list:
    // its zeros reach the limit by themselves and the rest of the manifest passes it.
    padded.replace("mrk", "luk")
        .replace(0, 1, "{\"padding\": [" + test::zeroList(mostOutsideJsonValues) + "],");
    entries.append({u"y/manifest.json"_s, padded});
    entries.append({u"x/manifest.json"_s, manifest});
    // The folder "a/" matches no entry, so the selection has to be compared by file name.
    entries.append({u"selected.json"_s, R"(["a/mrk_c01_v03-05_t2.wav"])"});
    const QString selectedPath = write(entries);
    ZipReader archive(selectedPath);
    const auto read = readBttManifest(archive);
    ASSERT_TRUE(read);
    // Takes are ordered by verse, so verse 1 comes first though it is listed second. It has no
    // selection and gets its last take present, t2, because t9 does not count. Verse 6 has no
    // audio and is left out.
    EXPECT_EQ(names(resolveBttTakes(archive, *read, false)),
              (QStringList{u"mrk_c01_v01_t2.wav*"_s, u"takes/mrk_c01_v03-05_t2.wav*"_s}));
    // With all takes asked for, the chosen one leads its chunk and the others follow in the order
    // of the manifest.
    EXPECT_EQ(names(resolveBttTakes(archive, *read, true)),
              (QStringList{u"mrk_c01_v01_t2.wav*"_s, u"mrk_c01_v01_t1.wav"_s,
                           u"takes/mrk_c01_v03-05_t2.wav*"_s, u"takes/mrk_c01_v03-05_t1.wav"_s,
                           u"takes\\mrk_c01_v03-05_t3.wav"_s}));
    EXPECT_EQ(bttRecordingCount(selectedPath), 2);
    EXPECT_EQ(bttSuggestedProjectName(selectedPath), u"Mark — Kiswahili"_s);

    entries = takes;
    entries.append({u"manifest.json"_s, manifest});
    ZipReader unselected(write(entries));
    // Without selected.json the choice for verses 3 to 5 moves from take 2 to take 3, the last one
    // listed.
    EXPECT_EQ(names(resolveBttTakes(unselected, *readBttManifest(unselected), false)),
              (QStringList{u"mrk_c01_v01_t2.wav*"_s, u"takes\\mrk_c01_v03-05_t3.wav*"_s}));
    EXPECT_EQ(bttRecordingCount(write(takes)), 0);
    EXPECT_EQ(bttSuggestedProjectName(write(takes)), QString());
}

// A link's content is only the path that it names, yet a hostile export may make that path read
// as a table, a manifest or audio. No reader takes a link for a file of the export.
TEST_F(ExportArchives, ALinkIsNoFileOfAnExport) {
    const QByteArray passages = R"({"data": [{"id": "p1", "attributes": {"book": "LUK"}}]})";
    const QByteArray manifest = R"({"book": {"slug": "mrk"}, "manifest": [{"chapter": 1,
        "chunks": [{"startv": 1, "takes": [{"name": "mrk_c01_v01_t1.wav"}]}]}]})";
    // Each archive also holds a sound projects table and a sound manifest. What a reader then
    // misses can be put down to the link and not to an export that is unreadable as a whole.
    const auto linked = [this, &manifest](const QString& name, const QByteArray& target) {
        return test::writeArchive(_dir.filePath(u"linked%1.zip"_s.arg(++_count)),
                                  {{.name = u"data/1_projects.json"_s,
                                    .bytes = R"([{"id": "9", "attributes": {"name": "A"}}])"},
                                   {.name = u"manifest.json"_s, .bytes = manifest},
                                   {.name = name, .bytes = target, .isLink = true}});
    };
    // The link's target text is itself a valid passages table, so a reader that ignored the link
    // flag would accept it.
    ZipReader apm(linked(u"data/2_passages.json"_s, passages));
    EXPECT_FALSE(readApmTables(apm).contains(u"passages"_s));
    ZipReader media(linked(u"media/a.mp3"_s, "/etc/passwd"));
    EXPECT_FALSE(apmFilesByEntryName(media).contains(u"media/a.mp3"_s));
    ZipReader avtt(linked(u"Luke 1.1-4-audio.mp3"_s, "/etc/passwd"));
    EXPECT_TRUE(groupAvttPassages(avtt).isEmpty());
    ZipReader btt(linked(u"mrk_c01_v01_t1.wav"_s, "/etc/passwd"));
    // The manifest must be readable here, or the empty take list below would prove nothing about
    // the link.
    ASSERT_TRUE(readBttManifest(btt));
    EXPECT_TRUE(resolveBttTakes(btt, *readBttManifest(btt), true).isEmpty());
    const QString linkedManifest =
        test::writeArchive(_dir.filePath(u"linked-manifest.zip"_s),
                           {{.name = u"mrk_c01_v01_t1.wav"_s, .bytes = "1"},
                            {.name = u"manifest.json"_s, .bytes = manifest, .isLink = true}});
    ZipReader noManifest(linkedManifest);
    EXPECT_FALSE(readBttManifest(noManifest));
}

TEST_F(ExportArchives, TheBttContainerIsKnownByItsFirstBytes) {
    // The four bytes "aoh!" are enough with or without more after them, and three of them are too
    // few.
    const std::pair<QByteArray, bool> cases[] = {
        {"aoh!rest", true}, {"aoh!", true}, {"aoh", false}, {"PK\x03\x04", false}};
    for (const auto& [bytes, container] : cases) {
        const QString path = _dir.filePath(u"take.tr"_s);
        QFile file(path);
        // The cases reuse one file, so it is truncated; otherwise bytes of a longer earlier case
        // would remain after a shorter one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_EQ(isBttContainer(path), container) << bytes.constData();
    }
    EXPECT_FALSE(isBttContainer(_dir.filePath(u"missing"_s)));
}

TEST_F(ExportArchives, AnImportSaysWhichBoundItsExportPasses) {
    QList<std::pair<QString, QByteArray>> entries;
    // 8191 media entries and the passages table make 8192, which is exactly at the bound and still
    // opens.
    for (int index = 0; index < 8191; ++index) {
        entries.append({u"media/%1.mp3"_s.arg(index), QByteArray()});
    }
    entries.append({u"data/passages.json"_s, "[]"});
    const QString atTheBound = write(entries);
    EXPECT_EQ(openBoundedToolExport(atTheBound, apmExportBounds)->entries().size(), 8192);
    // A bare folder entry counts as well and brings the total to 8193.
    entries.append({u"media/last/"_s, QByteArray()});
    EXPECT_THAT([&] { (void)openBoundedToolExport(write(entries), apmExportBounds); },
                testing::ThrowsMessage<ArchiveBoundsError>("Export has too many entries."));

    // Two entries of five bytes total ten, so a limit of ten passes and nine fails: the byte
    // bound, like the entry bound, includes its own value.
    const QString tenBytes = write({{u"a"_s, "12345"}, {u"b"_s, "67890"}});
    EXPECT_EQ(
        openBoundedToolExport(tenBytes, {.maxEntries = 2, .maxTotalBytes = 10})->entries().size(),
        2);
    EXPECT_THAT(
        [&] { (void)openBoundedToolExport(tenBytes, {.maxEntries = 2, .maxTotalBytes = 9}); },
        testing::ThrowsMessage<ArchiveBoundsError>("Export is too large."));
}

TEST(StagedSourceName, KeepsOnlyAShortPlainExtension) {
    // The staged name is the given stem plus the entry's extension in lower case; folders, drives
    // and the rest of the name are dropped. The extension is left off when it holds a colon, a
    // space or a percent sign, when it is too long, or when the name is nothing but a dot and a
    // word.
    const std::pair<QString, QString> cases[] = {
        {u"media/Take.MP3"_s, u"src_3.mp3"_s}, {u"..\\..\\x.opus"_s, u"src_3.opus"_s},
        {u"C:\\a\\b.wav"_s, u"src_3.wav"_s},   {u"list.m3u8:x.mp3"_s, u"src_3.mp3"_s},
        {u"a.mp3:stream"_s, u"src_3"_s},       {u"a.mp3 "_s, u"src_3"_s},
        {u"noextension"_s, u"src_3"_s},        {u".hidden"_s, u"src_3"_s},
        {u"a.toolongext"_s, u"src_3"_s},       {u"a.m%34a"_s, u"src_3"_s}};
    for (const auto& [entry, staged] : cases) {
        EXPECT_EQ(stagedSourceName(u"src_3"_s, entry), staged) << entry.toStdString();
    }
}

TEST(ApmImportReport, SaysWhatCameInAndWhatStayedOut) {
    const AppLocalizations l10n;
    const auto message = [&l10n](const ApmImportResult& result) {
        // The base sentence decides whether there is a message at all; the count of skipped
        // comments is added only to an existing one.
        const auto base = apmImportSuccessBase(l10n, result);
        return base ? std::optional(apmImportSuccessMessage(*base, result.commentsSkipped, l10n))
                    : std::nullopt;
    };
    EXPECT_EQ(message({.takesImported = 3, .passagesTouched = 2}),
              u"Imported 3 recordings into 2 passages."_s);
    // Once recordings came in, the four imported comments go unmentioned. A count of one takes the
    // singular for both nouns.
    EXPECT_EQ(message({.takesImported = 1, .passagesTouched = 1, .commentsImported = 4}),
              u"Imported 1 recording into 1 passage."_s);
    EXPECT_EQ(message({.commentsImported = 2, .commentsSkipped = 1}),
              u"Imported 2 comments. 1 comment was not imported."_s);
    // Skipped takes and comments alone give no success message, since nothing was imported.
    EXPECT_EQ(message({.takesSkipped = 5, .commentsSkipped = 2}), std::nullopt);
}

} // namespace
} // namespace orvel
