/*
 * Checks how stored takes become export rows and how those rows become XLSX workbooks. The row
 * tests put takes into a test install and call buildTrackingRows or buildChapterProgressRows on
 * its state, so stores, project stages and settings have to be in place before each call. The
 * workbook tests pass finished rows to TrackingExportService, wait for the file path it yields,
 * and read the file back as JSON. Verse references are written as two digits of book, three of
 * chapter and three of verse: 41001008 is Mark 1:8.
 */
#include "providers/comments/comment_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "scripture/reference_format.h"
#include "services/bundles/exports/tracking_export_service.h"
#include "support/busy_pool.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "support/workbooks.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace orvel {
namespace {

using testing::ElementsAre;

// Gives each test its own install holding one project, p1, named Kano Team. Takes get p1 unless a
// test names another project, and scope limits the exported rows to it.
class TrackingExport : public testing::Test {
protected:
    // Members are initialised before this body runs, so install can already take the project even
    // though it is declared further down.
    TrackingExport() {
        Project project = test::makeProject(u"p1"_s);
        project.name = u"Kano Team"_s;
        install->projects().createProject(project);
    }

    // Only builds the take and returns it. The caller can still change its fields and must pass it
    // to install.addTake before it can appear in a row.
    TranslationRecording addTake(const QString& id, const QString& pericopeId,
                                 const QString& indexReference,
                                 const QString& projectId = u"p1"_s) {
        auto take = test::makeTake(id, pericopeId, projectId);
        take.indexReference = indexReference;
        return take;
    }

    // Replaces the stage list of a project that must already exist, since the lookup is
    // dereferenced unchecked. It edits a copy and stores it through updateProject, so the
    // project's other fields are kept.
    void setStages(const QString& projectId, ProjectStageList stages) {
        Project project = *install->projects().projectById(projectId);
        project.stages = std::move(stages);
        install->projects().updateProject(project);
    }

    test::TestInstall install;
    const QSet<QString> scope{u"p1"_s};
};

TEST_F(TrackingExport, ListsEachTakeOnceUnderItsFirstPassage) {
    auto first = addTake(u"t1"_s, u"a"_s, u"41001001-41001008"_s);
    // 1499 ms and the 1500 ms of the second take lie on either side of the half second: they
    // export as 1 and 2 seconds.
    first.durationMs = 1499;
    first.label = u"rough\tcut"_s;
    first.createdAt = Timestamp::fromMilliseconds(1'741'356'300'123);
    install.addTake(first);
    auto second = addTake(u"t2"_s, u"b"_s, u"41001009-41001013"_s);
    second.durationMs = 1500;
    second.status = RecordingStatus::refined;
    // The single microsecond at the end shows whether the status change time reaches the row in
    // full; milliseconds alone would lose it.
    second.statusChangedAt = Timestamp::fromMicroseconds(1'741'400'000'000'001);
    install.addTake(second);
    install->comments().addRefineComment(test::makeComment(u"c1"_s, u"t2"_s));
    install->comments().addRefineComment(test::makeComment(u"c2"_s, u"t2"_s));

    auto passageA = test::makePericope(u"a"_s, u"41001001-41001008"_s);
    // Covers the same verses as passageA under another id, so t1 matches both passages but may be
    // listed only under the first.
    auto sameVerses = test::makePericope(u"a-again"_s, u"41001001-41001008"_s);
    auto untitled = test::makePericope(u"b"_s, u"41001009-41001013"_s);
    // With no title, the row has to fall back to the formatted reference, so passage and reference
    // both read Mark 1:9–13.
    untitled.title.clear();

    const auto rows = buildTrackingRows(install.state(), {passageA, sameVerses, untitled}, scope);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].passage, passageA.title);
    EXPECT_EQ(rows[0].reference, u"Mark 1:1–8"_s);
    EXPECT_EQ(rows[0].durationSeconds, 1);
    EXPECT_EQ(rows[0].projectName, u"Kano Team"_s);
    // Created times are written in local time, so the text carries no trailing Z. The take's
    // status time was not set here, and Last Updated then equals Created.
    EXPECT_EQ(rows[0].created, first.createdAt.toLocal().toIso8601());
    EXPECT_FALSE(rows[0].created.endsWith(u'Z'));
    EXPECT_EQ(rows[0].lastUpdated, rows[0].created);
    EXPECT_EQ(rows[1].passage, u"Mark 1:9–13"_s);
    EXPECT_EQ(rows[1].reference, u"Mark 1:9–13"_s);
    EXPECT_EQ(rows[1].durationSeconds, 2);
    EXPECT_EQ(rows[1].status, u"refined"_s);
    EXPECT_EQ(rows[1].commentCount, 2);
    EXPECT_TRUE(rows[1].lastUpdated.endsWith(u".000001"_s)) << rows[1].lastUpdated.toStdString();

    const auto affirmedOnly =
        buildTrackingRows(install.state(), {passageA, untitled}, scope,
                          {.statuses = QSet<RecordingStatus>{RecordingStatus::affirmed}});
    EXPECT_TRUE(affirmedOnly.isEmpty());
    // With no passages given, includeUnmatchedScope still brings in both takes of the project,
    // although neither is affirmed: the status filter does not drop them. Lacking a passage to
    // name, the row shows the raw index reference.
    const auto withScope =
        buildTrackingRows(install.state(), {}, scope,
                          {.statuses = QSet<RecordingStatus>{RecordingStatus::affirmed},
                           .includeUnmatchedScope = true});
    ASSERT_EQ(withScope.size(), 2);
    EXPECT_EQ(withScope[0].passage, u"41001001-41001008"_s);
}

TEST_F(TrackingExport, ListsATakeFiledUnderALaterPassageOfTheSameVersesThere) {
    install.addTake(addTake(u"t1"_s, u"a"_s, u"41001001-41001008"_s));
    // Filed under a-again but recorded for Mark 2:1–5, so it matches that passage by its id alone
    // and not the earlier one by verses.
    install.addTake(addTake(u"t2"_s, u"a-again"_s, u"41002001-41002005"_s));
    // Filed under a-again with the verses of a, so the earlier passage claims it and its row
    // carries that title.
    install.addTake(addTake(u"t3"_s, u"a-again"_s, u"41001001-41001008"_s));

    auto first = test::makePericope(u"a"_s, u"41001001-41001008"_s);
    auto again = test::makePericope(u"a-again"_s, u"41001001-41001008"_s);
    again.title = u"Again"_s;
    QStringList listed;
    for (const TrackingRow& row : buildTrackingRows(install.state(), {first, again}, scope)) {
        listed.append(row.recordingId + u' ' + row.passage);
    }
    EXPECT_EQ(listed, QStringList({u"t1 "_s + first.title, u"t3 "_s + first.title, u"t2 Again"_s}));
}

TEST_F(TrackingExport, ListsTheTakesThatEachPassageListsAloneLessThoseListedBefore) {
    // One take as the table below describes it: created is an offset in milliseconds from a common
    // start, and project falls back to p1 when left out.
    struct Filed {
        const char* id;
        const char* passage;
        const char* reference;
        qint64 created;
        const char* project = "p1";
    };
    // The cases set the filing id against the verses: moved-away is filed under a-again but holds
    // c's verses, moved-here the reverse for c and a. Three takes share offset 5, so the order of
    // ties is compared too. The p2 take and the one without a project lie outside scope.
    const Filed filed[] = {
        {"same", "a", "41001001-41001008", 5},
        {"moved-away", "a-again", "41002001-41002005", 1},
        {"again", "a-again", "41001001-41001008", 5},
        {"overlapping", "b", "41001005-41001012", 3},
        {"moved-here", "c", "41001001-41001008", 5},
        {"unlisted-passage", "x", "41001009-41001013", 2},
        {"other-project", "a", "41001001-41001008", 0, "p2"},
        {"no-project", "a", "41001001-41001008", 4, ""},
        {"later", "a", "41001001-41001008", 9},
    };
    for (const Filed& each : filed) {
        TranslationRecording take =
            addTake(QString::fromUtf8(each.id), QString::fromUtf8(each.passage),
                    QString::fromUtf8(each.reference), QString::fromUtf8(each.project));
        take.createdAt = Timestamp::fromMilliseconds(1'741'356'300'000 + each.created);
        install.addTake(take);
    }
    QList<Pericope> passages;
    for (const auto& [id, reference] : {std::pair{"a", "41001001-41001008"},
                                        {"ab", "41001005-41001012"},
                                        {"a-again", "41001001-41001008"},
                                        {"b", "41001009-41001013"},
                                        {"c", "41002001-41002005"}}) {
        passages.append(test::makePericope(QString::fromUtf8(id), QString::fromUtf8(reference)));
        // Using the id as title lets the compared strings show which passage claimed a take.
        passages.last().title = QString::fromUtf8(id);
    }
    const auto listed = [this](const QList<Pericope>& order) {
        QStringList rows;
        for (const TrackingRow& row : buildTrackingRows(install.state(), order, scope)) {
            rows.append(row.recordingId + u' ' + row.passage);
        }
        return rows;
    };
    // What listing each passage's takes alone, and leaving out those listed before, gives.
    const auto eachAlone = [this](const QList<Pericope>& order) {
        QStringList rows;
        // Ids already listed under an earlier passage; the first passage in the order wins, which
        // is why reversing the order can change the expected result.
        QSet<QString> written;
        for (const Pericope& passage : order) {
            for (const auto& take :
                 install->takes().recordingsForPericopeInProjects(passage, scope)) {
                if (!written.contains(take.id)) {
                    written.insert(take.id);
                    rows.append(take.id + u' ' + passage.title);
                }
            }
        }
        return rows;
    };
    QList<Pericope> reversed(passages.rbegin(), passages.rend());
    // The setting changes which takes a passage lists, so the rows must agree with the take store
    // under both values.
    for (const bool inclusive : {false, true}) {
        install->settings().setShowInclusiveRecordings(inclusive);
        // The reversed order moves shared takes to a different first passage, and the doubled list
        // must add no row the second time round.
        for (const QList<Pericope>& order : {passages, reversed, passages + passages}) {
            EXPECT_EQ(listed(order), eachAlone(order)) << "inclusive " << inclusive;
            // Without this, two empty lists would count as agreement.
            EXPECT_FALSE(listed(order).isEmpty());
        }
    }
}

TEST_F(TrackingExport, NamesStagesAsTheProjectsListDoes) {
    auto take = addTake(u"t1"_s, u"a"_s, u"41001001-41001008"_s);
    take.stage = 2;
    install.addTake(take);
    const auto passage = test::makePericope(u"a"_s, u"41001001-41001008"_s);
    // Builds the rows afresh on each call, so a changed stage list shows without touching the
    // take, whose own stage stays 2.
    const auto stageOf = [&] {
        const auto row = buildTrackingRows(install.state(), {passage}, scope).value(0);
        return std::pair(row.stage, row.stageName);
    };

    // The project has no stage list set yet, so the take's stage is left out of the row.
    EXPECT_EQ(stageOf(), std::pair(std::optional<int>(), QString()));
    setStages(u"p1"_s, {.mode = StageListMode::numbered, .count = 3});
    // Numbered stages export the number without a name; the community list below also names stage
    // 2.
    EXPECT_EQ(stageOf(), std::pair(std::optional(2), QString()));
    setStages(u"p1"_s, {.mode = StageListMode::community, .count = 6});
    EXPECT_EQ(stageOf(), std::pair(std::optional(2), u"Peer"_s));
}

TEST_F(TrackingExport, GivesEveryChapterOfABookWithTakesARow) {
    install.addTake(addTake(u"t1"_s, u"a"_s, u"01001001-01001031"_s));
    auto affirmed = addTake(u"t2"_s, u"a"_s, u"01001001-01001031"_s);
    affirmed.status = RecordingStatus::affirmed;
    install.addTake(affirmed);
    // Two separate ranges in one reference: verses 1–10 and 20–25 of Genesis 2, 10 + 6 = 16
    // verses.
    install.addTake(addTake(u"t3"_s, u"b"_s, u"01002001-01002010;01002020-01002025"_s));

    const auto rows = buildChapterProgressRows(install.state(), u"Kano Team"_s, scope);
    ASSERT_EQ(rows.size(), 50);
    // Two takes of the same 31 verses still cover 31, not 62. One is affirmed and the other is
    // not, and the chapter reports the less advanced status, draft.
    EXPECT_EQ(rows[0], (ChapterProgressRow{.projectName = u"Kano Team"_s,
                                           .book = u"Genesis"_s,
                                           .chapter = 1,
                                           .totalVerses = 31,
                                           .coveredVerses = 31,
                                           .percent = 100,
                                           .status = u"draft"_s,
                                           .recordingCount = 2}));
    EXPECT_EQ(rows[1].coveredVerses, 16);
    EXPECT_EQ(rows[1].percent, 64); // 16 of Genesis 2's 25 verses
    EXPECT_EQ(rows[1].status, u"partial"_s);
    // Only t3 lies in this chapter, so the count of 2 follows its two ranges.
    EXPECT_EQ(rows[1].recordingCount, 2);
    // A chapter without takes still gets a row, with its verse total and the remaining fields at
    // their defaults.
    EXPECT_EQ(rows[49], (ChapterProgressRow{.projectName = u"Kano Team"_s,
                                            .book = u"Genesis"_s,
                                            .chapter = 50,
                                            .totalVerses = 26,
                                            .status = u"not_started"_s}));
}

TEST_F(TrackingExport, GivesAChapterTheLowestStageOfItsPassages) {
    setStages(u"p1"_s, {.mode = StageListMode::numbered, .count = 4});
    auto early = addTake(u"t1"_s, u"a"_s, u"41001001-41001020"_s);
    early.stage = 3;
    install.addTake(early);
    auto later = addTake(u"t2"_s, u"b"_s, u"41001021-41001045"_s);
    later.stage = 2;
    install.addTake(later);

    const auto rows = buildChapterProgressRows(install.state(), u"Kano Team"_s, scope);
    ASSERT_EQ(rows.size(), 16);
    // Stage 3 covers verses 1–20 and stage 2 verses 21–45, so the chapter as a whole has reached
    // only 2. A chapter without takes has no stage at all.
    EXPECT_EQ(rows[0].stage, 2);
    EXPECT_EQ(rows[1].stage, std::nullopt);
}

// A received take keeps the length its bundle declares when its audio cannot be measured.
TEST_F(TrackingExport, RoundsALengthOfAnySizeToSeconds) {
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    // Halves round away from zero, so -1500 gives -2. At the limits the remainders are 807 and
    // -808, which round outward by one second; adding 500 before dividing would overflow there.
    const std::pair<qint64, qint64> cases[] = {
        {-1500, -2}, {most, most / 1000 + 1}, {least, least / 1000 - 1}};
    for (const auto& [milliseconds, seconds] : cases) {
        auto take = addTake(u"t%1"_s.arg(milliseconds), u"a"_s, u"41001001-41001008"_s);
        take.durationMs = milliseconds;
        install.addTake(take);
        const auto rows = buildTrackingRows(
            install.state(), {test::makePericope(u"a"_s, u"41001001-41001008"_s)}, scope);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].durationSeconds, seconds) << milliseconds;
        // Each case reuses the same passage, so the previous take must go or the next round would
        // find two rows.
        install->takes().removeRecording(take.id);
    }
}

TEST_F(TrackingExport, WritesWorkbooksThatSpreadsheetProgramsRead) {
    const QTemporaryDir temporary;
    // Points the service at a folder that QTemporaryDir deletes when the test ends, so the
    // workbooks have to be read before then.
    const TrackingExportService service(AppFolders({.systemTemporary = temporary.path()}));
    install.addTake(addTake(u"t1"_s, u"a"_s, u"41001001-41001045"_s));
    const Timestamp time = test::at("2025-03-07T14:05:00Z");

    const QString chapters = test::await(service.exportChapterProgressXlsx(
        u"Kano Team"_s, time, buildChapterProgressRows(install.state(), u"Kano Team"_s, scope)));
    // The project name is lowercased with a hyphen for its space, and the time is given in UTC to
    // the minute.
    EXPECT_EQ(QFileInfo(chapters).fileName(),
              u"orvel_kano-team_chapter-progress_2025-03-07_1405Z.xlsx"_s);
    const Json sheet = test::readWorkbook(chapters).at(0);
    EXPECT_EQ(sheet["name"], "Chapter progress");
    ASSERT_EQ(sheet["rows"].size(), 1u + 16u);
    EXPECT_EQ(sheet["rows"][0],
              Json::array({"Project", "Book", "Chapter", "Total Verses", "Covered Verses",
                           "Percent", "Status", "Recordings", "Stage"}));
    // A missing stage is written as an empty text, which keeps the row as wide as its headings.
    EXPECT_EQ(sheet["rows"][1], Json::array({"Kano Team", "Mark", 1, 45, 45, 100, "draft", 1, ""}));
    // Row 0 holds the headings, so the row index equals the chapter number.
    EXPECT_EQ(sheet["rows"][16][2], 16);

    auto row = buildTrackingRows(install.state(),
                                 {test::makePericope(u"a"_s, u"41001001-41001045"_s)}, scope)
                   .value(0);
    // Outer spaces are trimmed and the inner run of line break and tab becomes one space, giving
    // "first draft" in the cell.
    row.label = u"  first\r\n\tdraft "_s;
    // As an Arabic interface names the passage: the isolate around the reference is for the screen.
    row.passage = row.reference = bookWithReference(u"مرقس"_s, u"1:1–45"_s);
    const QString takes = test::await(service.exportTrackingXlsx(u"Kano Team"_s, time, {row}));
    EXPECT_EQ(QFileInfo(takes).fileName(), u"orvel_kano-team_progress_2025-03-07_1405Z.xlsx"_s);
    const Json recordings = test::readWorkbook(takes).at(0);
    EXPECT_EQ(recordings["name"], "Recordings");
    EXPECT_EQ(
        recordings["rows"][0],
        Json::array({"Project", "Passage", "Reference", "Status", "Created", "Last Updated",
                     "Comments", "Duration (s)", "Label", "Recording ID", "Stage", "Stage Name"}));
    EXPECT_EQ(recordings["rows"][1][1], "مرقس 1:1–45");
    EXPECT_EQ(recordings["rows"][1][2], "مرقس 1:1–45");
    EXPECT_EQ(recordings["rows"][1][7], 10);
    EXPECT_EQ(recordings["rows"][1][8], "first draft");
    EXPECT_EQ(recordings["rows"][1][9], "t1");
}

// A label or stage name from elsewhere may run to megabytes: spreadsheet programs take no cell
// longer than 32,767 units, and thousands of such rows would hold the window while they are
// written.
TEST_F(TrackingExport, WritesTextsFromElsewhereToWhatACellTakesWhileTheWindowGoesOn) {
    const QTemporaryDir temporary;
    const TrackingExportService service(AppFolders({.systemTemporary = temporary.path()}));
    install.addTake(addTake(u"t1"_s, u"a"_s, u"41001001-41001045"_s));
    TrackingRow row = buildTrackingRows(install.state(),
                                        {test::makePericope(u"a"_s, u"41001001-41001045"_s)}, scope)
                          .value(0);
    // 11 units repeated 100,000 times make 1.1 million per label, far past the cell limit.
    row.label = u"Line\nbreak "_s.repeated(100'000);
    // The copies share one label buffer until one is changed, so the list itself stays small in
    // memory; giving the first row a short label leaves the others alone.
    QList<TrackingRow> rows(400, row);
    rows.first().label = u"Short"_s;

    test::WindowBeat beat;
    const QString path = test::await(
        service.exportTrackingXlsx(u"Kano Team"_s, test::at("2025-03-07T14:05:00Z"), rows));
    // Stops before the workbook is read back, because that reading runs on this thread and would
    // count as a pause.
    beat.stop();
    // Measured against the total time rather than a fixed limit, so a slow machine does not fail
    // it. Writing on this thread would make one pause of nearly the whole span.
    EXPECT_LT(beat.longestPause(), beat.elapsed() / 4) << "of " << beat.elapsed() << " ms";
    const Json sheet = test::readWorkbook(path).at(0);
    ASSERT_EQ(sheet["rows"].size(), 1u + 400u);
    EXPECT_EQ(sheet["rows"][1][8], "Short");
    const QString cut = QString::fromStdString(sheet["rows"][2][8].get<std::string>());
    // The ellipsis counts towards the limit: 32,766 units of text and one for the mark.
    EXPECT_EQ(cut.size(), 32'767);
    EXPECT_TRUE(cut.startsWith(u"Line break Line break"_s));
    EXPECT_TRUE(cut.endsWith(u'…'));
}

// Painting hands large fills to the shared pool and waits for them: a workbook of a whole Bible's
// takes is written beside that pool.
TEST_F(TrackingExport, WritesBothWorkbooksWhileTheSharedPoolIsBusy) {
    const QTemporaryDir temporary;
    const TrackingExportService service(AppFolders({.systemTemporary = temporary.path()}));
    install.addTake(addTake(u"t1"_s, u"a"_s, u"41001001-41001045"_s));
    const Timestamp time = test::at("2025-03-07T14:05:00Z");
    // Both sets of rows are built before the pool is occupied, so only the writing has to manage
    // without it.
    const auto rows = buildTrackingRows(
        install.state(), {test::makePericope(u"a"_s, u"41001001-41001045"_s)}, scope);
    const auto chapterRows = buildChapterProgressRows(install.state(), u"Kano Team"_s, scope);

    // Stays alive to the end of the test, so an export queued on the shared pool would be held up
    // behind it and the wait below would not get its path.
    const test::BusyPool busy;
    const QString takes = test::await(service.exportTrackingXlsx(u"Kano Team"_s, time, rows));
    const QString chapters =
        test::await(service.exportChapterProgressXlsx(u"Kano Team"_s, time, chapterRows));
    EXPECT_EQ(test::readWorkbook(takes).at(0)["rows"].size(), 2u);
    EXPECT_EQ(test::readWorkbook(chapters).at(0)["rows"].size(), 1u + 16u);
}

} // namespace
} // namespace orvel
