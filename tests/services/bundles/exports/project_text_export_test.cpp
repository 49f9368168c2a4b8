/*
 * Builds project text exports from passages and takes, and checks the names, contents and summary
 * that come out. Most tests fill the fixture's request through addPassage, addTake and choose,
 * then call build, which works in memory. A few hand a shared copy of the request to the service,
 * which plans and writes off the calling code's path and is awaited. References are packed as
 * book, chapter and verse, so 41001008 is Mark 1:8.
 */
#include "scripture/reference_format.h"
#include "services/bundles/exports/project_text_export_service.h"
#include "support/busy_pool.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/child_process.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace orvel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

/// A verse with the same text in both types, or with the two texts given.
TranslationVerseMarker verse(int number, const QString& backTranslation,
                             std::optional<QString> transcription = {},
                             std::optional<int> endVerse = {}) {
    // A number below 1000 is a verse of the passage's chapter, and a larger one carries its own
    // chapter: 1044 is 1:44. Without a transcription the back translation serves for both types,
    // so a test that doesn't care which type is written needs one text.
    return {.verseStart = number,
            .verseEnd = endVerse,
            .positionMs = number * 1000,
            .backTranslation = backTranslation,
            .transcription = transcription.value_or(backTranslation)};
}

class ProjectTextExport : public testing::Test {
protected:
    // Format and file mode are left at the request's defaults, which give plain text in one file
    // for each text type. Tests that need USFM or a file per book set them before building.
    ProjectTextExport() {
        request.project = test::makeProject(u"kano"_s);
        request.project.name = u"Kano Team"_s;
        request.project.projectType = ProjectType::ancient;
        request.textTypes = {u"back_translation"_s, u"transcription"_s};
        request.typeLabels = {{u"back_translation"_s, u"Back Translation"_s},
                              {u"transcription"_s, u"Transcription"_s}};
        // A fixed time, which appears in file names as 2025-03-14_0930Z.
        request.exportedAt = test::at("2025-03-14T09:30:00Z");
    }

    Pericope addPassage(const QString& id, const QString& indexReference,
                        const QString& title = {}) {
        auto passage = test::makePericope(id, indexReference);
        // The title falls back to the id, so tests that don't look at titles may leave it out.
        passage.title = title.isEmpty() ? id : title;
        request.pericopes.append(passage);
        return passage;
    }

    // The reference points into the request's list, and the next addTake may move that list's
    // storage. Use it at once and don't keep it.
    TranslationRecording& addTake(const QString& id, const Pericope& passage,
                                  QList<TranslationVerseMarker> markers,
                                  const char* createdAt = "2025-03-01T08:00:00Z") {
        auto take = test::makeTake(id, passage.id, request.project.id);
        // The take repeats the passage's reference, by which its verse numbers are placed in a
        // book and chapter.
        take.indexReference = passage.indexReference;
        take.createdAt = test::at(createdAt);
        take.verseMarkers = std::move(markers);
        request.recordings.append(take);
        return request.recordings.last();
    }

    // Replaces the earlier choice instead of adding to it.
    void choose(const QStringList& ids) { request.selectedPassageIds = {ids.begin(), ids.end()}; }

    [[nodiscard]] TextExportBuild build() const { return buildProjectTextExport(request); }

    // Copies the request as it stands, so changes made to the fixture afterwards don't reach a
    // plan or write that holds the copy.
    [[nodiscard]] ProjectTextExportRequestPtr shared() const {
        return std::make_shared<const ProjectTextExportRequest>(request);
    }

    ProjectTextExportRequest request;
};

TEST_F(ProjectTextExport, WritesBothTypesOfAPassageAsUsfmInOneArchive) {
    const QTemporaryDir temporary;
    // The service stages its files under the test's own directory, which is removed when the test
    // ends.
    ProjectTextExportService service(AppFolders({.systemTemporary = temporary.path()}));
    const auto mark = addPassage(u"mark-1"_s, u"41001001-41001008"_s, u"John the Baptist"_s);
    QList<TranslationVerseMarker> markers;
    for (int v = 1; v <= 8; ++v) {
        // The texts differ by verse and by type, so a verse in the wrong place or two types
        // swapped would show.
        markers.append(verse(v, u"said %1"_s.arg(v), u"spoken %1"_s.arg(v)));
    }
    addTake(u"t1"_s, mark, markers);
    choose({mark.id});
    request.format = ProjectTextExportFormat::usfm;
    request.filesMode = ProjectTextFilesMode::onePerBook;

    // Plan and write get the same copy, so the summary describes the very files that are written.
    const auto exported = shared();
    const auto plan = test::await(service.plan(exported));
    EXPECT_TRUE(plan.hasFiles);
    EXPECT_EQ(plan.textTypesWithText, QSet<QString>({u"back_translation"_s, u"transcription"_s}));
    EXPECT_EQ(plan.summary,
              (ProjectTextExportSummary{.passageCount = 1, .chapterCount = 1, .bookCount = 1}));

    const QString path = test::await(service.write(exported)).path;
    EXPECT_EQ(QFileInfo(path).fileName(), u"orvel_kano-team_text_2025-03-14_0930Z.zip"_s);
    // Another program reads the archive: -Z1 lists the entry names one to a line, and -p prints an
    // entry's content.
    const auto unzip = [&](const QStringList& arguments) {
        const auto run = test::await(runProcess(u"unzip"_s, arguments));
        EXPECT_TRUE(run.succeeded()) << run.errorOutput;
        return QString::fromUtf8(run.output);
    };
    // Two text types make two files for one book, each in the folder of its type.
    EXPECT_THAT(unzip({u"-Z1"_s, path}).split(u'\n', Qt::SkipEmptyParts),
                ElementsAre(u"backTranslation/MRK.usfm"_s, u"transcription/MRK.usfm"_s));
    const QString backTranslation = unzip({u"-p"_s, path, u"backTranslation/MRK.usfm"_s});
    EXPECT_TRUE(backTranslation.startsWith(u"\\id MRK\n\\c 1\n\\p\n\\v 1 said 1\n\\v 2 said 2\n"_s))
        << backTranslation.toStdString();
    EXPECT_THAT(backTranslation.toStdString(), HasSubstr("\\v 8 said 8\n\\v 9\n"));
    // Mark 1 has 45 verses; those without text stay there to be filled in.
    EXPECT_TRUE(backTranslation.endsWith(u"\\v 45\n"_s));
    EXPECT_THAT(unzip({u"-p"_s, path, u"transcription/MRK.usfm"_s}).toStdString(),
                HasSubstr("\\v 1 spoken 1\n"));
}

// A whole Bible's takes are read and written beside the shared pool, which painting waits for.
TEST_F(ProjectTextExport, PlansAndWritesWhileTheSharedPoolIsBusy) {
    const QTemporaryDir temporary;
    ProjectTextExportService service(AppFolders({.systemTemporary = temporary.path()}));
    const auto mark = addPassage(u"mark-1"_s, u"41001001-41001002"_s);
    addTake(u"t1"_s, mark, {verse(1, u"said"_s, u"spoken"_s)});
    choose({mark.id});

    // Taken after the setup and held to the end of the test, so a plan or write that needed a
    // thread of that pool could not finish.
    const test::BusyPool busy;
    const auto exported = shared();
    EXPECT_TRUE(test::await(service.plan(exported)).hasFiles);
    EXPECT_TRUE(QFileInfo::exists(test::await(service.write(exported)).path));
}

TEST_F(ProjectTextExport, NamesFilesAfterProjectTypeAndTime) {
    const auto genesis = addPassage(u"gen-1"_s, u"01001001-01001003"_s);
    addTake(u"t1"_s, genesis, {verse(1, u"In the beginning"_s)});
    choose({genesis.id});

    request.format = ProjectTextExportFormat::usfm;
    request.filesMode = ProjectTextFilesMode::onePerBook;
    // With one type and one book there is a single file, whose own name must then tell both.
    // Inside an archive the folder tells the type, and the book's code is name enough.
    request.textTypes = {u"back_translation"_s};
    auto files = build().files;
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].fileName, u"orvel_kano-team_gen_back-translation_2025-03-14_0930Z.usfm"_s);
    EXPECT_EQ(files[0].zipPath, u"backTranslation/GEN.usfm"_s);

    request.format = ProjectTextExportFormat::plainText;
    request.filesMode = ProjectTextFilesMode::oneFile;
    request.textTypes = {u"transcription"_s};
    files = build().files;
    ASSERT_EQ(files.size(), 1);
    // One file may hold several books, so its name has no book code, unlike the one above.
    EXPECT_EQ(files[0].fileName, u"orvel_kano-team_transcription_2025-03-14_0930Z.txt"_s);
    EXPECT_EQ(files[0].content, u"GEN 1:1\tIn the beginning\n"_s);
}

TEST_F(ProjectTextExport, WritesBooksInOrderIntoOneUsfmFile) {
    // Jude is added and chosen before Ruth, so the order in the file has to come from the book
    // numbers, 08 before 65.
    const auto jude = addPassage(u"jude"_s, u"65001001-65001002"_s);
    const auto ruth = addPassage(u"ruth"_s, u"08001001-08001002"_s);
    addTake(u"t1"_s, jude, {verse(2, u"Jude two"_s)});
    // A backslash opens a marker in USFM and a line break would split the verse. Both are taken
    // out, and "Ruth \one" with its break is written as "Ruth one".
    addTake(u"t2"_s, ruth, {verse(1, u"Ruth \\one\n"_s)});
    choose({jude.id, ruth.id});
    request.format = ProjectTextExportFormat::usfm;
    request.textTypes = {u"transcription"_s};

    const auto result = build();
    ASSERT_EQ(result.files.size(), 1);
    EXPECT_EQ(result.files[0].zipPath,
              u"transcription/orvel_kano-team_transcription_2025-03-14_0930Z.usfm"_s);
    const QString& content = result.files[0].content;
    EXPECT_TRUE(content.startsWith(u"\\id RUT\n\\c 1\n\\p\n\\v 1 Ruth one\n\\v 2\n"_s))
        << content.toStdString();
    EXPECT_THAT(content.toStdString(), HasSubstr("\\id JUD\n\\c 1\n\\p\n\\v 1\n\\v 2 Jude two\n"));
    EXPECT_EQ(result.summary.bookCount, 2);
    EXPECT_EQ(result.summary.chapterCount, 2);
}

TEST_F(ProjectTextExport, WritesWholeChaptersOfTheChosenPassages) {
    const auto first = addPassage(u"a"_s, u"41001001-41001008"_s);
    // Not chosen, but it lies in the same chapter as the chosen passage, so its verse 9 is written
    // too. The third passage is in chapter 2, which nobody chose.
    const auto second = addPassage(u"b"_s, u"41001009-41001013"_s);
    const auto other = addPassage(u"c"_s, u"41002001-41002012"_s);
    addTake(u"t1"_s, first, {verse(2, u"two"_s)});
    addTake(u"t2"_s, second, {verse(9, u"nine"_s)});
    addTake(u"t3"_s, other, {verse(1, u"other chapter"_s)});
    choose({first.id});
    request.textTypes = {u"back_translation"_s};

    const auto result = build();
    ASSERT_EQ(result.files.size(), 1);
    EXPECT_EQ(result.files[0].content, u"MRK 1:2\ttwo\nMRK 1:9\tnine\n"_s);
    // Counts the chosen passage, not the neighbour whose verse came along with the chapter.
    EXPECT_EQ(result.summary.passageCount, 1);
    EXPECT_EQ(result.summary.chapterCount, 1);
}

TEST_F(ProjectTextExport, GivesAVerseClaimedTwiceToTheTakeOfHigherPrecedence) {
    const auto first = addPassage(u"a"_s, u"41001001-41001006"_s);
    const auto second = addPassage(u"b"_s, u"41001004-41001008"_s);
    const auto third = addPassage(u"c"_s, u"41001004-41001006"_s);
    // All three takes claim verse 5: two directly, and the third through its bridge from 4 to 6.
    // Their dates set the first ranking: new, old, bridge.
    addTake(u"old"_s, first, {verse(5, u"old five"_s)}, "2025-03-01T08:00:00Z");
    addTake(u"new"_s, second, {verse(5, u"new five"_s)}, "2025-03-02T08:00:00Z");
    addTake(u"bridge"_s, third, {verse(4, u"four to six"_s, {}, 6)}, "2025-03-01T07:00:00Z");
    choose({first.id, second.id, third.id});
    request.textTypes = {u"back_translation"_s};

    // The newer take wins verse 5, and the bridge that would take it again goes whole.
    auto result = build();
    EXPECT_EQ(result.files[0].content, u"MRK 1:5\tnew five\n"_s);
    // One conflict for the older verse 5 and one for the bridge. Verses 4 and 6 have no other
    // text, yet the bridge isn't cut down to them.
    EXPECT_EQ(result.summary.conflictCount, 2);

    // Publishing puts the older take ahead of the newer one. The two that lose are now the newer
    // verse and the bridge, so the count stays at 2.
    request.publishedRecordings = {{first.id, u"old"_s}};
    result = build();
    EXPECT_EQ(result.files[0].content, u"MRK 1:5\told five\n"_s);
    EXPECT_EQ(result.summary.conflictCount, 2);

    // Without a rival the bridge stands, in both forms.
    choose({third.id});
    // Choosing the third passage alone isn't enough: the other two lie in Mark 1 as well, and
    // their takes would still be written with the whole chapter.
    request.recordings.removeIf([](const auto& take) { return take.id != u"bridge"; });
    EXPECT_EQ(build().files[0].content, u"MRK 1:4-6\tfour to six\n"_s);
    request.format = ProjectTextExportFormat::usfm;
    // The bridge takes the place of the lines for verses 4, 5 and 6, while the verses around it
    // keep their empty ones.
    EXPECT_THAT(build().files[0].content.toStdString(),
                HasSubstr("\\v 3\n\\v 4-6 four to six\n\\v 7\n"));
}

// A damaged marker may span billions of verses, which are claimed at once and not one by one.
TEST_F(ProjectTextExport, ClaimsTheVersesOfADamagedMarkerAtOnce) {
    const auto whole = addPassage(u"a"_s, u"41001001-41001008"_s);
    const auto part = addPassage(u"b"_s, u"41001003-41001003"_s);
    // The span reaches from far below the chapter up to verse 5, so it covers verse 3, which the
    // newer take claims.
    const TranslationVerseMarker damaged{
        .verseStart = -2'000'000'000, .verseEnd = 5, .backTranslation = u"damaged"_s};
    addTake(u"old"_s, whole, {damaged, verse(6, u"old six"_s)}, "2025-03-01T08:00:00Z");
    addTake(u"new"_s, part, {verse(3, u"new three"_s)}, "2025-03-02T08:00:00Z");
    choose({whole.id, part.id});
    request.textTypes = {u"back_translation"_s};

    const auto result = build();
    // The damaged marker loses verse 3 and goes whole, but verse 6 of the same take stays: a
    // conflict costs the marker, not its take.
    EXPECT_EQ(result.files[0].content, u"MRK 1:3\tnew three\nMRK 1:6\told six\n"_s);
    EXPECT_EQ(result.summary.conflictCount, 1);
}

TEST_F(ProjectTextExport, WritesABridgeAcrossChaptersAsItsFirstVerseInUsfm) {
    const auto passage = addPassage(u"a"_s, u"41001044-41002002"_s);
    // 1044 and 2002 are 1:44 and 2:2. Plain text can write that range, but a USFM verse line
    // belongs to one chapter, so there the text stands at verse 44 alone.
    addTake(u"t1"_s, passage, {verse(1044, u"across"_s, {}, 2002)});
    choose({passage.id});
    request.textTypes = {u"back_translation"_s};

    EXPECT_EQ(build().files[0].content, u"MRK 1:44-2:2\tacross\n"_s);
    request.format = ProjectTextExportFormat::usfm;
    const auto content = build().files[0].content.toStdString();
    // The second chapter is touched but has no verse of its own, so it is not written.
    EXPECT_TRUE(content.ends_with("\\v 44 across\n\\v 45\n")) << content;
    EXPECT_THAT(content, Not(HasSubstr("\\c 2")));
}

TEST_F(ProjectTextExport, ReadsABareEndVerseInTheChapterOfItsStart) {
    const auto passage = addPassage(u"a"_s, u"41002020-41003010"_s);
    // The start, 3001, is 3:1, and the bare 3 is read as 3:3. Read in the chapter where the
    // passage begins it would be 2:3, which comes before the start.
    addTake(u"t1"_s, passage, {verse(3001, u"bridged"_s, {}, 3)});
    choose({passage.id});
    request.textTypes = {u"back_translation"_s};

    EXPECT_EQ(build().files[0].content, u"MRK 3:1-3\tbridged\n"_s);
    request.format = ProjectTextExportFormat::usfm;
    EXPECT_THAT(build().files[0].content.toStdString(),
                HasSubstr("\\c 3\n\\p\n\\v 1-3 bridged\n\\v 4\n"));
}

TEST_F(ProjectTextExport, KeepsPassagesWithoutVersesOutOfUsfmButInPlainText) {
    const auto mark = addPassage(u"a"_s, u"41001001-41001003"_s);
    // No reference at all, so its verse 1 belongs to no book or chapter.
    const auto story = addPassage(u"story"_s, {}, u"The lost coin"_s);
    addTake(u"t1"_s, mark, {verse(1, u"one"_s)});
    addTake(u"t2"_s, story, {verse(1, u"A woman had ten coins."_s)});
    choose({mark.id, story.id});
    request.textTypes = {u"back_translation"_s};

    request.format = ProjectTextExportFormat::usfm;
    auto result = build();
    ASSERT_EQ(result.files.size(), 1);
    EXPECT_THAT(result.files[0].content.toStdString(), Not(HasSubstr("coins")));
    // The take left out is reported in the summary, so the loss doesn't go unseen.
    EXPECT_EQ(result.summary.skippedTakeCount, 1);

    request.format = ProjectTextExportFormat::plainText;
    // The passage without a reference follows the verses, after a blank line, with its title as a
    // heading and its verse as a bare number.
    EXPECT_EQ(build().files[0].content,
              u"MRK 1:1\tone\n\nThe lost coin\n1\tA woman had ten coins.\n"_s);

    request.filesMode = ProjectTextFilesMode::onePerBook;
    result = build();
    ASSERT_EQ(result.files.size(), 2);
    // With a file per book, passages that belong to no book are gathered in a file of their own.
    EXPECT_EQ(result.files[1].zipPath, u"backTranslation/parts.txt"_s);
    EXPECT_EQ(result.files[1].content, u"The lost coin\n1\tA woman had ten coins.\n"_s);
}

TEST_F(ProjectTextExport, WritesATitleAsOnePlainLineWhateverItHolds) {
    request.format = ProjectTextExportFormat::plainText;
    request.textTypes = {u"back_translation"_s};
    // A title as an Arabic interface shows it holds an isolate that only orders it on screen.
    const std::pair<QString, QString> titles[] = {
        {u"The lost\ncoin\u2029again"_s, u"The lost coin again"_s},
        {bookWithReference(u"مرقس"_s, u"1:1–8"_s), u"مرقس 1:1–8"_s},
    };
    for (const auto& [title, written] : titles) {
        // The request outlives each round. Without clearing it, the second file would hold the
        // first title as well.
        request.pericopes.clear();
        request.recordings.clear();
        const auto story = addPassage(u"story"_s, {}, title);
        addTake(u"t1"_s, story, {verse(1, u"A woman had ten coins."_s)});
        choose({story.id});
        EXPECT_EQ(build().files[0].content, written + u"\n1\tA woman had ten coins.\n"_s)
            << written.toStdString();
    }
}

TEST_F(ProjectTextExport, WritesOtherProjectsPassageByPassage) {
    // For this project type neither USFM nor a file per book takes effect: the files come out as
    // .txt, one for each text type, passage by passage under their titles.
    request.project.projectType = ProjectType::health;
    request.format = ProjectTextExportFormat::usfm;
    request.filesMode = ProjectTextFilesMode::onePerBook;
    const auto first = addPassage(u"a"_s, u"41001001-41001003"_s, u"Beginning"_s);
    const auto second = addPassage(u"b"_s, {}, u"Washing hands"_s);
    addTake(u"t1"_s, first, {verse(1, u"one"_s, u"uno"_s)});
    // Blank in one type and filled in the other, so the passage must be missing from the first
    // file and present in the second.
    addTake(u"t2"_s, second, {verse(1, u"  "_s, u"wash"_s)});
    choose({first.id, second.id});

    const auto result = build();
    ASSERT_EQ(result.files.size(), 2);
    EXPECT_EQ(result.files[0].zipPath,
              u"backTranslation/orvel_kano-team_back-translation_2025-03-14_0930Z.txt"_s);
    // White space alone is no text.
    EXPECT_EQ(result.files[0].content, u"Beginning\nMRK 1:1\tone\n"_s);
    EXPECT_EQ(result.files[1].content, u"Beginning\nMRK 1:1\tuno\n\nWashing hands\n1\twash\n"_s);
    // Chapters and books keep their default counts here, even though one passage has a reference.
    EXPECT_EQ(result.summary, (ProjectTextExportSummary{.passageCount = 2}));
}

TEST_F(ProjectTextExport, TakesTakesWithoutAProjectOnlyForTheCoordinator) {
    const auto passage = addPassage(u"a"_s, u"41001001-41001003"_s);
    // The project's id is cleared through the returned reference, before another take is added.
    addTake(u"t1"_s, passage, {verse(1, u"one"_s)}).projectId.clear();
    choose({passage.id});

    EXPECT_TRUE(build().files.isEmpty());
    EXPECT_TRUE(passagesWithText(request).isEmpty());
    request.isCoordinator = true;
    // Two files because both text types are requested. The list of passages with text has to
    // follow the same rule as the build, or passages could be offered that export nothing.
    EXPECT_EQ(build().files.size(), 2);
    EXPECT_EQ(passagesWithText(request).size(), 1);
}

TEST_F(ProjectTextExport, RefusesToWriteNothing) {
    const QTemporaryDir temporary;
    ProjectTextExportService service(AppFolders({.systemTemporary = temporary.path()}));
    // The passage is chosen but has no take, so there is a selection and still no text.
    choose({addPassage(u"a"_s, u"41001001-41001003"_s).id});
    const auto empty = shared();
    EXPECT_FALSE(test::await(service.plan(empty)).hasFiles);
    // A logic_error marks this as the caller's mistake: whether there are files is known from the
    // plan, which comes before the write.
    EXPECT_THROW(std::ignore = test::await(service.write(empty)), std::logic_error);
}

TEST(ExportedTextTypes, FallBackToAllWithTextWhenNoneChosenHasAny) {
    const QString back = backTranslationTextType.toString();
    const QString heard = transcriptionTextType.toString();
    const struct {
        QSet<QString> chosen, withText, exported;
    } cases[] = {
        {{back, heard}, {back}, {back}},
        {{heard}, {back, heard}, {heard}},
        {{heard}, {back}, {back}},
        {{back}, {}, {}},
    };
    for (const auto& [chosen, withText, exported] : cases) {
        EXPECT_EQ(exportedTextTypes(chosen, withText), exported) << chosen.values().join(u',');
    }
}

} // namespace
} // namespace orvel
