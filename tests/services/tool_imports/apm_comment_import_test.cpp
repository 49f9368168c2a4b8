// How the discussion comments of an APM export come into the project: where each is placed, what
// it keeps, and what a repeated import or a failing disk leaves of them.

#include "models/bundles/manifest/bundle_paths.h"
#include "models/bundles/manifest/bundle_records.h"
#include "models/comments/refine_session.h"
#include "providers/comments/comment_store.h"
#include "providers/projects/project_store.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_store.h"
#include "services/tool_imports/apm_comment_import.h"
#include "services/tool_imports/apm_import_fixture.h"
#include "services/tool_imports/tool_export_import.h"
#include "support/audio/sound.h"
#include "support/records/builders.h"
#include "support/tool_exports/riff_wave.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/literals.h"
#include "utils/zip/zip_error.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::apmRow;

using ApmImport = test::ApmImportFixture;

/// An imported comment kept aside on the newest take of the first passage, its voice note away.
class ApmImportKeptAside : public ApmImport {
protected:
    /// The take that holds it.
    QString keepImportedCommentAside(const QString& path) {
        EXPECT_EQ(import(path).commentsImported, 1);
        const QString newest = firstTakeOf(0);
        away = install->comments().refineCommentsFor(newest).front();
        install->comments().deleteRefineComment(newest, away.id);
        away.audioPath = test::makeFile(install.supportPath(u"refine_comments/spoken.m4a"_s));
        away.audioDurationMs = 1500;
        install->comments().addRefineComment(away);
        install.settle();
        aside = *away.audioPath + u".aside"_s;
        EXPECT_TRUE(QFile::rename(*away.audioPath, aside));
        install.restart();
        return newest;
    }

    RefineComment away;
    /// Where its voice note is meanwhile.
    QString aside;
};

/// Turns bytes inside the entry's data, as a bad disk or a cut copy may, leaving its headers.
void damageEntry(const QString& path, const QByteArray& name) {
    // A local header is 30 bytes, then the name and an extra field whose lengths it gives at 26
    // and 28.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype header = bytes.indexOf(name) - 30;
    ASSERT_TRUE(header >= 0 && bytes.mid(header, 4) == "PK\x03\x04");
    const qsizetype data = header + 30 +
                           qFromLittleEndian<quint16>(bytes.constData() + header + 26) +
                           qFromLittleEndian<quint16>(bytes.constData() + header + 28);
    for (qsizetype at = data + 100; at < data + 164; ++at) {
        bytes[at] = char(~bytes[at]);
    }
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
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

TEST_F(ApmImport, EachCommentTakesAsLongOnATakeThatHoldsThousandsAlready) {
    // Imported again, each comment is looked up on its take and merged there: the second export
    // has four times the comments of the first, on a take that then holds five times as many.
    const auto reimportMilliseconds = [this](const QString& prefix, int comments) {
        test::ApmExportFixture fixture = twoPassages();
        fixture.row(u"discussions"_s, apmRow(prefix, {{"mediafile-id", "m2"}}));
        for (int index = 0; index < comments; ++index) {
            fixture.row(u"comments"_s, apmRow(prefix + QString::number(index),
                                              {{"discussion-id", prefix.toStdString()},
                                               {"comment-text", "Slower"}}));
        }
        const QString path = writeExport(fixture);
        EXPECT_EQ(import(path).commentsImported, comments);
        QElapsedTimer timer;
        timer.start();
        const ApmImportResult again = import(path);
        const qint64 elapsed = timer.elapsed();
        EXPECT_EQ(again.commentsImported, 0);
        EXPECT_EQ(again.commentsSkipped, 0);
        return std::max<qint64>(elapsed, 1);
    };
    const qint64 few = reimportMilliseconds(u"a"_s, 2000);
    const qint64 many = reimportMilliseconds(u"b"_s, 8000);
    EXPECT_LT(many, few * 10) << few << " ms, then " << many << " ms";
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

TEST_F(ApmImport, AVoiceCommentThatListsHundredsOfThousandsOfCuesConvertsAtOnce) {
    QList<test::WavCue> cues;
    for (quint32 id = 0; id < 300'000; ++id) {
        cues.append({.id = id, .sampleOffset = id, .label = u"1"_s});
    }
    test::ApmExportFixture fixture = twoPassages();
    fixture.row(u"discussions"_s, apmRow(u"d1"_s, {{"mediafile-id", "m2"}}))
        .row(u"mediafiles"_s, apmRow(u"v1"_s, {{"artifact-type-id", "comment"}}))
        .row(u"attachedmediafiles"_s, apmRow(u"v1"_s, {{"audio-url", "media/voice.wav"}}))
        .row(u"comments"_s, apmRow(u"c1"_s, {{"discussion-id", "d1"}, {"mediafile-id", "v1"}}))
        .file(u"media/voice.wav"_s,
              test::RiffWave{.sampleRate = 48000,
                             .data = test::pcm16(test::tone(300, std::chrono::milliseconds(500))),
                             .cues = std::move(cues)}
                  .bytes());
    ApmImportService service(install.state(), install.preferences(), install.folders(),
                             Ffmpeg(Ffmpeg::locate().program(), std::chrono::seconds(10)));
    const ApmImportResult result = test::await(service.importPtf(writeExport(fixture), {}));
    EXPECT_EQ(result.errors, QStringList());
    EXPECT_EQ(result.commentsImported, 1);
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

// A comment whose voice note is away is out of sight on its take, yet lives there: when it moves,
// it leaves that take too, and does not show there again once the note is back.
TEST_F(ApmImportKeptAside, LeavesItsTakeWhenItMoves) {
    const QString path = writeExport(commentedOn("m1"));
    const QString newest = keepImportedCommentAside(path);
    const RefineComment& voiced = away;
    ASSERT_TRUE(install->comments().refineCommentsFor(newest).isEmpty());

    EXPECT_EQ(import(path, {.importAllTakes = true}).commentsImported, 1);
    install.settle();
    ASSERT_TRUE(QFile::rename(aside, *voiced.audioPath));
    install.restart();
    const TakeList versions = install->takes().recordingsFor(passageAt(0));
    ASSERT_EQ(versions.size(), 2);
    const auto idsOn = [this](const QString& takeId) {
        QStringList ids;
        for (const RefineComment& comment : install->comments().refineCommentsFor(takeId)) {
            ids.append(comment.id);
        }
        return ids;
    };
    EXPECT_EQ(idsOn(newest), QStringList());
    EXPECT_EQ(idsOn(versions[1].id), QStringList{voiced.id});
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

// A disk that fails while an import moves a comment kept aside, and then comes back, leaves the
// comment on one take: not lost, and not shown twice once its voice note is back.
TEST_F(ApmImportKeptAside, LivesOnOneTakeWhenTheDiskFailsAsItMoves) {
    const QString path = writeExport(commentedOn("m1"));
    const QString newest = keepImportedCommentAside(path);
    const RefineComment& voiced = away;
    ASSERT_EQ(install->comments().takeComments(newest).keptAside.size(), 1);

    // The disk fails once the comment is stored on its new take, before it leaves the old one.
    const auto failing =
        QObject::connect(&install->comments(), &CommentStore::commentsEdited, &install->comments(),
                         [this] { install.disk().setFailing(true); });
    EXPECT_TRUE(import(path, {.importAllTakes = true}).hasFailures());
    QObject::disconnect(failing);
    install.disk().setFailing(false);
    install.settle();

    ASSERT_TRUE(QFile::rename(aside, *voiced.audioPath));
    install.restart();
    qsizetype copies = 0;
    for (const TranslationRecording& take : install->takes().recordingsFor(passageAt(0))) {
        copies += std::ranges::count(install->comments().refineCommentsFor(take.id), voiced.id,
                                     &RefineComment::id);
    }
    EXPECT_EQ(copies, 1);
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

TEST_F(ApmImport, ADamagedVersionThatAnImportLeavesOutRefusesNoComment) {
    const QString path = writeExport(commentedOn("m1"));
    EXPECT_EQ(import(path, {.importAllTakes = true}).commentsImported, 1);
    const TakeList versions = install->takes().recordingsFor(passageAt(0));
    ASSERT_EQ(versions.size(), 2);

    // The audio of version 1 cannot show that its take holds this export's recording, and an
    // import of the newest versions needs nothing else of it: the comment is placed as though
    // version 1 were no take of the export.
    damageEntry(path, "media/one.mp3");
    const ApmImportResult newest = import(path);
    EXPECT_EQ(newest.errors, QStringList());
    EXPECT_EQ(newest.commentsImported, 1);
    EXPECT_EQ(install->comments().refineCommentsFor(versions[0].id).size(), 1);
    EXPECT_EQ(install->comments().refineCommentsFor(versions[1].id).size(), 1);

    // An import that stages the damaged audio still fails.
    EXPECT_THROW(std::ignore = import(path, {.importAllTakes = true}), ZipError);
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

} // namespace
} // namespace orvel
