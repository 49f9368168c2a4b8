#include "models/bundles/manifest/bundle_paths.h"
#include "models/bundles/manifest/bundle_records.h"
#include "models/comments/refine_session.h"
#include "models/takes/translation_recording.h"
#include "models/tool_imports/import_source.h"
#include "platform/audio/ffmpeg.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_store.h"
#include "services/tool_imports/apm_comment_import.h"
#include "services/tool_imports/apm_import_service.h"
#include "services/tool_imports/tool_export_import.h"
#include "services/tool_imports/tool_import_journal.h"
#include "services/tool_imports/tool_import_service.h"
#include "support/child_test.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/tool_exports/tool_export_fixtures.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/checksum.h"
#include "utils/hash.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::apmRow;

const QString fingerprint = u"Local-Local-Local"_s;
constexpr int passageCount = 40;

/// The passages "Song N" of these numbers, each with one take, all of which name the same entry.
/// Forty of them are more than one batch of staging holds.
test::ApmExportFixture songsExport(const QList<int>& numbers) {
    static const QByteArray mp3 =
        test::encodedAudio(test::spokenWords(u"In the beginning"_s), u"a.mp3"_s);
    test::ApmExportFixture fixture;
    fixture.project(u"9"_s, u"Luke"_s, u"Hausa"_s).file(u"media/one.mp3"_s, mp3);
    for (const int number : numbers) {
        const QString passage = u"p%1"_s.arg(number);
        const QString media = u"m%1"_s.arg(number);
        fixture
            .row(u"passages"_s,
                 apmRow(passage, {{"sequencenum", number}, {"title", u"Song %1"_s.arg(number)}}))
            .row(u"mediafiles"_s, apmRow(media, {{"passage-id", passage}}))
            .row(u"attachedmediafiles"_s, apmRow(media, {{"audio-url", "media/one.mp3"}}));
    }
    return fixture;
}

/// Every song of the export has its passage, and each passage one take, whose file is whole.
void expectOneTakeInEachSong(const OrvelAppState& state, PreferenceStore& preferences) {
    CustomPassageService passages(preferences);
    passages.load(u"p1"_s);
    EXPECT_EQ(passages.passages().size(), passageCount);
    for (const CustomPassage& passage : passages.passages()) {
        const TakeList takes = state.takes().recordingsFor(passage.id);
        EXPECT_EQ(takes.size(), 1) << passage.title.toStdString();
        for (const TranslationRecording& take : takes) {
            EXPECT_GT(QFileInfo(take.filePath).size(), 0) << take.filePath.toStdString();
        }
    }
}

QList<int> allSongs() {
    QList<int> numbers;
    for (int number = 1; number <= passageCount; ++number) {
        numbers.append(number);
    }
    return numbers;
}

Json verseLayer(std::initializer_list<std::pair<const char*, double>> regions) {
    Json list = Json::array();
    for (const auto& [label, start] : regions) {
        list.push_back({{"start", start}, {"end", start + 0.5}, {"label", label}});
    }
    return toJsonText(Json::array({{{"name", "Verse"}, {"regionInfo", {{"regions", list}}}}}));
}

class ApmImport : public ::testing::Test {
protected:
    void SetUp() override {
        install->identities().setLocalFingerprint(fingerprint);
        install->projects().createProject(test::makeProject(u"p1"_s));
        install->projects().setActiveProject(u"p1"_s);
    }

    /// Luke 1:1-4 with versions 1 and 2, and a passage without reference or audio of its own.
    test::ApmExportFixture twoPassages() {
        static const QByteArray mp3 =
            test::encodedAudio(test::spokenWords(u"In the beginning"_s), u"a.mp3"_s);
        static const QByteArray m4a =
            test::encodedAudio(test::spokenWords(u"Many have set out"_s), u"a.m4a"_s);
        test::ApmExportFixture fixture;
        fixture.project(u"9"_s, u"Luke"_s, u"Hausa"_s)
            .row(u"sections"_s, apmRow(u"s1"_s, {{"sequencenum", 1}}))
            .row(u"passages"_s, apmRow(u"10"_s, {{"section-id", "s1"},
                                                 {"sequencenum", 1},
                                                 {"book", "LUK"},
                                                 {"start-chapter", 1},
                                                 {"start-verse", 1},
                                                 {"end-chapter", 1},
                                                 {"end-verse", 4}}))
            .row(u"passages"_s,
                 apmRow(u"11"_s, {{"section-id", "s1"}, {"sequencenum", 2}, {"title", "Song"}}))
            .row(u"passagestatechanges"_s,
                 apmRow(u"c1"_s, {{"passage-id", "10"}, {"state", "approved"}}))
            .row(u"mediafiles"_s, apmRow(u"m1"_s, {{"passage-id", "10"},
                                                   {"version-number", 1},
                                                   {"date-created", "1999-05-01T00:00:00Z"}}))
            .row(u"mediafiles"_s,
                 apmRow(u"m2"_s, {{"passage-id", "10"},
                                  {"version-number", 2},
                                  {"segments", verseLayer({{"1:1", 0.0}, {"1:2", 0.4}})},
                                  {"transcription", "\\v 1 In the beginning \\v 2 Many"},
                                  {"date-created", "2024-05-01T10:00:00Z"}}))
            .row(u"mediafiles"_s, apmRow(u"m3"_s, {{"passage-id", "11"}, {"version-number", 1}}))
            .row(u"attachedmediafiles"_s, apmRow(u"m1"_s, {{"audio-url", "media\\one.mp3"}}))
            .row(u"attachedmediafiles"_s, apmRow(u"m2"_s, {{"audio-url", "media/two.m4a"}}))
            .row(u"attachedmediafiles"_s, apmRow(u"m3"_s, {{"audio-url", "media/song.mp3"}}))
            .file(u"media/one.mp3"_s, mp3)
            .file(u"media/two.m4a"_s, m4a)
            .file(u"media/song.mp3"_s, mp3);
        return fixture;
    }

    /// `twoPassages` with the comment "Good" on the recording `mediaId`.
    test::ApmExportFixture commentedOn(const char* mediaId) {
        test::ApmExportFixture fixture = twoPassages();
        fixture.row(u"discussions"_s, apmRow(u"d1"_s, {{"mediafile-id", mediaId}}))
            .row(u"comments"_s,
                 apmRow(u"c1"_s, {{"discussion-id", "d1"}, {"comment-text", "Good"}}));
        return fixture;
    }

    /// A take of `projectId` elsewhere that holds the recording of version 2 of `twoPassages`,
    /// written to `path`, as an earlier import of it left it.
    static TranslationRecording holderOfVersionTwo(const QString& path, const QString& id,
                                                   const QString& projectId) {
        ZipReader archive(path);
        const QString checksum =
            sha256Hex(archive.read(*archive.find(u"media/two.m4a"), qint64(1) << 24));
        TranslationRecording take = test::makeTake(id, u"elsewhere"_s, projectId);
        take.authorFingerprint = fingerprint;
        take.sourceRecordingId =
            toolImportSourceId(checksum, fingerprint, u"ptfimport"_s, apmTakeKey(u"10"_s, u"m2"_s));
        take.sourceFileChecksum = checksum;
        return take;
    }

    QString writeExport(const test::ApmExportFixture& fixture) {
        const QString path = install.outsidePath(u"export%1.ptf"_s.arg(++_exports));
        fixture.write(path);
        return path;
    }

    ApmImportResult import(const QString& path, ApmImportOptions options = {}) {
        ApmImportService service(install.state(), install.preferences(), install.folders(),
                                 Ffmpeg::locate());
        return test::await(service.importPtf(path, std::move(options)));
    }

    /// The id of the project's passage at `place` in its list.
    QString passageAt(int place) {
        CustomPassageService passages(install.preferences());
        passages.load(u"p1"_s);
        return passages.passages()[place].id;
    }
    /// The first take of the project's passage at `place` in its list.
    QString firstTakeOf(int place) {
        return install->takes().recordingsFor(passageAt(place)).front().id;
    }

    test::TestInstall install;
    int _exports = 0;
};

TEST_F(ApmImport, ImportsTheNewestVersionsIntoPassagesAndFindsThemAgain) {
    const QString path = writeExport(twoPassages());
    ASSERT_EQ(apmRecordingCount(path), 2);
    EXPECT_EQ(apmSuggestedProjectName(path), u"Luke — Hausa"_s);

    QList<std::pair<int, int>> progress;
    const ApmImportResult first =
        import(path, {.onProgress = [&](int done, int total) { progress.append({done, total}); }});
    EXPECT_EQ(first, (ApmImportResult{.takesImported = 2, .passagesTouched = 2}));
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));

    CustomPassageService passages(install.preferences());
    passages.load(u"p1"_s);
    ASSERT_EQ(passages.passages().size(), 2);
    const CustomPassage luke = passages.passages()[0];
    EXPECT_EQ(luke.indexReference, u"42001001-42001004"_s);
    EXPECT_EQ(luke.bookName, u"Luke"_s);
    EXPECT_EQ(luke.reference, u"1:1–4"_s);
    EXPECT_EQ(passages.passages()[1].title, u"Song"_s);

    const TakeList takes = install->takes().recordingsFor(luke.id);
    ASSERT_EQ(takes.size(), 1);
    const TranslationRecording& take = takes.front();
    EXPECT_EQ(take.label, u"Luke 1:1–4"_s);
    EXPECT_EQ(take.status, RecordingStatus::refined);
    EXPECT_EQ(take.statusChangedBy, fingerprint);
    EXPECT_EQ(take.createdAt, Timestamp::tryParse(u"2024-05-01T10:00:00Z"_s));
    ASSERT_EQ(take.verseMarkers.size(), 2);
    EXPECT_EQ(take.verseMarkers[1].positionMs, 400);
    EXPECT_EQ(take.verseMarkers[0].transcription, u"In the beginning"_s);
    EXPECT_EQ(take.txUpdatedBy, fingerprint);
    EXPECT_GT(take.durationMs, 300);
    EXPECT_TRUE(QFile::exists(take.filePath));
    EXPECT_TRUE(take.sourceRecordingId->startsWith(fingerprint + u"-ptfimport-"_s));
    EXPECT_TRUE(take.sourceRecordingId->endsWith(u'-' + take.sourceFileChecksum));

    // The second run converts nothing: every take is found before its audio is touched.
    const QString recordings = install.supportPath(u"recordings"_s);
    const auto filesIn = [](const QString& folder) {
        return QDir(folder).entryList(QDir::Files).size();
    };
    const qsizetype filesBefore = filesIn(recordings);
    progress.clear();
    const ApmImportResult again =
        import(path, {.onProgress = [&](int done, int total) { progress.append({done, total}); }});
    EXPECT_EQ(again, (ApmImportResult{.takesSkipped = 2}));
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(filesIn(recordings), filesBefore);
    EXPECT_EQ(install->takes().recordingsFor(luke.id).size(), 1);

    // Asking for all versions adds only the older one, as a draft.
    const ApmImportResult all = import(path, {.importAllTakes = true});
    EXPECT_EQ(all, (ApmImportResult{.takesImported = 1, .takesSkipped = 2, .passagesTouched = 1}));
    const TakeList both = install->takes().recordingsFor(luke.id);
    ASSERT_EQ(both.size(), 2);
    // The clock stands still, so the new file's first choice of name is the first take's: that
    // file must keep its audio.
    EXPECT_EQ(both[0].filePath, take.filePath);
    EXPECT_EQ(sha256OfFileBlocking(take.filePath), take.checksum);
    EXPECT_NE(both[1].filePath, take.filePath);
    EXPECT_EQ(both[1].status, RecordingStatus::draft);
    EXPECT_EQ(both[1].statusChangedBy, QString());
    EXPECT_EQ(both[1].orderIndex, 1);
    EXPECT_TRUE(both[1].verseMarkers.isEmpty());
    // A recording dated 1999 is no date to trust: the archive entry's time stands in.
    EXPECT_EQ(both[1].createdAt, ZipReader(path).find(u"media/one.mp3")->modifiedAt);
}

TEST_F(ApmImport, ReportsMissingAudioAndRefusesWhatIsNoExport) {
    test::ApmExportFixture fixture = twoPassages();
    fixture.row(u"mediafiles"_s, apmRow(u"m4"_s, {{"passage-id", "10"}, {"version-number", 3}}))
        .row(u"attachedmediafiles"_s, apmRow(u"m4"_s, {{"audio-url", "media/gone.mp3"}}));
    const ApmImportResult result = import(writeExport(fixture));
    EXPECT_EQ(result.takesImported, 2);
    EXPECT_EQ(result.errors,
              QStringList{u"Audio for \"Luke 1:1–4\" (version 3) is not in the export."_s});

    const QString notAnExport = install.outsidePath(u"other.ptf"_s);
    test::ApmExportFixture().row(u"users"_s, apmRow(u"u"_s, {{"name", "A"}})).write(notAnExport);
    EXPECT_EQ(import(notAnExport),
              (ApmImportResult{.errors = {u"Unrecognized recordings export."_s}}));
    EXPECT_EQ(apmRecordingCount(notAnExport), 0);
    EXPECT_EQ(apmSuggestedProjectName(notAnExport), QString());

    install->projects().setActiveProject(QString());
    EXPECT_EQ(import(writeExport(twoPassages())),
              (ApmImportResult{.errors = {u"No active project to import into."_s}}));
}

TEST_F(ApmImport, ReadsNoNeighbouringFileAndWritesNothingOutsideItsFolders) {
    // A playlist posing as audio, which would make a careless reader fetch the file it names.
    const QString secret = install.outsidePath(u"secret.wav"_s);
    test::writeAudioFile(secret, test::tone(440, std::chrono::seconds(2)));
    const QByteArray playlist = "#EXTM3U\n#EXTINF:2,\nfile:" + secret.toUtf8() + "\n";
    test::ApmExportFixture fixture;
    fixture
        .row(u"passages"_s, apmRow(u"1"_s, {{"book", "LUK"},
                                            {"start-chapter", 1},
                                            {"start-verse", 1},
                                            {"end-chapter", 1},
                                            {"end-verse", 1}}))
        .row(u"passages"_s, apmRow(u"2"_s, {{"title", "Escape"}}))
        .row(u"mediafiles"_s, apmRow(u"m1"_s, {{"passage-id", "1"}}))
        .row(u"mediafiles"_s, apmRow(u"m2"_s, {{"passage-id", "2"}}))
        .row(u"attachedmediafiles"_s, apmRow(u"m1"_s, {{"audio-url", "media/list.m3u8:x.mp3"}}))
        .row(u"attachedmediafiles"_s, apmRow(u"m2"_s, {{"audio-url", "media/../../escape.mp3"}}))
        .file(u"media/list.m3u8:x.mp3"_s, playlist)
        .file(u"../escape.mp3"_s, "not audio");
    const ApmImportResult result = import(writeExport(fixture));
    EXPECT_EQ(result.takesImported, 0);
    // The climbing name is read as a name, and names nothing in the media folder.
    EXPECT_EQ(result.errors,
              (QStringList{u"Audio for \"Escape\" (version 1) is not in the export."_s,
                           u"Could not import audio for \"Luke 1:1\"."_s}));
    EXPECT_TRUE(install->takes().allProjectRecordings().isEmpty());
    EXPECT_FALSE(QFile::exists(install.outsidePath(u"../escape.mp3"_s)));
    QDirIterator temp(install.folders().orvelTempDirectory(), QDir::Files,
                      QDirIterator::Subdirectories);
    EXPECT_FALSE(temp.hasNext()) << temp.next().toStdString();
}

// Two passages, one in the first batch of staging and one in the next, have their take already.
TEST_F(ApmImport, TakesAcrossTheBatchesOfStagingComeInOnceEach) {
    const QList<int> present = {3, 36};
    ASSERT_EQ(import(writeExport(songsExport(present))).takesImported, present.size());

    std::pair<int, int> lastProgress;
    const ApmImportResult result =
        import(writeExport(songsExport(allSongs())),
               {.onProgress = [&](int done, int total) { lastProgress = {done, total}; }});
    EXPECT_EQ(result, (ApmImportResult{.takesImported = passageCount - int(present.size()),
                                       .takesSkipped = int(present.size()),
                                       .passagesTouched = passageCount - int(present.size())}));
    EXPECT_EQ(lastProgress, std::pair(passageCount, passageCount));
    expectOneTakeInEachSong(install.state(), install.preferences());
    EXPECT_TRUE(QDir(install.folders().orvelTempDirectory())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                    .isEmpty());
}

TEST_F(ApmImport, ThousandsOfCommentsComeInWithoutHoldingTheWindow) {
    constexpr int comments = 2000;
    test::ApmExportFixture fixture = twoPassages();
    fixture.row(u"discussions"_s, apmRow(u"d1"_s, {{"mediafile-id", "m2"}}));
    for (int index = 0; index < comments; ++index) {
        fixture.row(u"comments"_s, apmRow(QString::number(index),
                                          {{"discussion-id", "d1"}, {"comment-text", "Slower"}}));
    }
    const QString path = writeExport(fixture);

    const test::WindowBeat beat;
    EXPECT_EQ(import(path).commentsImported, comments);
    EXPECT_LT(beat.longestPause(), 1000);
}

TEST_F(ApmImport, VoiceCommentsConvertedSideBySideEachKeepTheirOwnSound) {
    // Long enough that each entry is read in many pieces while the others are read too.
    constexpr int comments = 12;
    test::ApmExportFixture fixture = twoPassages();
    fixture.row(u"discussions"_s, apmRow(u"d1"_s, {{"mediafile-id", "m2"}}));
    for (int index = 0; index < comments; ++index) {
        const QString name = u"media/voice%1.wav"_s.arg(index);
        fixture
            .row(u"mediafiles"_s, apmRow(u"v%1"_s.arg(index),
                                         {{"artifact-type-id", "comment"}, {"version-number", 1}}))
            .row(u"attachedmediafiles"_s,
                 apmRow(u"v%1"_s.arg(index), {{"audio-url", name.toStdString()}}))
            .row(u"comments"_s,
                 apmRow(QString::number(index),
                        {{"discussion-id", "d1"}, {"mediafile-id", u"v%1"_s.arg(index)}}))
            .file(name,
                  test::encodedAudio(test::tone(300 + 50 * index, std::chrono::seconds(8)), name));
    }
    const ApmImportResult result = import(writeExport(fixture));
    EXPECT_EQ(result.errors, QStringList());
    EXPECT_EQ(result.commentsImported, comments);

    const TakeList takes = install->takes().allProjectRecordings();
    const auto luke = std::find_if(takes.cbegin(), takes.cend(),
                                   [](const auto& take) { return take.label == u"Luke 1:1–4"_s; });
    ASSERT_NE(luke, takes.cend());
    const QList<RefineComment> voices = install->comments().refineSessionFor(luke->id).comments;
    ASSERT_EQ(voices.size(), comments);
    for (const RefineComment& comment : voices) {
        const int index = comment.id.mid(4).toInt();
        ASSERT_TRUE(comment.audioPath) << comment.id.toStdString();
        EXPECT_NEAR(test::pitchOf(test::decodeAudioFile(*comment.audioPath)), 300 + 50 * index, 10)
            << comment.id.toStdString();
    }
}

TEST_F(ApmImport, PutsACommentOnTheTakeThatTheStoreMergedItsRecordingInto) {
    const QString path = writeExport(commentedOn("m2"));
    // Two takes elsewhere hold that recording already: the older one is someone else's.
    const auto holding = [&](const QString& id, const QString& author, const char* createdAt) {
        TranslationRecording take = holderOfVersionTwo(path, id, u"p1"_s);
        take.authorFingerprint = author;
        take.createdAt = *Timestamp::tryParse(QString::fromLatin1(createdAt));
        return install.addTake(take);
    };
    holding(u"theirs"_s, u"Other-Other-Other"_s, "2020-01-01T00:00:00Z");
    holding(u"mine"_s, fingerprint, "2023-01-01T00:00:00Z");

    EXPECT_EQ(import(path).commentsImported, 1);
    const auto commentsOn = [this](const QString& takeId) {
        return install->comments().refineSessionFor(takeId).comments.size();
    };
    EXPECT_EQ(commentsOn(u"mine"_s), 1);
    EXPECT_EQ(commentsOn(u"theirs"_s), 0);
}

TEST_F(ApmImport, ATakeThatAnImportTheDiskRefusedMergedIntoIsShownAsItIsStored) {
    const QString path = writeExport(twoPassages());
    // A take elsewhere holds the recording of version 2 already, without its markers and text.
    install.addTake(holderOfVersionTwo(path, u"held"_s, u"p1"_s));
    ASSERT_TRUE(test::await(install->flush()));
    const TranslationRecording before = *install->takes().recordingById(u"held"_s);

    ToolImportOptions options{.onProgress = [this](int done, int) {
        if (done >= 1) {
            install.disk().setFailing(true);
        }
    }};
    EXPECT_THROW(std::ignore = test::await(
                     importToolExport({install.state(), install.preferences(), install.folders()},
                                      ToolExportKind::apm, path, std::move(options))),
                 SaveException);
    EXPECT_EQ(install->takes().recordingById(u"held"_s), before);
    EXPECT_EQ(install->takes().recordingsForProjectId(u"p1"_s).size(), 1);
}

TEST_F(ApmImport, CommentsThatAnImportTheDiskRefusedChangedAreShownAsTheyAreStored) {
    const QString path = writeExport(commentedOn("m2"));
    install.addTake(holderOfVersionTwo(path, u"held"_s, u"p1"_s));
    install.addTake(test::makeTake(u"other"_s, u"elsewhere"_s, u"p1"_s));
    // An earlier import left the comment on another take, from which this one would move it onto
    // the take of its recording, beside a comment of the user's own.
    RefineComment earlier = test::makeComment(apmCommentId(u"c1"_s), u"other"_s);
    earlier.text = u"Fine"_s;
    earlier.authorIsImported = true;
    install->comments().addRefineComment(earlier);
    install->comments().addRefineComment(test::makeComment(u"own"_s, u"held"_s));
    ASSERT_TRUE(test::await(install->flush()));
    const auto commentsOn = [this](const QString& takeId) {
        return install->comments().refineSessionFor(takeId).comments;
    };
    const QList<RefineComment> onHeld = commentsOn(u"held"_s);
    const QList<RefineComment> onOther = commentsOn(u"other"_s);

    // The disk fails once the comments are being stored, after the import's notes.
    QObject::connect(&install->comments(), &CommentStore::commentsEdited, &install->comments(),
                     [this] { install.disk().setFailing(true); });
    EXPECT_THROW(std::ignore = test::await(
                     importToolExport({install.state(), install.preferences(), install.folders()},
                                      ToolExportKind::apm, path, {})),
                 SaveException);
    EXPECT_EQ(commentsOn(u"held"_s), onHeld);
    EXPECT_EQ(commentsOn(u"other"_s), onOther);
}

TEST_F(ApmImport, ACommentThatMovesToTheTakeOfItsVersionLeavesNoCopyBehind) {
    const QString path = writeExport(commentedOn("m1"));
    // Only the newest version is a take: the comment on the first waits on it.
    EXPECT_EQ(import(path).commentsImported, 1);
    const QString newest = firstTakeOf(0);
    const QString song = firstTakeOf(1);
    const RefineComment stored = install->comments().refineCommentsFor(newest).front();
    // Copies as an earlier version could leave them: a twin on the take, one on another.
    install->comments().addRefineComment(stored);
    RefineComment elsewhere = stored;
    elsewhere.recordingId = song;
    install->comments().addRefineComment(elsewhere);

    EXPECT_EQ(import(path, {.importAllTakes = true}).commentsImported, 1);
    const auto copiesOn = [this, &stored](const QString& takeId) {
        return std::ranges::count(install->comments().refineSessionFor(takeId).comments, stored.id,
                                  &RefineComment::id);
    };
    EXPECT_EQ(copiesOn(newest), 0);
    EXPECT_EQ(copiesOn(song), 0);
    const TakeList versions = install->takes().recordingsFor(passageAt(0));
    ASSERT_EQ(versions.size(), 2);
    EXPECT_EQ(copiesOn(versions[1].id), 1);

    // A copy that an earlier version left on another take goes too when the comment is already
    // where it belongs.
    elsewhere = install->comments().refineCommentsFor(versions[1].id).front();
    elsewhere.recordingId = song;
    install->comments().addRefineComment(elsewhere);
    EXPECT_EQ(import(path, {.importAllTakes = true}).commentsImported, 0);
    EXPECT_EQ(copiesOn(song), 0);
    EXPECT_EQ(copiesOn(versions[1].id), 1);
}

TEST_F(ApmImport, ACommentWithCopiesOnItsTakeIsLeftThereOnceAndMerged) {
    const QString path = writeExport(commentedOn("m2"));
    EXPECT_EQ(import(path).commentsImported, 1);
    const QString takeId = firstTakeOf(0);
    RefineComment stored = install->comments().refineCommentsFor(takeId).front();
    // Two more copies, as an earlier version could leave them, one of them edited since.
    install->comments().addRefineComment(stored);
    stored.text = u"Changed"_s;
    install->comments().addRefineComment(stored);

    std::ignore = import(path);
    const QList<RefineComment> comments = install->comments().refineCommentsFor(takeId);
    EXPECT_EQ(std::ranges::count(comments, stored.id, &RefineComment::id), 1);
}

TEST_F(ApmImport, ACommentOfAnotherExportWithTheSameIdsLeavesTheFirstWhereItIs) {
    const auto copiesOn = [this](const QString& takeId) {
        QStringList texts;
        for (const RefineComment& comment : install->comments().refineCommentsFor(takeId)) {
            texts.append(comment.text);
        }
        return texts;
    };
    // On version 1, and found there again by an import of the newest versions alone.
    const QString luke = writeExport(commentedOn("m1"));
    EXPECT_EQ(import(luke, {.importAllTakes = true}).commentsImported, 1);
    const TakeList versions = install->takes().recordingsFor(passageAt(0));
    ASSERT_EQ(versions.size(), 2);
    EXPECT_EQ(import(luke).commentsSkipped, 0);
    EXPECT_EQ(copiesOn(versions[0].id), QStringList());
    EXPECT_EQ(copiesOn(versions[1].id), QStringList{u"Good"_s});

    // Another team's export numbers its passages, recordings and comments alike.
    const QByteArray mp3 = test::encodedAudio(test::spokenWords(u"The voice of one"_s), u"a.mp3"_s);
    test::ApmExportFixture other;
    other.project(u"5"_s, u"Mark"_s, u"Hausa"_s)
        .row(u"passages"_s, apmRow(u"10"_s, {{"book", "MRK"},
                                             {"start-chapter", 1},
                                             {"start-verse", 1},
                                             {"end-chapter", 1},
                                             {"end-verse", 3}}))
        .row(u"mediafiles"_s, apmRow(u"m1"_s, {{"passage-id", "10"}, {"version-number", 1}}))
        .row(u"mediafiles"_s, apmRow(u"m2"_s, {{"passage-id", "10"}, {"version-number", 2}}))
        .row(u"attachedmediafiles"_s, apmRow(u"m1"_s, {{"audio-url", "media/one.mp3"}}))
        .row(u"attachedmediafiles"_s, apmRow(u"m2"_s, {{"audio-url", "media/two.mp3"}}))
        .row(u"discussions"_s, apmRow(u"d1"_s, {{"mediafile-id", "m1"}}))
        .row(u"comments"_s, apmRow(u"c1"_s, {{"discussion-id", "d1"}, {"comment-text", "Louder"}}))
        .file(u"media/one.mp3"_s, mp3)
        .file(u"media/two.mp3"_s, mp3 + "2");
    const QString mark = writeExport(other);
    EXPECT_EQ(import(mark).commentsImported, 1);
    EXPECT_EQ(copiesOn(versions[1].id), QStringList{u"Good"_s});
    EXPECT_EQ(copiesOn(firstTakeOf(2)), QStringList{u"Louder"_s});
    EXPECT_EQ(import(mark, {.importAllTakes = true}).commentsImported, 1);
    EXPECT_EQ(copiesOn(versions[1].id), QStringList{u"Good"_s});
}

TEST_F(ApmImport, ACommentTakesTheRoundOfTheProjectThatHoldsItsTake) {
    test::ApmExportFixture fixture = twoPassages();
    fixture.row(u"discussions"_s, apmRow(u"d1"_s, {{"mediafile-id", "m2"}}))
        .row(u"discussions"_s, apmRow(u"d2"_s, {{"mediafile-id", "m3"}}))
        .row(u"comments"_s, apmRow(u"c1"_s, {{"discussion-id", "d1"}, {"comment-text", "Good"}}))
        .row(u"comments"_s, apmRow(u"c2"_s, {{"discussion-id", "d2"}, {"comment-text", "Loud"}}));
    const QString path = writeExport(fixture);
    Project active = *install->projects().activeProject();
    active.currentRound = 2;
    install->projects().updateProject(active);
    Project other = test::makeProject(u"p9"_s);
    other.currentRound = 5;
    install->projects().createProject(other);
    install->projects().setActiveProject(u"p1"_s);
    // The recording of version 2 is held already by a take of the other project.
    install.addTake(holderOfVersionTwo(path, u"held"_s, u"p9"_s));

    EXPECT_EQ(import(path).commentsImported, 2);
    const QList<RefineComment> onHeld = install->comments().refineSessionFor(u"held"_s).comments;
    ASSERT_EQ(onHeld.size(), 1);
    EXPECT_EQ(onHeld.front().round, 5);
    const TakeList takes = install->takes().takesInProject(u"p1"_s);
    const auto song = std::ranges::find(takes, u"Song"_s, &TranslationRecording::label);
    ASSERT_NE(song, takes.end());
    const QList<RefineComment> onSong = install->comments().refineSessionFor(song->id).comments;
    ASSERT_EQ(onSong.size(), 1);
    EXPECT_EQ(onSong.front().round, 2);
}

TEST_F(ApmImport, ACommentWhoseIdCouldNameNoFileIsKeptUnderAnIdThatCan) {
    test::ApmExportFixture fixture = twoPassages();
    fixture.row(u"discussions"_s, apmRow(u"d1"_s, {{"mediafile-id", "m2"}}));
    const QStringList ids = {u"c1"_s, u"../x"_s, u"a\\b"_s, u"a:b"_s, u"a..b"_s};
    for (const QString& id : ids) {
        fixture.row(u"comments"_s, apmRow(id, {{"discussion-id", "d1"}, {"comment-text", "Good"}}));
    }
    const QString path = writeExport(fixture);

    EXPECT_EQ(import(path).commentsImported, ids.size());
    const auto storedIds = [this] {
        QStringList stored;
        for (const TranslationRecording& take : install->takes().takesInProject(u"p1"_s)) {
            for (const RefineComment& comment :
                 install->comments().refineSessionFor(take.id).comments) {
                stored.append(comment.id);
            }
        }
        stored.sort();
        return stored;
    };
    const QStringList first = storedIds();
    ASSERT_EQ(first.size(), ids.size());
    EXPECT_TRUE(first.contains(u"apm-c1"_s));
    for (const QString& id : first) {
        EXPECT_TRUE(isSafeBundlePath(BundleComment::entryNameFor(id))) << id;
    }
    // The same comments are found again under the same ids.
    EXPECT_EQ(import(path).commentsImported, 0);
    EXPECT_EQ(storedIds(), first);
}

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_APM_IMPORT_PROFILE";

QString songsPath(const QString& base) {
    return base + u"/songs.ptf"_s;
}

/// Takes back, as a start does, what an import cut short had made.
void recoverAsAStartDoes(test::ReopenedInstall& install) {
    std::ignore =
        test::await(recoverInterruptedToolImports(install.state, install.profile.preferences));
}

QCoro::Task<ToolExportImportOutcome> importSongs(test::ReopenedInstall& install,
                                                 const QString& base) {
    return importToolExport({install.state, install.profile.preferences, install.profile.folders},
                            ToolExportKind::apm, songsPath(base), {});
}

/// In the child: starts as the application does, then imports the songs again and again, the
/// first time into an empty project, after that finding every take present.
TEST(InterruptedApmImport, ChildImportsOverAndOver) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    test::ReopenedInstall install(base);
    recoverAsAStartDoes(install);
    OrvelAppState& state = install.state;
    if (!state.projects().activeProject()) {
        state.identities().setLocalFingerprint(fingerprint);
        state.projects().createProject(test::makeProject(u"p1"_s));
        state.projects().setActiveProject(u"p1"_s);
        ASSERT_TRUE(test::await(state.flush()));
    }
    test::tellParent("importing");
    for (;;) {
        const ToolExportImportOutcome outcome = test::await(importSongs(install, base));
        ASSERT_FALSE(outcome.hasFailures()) << outcome.errors.join(u'\n').toStdString();
    }
}

// Killed at random moments of an import, before, within and after its batches of staging: the next
// start leaves no journal, no passage without its take and no take without its whole file, and
// the import after the last kill brings each take in once.
TEST(InterruptedApmImport, AKillAnywhereLeavesNothingHalfMadeAndTheNextImportBringsAllOnce) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    const QTemporaryDir base;
    songsExport(allSongs()).write(songsPath(base.path()));
    for (int life = 0; life < 5; ++life) {
        ASSERT_TRUE(test::killChildTestOnLine(
            {u"InterruptedApmImport.ChildImportsOverAndOver"_s, profileVariable, base.path()},
            "importing", 8s, random))
            << "life " << life;

        test::ReopenedInstall install(base.path());
        recoverAsAStartDoes(install);
        PreferenceStore& preferences = install.profile.preferences;
        EXPECT_TRUE(importJournalKeys(preferences, toolImportJournalPrefix).isEmpty())
            << "life " << life;
        CustomPassageService passages(preferences);
        passages.load(u"p1"_s);
        for (const CustomPassage& passage : passages.passages()) {
            EXPECT_EQ(install.state.takes().recordingsFor(passage.id).size(), 1)
                << "life " << life << ": " << passage.title.toStdString();
        }
        EXPECT_TRUE(QDir(install.profile.folders.orvelTempDirectory())
                        .entryList({u"ptf_import_*"_s}, QDir::AllEntries)
                        .isEmpty())
            << "life " << life;
    }
    test::ReopenedInstall install(base.path());
    recoverAsAStartDoes(install);
    const ToolExportImportOutcome outcome = test::await(importSongs(install, base.path()));
    EXPECT_FALSE(outcome.hasFailures()) << outcome.errors.join(u'\n').toStdString();
    ASSERT_TRUE(test::await(install.state.flush()));
    expectOneTakeInEachSong(install.state, install.profile.preferences);
}

constexpr const char* renamingProfileVariable = "ORVEL_RENAMED_DURING_APM_IMPORT_PROFILE";
const QString ownTake = u"mine"_s;

/// In the child: the user renames a take of their own while the songs are imported, and waits
/// until that is on the disk without asking for it, as after any edit. The child is then killed
/// in the import.
TEST(InterruptedApmImport, ChildRenamesATakeDuringAnImport) {
    ORVEL_CHILD_TEST_VALUE(base, renamingProfileVariable);
    test::ReopenedInstall install(base);
    OrvelAppState& state = install.state;
    test::await(state.awaitInitialLoad());
    state.identities().setLocalFingerprint(fingerprint);
    state.projects().createProject(test::makeProject(u"p1"_s));
    state.projects().setActiveProject(u"p1"_s);
    TranslationRecording mine = test::makeTake(ownTake, u"passage-of-mine"_s, u"p1"_s);
    mine.filePath = test::makeFile(install.profile.folders.orvelApplicationSupportDirectory() +
                                   u"/recordings/mine.m4a"_s);
    state.takes().addRecording(mine);
    ASSERT_TRUE(test::await(state.flush()));

    // The import is the only batch that stays open across turns.
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        if (!state.core().isBatching()) {
            return;
        }
        turns.stop();
        state.takes().renameRecording(ownTake, u"Renamed"_s);
        EXPECT_TRUE(
            test::waitUntil([&] { return !install.profile.preferences.hasPendingWrites(); }));
        if (state.core().isBatching()) {
            test::tellParentAndAwaitTheKill("renamed");
        }
        test::tellParent("the import ended first");
    });
    turns.start(0);
    std::ignore = test::await(importSongs(install, base));
}

TEST(InterruptedApmImport, WhatTheUserSavedDuringAKilledImportIsKeptAndNothingOfTheImport) {
    const QTemporaryDir base;
    songsExport(allSongs()).write(songsPath(base.path()));
    ASSERT_TRUE(
        test::killChildTestOnLine({u"InterruptedApmImport.ChildRenamesATakeDuringAnImport"_s,
                                   renamingProfileVariable, base.path()},
                                  "renamed"));

    test::ReopenedInstall next(base.path());
    recoverAsAStartDoes(next);
    test::await(next.state.awaitInitialLoad());
    const std::optional<TranslationRecording> mine = next.state.takes().recordingById(ownTake);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->label, u"Renamed"_s);
    EXPECT_EQ(next.state.takes().takesInProject(u"p1"_s).size(), 1);
    EXPECT_TRUE(importJournalKeys(next.profile.preferences, toolImportJournalPrefix).isEmpty());
}

} // namespace
} // namespace orvel
