/*
 * Sends the texts of a project's takes out as USFM, or builds such files by hand, and checks what
 * an import puts back. The fixture holds a real project and take store; most tests add takes with
 * verse markers, make an archive, await importTextExport and read the markers again from the
 * store. They fix which take and marker a verse goes to, what is reported when it finds none, and
 * that a refused export changes no take at all. The larger tests also bound memory, keep the
 * window going and edit a take while the import runs.
 */
#include "services/text_import/usfm_text_import_service.h"

#include "l10n/app_localizations.h"
#include "l10n/interface_language.h"

#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "scripture/book_codes.h"
#include "scripture/usfm_reader.h"
#include "scripture/verse_key.h"
#include "scripture/verse_text.h"
#include "services/bundles/exports/project_text_export_service.h"
#include "support/busy_pool.h"
#include "support/heap_peak.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/zip/zip_error.h"
#include "utils/zip/zip_writer.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace orvel {
namespace {

using test::await;
using testing::ElementsAre;

// The book number comes first in a verse key, followed by three digits each for chapter and verse.
// Mark 1:1 is therefore 41001001, the form in which the tests write their index references.
constexpr int mark = 41;
// With 200 chapters to a book in wholeBible, this fills books 1 to 25; the last take, rec_4999, is
// chapter 200 of book 25.
constexpr int wholeBibleTakes = 5000;

int key(int chapter, int verse) {
    return VerseAddress{.book = mark, .chapter = chapter, .verse = verse}.key();
}

// Makes a marker in chapter 1 of Mark, or a bridge over several verses when an end is given. The
// transcription is the same text in brackets, so a text that lands in the wrong field shows up at
// once. An empty text still gives the transcription "[]".
TranslationVerseMarker verse(int number, const QString& text, std::optional<int> end = {}) {
    return {.verseStart = key(1, number),
            .verseEnd = end ? std::optional(key(1, *end)) : std::nullopt,
            .positionMs = number * 1000,
            .backTranslation = text,
            .transcription = u"[%1]"_s.arg(text)};
}

/// A project whose texts go out as USFM and come back.
class UsfmTextImport : public testing::Test {
protected:
    // The project is made active because the export and the import work on the active project. The
    // fixture keeps its own copy, so a change to that copy counts only after updateProject.
    UsfmTextImport() {
        project = test::makeProject(u"kano"_s);
        project.name = u"Kano"_s;
        project.projectType = ProjectType::ancient;
        install->projects().createProject(project);
        install->projects().setActiveProject(project.id);
    }

    TranslationRecording addTake(const QString& id, const QString& reference,
                                 QList<TranslationVerseMarker> markers,
                                 const char* createdAt = "2025-03-01T08:00:00Z") {
        // The passage is the same for each take, whatever the reference says. Takes added by one
        // test therefore compete for the same verses, and a published take is named under this
        // passage.
        auto take = test::makeTake(id, u"MRK 1:1-8"_s, project.id);
        take.indexReference = reference;
        take.createdAt = test::at(createdAt);
        take.verseMarkers = std::move(markers);
        return install.addTake(take);
    }

    /// Writes the project's texts as the Share tab's text export does.
    QString exportTexts(QSet<QString> types = {u"back_translation"_s, u"transcription"_s},
                        QHash<QString, QString> labels = {}) {
        auto request = std::make_shared<ProjectTextExportRequest>();
        request->project = *install->projects().activeProject();
        request->pericopes = install->takes().pericopesWithRecordings();
        request->recordings = install->takes().allProjectRecordings();
        // Every passage with a recording is selected, so a text missing after a round trip was
        // lost on the way and not left out here.
        for (const auto& passage : request->pericopes) {
            request->selectedPassageIds.insert(passage.id);
        }
        request->textTypes = std::move(types);
        request->typeLabels = std::move(labels);
        request->format = ProjectTextExportFormat::usfm;
        request->filesMode = ProjectTextFilesMode::onePerBook;
        // A fixed time keeps the day in the export's file name the same on each run.
        request->exportedAt = test::at("2025-03-14T09:30:00Z");
        ProjectTextExportService service(install.folders());
        return await(service.write(request)).path;
    }

    void clearTexts(const QString& takeId) {
        auto markers = install->takes().recordingById(takeId)->verseMarkers;
        for (auto& marker : markers) {
            // Only the words go. The markers keep their verses and positions, since an import
            // fills markers that exist and makes none.
            marker.backTranslation.clear();
            marker.transcription.clear();
        }
        // Both flags are set because both kinds of text were changed above.
        install->takes().setRecordingVerseText(
            takeId,
            {.markers = markers, .backTranslationEdited = true, .transcriptionEdited = true});
    }

    /// Takes of ten verses each, as many as a whole Bible has, all of whose back translations
    /// read "Old", and an export that gives each verse the text "New".
    QString wholeBible() {
        constexpr int versesPerTake = 10;
        QList<TranslationVerseMarker> markers;
        for (int index = 0; index < versesPerTake; ++index) {
            markers.append(verse(index + 1, u"Old"_s));
        }
        QString usfm;
        for (int index = 0; index < wholeBibleTakes; ++index) {
            // Index 0 gives book 1, chapter 1; index 199 is still book 1, in chapter 200; index
            // 200 begins book 2. No two takes share a chapter, so each verse has exactly one take
            // to go to.
            const int book = 1 + index / 200;
            const int chapter = 1 + index % 200;
            const auto keyed = [&](int verse) {
                return VerseAddress{.book = book, .chapter = chapter, .verse = verse}.key();
            };
            auto take =
                test::makeTake(u"rec_%1"_s.arg(index), u"passage-%1"_s.arg(index), project.id);
            take.indexReference = u"%1-%2"_s.arg(keyed(1)).arg(keyed(versesPerTake));
            take.verseMarkers = markers;
            for (auto& marker : take.verseMarkers) {
                // The shared markers were made with keys in Mark 1. Only their verse number is
                // kept and given the book and chapter of this take; otherwise all takes would
                // claim the same ten verses.
                marker.verseStart = keyed(VerseAddress::fromKey(marker.verseStart).verse);
            }
            install.addTake(take);
            // Each take writes its own id line, so one book's heading comes up 200 times in a
            // single file and the reader has to carry on from each.
            usfm += u"\\id %1\n\\c %2\n"_s.arg(usfmBookCode(book)).arg(chapter);
            for (int number = 1; number <= versesPerTake; ++number) {
                usfm += u"\\v %1 New\n"_s.arg(number);
            }
        }
        // The takes are saved before the archive is handed out, so that their first save does not
        // run into the import under test.
        EXPECT_TRUE(await(install->flush()));
        return zipOf({{u"backTranslation/all.usfm"_s, usfm}});
    }

    // Encodes the texts as UTF-8. Tests that need broken or foreign bytes call zipOfBytes
    // themselves.
    QString zipOf(const QList<std::pair<QString, QString>>& files) {
        QList<std::pair<QString, QByteArray>> encoded;
        for (const auto& [name, text] : files) {
            encoded.append({name, text.toUtf8()});
        }
        return zipOfBytes(encoded);
    }

    QString zipOfBytes(const QList<std::pair<QString, QByteArray>>& files) {
        // The counter gives each archive its own name, so a second one in the same test does not
        // write over the first.
        const QString path = folder.filePath(u"texts%1.zip"_s.arg(++archives));
        ZipWriter writer(path);
        for (const auto& [name, bytes] : files) {
            writer.addBytes(name, bytes);
        }
        writer.finish();
        return path;
    }

    test::TestInstall install;
    QTemporaryDir folder;
    Project project;
    int archives = 0;
};

TEST_F(UsfmTextImport, AnExportComesBackIntoTheSameTakes) {
    // The third marker is a bridge over verses 3 and 4, and its text has a double space and a line
    // break. It comes back as one line with single spaces.
    const QList<TranslationVerseMarker> markers = {verse(1, u"The beginning"_s),
                                                   verse(2, u"As it is written"_s),
                                                   verse(3, u"A voice  calling\nout"_s, 4)};
    addTake(u"rec_a"_s, u"41001001-41001008"_s, markers);
    const QString path = exportTexts();
    ASSERT_TRUE(UsfmTextImportService::isTextExport(path));
    EXPECT_EQ(UsfmTextImportService::textTypesIn(path),
              (QSet<QString>{u"back_translation"_s, u"transcription"_s}));
    clearTexts(u"rec_a"_s);
    // The count is read after the texts were cleared, so a higher one later can only come from the
    // import.
    const int edits = install->takes().recordingById(u"rec_a"_s)->btEditCount;

    const auto result = await(UsfmTextImportService::importTextExport(install.state(), path));

    EXPECT_EQ(result.recordingsUpdated, 1);
    EXPECT_TRUE(result.missingReferences.isEmpty());
    EXPECT_TRUE(result.unmarkedReferences.isEmpty());
    const auto take = *install->takes().recordingById(u"rec_a"_s);
    ASSERT_EQ(take.verseMarkers.size(), 3);
    EXPECT_EQ(take.verseMarkers[0].backTranslation, u"The beginning"_s);
    EXPECT_EQ(take.verseMarkers[1].transcription, u"[As it is written]"_s);
    EXPECT_EQ(take.verseMarkers[2].backTranslation, u"A voice calling out"_s) << "the bridge";
    EXPECT_GT(take.btEditCount, edits);

    const auto again = await(UsfmTextImportService::importTextExport(install.state(), path));
    // The take is counted as updated because verses were placed in it, even though they were the
    // same. The edit count below tells that nothing was written anew.
    EXPECT_EQ(again.recordingsUpdated, 1);
    EXPECT_EQ(install->takes().recordingById(u"rec_a"_s)->btEditCount, take.btEditCount)
        << "the same text again changes nothing";
}

// An export of one book and one text type is that book's file alone, which names the type as the
// exporter's interface language calls it.
TEST_F(UsfmTextImport, AnExportOfOneBookAndOneTypeComesBackAlone) {
    const QList<TranslationVerseMarker> typed = {verse(1, u"The beginning"_s)};
    addTake(u"rec_a"_s, u"41001001-41001008"_s, typed);
    const QString back = u"back_translation"_s;
    for (const char* tag : {"", "en", "ar", "fr", "zh_Hant"}) {
        const auto* language = findInterfaceLanguage(QString::fromLatin1(tag));
        const AppLocalizations words = language ? AppLocalizations(*language) : AppLocalizations();
        for (const QString& type : {back, u"transcription"_s}) {
            QHash<QString, QString> labels;
            // With no language found the labels stay empty, and the type must be recognised from
            // what the exporter writes by itself.
            if (language) {
                labels.insert(type, type == back ? words.backTranslationLabel()
                                                 : words.transcriptionLabel());
            }
            // The round before ended with at most one kind of text in the take, so both are put
            // back before each export.
            install->takes().setRecordingVerseText(
                u"rec_a"_s,
                {.markers = typed, .backTranslationEdited = true, .transcriptionEdited = true});
            const QString path = exportTexts({type}, labels);
            SCOPED_TRACE(path.toStdString());
            ASSERT_TRUE(path.endsWith(u".usfm"_s));
            // The file stands alone, with no folder to name its type, so the type has to be read
            // from its name.
            EXPECT_EQ(UsfmTextImportService::textTypesIn(path), QSet{type});
            clearTexts(u"rec_a"_s);

            const auto result =
                await(UsfmTextImportService::importTextExport(install.state(), path));

            EXPECT_EQ(result.recordingsUpdated, 1);
            const auto markers = install->takes().recordingById(u"rec_a"_s)->verseMarkers;
            ASSERT_EQ(markers.size(), 1);
            const TranslationVerseMarker& marker = markers[0];
            // The other field must stay empty: a file of one type must not fill the other, nor
            // bring it along.
            EXPECT_EQ(marker.backTranslation, type == back ? u"The beginning"_s : QString());
            EXPECT_EQ(marker.transcription, type == back ? QString() : u"[The beginning]"_s);
        }
    }
}

// The label is found before the day of the export, which a project's name cannot stand in for.
TEST_F(UsfmTextImport, ALoneFileOfAProjectNamedLikeADayComesBack) {
    project.name = u"2024-12-31"_s;
    install->projects().updateProject(project);
    addTake(u"rec_a"_s, u"41001001-41001008"_s, {verse(1, u"The beginning"_s)});
    const QString path = exportTexts({u"transcription"_s});
    // Makes sure that the name really holds a second day, the project's own. Without it the next
    // check would pass and prove nothing.
    ASSERT_TRUE(path.contains(u"_2024-12-31_"_s)) << path.toStdString();
    EXPECT_EQ(UsfmTextImportService::textTypesIn(path), QSet{u"transcription"_s});
}

// A whole Bible's texts are read and placed beside the pool that painting waits for.
TEST_F(UsfmTextImport, ReadsAndPlacesWhileTheSharedPoolIsBusy) {
    addTake(u"rec_a"_s, u"41001001-41001008"_s, {verse(1, u"Old"_s)});
    const QString path =
        zipOf({{u"backTranslation/MRK.usfm"_s, u"\\id MRK\n\\c 1\n\\v 1 New\n"_s}});
    // The pool stays occupied until the test ends, so an import that queued its work there would
    // be stuck behind it.
    const test::BusyPool busy;
    EXPECT_EQ(
        await(UsfmTextImportService::importTextExport(install.state(), path)).recordingsUpdated, 1);
    EXPECT_EQ(install->takes().recordingById(u"rec_a"_s)->verseMarkers[0].backTranslation,
              u"New"_s);
}

TEST_F(UsfmTextImport, AnImportThatOutlivesItsStoreEndsQuietly) {
    addTake(u"rec_a"_s, u"41001001-41001008"_s, {verse(1, u"The beginning"_s)});
    const QString path = exportTexts();
    // Restarting the install takes the store away while the import is under way. The task has to
    // end as cancelled and not write to a store that is gone.
    EXPECT_TRUE(test::endsCancelled(UsfmTextImportService::importTextExport(install.state(), path),
                                    [&] { install.restart(); }));
}

TEST_F(UsfmTextImport, EachVerseGoesToThePublishedTakeElseTheNewest) {
    // Both takes cover verses 1 to 3. The older has markers for verses 1 and 2, the newer for
    // verse 1 alone, so verse 1 has a choice of takes and verse 2 has none.
    addTake(u"old"_s, u"41001001-41001003"_s, {verse(1, {}), verse(2, {})}, "2025-01-01T00:00:00Z");
    addTake(u"new"_s, u"41001001-41001003"_s, {verse(1, {})}, "2025-02-01T00:00:00Z");
    const QString usfm = u"\\id MRK\n\\c 1\n\\p\n\\v 1 First\n\\v 2 Second\n\\v 3\n"_s;
    const QString path = zipOf({{u"backTranslation/MRK.usfm"_s, usfm}});

    auto result = await(UsfmTextImportService::importTextExport(install.state(), path));
    EXPECT_EQ(result.recordingsUpdated, 2);
    EXPECT_EQ(install->takes().recordingById(u"new"_s)->verseMarkers[0].backTranslation,
              u"First"_s);
    // The verse went to the newer take alone; it is not copied into each take that could hold it.
    EXPECT_EQ(install->takes().recordingById(u"old"_s)->verseMarkers[0].backTranslation, u""_s);
    EXPECT_EQ(install->takes().recordingById(u"old"_s)->verseMarkers[1].backTranslation,
              u"Second"_s)
        << "the newer take has no marker for verse 2";

    Project published = *install->projects().activeProject();
    // Publishing the older take for this passage turns the order round: the same archive now puts
    // verse 1 there, although a newer take has a marker for it.
    published.publishedRecordings.insert(u"MRK 1:1-8"_s, u"old"_s);
    install->projects().updateProject(published);
    result = await(UsfmTextImportService::importTextExport(install.state(), path));
    EXPECT_EQ(install->takes().recordingById(u"old"_s)->verseMarkers[0].backTranslation,
              u"First"_s);
}

TEST_F(UsfmTextImport, SaysWhichVersesFoundNoTakeOrNoMarker) {
    // The range reaches verse 5 but the only marker is at verse 1. Verses 2 and 3 thus find a take
    // without a place for them, while 9, 10 and 12 find no take.
    addTake(u"rec_a"_s, u"41001001-41001005"_s, {verse(1, {})});
    // A take without a reference cannot be matched to verses. It is counted in
    // recordingsWithoutRange and does not stop the import.
    addTake(u"whole"_s, {}, {});
    const QString usfm = u"\\id MRK\n\\c 1\n\\v 1 One\n\\v 2 Two\n\\v 3 Three\n\\v 9 Nine\n"
                         u"\\v 10 Ten\n\\v 12 Twelve\n\\id LUK\n\\c 2\n\\v 1 Luke\n"_s;
    // The notes folder is no text type, so its verse 4 is not read. If it were, it would join the
    // unmarked verses as 1:2-4.
    const QString path = zipOf({{u"transcription/all.usfm"_s, usfm},
                                {u"notes/MRK.usfm"_s, u"\\id MRK\n\\c 1\n\\v 4 Not text\n"_s}});

    const auto result = await(UsfmTextImportService::importTextExport(install.state(), path));
    EXPECT_EQ(result.recordingsUpdated, 1);
    // Neighbouring verses are joined, so 9 and 10 become one reference while 12 stands apart. The
    // references keep the order of the file, with Luke after Mark.
    EXPECT_THAT(result.missingReferences,
                ElementsAre(u"MRK 1:9-10"_s, u"MRK 1:12"_s, u"LUK 2:1"_s));
    EXPECT_THAT(result.unmarkedReferences, ElementsAre(u"MRK 1:2-3"_s));
    EXPECT_EQ(result.recordingsWithoutRange, 1);
}

// A verse key holds three digits of a verse: a number beyond them would stand for another verse
// of another chapter, or book, and be reported, or sought, there.
TEST_F(UsfmTextImport, AVerseNumberThatNoKeyHoldsStandsForNoOtherVerse) {
    auto spanning = verse(2, {});
    // Verse 1001 simply added to chapter 1 would give 41001000 + 1001 = 41002001, which is the key
    // of this marker. Its text must stay empty.
    const TranslationVerseMarker nextChapter{.verseStart = key(2, 1), .positionMs = 9000};
    addTake(u"rec_a"_s, u"41001001-41002005"_s, {spanning, nextChapter});
    const QString path =
        zipOf({{u"backTranslation/MRK.usfm"_s,
                u"\\id MRK\n\\c 1\n\\v 2 Two\n\\v 1001 Beyond\n\\v 999-1002 Bridge\n"
                u"\\c 999\n\\v 999999999 Far\n"_s}});

    const auto result = await(UsfmTextImportService::importTextExport(install.state(), path));
    EXPECT_EQ(result.recordingsUpdated, 1);
    // Verses beyond the key's range are dropped without a report, since a reference made from such
    // a key would name a verse that the file does not hold.
    EXPECT_TRUE(result.missingReferences.isEmpty())
        << result.missingReferences.join(u", "_s).toStdString();
    EXPECT_TRUE(result.unmarkedReferences.isEmpty())
        << result.unmarkedReferences.join(u", "_s).toStdString();
    const auto markers = install->takes().recordingById(u"rec_a"_s)->verseMarkers;
    EXPECT_EQ(markers[0].backTranslation, u"Two"_s);
    EXPECT_TRUE(markers[1].backTranslation.isEmpty());
}

TEST_F(UsfmTextImport, AVerseTooLongForAFieldRefusesTheWholeFileAndChangesNoTake) {
    addTake(u"rec_a"_s, u"41001001-41001008"_s, {verse(1, u"Kept"_s), verse(2, u"Kept too"_s)});
    // A short, valid verse comes before the long one, so an import that wrote as it read would be
    // caught with verse 1 already changed.
    const auto usfmWith = [this](qsizetype length) {
        return zipOf({{u"backTranslation/MRK.usfm"_s,
                       u"\\id MRK\n\\c 1\n\\v 1 New\n\\v 2 "_s + QString(length, u'x') + u'\n'}});
    };

    // The limit itself is still allowed; one character more is refused.
    const auto longest = await(UsfmTextImportService::importTextExport(
        install.state(), usfmWith(maxImportedVerseTextLength)));
    EXPECT_EQ(longest.recordingsUpdated, 1);
    EXPECT_EQ(install->takes().recordingById(u"rec_a"_s)->verseMarkers[1].backTranslation.size(),
              maxImportedVerseTextLength);

    // The import above has filled the verses, so they are emptied first. A "New" in verse 1 after
    // the refusal would otherwise look the same as before.
    clearTexts(u"rec_a"_s);
    const auto before = *install->takes().recordingById(u"rec_a"_s);
    EXPECT_THROW(await(UsfmTextImportService::importTextExport(
                     install.state(), usfmWith(maxImportedVerseTextLength + 1))),
                 ArchiveBoundsError);
    EXPECT_EQ(*install->takes().recordingById(u"rec_a"_s), before)
        << "not even the short verse before it came in";
}

// A file saved in another encoding would bring other letters in the place of those outside ASCII,
// over the texts that the takes hold.
TEST_F(UsfmTextImport, AFileThatIsNoUtf8TextRefusesTheWholeExportAndChangesNoTake) {
    addTake(u"rec_a"_s, u"41001001-41001008"_s, {verse(1, u"Kept"_s), verse(2, u"Kept too"_s)});
    const auto before = *install->takes().recordingById(u"rec_a"_s);
    // This file is sound and comes first in each archive. It must not go in either when the one
    // after it cannot be read.
    const QByteArray good = "\\id MRK\n\\c 1\n\\v 1 New\n";
    // The byte E9 opens a longer UTF-8 sequence that the line break cuts short, and ED A0 80
    // spells a surrogate, which UTF-8 forbids. The two entries with NUL bytes are built from parts
    // or with a length, because a plain literal would end at the first NUL.
    const std::pair<const char*, QByteArray> files[] = {
        {"Latin-1", "\\id MRK\n\\c 1\n\\v 2 caf\xE9\n"},
        {"a NUL byte", QByteArray("\\id MRK\n\\c 1\n\\v 2 one") + '\0' + "two\n"},
        {"UTF-16", QByteArray("\xFF\xFE\\\0i\0d\0 \0M\0R\0K\0", 16)},
        {"a lone surrogate", "\\id MRK\n\\c 1\n\\v 2 \xED\xA0\x80\n"},
    };
    for (const auto& [what, bytes] : files) {
        const QString path = zipOfBytes(
            {{u"backTranslation/MRK.usfm"_s, good}, {u"transcription/MRK.usfm"_s, bytes}});
        EXPECT_THROW(await(UsfmTextImportService::importTextExport(install.state(), path)),
                     ZipError)
            << what;
        EXPECT_EQ(*install->takes().recordingById(u"rec_a"_s), before) << what;
    }
}

// A verse's text is one line, as the export writes it, and a control character in it would be an
// invisible part of the draft, kept and sent on with it.
TEST_F(UsfmTextImport, AnImportedTextKeepsNoControlCharacter) {
    addTake(u"rec_a"_s, u"41001001-41001008"_s, {verse(1, {}), verse(2, {})});
    // The file opens with a byte order mark, which must not hide the id marker behind it. Without
    // that marker the verses would belong to no book.
    const QString path = zipOfBytes(
        {{u"backTranslation/MRK.usfm"_s, "\xEF\xBB\xBF\\id MRK\n\\c 1\n\\v 1 one\x1B[1m\ttwo\a\n"
                                         "\\v 2 \xE2\x80\xABthree \x7F\xC2\x85 four\n"}});

    EXPECT_EQ(
        await(UsfmTextImportService::importTextExport(install.state(), path)).recordingsUpdated, 1);
    const auto markers = install->takes().recordingById(u"rec_a"_s)->verseMarkers;
    // Only the escape character goes, so the printable "[1m" after it stays. The tab becomes a
    // space and the bell disappears.
    EXPECT_EQ(markers[0].backTranslation, u"one[1m two"_s);
    // The direction mark U+202B is kept, as text written from right to left may need it. DEL and
    // U+0085 go, and the spaces on either side of them become one.
    EXPECT_EQ(markers[1].backTranslation, u"\u202Bthree four"_s);
}

TEST_F(UsfmTextImport, AnExportOfMoreVersesThanABibleIsRefusedWholeInLittleMemory) {
    addTake(u"rec_a"_s, u"41001001-41001008"_s, {verse(1, u"Kept"_s), verse(2, u"Kept too"_s)});
    // The same verse is repeated, so the limit is on verses written and not on different ones.
    const auto versesOf = [](qsizetype count, const QString& verse) {
        return u"\\id MRK\n\\c 1\n"_s + verse.repeated(count);
    };
    const QString newVerse = u"\\v 2 New\n"_s;
    // The verses count across the files of the export, whose texts of either kind add up.
    const std::pair<QList<qsizetype>, bool> cases[] = {
        {{mostImportedVerses}, true},
        {{mostImportedVerses / 2, mostImportedVerses / 2 + 1}, false},
    };
    for (const auto& [counts, isImported] : cases) {
        // Emptied for each case, so the "New" of the imported case cannot pass for a result of the
        // refused one.
        clearTexts(u"rec_a"_s);
        QList<std::pair<QString, QString>> files;
        for (const qsizetype count : counts) {
            files.append(
                {u"backTranslation/MRK%1.usfm"_s.arg(files.size()), versesOf(count, newVerse)});
        }
        const QString path = zipOf(files);
        if (isImported) {
            EXPECT_EQ(await(UsfmTextImportService::importTextExport(install.state(), path))
                          .recordingsUpdated,
                      1);
        } else {
            EXPECT_THROW(await(UsfmTextImportService::importTextExport(install.state(), path)),
                         ArchiveBoundsError);
        }
        // One check serves both cases: the text arrived, or the marker is as empty as it was left
        // above.
        EXPECT_EQ(install->takes().recordingById(u"rec_a"_s)->verseMarkers[1].backTranslation,
                  isImported ? u"New"_s : QString())
            << counts.size();
    }

    // Verses without words count as much: files of them, each below the limit, add up.
    const QString empty = versesOf(mostImportedVerses / 2 + 1, u"\\v 1 \n"_s);
    // Each file holds half the limit and one verse more, so together they pass it. With a limit of
    // 10 that would be 6 and 6. They are of different text types, so the count runs across types
    // too.
    const QString emptyFiles =
        zipOf({{u"backTranslation/MRK.usfm"_s, empty}, {u"transcription/MRK.usfm"_s, empty}});
    EXPECT_THROW(await(UsfmTextImportService::importTextExport(install.state(), emptyFiles)),
                 ArchiveBoundsError);

    // Sixty megabytes of empty verses, which a file of a hundred kilobytes holds, would take
    // gigabytes to read whole.
    const QString hostile =
        zipOf({{u"backTranslation/MRK.usfm"_s, versesOf(60'000'000 / 7, u"\\v 1 \n"_s)}});
    // The archive is built before measuring starts, so the peak is that of the import alone.
    const qint64 peak = test::peakHeapDuring([&] {
        EXPECT_THROW(await(UsfmTextImportService::importTextExport(install.state(), hostile)),
                     ArchiveBoundsError);
    });
    // The bound holds only if reading stops at the limit; a reader that collected all the verses
    // and counted them afterwards would go far beyond it.
    EXPECT_LT(peak, 400'000'000);
}

TEST_F(UsfmTextImport, AWholeBibleComesBackWhileTheWindowGoesOn) {
    const QString path = wholeBible();

    // The beat starts once the archive is ready, so the time spent building it does not count as a
    // pause.
    test::WindowBeat beat;
    const auto result = await(UsfmTextImportService::importTextExport(install.state(), path));
    beat.stop();

    EXPECT_EQ(result.recordingsUpdated, wholeBibleTakes);
    // The last verse of the last take shows that the import reached the end and did not merely
    // start well.
    EXPECT_EQ(install->takes().recordingById(u"rec_4999"_s)->verseMarkers[9].backTranslation,
              u"New"_s);
    // The bound is a share of the whole run, so it suits slow and fast machines: a run of 2000 ms
    // allows no pause of 200 ms or more.
    EXPECT_LT(beat.longestPause(), beat.elapsed() / 10) << "of " << beat.elapsed() << " ms";
}

// The window goes on while a whole Bible's texts go in, and what is done in it meanwhile stays:
// a marker moved and verses typed in a take that the import has yet to reach. A verse typed over
// is newer than the file.
TEST_F(UsfmTextImport, WhatIsEditedWhileAnImportGoesInIsKept) {
    const QString path = wholeBible();
    const QString last = u"rec_%1"_s.arg(wholeBibleTakes - 1);
    const auto markerText = [this](const QString& take, int marker) {
        return install->takes().recordingById(take)->verseMarkers[marker].backTranslation;
    };

    // The import is not awaited yet. It advances while waitUntil runs the event loop, which leaves
    // room for the edits below, and is awaited only after they are made.
    auto import = UsfmTextImportService::importTextExport(install.state(), path);
    // Once the first take reads "New", the import has read its file and begun to write, which is
    // the stretch this test is about.
    ASSERT_TRUE(test::waitUntil([&] { return markerText(u"rec_0"_s, 0) == u"New"; }));
    // If the last take were already filled, the edits would merely follow the import and the test
    // would prove nothing.
    ASSERT_EQ(markerText(last, 0), u"Old"_s) << "the import has yet to reach the last take";
    auto markers = install->takes().recordingById(last)->verseMarkers;
    // Three different edits follow: a marker moved, the kind of text that the file does not hold,
    // and the kind that it does. Only the last competes with the import.
    markers[1].positionMs += 500;
    markers[2].transcription = u"Typed meanwhile"_s;
    markers[3].backTranslation = u"Typed over"_s;
    ASSERT_TRUE(install->takes().setRecordingVerseText(
        last, {.markers = markers, .backTranslationEdited = true, .transcriptionEdited = true}));
    const auto result = await(std::move(import));

    // The edited take still counts as updated, since its other verses took their text from the
    // file.
    EXPECT_EQ(result.recordingsUpdated, wholeBibleTakes);
    const auto take = *install->takes().recordingById(last);
    EXPECT_EQ(take.verseMarkers[1].positionMs, markers[1].positionMs);
    EXPECT_EQ(take.verseMarkers[2].transcription, u"Typed meanwhile"_s);
    // Marker 3 alone keeps what was typed. Markers 1 and 2 take the new back translation beside
    // their edits, so an edit protects its own verse text and not the whole take.
    for (qsizetype index = 0; index < take.verseMarkers.size(); ++index) {
        EXPECT_EQ(take.verseMarkers[index].backTranslation, index == 3 ? u"Typed over" : u"New")
            << index;
    }
}

// A few hundred kilobytes of archive can hold hundreds of millions of markers, which would keep a
// processor, and the quit that waits for the import, for minutes.
TEST_F(UsfmTextImport, AnExportOfMoreMarkersThanABibleHoldsIsRefusedWhole) {
    addTake(u"rec_a"_s, u"41001001-41001008"_s, {verse(1, u"Kept"_s)});
    // The record is compared as a whole, so a refusal that left the text alone but changed another
    // field would be noticed as well.
    const auto before = *install->takes().recordingById(u"rec_a"_s);
    // Each file alone holds fewer than the most, but they add up.
    const QString half =
        u"\\id MRK\n\\c 1\n\\v 1 New"_s + u"\\p"_s.repeated(mostReadUsfmMarkers / 2);
    const QString path =
        zipOf({{u"backTranslation/MRK.usfm"_s, half}, {u"transcription/MRK.usfm"_s, half}});

    EXPECT_THROW(await(UsfmTextImportService::importTextExport(install.state(), path)),
                 ArchiveBoundsError);
    EXPECT_EQ(*install->takes().recordingById(u"rec_a"_s), before);
}

TEST_F(UsfmTextImport, RecognisesOnlyUsfmInTheFoldersOfTextTypes) {
    // A text export holds a file or two for each book, and never thousands of entries.
    const auto padded = [](qsizetype count) {
        // The first entry is a sound export file and the rest are empty fillers, so the number of
        // entries alone decides: 4096 are accepted and 4097 are not.
        QList<std::pair<QString, QString>> files{{u"backTranslation/MRK.usfm"_s, u"\\id MRK"_s}};
        while (files.size() < count) {
            files.append({u"x/%1"_s.arg(files.size()), QString()});
        }
        return files;
    };
    // The folder may lie inside another and the ending may be in capitals. Another ending, a file
    // outside any type's folder and a path that climbs out with ".." each give no type.
    const std::pair<QList<std::pair<QString, QString>>, QSet<QString>> cases[] = {
        {padded(4096), {u"back_translation"_s}},
        {padded(4097), {}},
        {{{u"backTranslation/MRK.usfm"_s, u"\\id MRK"_s}}, {u"back_translation"_s}},
        {{{u"x/transcription/MRK.USFM"_s, u"\\id MRK"_s}}, {u"transcription"_s}},
        {{{u"backTranslation/MRK.txt"_s, u"MRK 1:1\tx"_s}}, {}},
        {{{u"MRK.usfm"_s, u"\\id MRK"_s}}, {}},
        {{{u"../backTranslation/MRK.usfm"_s, u"\\id MRK"_s}}, {}},
    };
    for (const auto& [files, types] : cases) {
        EXPECT_EQ(UsfmTextImportService::textTypesIn(zipOf(files)), types) << files[0].first;
    }
    // A USFM file on its own is taken for an export only when its name tells the text type, as in
    // the tests of lone files above. This name gives a book and nothing more.
    const QString notAnArchive = folder.filePath(u"MRK.usfm"_s);
    writeFileDurably(notAnArchive, "\\id MRK\n\\c 1\n\\v 1 x\n");
    EXPECT_FALSE(UsfmTextImportService::isTextExport(notAnArchive));
}

} // namespace
} // namespace orvel
