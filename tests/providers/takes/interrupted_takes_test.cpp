// Kills a process at random moments while it records, renames, copies, imports, re-records and
// deletes takes, and gives them sections, their texts and key term marks, and checks that every
// change it had made durable is there once it starts again, that an import is there whole or not at
// all, that a take's record and its audio always agree, and that the next start is never left
// unable to read its takes.

#include "stores_fixture.h"
#include "support/child_test.h"
#include "utils/hash.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using Take = TranslationRecording;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_TAKES_PROFILE";
constexpr const char* repairVariable = "ORVEL_INTERRUPTED_REPAIR_PROFILE";
constexpr const char* removalVariable = "ORVEL_INTERRUPTED_REMOVAL_PROFILE";
constexpr const char* reRecordingVariable = "ORVEL_INTERRUPTED_RE_RECORDING_PROFILE";
constexpr const char* sectionTextVariable = "ORVEL_INTERRUPTED_SECTION_TEXT_PROFILE";
constexpr const char* termMarkVariable = "ORVEL_INTERRUPTED_TERM_MARK_PROFILE";
constexpr int takesToRemove = 400;
constexpr int takesPerImport = 5;
constexpr int notesPerImport = 3;
constexpr int takesToRepair = 300;
/// As many as a long take marked densely holds, so that one write of them takes a while.
constexpr int marksPerTake = 2'500;

QString recordedId(int turn) {
    return u"take-%1"_s.arg(turn);
}

QString importedId(int turn, int index) {
    return u"import-%1-%2"_s.arg(turn).arg(index);
}

QString noteId(int turn, int index) {
    return u"note-%1-%2"_s.arg(turn).arg(index);
}

/// The comment on one take, or none.
std::optional<RefineComment> commentOn(const CommentStore& comments, const QString& takeId,
                                       const QString& id) {
    for (const RefineComment& comment : comments.refineCommentsFor(takeId)) {
        if (comment.id == id) {
            return comment;
        }
    }
    return std::nullopt;
}

/// One install's stores, as the application opens them on its profile.
struct Install : test::ReopenedStores {
    using ReopenedStores::ReopenedStores;

    /// The turn of the last take recorded, of those that the store holds.
    [[nodiscard]] int lastTurn() const {
        int last = 0;
        for (const Take& take : takes.allRecordings()) {
            if (take.id.startsWith(u"take-"_s)) {
                last = std::max(last, take.id.mid(5).toInt());
            }
        }
        return last;
    }
};

/// In the child: each turn records a take, names the first take after the turn, copies the take
/// of the turn before, and in one batch imports a few takes from another install and the new name
/// of one imported the turn before, and in another a few voice notes and a reaction. It then says
/// the turn once all of it is durable.
TEST(InterruptedTakes, ChildChangesTakesTurnAfterTurn) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    Install install(base);
    TakeStore& takes = install.takes;
    for (int turn = install.lastTurn() + 1;; ++turn) {
        Take recorded = test::makeTake(recordedId(turn), u"passage-%1"_s.arg(turn % 7));
        recorded.filePath = test::makeFile(install.audioPath(recorded.id), "recorded");
        recorded.authorFingerprint = install.context.fingerprint;
        recorded.verseMarkers = test::makeMarkers(3);
        takes.addRecording(recorded);
        takes.renameRecording(recordedId(1), QString::number(turn));

        if (const auto before = takes.recordingById(recordedId(turn - 1))) {
            std::ignore = test::await(takes.copyRecordingToMine(*before));
        }

        test::await(install.core.runWithBatchedRecordingUpdates([&]() -> QCoro::Task<> {
            for (int index = 0; index < takesPerImport; ++index) {
                Take incoming = test::makeTake(importedId(turn, index), u"passage-1"_s);
                incoming.filePath =
                    test::makeFile(install.audioPath(incoming.id), QByteArray(4096, 'i'));
                incoming.authorFingerprint = u"other"_s;
                incoming.waveformSamples = Waveform(QList<double>(200, 0.5));
                co_await takes.imports().importOrMergeRecording(incoming);
            }
            // Its author renamed one that came the turn before.
            if (const auto earlier = takes.recordingById(importedId(turn - 1, 0))) {
                const Take renamed =
                    withLabel(*earlier, QString::number(turn),
                              {.fingerprint = u"other"_s, .now = install.clock.now()});
                co_await takes.imports().importOrMergeRecording(renamed, {u"other"_s});
            }
        }));
        // Voice notes from another install, and a reaction to one that came the turn before.
        test::await(install.core.runWithBatchedCommentUpdates([&] {
            for (int index = 0; index < notesPerImport; ++index) {
                const QString id = noteId(turn, index);
                install.comments.importOrMergeRefineComment(
                    {.id = id,
                     .recordingId = recordedId(turn),
                     .authorFingerprint = u"other"_s,
                     .audioPath = test::makeFile(install.audioPath(id), "note"),
                     .audioDurationMs = 1000});
            }
            if (auto earlier =
                    commentOn(install.comments, recordedId(turn - 1), noteId(turn - 1, 0))) {
                earlier->reactions.insert(u"+1"_s, turn);
                install.comments.importOrMergeRefineComment(*earlier);
            }
        }));
        EXPECT_TRUE(test::await(install.core.flush()));
        test::tellParent(turn);
    }
}

TEST(InterruptedTakes, AKillAnywhereLosesNothingThatWasSavedAndLeavesNoHalfImport) {
    QSet<int> cutShort;
    // A turn takes far longer than the kill's window, so it falls anywhere in the next one.
    test::killLifeAfterLifeReopening<Install>(
        u"InterruptedTakes.ChildChangesTakesTurnAfterTurn"_s, profileVariable,
        test::ChildLives{.lives = 8, .mostFurther = 3, .within = 300ms},
        [&](Install& install, int saved, int life) {
            const TakeStore& takes = install.takes;
            const int lastTurn = install.lastTurn();
            // The turns that the kill cut short are never taken up again.
            for (int turn = saved + 1; turn <= lastTurn; ++turn) {
                cutShort.insert(turn);
            }
            EXPECT_GE(lastTurn, saved) << "life " << life;
            for (int turn = 1; turn <= lastTurn; ++turn) {
                const auto recorded = takes.recordingById(recordedId(turn));
                ASSERT_TRUE(recorded) << "turn " << turn << " in life " << life;
                EXPECT_EQ(recorded->verseMarkers, test::makeMarkers(3));
                int imported = 0;
                for (int index = 0; index < takesPerImport; ++index) {
                    if (const auto take = takes.recordingById(importedId(turn, index))) {
                        ++imported;
                        EXPECT_EQ(take->waveformSamples.samples().size(), 200)
                            << take->id.toStdString();
                    }
                }
                EXPECT_TRUE(imported == takesPerImport ||
                            (cutShort.contains(turn) && imported == 0))
                    << imported << " of the takes imported in turn " << turn << " in life " << life;
                int notes = 0;
                for (int index = 0; index < notesPerImport; ++index) {
                    if (const auto note =
                            commentOn(install.comments, recordedId(turn), noteId(turn, index))) {
                        ++notes;
                        EXPECT_TRUE(QFile::exists(note->audioPath.value_or(QString())));
                    }
                }
                EXPECT_TRUE(notes == notesPerImport || (cutShort.contains(turn) && notes == 0))
                    << notes << " of the notes imported in turn " << turn << " in life " << life;
                if (const auto earlier =
                        commentOn(install.comments, recordedId(turn - 1), noteId(turn - 1, 0))) {
                    EXPECT_EQ(earlier->reactions.value(u"+1"_s), notes > 0 ? turn : 0)
                        << "turn " << turn << " in life " << life;
                }
                if (const auto renamed = takes.recordingById(importedId(turn - 1, 0))) {
                    const bool batchSaved = imported > 0;
                    EXPECT_EQ(renamed->label,
                              batchSaved ? std::optional(QString::number(turn)) : std::nullopt)
                        << "turn " << turn << " in life " << life;
                }
            }
            EXPECT_GE(takes.recordingById(recordedId(1))->label.value_or(QString()).toInt(), saved)
                << "life " << life;

            // What a copy cut short left goes once the start has settled it; every copy that has a
            // record keeps its file.
            ASSERT_TRUE(test::await(install.core.flush()));
            QSet<QString> named;
            for (const Take& take : takes.allRecordings()) {
                EXPECT_TRUE(QFile::exists(take.filePath)) << take.id.toStdString();
                named.insert(QFileInfo(take.filePath).fileName());
            }
            const QDir media(QFileInfo(install.audioPath(recordedId(1))).path());
            const auto strays = [&] {
                QStringList files = media.entryList(QDir::Files);
                files.removeIf([&](const QString& name) {
                    return name.startsWith(u"take-"_s) || name.startsWith(u"import-"_s) ||
                           name.startsWith(u"note-"_s) || named.contains(name);
                });
                return files;
            };
            EXPECT_TRUE(test::waitUntil([&] { return strays().isEmpty(); }))
                << strays().join(u' ').toStdString() << " in life " << life;
        });
}

/// The checksum of a tool's source file, which an earlier import left in place of the take's own.
QString sourceChecksum(int index) {
    return sha256Hex(QByteArray::number(index));
}

QByteArray audioOf(int index) {
    return "audio " + QByteArray::number(index);
}

/// In the child: stores takes whose checksums need the repair, says so, and repairs them.
TEST(InterruptedTakes, ChildRepairsChecksums) {
    ORVEL_CHILD_TEST_VALUE(base, repairVariable);
    Install install(base);
    if (install.takes.allRecordings().isEmpty()) {
        for (int index = 0; index < takesToRepair; ++index) {
            Take take = test::makeTake(u"tool-%1"_s.arg(index), u"passage-1"_s);
            take.filePath = test::makeFile(install.audioPath(take.id), audioOf(index));
            take.checksum = sourceChecksum(index);
            take.sourceRecordingId = u"me-tool-"_s + take.checksum;
            install.takes.addRecording(take);
        }
        EXPECT_TRUE(test::await(install.core.flush()));
    }
    test::tellParent("stored");
    test::await(install.takes.repairs().repairImportedChecksums());
    EXPECT_TRUE(test::await(install.core.flush()));
    test::tellParent("repaired");
}

TEST(InterruptedTakes, AKillDuringTheChecksumRepairLeavesEachTakeWholeAndTheNextStartFinishesIt) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    const QTemporaryDir base;
    for (int life = 0; life < 4; ++life) {
        // The child's test framework speaks first.
        ASSERT_TRUE(test::killChildTestOnLine(
            {u"InterruptedTakes.ChildRepairsChecksums"_s, repairVariable, base.path()}, "stored",
            400ms, random))
            << "life " << life;

        Install install(base.path());
        ASSERT_FALSE(install.takes.recordingsLoadIncomplete());
        const auto expectWhole = [&](bool repaired) {
            ASSERT_EQ(install.takes.allRecordings().size(), takesToRepair) << "life " << life;
            for (int index = 0; index < takesToRepair; ++index) {
                const Take take = install.takes.recordingById(u"tool-%1"_s.arg(index)).value();
                const bool isRepaired = take.sourceFileChecksum == sourceChecksum(index);
                EXPECT_EQ(take.checksum,
                          isRepaired ? sha256Hex(audioOf(index)) : sourceChecksum(index))
                    << "take " << index << " in life " << life;
                if (repaired) {
                    EXPECT_TRUE(isRepaired) << "take " << index << " in life " << life;
                }
            }
        };
        expectWhole(false);
        test::await(install.takes.repairs().repairImportedChecksums());
        expectWhole(true);
        if (life + 1 < 4) {
            // The next child finds them repaired, so the rows are stored again unrepaired.
            for (const Take& take : install.takes.allRecordings()) {
                install.takes.permanentlyDeleteRecording(take.id);
            }
            ASSERT_TRUE(test::await(install.core.flush()));
        }
    }
}

/// In the child: stores a project's takes, says so, and deletes the project's takes for good.
TEST(InterruptedTakes, ChildRemovesAProjectsTakes) {
    ORVEL_CHILD_TEST_VALUE(base, removalVariable);
    Install install(base);
    const QString project = u"project-2"_s;
    for (int index = 0; index < takesToRemove; ++index) {
        Take take = test::makeTake(u"doomed-%1"_s.arg(index), u"passage-1"_s, project);
        take.filePath = test::makeFile(install.audioPath(take.id), "doomed");
        install.takes.addRecording(take);
    }
    EXPECT_TRUE(test::await(install.core.flush()));
    test::tellParent("stored");
    test::await(install.core.runWithBatchedRecordingUpdates(
        [&] { install.takes.removeProjectTakes(project); }));
    EXPECT_TRUE(test::await(install.core.flush()));
    test::tellParent("removed");
}

TEST(InterruptedTakes, AKillDuringARemovalNeverLeavesATakeWithoutItsAudio) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int life = 0; life < 4; ++life) {
        const QTemporaryDir base;
        // The kill falls before the removal is durable, or while its files go, or after.
        ASSERT_TRUE(test::killChildTestOnLine(
            {u"InterruptedTakes.ChildRemovesAProjectsTakes"_s, removalVariable, base.path()},
            "stored", 300ms, random))
            << "life " << life;

        Install install(base.path());
        ASSERT_FALSE(install.takes.recordingsLoadIncomplete());
        const qsizetype kept = install.takes.allRecordings().size();
        // The removal is all or nothing, and no file goes before it is durable.
        EXPECT_TRUE(kept == 0 || kept == takesToRemove) << kept << " in life " << life;
        for (int index = 0; index < takesToRemove; ++index) {
            if (const auto take = install.takes.recordingById(u"doomed-%1"_s.arg(index))) {
                EXPECT_TRUE(QFile::exists(take->filePath))
                    << take->id.toStdString() << " in life " << life;
            }
        }
    }
}

/// The audio that another install of the local identity recorded again in `turn`.
QByteArray reRecordedAudio(int turn) {
    return "again " + QByteArray::number(turn);
}

/// A take that came from elsewhere, as its newer form in `turn` would: the same source, new audio
/// in a file of its own, and its turn as its label.
Take newerForm(const Install& install, const Take& stored, int turn) {
    Take incoming = stored;
    incoming.filePath = test::makeFile(install.audioPath(u"%1-v%2"_s.arg(stored.id).arg(turn)),
                                       reRecordedAudio(turn));
    incoming.checksum = sha256Hex(reRecordedAudio(turn));
    incoming.fileSizeBytes = reRecordedAudio(turn).size();
    incoming.createdAt = Timestamp::fromMilliseconds(stored.createdAt.millisecondsSinceEpoch() + 1);
    incoming.sourceExportedEditCount = turn;
    incoming.labelEditCount = turn;
    incoming.label = QString::number(turn);
    return incoming;
}

/// In the child: each turn, the local identity's take and another author's take of the same
/// passage come again from elsewhere with new audio, the first outside a batch and the second
/// inside one, each displacing the audio it had. It then says the turn once all of it is durable.
TEST(InterruptedTakes, ChildTakesNewAudioTurnAfterTurn) {
    ORVEL_CHILD_TEST_VALUE(base, reRecordingVariable);
    Install install(base);
    TakeStore& takes = install.takes;
    for (const auto& [id, author] :
         {std::pair(u"own"_s, install.context.fingerprint), std::pair(u"theirs"_s, u"other"_s)}) {
        if (!takes.recordingById(id)) {
            Take take = test::makeTake(id, u"passage-1"_s);
            take.filePath = test::makeFile(install.audioPath(id), reRecordedAudio(0));
            take.checksum = sha256Hex(reRecordedAudio(0));
            take.authorFingerprint = author;
            take.sourceRecordingId = id;
            takes.addRecording(take);
        }
    }
    EXPECT_TRUE(test::await(install.core.flush()));
    for (int turn = takes.recordingById(u"own"_s)->labelEditCount + 1;; ++turn) {
        const Take own = newerForm(install, *takes.recordingById(u"own"_s), turn);
        EXPECT_EQ(test::await(takes.imports().importOrMergeRecording(own)),
                  RecordingImportResult::updated);
        test::await(install.core.runWithBatchedRecordingUpdates([&]() -> QCoro::Task<> {
            const Take theirs = newerForm(install, *takes.recordingById(u"theirs"_s), turn);
            EXPECT_EQ(co_await takes.imports().importOrMergeRecording(theirs),
                      RecordingImportResult::updated);
        }));
        EXPECT_TRUE(test::await(install.core.flush()));
        test::tellParent(turn);
    }
}

TEST(InterruptedTakes, AKillWhileNewAudioDisplacesTheOldNeverLeavesATakeWithoutItsAudio) {
    test::killLifeAfterLifeReopening<Install>(
        u"InterruptedTakes.ChildTakesNewAudioTurnAfterTurn"_s, reRecordingVariable,
        test::ChildLives{.lives = 10, .mostFurther = 3, .within = 200ms},
        [](const Install& install, int saved, int life) {
            ASSERT_EQ(install.takes.allRecordings().size(), 2) << "life " << life;
            for (const QString& id : {u"own"_s, u"theirs"_s}) {
                const auto take = install.takes.recordingById(id);
                ASSERT_TRUE(take) << id.toStdString() << " in life " << life;
                const int turn = take->labelEditCount;
                EXPECT_GE(turn, saved) << id.toStdString() << " in life " << life;
                // The record and its audio are of one turn, whatever the kill cut short.
                QFile audio(take->filePath);
                ASSERT_TRUE(audio.open(QIODevice::ReadOnly))
                    << take->filePath.toStdString() << " in life " << life;
                EXPECT_EQ(audio.readAll(), reRecordedAudio(turn)) << "life " << life;
                EXPECT_EQ(take->checksum, sha256Hex(reRecordedAudio(turn))) << "life " << life;
                EXPECT_EQ(take->label.value_or(u"0"_s), QString::number(turn)) << "life " << life;
            }
        });
}

/// Gives `install` the take `id` with its audio, unless an earlier life gave it already.
void addTakeOnce(Install& install, const QString& id, std::optional<qint64> durationMs = {}) {
    if (!install.takes.recordingById(id)) {
        Take take = test::makeTake(id, u"passage-1"_s);
        take.filePath = test::makeFile(install.audioPath(take.id), "recorded");
        take.durationMs = durationMs.value_or(take.durationMs);
        take.authorFingerprint = install.context.fingerprint;
        install.takes.addRecording(take);
    }
}

/// Kills the child test `name` life after life, and hands `check` the take `id` as each next start
/// reads it, with the last turn that the child said was durable.
void killWhileSaving(const QString& name, const char* variable, const QString& id,
                     const std::function<void(const Take&, int saved, int life)>& check) {
    test::killLifeAfterLifeReopening<Install>(
        name, variable, test::ChildLives{.lives = 10, .mostFurther = 3, .within = 100ms},
        [&](Install& install, int saved, int life) {
            const auto take = install.takes.recordingById(id);
            ASSERT_TRUE(take) << "life " << life;
            check(*take, saved, life);
        });
}

/// The sections that a label track gives a take in `turn`: one more each turn, up to four.
int sectionCountOf(int turn) {
    return turn % 4 + 1;
}

/// A back translation of a few kilobytes, which a write may cut through.
QString backTranslationOf(int turn) {
    return QStringList(200, u"%1 back"_s.arg(turn)).join(u' ');
}

/// In the child: each turn, a label track gives the take new sections, and then their two texts
/// are saved, both saying the turn, every other turn as the section text editor saves them, with
/// the record made on a worker. It then says the turn once all of it is durable.
TEST(InterruptedTakes, ChildGivesATakeSectionsAndTextsTurnAfterTurn) {
    ORVEL_CHILD_TEST_VALUE(base, sectionTextVariable);
    Install install(base);
    TakeStore& takes = install.takes;
    addTakeOnce(install, u"texts"_s);
    const auto turnOf = [&] {
        return takes.recordingById(u"texts"_s)->verseMarkers.list().value(0).transcription.toInt();
    };
    for (int turn = turnOf() + 1;; ++turn) {
        ASSERT_TRUE(takes.setRecordingMarkers(u"texts"_s, test::makeMarkers(sectionCountOf(turn))));
        QList<TranslationVerseMarker> markers = takes.recordingById(u"texts"_s)->verseMarkers;
        for (TranslationVerseMarker& marker : markers) {
            marker.backTranslation = backTranslationOf(turn);
            marker.transcription = QString::number(turn);
        }
        const VerseTextEdit edit{
            .markers = markers, .backTranslationEdited = true, .transcriptionEdited = true};
        ASSERT_TRUE(turn % 2 == 0
                        ? test::await(takes.setRecordingVerseTextOffThread(u"texts"_s, edit))
                        : takes.setRecordingVerseText(u"texts"_s, edit));
        EXPECT_TRUE(test::await(install.core.flush()));
        test::tellParent(turn);
    }
}

TEST(InterruptedTakes, AKillWhileSectionsAndTextsAreSavedKeepsEverySavedTextWhole) {
    killWhileSaving(
        u"InterruptedTakes.ChildGivesATakeSectionsAndTextsTurnAfterTurn"_s, sectionTextVariable,
        u"texts"_s, [](const Take& take, int saved, int life) {
            const QList<TranslationVerseMarker>& markers = take.verseMarkers;
            ASSERT_FALSE(markers.isEmpty()) << "life " << life;
            const int turn = markers[0].transcription.toInt();
            // A kill between the two writes of a turn leaves its sections without their texts yet.
            if (turn == 0) {
                EXPECT_EQ(markers.size(), sectionCountOf(saved + 1)) << "life " << life;
                for (const TranslationVerseMarker& marker : markers) {
                    EXPECT_TRUE(marker.backTranslation.isEmpty() && marker.transcription.isEmpty())
                        << "life " << life;
                }
                return;
            }
            EXPECT_GE(turn, saved) << "life " << life;
            EXPECT_EQ(markers.size(), sectionCountOf(turn)) << "life " << life;
            for (const TranslationVerseMarker& marker : markers) {
                EXPECT_TRUE(marker.backTranslation == backTranslationOf(turn)) << "life " << life;
                EXPECT_EQ(marker.transcription, QString::number(turn)) << "life " << life;
            }
        });
}

/// The marks of a take after `turn` edits: every term marked once, at places that say the turn.
QList<TakeTermMark> marksOfTurn(int turn) {
    QList<TakeTermMark> marks;
    for (int index = 0; index < marksPerTake; ++index) {
        marks.append(
            {u"term-%1"_s.arg(index), qint64(index) * 1'000 + turn, u"Turn %1"_s.arg(turn)});
    }
    return marks;
}

/// In the child: each turn moves every mark of a take and saves the take, as the recorder does
/// when it sends an edit, and says the turn once it is durable.
TEST(InterruptedTakes, ChildMovesATakesMarksTurnAfterTurn) {
    ORVEL_CHILD_TEST_VALUE(base, termMarkVariable);
    Install install(base);
    TakeStore& takes = install.takes;
    addTakeOnce(install, u"marked"_s, qint64(marksPerTake) * 1'000);
    const auto turnOf = [&] {
        const QList<TakeTermMark> marks = takes.recordingById(u"marked"_s)->termMarks;
        return marks.isEmpty() ? 0 : int(marks.first().positionMs);
    };
    for (int turn = turnOf() + 1; turn < 1'000; ++turn) {
        Take take = *takes.recordingById(u"marked"_s);
        take.termMarks = marksOfTurn(turn);
        take.termMarksEditCount = turn;
        takes.replaceRecording(take);
        EXPECT_TRUE(test::await(install.core.flush()));
        test::tellParent(turn);
    }
}

TEST(InterruptedTakes, AKillWhileMarksAreSavedKeepsEveryMarkOfOneEdit) {
    killWhileSaving(u"InterruptedTakes.ChildMovesATakesMarksTurnAfterTurn"_s, termMarkVariable,
                    u"marked"_s, [](const Take& take, int saved, int life) {
                        ASSERT_EQ(take.termMarks.size(), marksPerTake) << "life " << life;
                        const int turn = int(take.termMarks.first().positionMs);
                        EXPECT_GE(turn, saved) << "life " << life;
                        EXPECT_EQ(take.termMarks, marksOfTurn(turn)) << "life " << life;
                        EXPECT_EQ(take.termMarksEditCount, turn) << "life " << life;
                    });
}

} // namespace
} // namespace orvel
