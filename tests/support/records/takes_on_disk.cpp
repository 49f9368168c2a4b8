/*
 * Derives each take's path, audio and record from its index alone, so a check after a kill can
 * work out again what must lie on disk. A round writes the files, starts a child test on their
 * folder, kills it at a random moment and compares every file with its derived content. The rounds
 * function repeats this on fresh folders and hands each one to the caller's check before the
 * folder is removed.
 */
#include "support/records/takes_on_disk.h"

#include "support/child_test.h"
#include "support/records/builders.h"
#include "utils/files.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel::test {

QString TakesOnDisk::path(int index) const {
    return QStringLiteral("%1/takes/take_%2.m4a").arg(base).arg(index);
}

QByteArray TakesOnDisk::audio(int index) const {
    // With the defaults, index 2 gives 4,194,304 bytes of 'c'.
    return QByteArray(bytes, char('a' + index));
}

void TakesOnDisk::write() const {
    for (int index = 0; index < count; ++index) {
        writeFileDurably(path(index), audio(index));
    }
}

QList<TranslationRecording> TakesOnDisk::takes() const {
    QList<TranslationRecording> made;
    for (int index = 0; index < count; ++index) {
        TranslationRecording take =
            makeTake(QStringLiteral("take_%1").arg(index), QStringLiteral("passage-1"), projectId);
        take.filePath = path(index);
        made.append(take);
    }
    return made;
}

QHash<QString, QString> TakesOnDisk::files() const {
    QHash<QString, QString> files;
    for (const TranslationRecording& take : takes()) {
        files.insert(take.id, take.filePath);
    }
    return files;
}

QList<int> TakesOnDisk::changed() const {
    QList<int> changed;
    for (int index = 0; index < count; ++index) {
        if (tryReadFile(path(index)) != audio(index)) {
            changed.append(index);
        }
    }
    return changed;
}

int TakesOnDisk::killChildTestReadingThem(const QString& name, const char* variable,
                                          std::chrono::microseconds within,
                                          QRandomGenerator& random) const {
    // Must come before the child starts, as the child reads these files.
    write();
    const auto child = startChildTest(name, variable, base);
    const int done = killOnceCounted(*child, 1, within, random);
    EXPECT_EQ(changed(), QList<int>());
    return done;
}

void killChildTestRoundsReadingTakes(
    const QString& projectId, const QString& name, const char* variable,
    const std::function<void(const QString& base, int done)>& check) {
    using namespace std::chrono_literals;
    // Shared by the four rounds, so each goes on with the sequence instead of repeating one
    // moment.
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const QTemporaryDir base;
        const int done =
            TakesOnDisk{.base = base.path(), .projectId = projectId}.killChildTestReadingThem(
                name, variable, 1500ms, random);
        ASSERT_GE(done, 1);
        check(base.path(), done);
        // A fatal failure inside `check` only returns from `check`, so it has to be looked up here
        // to end the rounds.
        if (testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

} // namespace orvel::test
