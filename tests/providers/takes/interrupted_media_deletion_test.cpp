// Kills a process at random moments while it deletes takes for good as an import of others runs,
// some of which come back under the name and in the file of a take just deleted, and checks that
// no take that the store holds is ever without its audio, and that the files of the deleted ones
// go at the latest once the application starts again.

#include "stores_fixture.h"
#include "support/child_test.h"

#include <QFile>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using Take = TranslationRecording;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_MEDIA_DELETION_PROFILE";
constexpr int takesPerTurn = 40;
/// Of each turn's takes, those with an index below this arrive in the file of the take of the turn
/// before with their index, as that one is deleted: the file lives on from take to take.
constexpr int takesSharing = 5;
/// Of each turn's takes, those with an index from `takesSharing` and below this come back in the
/// next turn.
constexpr int takesReturning = 10;

QString takeId(int turn, int index) {
    return u"turn-%1-%2"_s.arg(turn).arg(index);
}

struct Install : test::ReopenedStores {
    using ReopenedStores::ReopenedStores;

    /// The last turn whose takes the store holds.
    [[nodiscard]] int lastTurn() const {
        int last = 0;
        for (const Take& take : takes.allRecordings()) {
            last = std::max(last, take.id.section(u'-', 1, 1).toInt());
        }
        return last;
    }

    [[nodiscard]] Take arriving(const QString& id, const QByteArray& bytes) const {
        Take take = test::makeTake(id, u"passage-1"_s);
        take.filePath = test::makeFile(audioPath(id), bytes);
        take.authorFingerprint = u"other"_s;
        return take;
    }
};

/// In the child: each turn deletes the takes of the turn before for good and imports those of this
/// turn, in one batch, a few of them in the files of deleted ones; then, while the deleted files
/// wait to go, a few more of the deleted takes are sent again into their own files. It then says
/// the turn once all of it is durable.
TEST(InterruptedMediaDeletion, ChildDeletesTakesWhileOthersArrive) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    Install install(base);
    TakeStore& takes = install.takes;
    for (int turn = install.lastTurn() + 1;; ++turn) {
        test::await(install.core.runWithBatchedRecordingUpdates([&]() -> QCoro::Task<> {
            QStringList sharedFiles;
            for (int index = 0; index < takesPerTurn; ++index) {
                if (const auto before = takes.recordingById(takeId(turn - 1, index));
                    before && index < takesSharing) {
                    sharedFiles.append(before->filePath);
                }
                takes.permanentlyDeleteRecording(takeId(turn - 1, index));
            }
            for (int index = 0; index < takesPerTurn; ++index) {
                Take take = install.arriving(takeId(turn, index), QByteArray(4096, 'i'));
                if (index < sharedFiles.size()) {
                    QFile::remove(take.filePath);
                    take.filePath = sharedFiles.at(index);
                }
                co_await takes.imports().importOrMergeRecording(take);
            }
        }));
        // Outside the batch, so that the deletion's search of the disk may run meanwhile.
        for (int index = takesSharing; index < takesReturning; ++index) {
            test::await(takes.imports().importOrMergeRecording(
                install.arriving(takeId(turn - 1, index), "again")));
        }
        EXPECT_TRUE(test::await(install.core.flush()));
        test::tellParent(turn);
    }
}

TEST(InterruptedMediaDeletion, AKillAnywhereLeavesEveryStoredTakeItsAudio) {
    test::MortalChild child(u"InterruptedMediaDeletion.ChildDeletesTakesWhileOthersArrive"_s,
                            profileVariable);
    child.killLifeAfterLife(
        test::ChildLives{.lives = 8, .mostFurther = 3, .within = 200ms}, [&](int& saved, int life) {
            Install install(child.folder());
            ASSERT_FALSE(install.takes.recordingsLoadIncomplete()) << "life " << life;
            ASSERT_GE(install.lastTurn(), saved) << "life " << life;
            saved = install.lastTurn();
            for (const Take& take : install.takes.allRecordings()) {
                EXPECT_TRUE(QFile::exists(take.filePath))
                    << take.id.toStdString() << " in life " << life;
            }
        });

    // Once started again, the files of the takes deleted for good go, and no other. (A take that
    // was coming back when the kill fell may leave its new file, which no record ever named.)
    Install install(child.folder());
    install.core.resumeDeletions();
    const int lastTurn = install.lastTurn();
    ASSERT_GT(lastTurn, 1);
    for (int turn = 1; turn <= lastTurn; ++turn) {
        for (int index = 0; index < takesPerTurn; ++index) {
            const QString id = takeId(turn, index);
            if (const auto take = install.takes.recordingById(id)) {
                EXPECT_TRUE(QFile::exists(take->filePath)) << id.toStdString();
            } else if (index >= takesReturning) {
                EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(install.audioPath(id)); }))
                    << id.toStdString();
            }
        }
    }
}

} // namespace
} // namespace orvel
