/*
 * Kills, starves and locks out processes that write to a preference store, then counts what their
 * file still holds. A parent test starts this same program as a child, hands it a folder through
 * the environment and reads the numbers it prints once a flush has succeeded. addTake() writes
 * numbered rows with a matching counter, so wholeTakesIn() can tell from the file alone whether a
 * take is missing or half written. The child's last acknowledged number is the least that the file
 * must hold. Some children play both parts, changing the file's rights or filling its disk and
 * checking the outcome themselves.
 */
#include "platform/preferences/sqlite_preference_database.h"
#include "support/child_test.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <cstdio>
#include <future>
#include <gmock/gmock.h>

namespace orvel {
namespace {

// The tests named DISABLED_ are the child processes of the others.

using test::await;

constexpr auto folderVariable = "ORVEL_TEST_FOLDER";
const QString list = u"takes"_s;
const QString counter = u"counter"_s;

// The default argument is evaluated at each call and serves the child processes, which find their
// folder in the environment. Parent tests pass their folder, since the variable is set for the
// child and not for them.
QString storePath(const QString& folder = qEnvironmentVariable(folderVariable)) {
    return folder + u"/preferences.sqlite"_s;
}

// GoogleTest skips tests named DISABLED_ unless told otherwise, hence the flag. The filter keeps
// the child from running the parent tests, which would start children again.
QStringList childCommand(const QString& test) {
    return {QCoreApplication::applicationFilePath(), u"--gtest_also_run_disabled_tests"_s,
            u"--gtest_filter=Durability.DISABLED_"_s + test};
}

void start(QProcess& process, QStringList command, const QString& folder) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(folderVariable), folder);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.first(), command.mid(1));
}

// Derives the bytes from the number, so a value that is cut short or belongs to another row shows.
// Take 12 gives "1212..." of 20'000 bytes, while takes 1 and 11 differ by length alone.
QByteArray waveformOf(qint64 number) {
    return QByteArray::number(number).repeated(10'000);
}

// Numbers the take one past the counter, so the first is 1 and the ids run up to the counter
// without a gap.
void addTake(PreferenceStore& store) {
    const qint64 number = store.getInt(counter).value_or(0) + 1;
    store.putRow(
        list, {.id = QString::number(number), .json = "{}", .side = SideValue(waveformOf(number))});
    // Must follow the row with no return to the event loop between them: edits of one turn are
    // saved as one transaction, and a kill can then leave both or neither.
    store.setInt(counter, number);
}

/// The number of takes, having checked that none is half there.
qint64 wholeTakesIn(const QString& path) {
    PreferenceStore store(path);
    store.openBlocking();
    const auto rows = store.rows(list);
    EXPECT_EQ(std::ssize(rows), store.getInt(counter).value_or(0));
    for (const auto& row : rows) {
        EXPECT_TRUE(row.side.read() == waveformOf(row.id.toLongLong())) << row.id.toStdString();
    }
    return std::ssize(rows);
}

// Each pass first prints the number whose flush ended the pass before, and the first pass prints
// what the file held at opening. The loop ends by itself when a flush is refused.
TEST(Durability, DISABLED_WritesUntilKilled) {
    PreferenceStore store(storePath());
    store.openBlocking();
    do {
        std::printf("acknowledged %lld\n", store.getInt(counter).value_or(0));
        // Output to a pipe is buffered in blocks, so without this the line would stay in the child
        // and be lost with the kill.
        std::fflush(stdout);
        addTake(store);
    } while (await(store.flush()));
}

/// Starts a writer and kills it once it has acknowledged more than `writes`, up to `pauseMs` later.
/// Returns the last write that it acknowledged.
qint64 writeUntilKilled(const QString& folder, int writes, quint32 pauseMs) {
    QProcess writer;
    start(writer, childCommand(u"WritesUntilKilled"_s), folder);
    QByteArray output;
    // The output is gathered across polls because one read may end in the middle of a word. With
    // `writes` 1 this waits for two lines, the number found at opening and the first one saved by
    // this process.
    EXPECT_TRUE(test::waitUntil(
        [&] { return output.append(writer.readAll()).count("acknowledged") > writes; }));
    QTest::qSleep(static_cast<int>(QRandomGenerator::global()->bounded(pauseMs + 1)));
    writer.kill();
    EXPECT_TRUE(writer.waitForFinished());
    output += writer.readAll();
    // Takes what follows the last space, so "acknowledged 4\nacknowledged 5" gives 5. Text that is
    // no number gives 0.
    return output.trimmed().split(' ').last().toLongLong();
}

TEST(Durability, AKilledProcessLosesNoAcknowledgedWrite) {
    const QTemporaryDir folder;
    for (int round = 0; round < 15; ++round) {
        const qint64 acknowledged = writeUntilKilled(folder.path(), 1, 40);
        // The folder is kept between rounds and each writer adds at least one take: round 0
        // reaches 1 or more, round 1 starts from there and reaches 2 or more.
        ASSERT_GT(acknowledged, round);
        // The file may hold one take more than was printed, when the kill falls between the commit
        // and its line.
        EXPECT_GE(wholeTakesIn(storePath(folder.path())), acknowledged);
    }
}

TEST(Durability, DISABLED_OpensUntilKilled) {
    // Printed before the store exists, so that the parent can aim its kill at the opening.
    std::printf("opening\n");
    std::fflush(stdout);
    PreferenceStore store(storePath());
    store.openBlocking();
    std::printf("opened\n");
    std::fflush(stdout);
    QTest::qSleep(10'000);
}

TEST(Durability, StartsKilledOnTheLogOfAKillLoseNoAcknowledgedWrite) {
    const QTemporaryDir folder;
    const QString log = storePath(folder.path()) + u"-wal"_s;
    qint64 acknowledged = 0;
    for (int round = 0; round < 5; ++round) {
        acknowledged = writeUntilKilled(folder.path(), 20, 0);
        ASSERT_GT(QFileInfo(log).size(), 0) << "the kill left no log to open";
        // Each start is killed at a random moment of its opening, which reads the log that the
        // last kill left, in a few milliseconds.
        for (int attempt = 0; attempt < 3; ++attempt) {
            QProcess opener;
            start(opener, childCommand(u"OpensUntilKilled"_s), folder.path());
            ASSERT_TRUE(test::waitUntil([&] { return opener.readAll().contains("opening"); }));
            QTest::qSleep(QRandomGenerator::global()->bounded(15));
            opener.kill();
            ASSERT_TRUE(opener.waitForFinished());
        }
    }
    EXPECT_GE(wholeTakesIn(storePath(folder.path())), acknowledged);
}

TEST(Durability, DISABLED_FillsTheDisk) {
    QFile ballast(qEnvironmentVariable(folderVariable) + u"/ballast"_s);
    ASSERT_TRUE(ballast.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // May be called again: the file stays open and goes on from its end, taking whatever room has
    // been freed since.
    const auto fillUp = [&] {
        while (ballast.write(QByteArray(4096, 'x')) > 0) {
        }
    };
    qint64 acknowledged = 0;
    {
        PreferenceStore store(storePath());
        store.openBlocking();
        addTake(store);
        ASSERT_TRUE(await(store.flush()));
        fillUp();
        do {
            // The count rises before the try and so equals the takes already saved: it is 1 when
            // take 2 is tried, and stays 1 if that is refused. The limit ends the loop should the
            // disk not fill.
            ASSERT_LT(++acknowledged, 1000);
            addTake(store);
        } while (await(store.flush()));
        EXPECT_TRUE(store.isSavingFailing());
    }
    // Closing the store may give room back, for SQLite drops its log with the last connection.
    // Filled again, the disk is full when the file is read.
    fillUp();
    EXPECT_EQ(wholeTakesIn(storePath()), acknowledged);

    PreferenceStore store(storePath());
    store.openBlocking();
    fillUp();
    addTake(store);
    EXPECT_FALSE(await(store.flush()));
    ballast.remove();
    EXPECT_TRUE(test::waitUntil([&] { return !store.isSavingFailing(); }));
    // One more than before: the first store's refused take went with its memory, so the second
    // store gave the same number out again.
    EXPECT_EQ(wholeTakesIn(storePath()), acknowledged + 1);
}

TEST(Durability, AFullDiskIsReportedAndKeepsTheOldData) {
    const QTemporaryDir folder;
    test::runChildTestOnSmallDisk(u"Durability.DISABLED_FillsTheDisk"_s, folderVariable,
                                  folder.path(), folder.path(), 2);
}

/// A store that tries its refused writes again at once.
std::unique_ptr<PreferenceStore> eagerStore(const QString& path) {
    auto store = std::make_unique<PreferenceStore>(std::make_shared<SqlitePreferenceDatabase>(path),
                                                   std::chrono::milliseconds(20));
    store->openBlocking();
    return store;
}

TEST(Durability, AFileTakenFromItsPlaceFailsItsWritesUntilItIsBack) {
    const QTemporaryDir root;
    const QString folder = root.filePath(u"profile"_s);
    const QString moved = root.filePath(u"moved"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        const auto store = eagerStore(storePath(folder));
        addTake(*store);
        ASSERT_TRUE(await(store->flush()));

        // On POSIX systems the store's open files move along with the folder, so a write through
        // them could succeed, but in a file that is no longer at its path. Such a write must be
        // reported as refused.
        ASSERT_TRUE(QDir().rename(folder, moved));
        addTake(*store);
        EXPECT_FALSE(await(store->flush()));
        EXPECT_TRUE(store->isSavingFailing());

        ASSERT_TRUE(QDir().rename(moved, folder));
        EXPECT_TRUE(test::waitUntil([&] { return !store->isSavingFailing(); }));
    }
    EXPECT_EQ(wholeTakesIn(storePath(folder)), 2);

    const auto store = eagerStore(storePath(folder));
    for (const char* suffix : {"", "-wal", "-shm"}) {
        QFile::remove(storePath(folder) + QString::fromLatin1(suffix));
    }
    // Two tries, because a store that made a new file after the first refusal would report the
    // second as saved while the older takes were gone.
    for (int write = 0; write < 2; ++write) {
        addTake(*store);
        EXPECT_FALSE(await(store->flush())) << write;
        EXPECT_TRUE(store->isSavingFailing());
    }
}

/// The last write that a writer's output acknowledged, or 0.
qint64 lastAcknowledged(const QByteArray& output) {
    // Refusals after the last success are passed over: "acknowledged 3\nrefused 4\n" gives 3.
    const auto last = output.lastIndexOf("acknowledged ");
    return last < 0 ? 0 : output.mid(last).split('\n').first().split(' ').last().toLongLong();
}

TEST(Durability, DISABLED_WritesOnThroughFailuresUntilKilled) {
    const auto store = eagerStore(storePath());
    for (;;) {
        addTake(*store);
        const bool saved = await(store->flush());
        // A refused take stays in the store and its counter, so "acknowledged 5" after "refused 4"
        // vouches for take 4 as well.
        std::printf("%s %lld\n", saved ? "acknowledged" : "refused",
                    store->getInt(counter).value_or(0));
        std::fflush(stdout);
    }
}

TEST(Durability, AKilledProcessLosesNoAcknowledgedWriteWhileItsFolderIsMovedAndBack) {
    const QTemporaryDir root;
    const QString folder = root.filePath(u"profile"_s);
    const QString moved = root.filePath(u"moved"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    auto* random = QRandomGenerator::global();
    int refusals = 0;
    for (int round = 0; round < 10; ++round) {
        QProcess writer;
        start(writer, childCommand(u"WritesOnThroughFailuresUntilKilled"_s), folder);
        QByteArray output;
        ASSERT_TRUE(test::waitUntil(
            [&] { return output.append(writer.readAll()).contains("acknowledged"); }));
        bool away = false;
        // Makes 0 to 5 renames. An odd number leaves the folder away when the writer is killed,
        // and 0 makes a plain kill.
        for (quint32 rename = random->bounded(6); rename > 0; --rename) {
            ASSERT_TRUE(QDir().rename(away ? moved : folder, away ? folder : moved));
            away = !away;
            QTest::qSleep(static_cast<int>(random->bounded(20)));
        }
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished());
        if (away) {
            ASSERT_TRUE(QDir().rename(moved, folder));
        }
        output += writer.readAll();
        refusals += static_cast<int>(output.count("refused"));
        const qint64 acknowledged = lastAcknowledged(output);
        EXPECT_GE(wholeTakesIn(storePath(folder)), acknowledged) << round;
    }
    EXPECT_GT(refusals, 0) << "the folder was never away when a write was tried";
}

/// Sets the rights of the file and of its log, which SQLite makes with the file's own rights.
void setRights(const QString& path, QFile::Permissions rights) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QString file = path + QString::fromLatin1(suffix);
        ASSERT_TRUE(QFile::setPermissions(file, rights)) << suffix;
    }
}

TEST(Durability, DISABLED_WritesOnceTheFileMayBeWritten) {
    const QString path = storePath();
    {
        const auto store = eagerStore(path);
        addTake(*store);
        ASSERT_TRUE(await(store->flush()));
    }
    setRights(path, QFile::ReadOwner);
    const auto store = eagerStore(path);
    addTake(*store);
    EXPECT_FALSE(await(store->flush()));
    EXPECT_TRUE(store->isSavingFailing());
    // A side value read meanwhile keeps a connection of its own open.
    EXPECT_EQ(store->rows(list).front().side.read(), waveformOf(1));

    // The rights come back one file at a time, as a hand or a copying tool gives them back, and a
    // write tried in between must not keep the file from being written once they are all back.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        // The last pass is refused with the file and its log writable again and the shared memory
        // file not yet.
        EXPECT_FALSE(await(store->flush())) << suffix;
        ASSERT_TRUE(QFile::setPermissions(path + QString::fromLatin1(suffix),
                                          QFile::ReadOwner | QFile::WriteOwner));
    }
    EXPECT_TRUE(test::waitUntil([&] { return !store->isSavingFailing(); }));
    EXPECT_EQ(wholeTakesIn(path), 2);
}

/// Reads the side values of these rows on threads of their own until it goes, and tells how many
/// reads gave other bytes than the row's.
class SideReaders {
public:
    explicit SideReaders(std::vector<PreferenceRow> rows) : _rows(std::move(rows)) {
        for (int reader = 0; reader < 3; ++reader) {
            // Without this policy the reading could be put off until get(), by which time _stop is
            // set and nothing would be read.
            _readers.push_back(std::async(std::launch::async, [this] {
                while (!_stop) {
                    for (const auto& row : _rows) {
                        _wrong += row.side.read() != waveformOf(row.id.toLongLong()) ? 1 : 0;
                        ++_reads;
                    }
                }
            }));
        }
    }
    ~SideReaders() {
        _stop = true;
        for (auto& reader : _readers) {
            reader.get();
        }
        // Fails for an empty list of rows or for readers that did not run, either of which would
        // leave _wrong at 0.
        EXPECT_GT(_reads, 0);
        EXPECT_EQ(_wrong, 0) << "of " << _reads.load();
    }
    SideReaders(const SideReaders&) = delete;
    SideReaders& operator=(const SideReaders&) = delete;

private:
    std::vector<PreferenceRow> _rows;
    std::atomic<bool> _stop = false;
    std::atomic<int> _wrong = 0;
    std::atomic<int> _reads = 0;
    std::vector<std::future<void>> _readers;
};

TEST(Durability, DISABLED_ReadsAndWritesWhileTheRightsFlip) {
    constexpr int rounds = 20;
    const QString path = storePath();
    {
        const auto store = eagerStore(path);
        addTake(*store);
        ASSERT_TRUE(await(store->flush()));
    }
    const auto writeRights = QFile::ReadOwner | QFile::WriteOwner;
    for (int round = 0; round < rounds; ++round) {
        setRights(path, QFile::ReadOwner);
        const auto store = eagerStore(path);
        // Declared after the store and so destroyed before it: the threads have stopped when the
        // store goes.
        const SideReaders readers(store->rows(list));
        addTake(*store);
        EXPECT_FALSE(await(store->flush())) << round;
        // Each file gets its rights back at a moment of its own, between the attempts, while the
        // readers open the file anew whenever the commits do.
        QStringList suffixes{u""_s, u"-wal"_s, u"-shm"_s};
        while (!suffixes.isEmpty()) {
            const auto next = QRandomGenerator::global()->bounded(suffixes.size());
            ASSERT_TRUE(QFile::setPermissions(path + suffixes.takeAt(next), writeRights));
            QTest::qSleep(static_cast<int>(QRandomGenerator::global()->bounded(30)));
        }
        ASSERT_TRUE(test::waitUntil([&] { return !store->isSavingFailing(); })) << round;
    }
    EXPECT_EQ(wholeTakesIn(path), rounds + 1);
}

TEST(Durability, DISABLED_KillsWhileTheRightsFlip) {
    const QString path = storePath();
    {
        const auto store = eagerStore(path);
        addTake(*store);
        ASSERT_TRUE(await(store->flush()));
    }
    auto* random = QRandomGenerator::global();
    qint64 acknowledged = 0;
    for (int round = 0; round < 8; ++round) {
        setRights(path, QFile::ReadOwner);
        QProcess writer;
        start(writer, childCommand(u"WritesOnThroughFailuresUntilKilled"_s),
              qEnvironmentVariable(folderVariable));
        QByteArray output;
        // Waits for a refusal, so the writer has met the locked file before its rights begin to
        // return.
        ASSERT_TRUE(test::waitUntil([&] {
            return output.append(writer.readAll()).contains("refused");
        })) << round;
        QStringList suffixes{u""_s, u"-wal"_s, u"-shm"_s};
        while (!suffixes.isEmpty()) {
            QTest::qSleep(static_cast<int>(random->bounded(20)));
            ASSERT_TRUE(
                QFile::setPermissions(path + suffixes.takeAt(random->bounded(suffixes.size())),
                                      QFile::ReadOwner | QFile::WriteOwner));
        }
        QTest::qSleep(static_cast<int>(random->bounded(60)));
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished());
        output += writer.readAll();
        // A writer killed before its first success yields 0, and the takes of earlier rounds must
        // be there all the same.
        acknowledged = std::max(acknowledged, lastAcknowledged(output));
        EXPECT_GE(wholeTakesIn(path), acknowledged) << round;
    }
    EXPECT_GT(acknowledged, 1) << "no write was acknowledged once the rights were back";
}

// The rights of a file do not hold back the superuser, so the child has to run as an ordinary user
// to see a write refused.
TEST(Durability, AKilledProcessLosesNoAcknowledgedWriteWhileTheRightsFlip) {
    test::runChildTestAsOrdinaryUser(u"Durability.DISABLED_KillsWhileTheRightsFlip"_s,
                                     folderVariable);
}

TEST(Durability, AFileThatMayNotBeWrittenIsWrittenOnceItMay) {
    test::runChildTestAsOrdinaryUser(u"Durability.DISABLED_WritesOnceTheFileMayBeWritten"_s,
                                     folderVariable);
}

TEST(Durability, ReadersOnThreadsAndWritesOutlastRightsThatFlip) {
    test::runChildTestAsOrdinaryUser(u"Durability.DISABLED_ReadsAndWritesWhileTheRightsFlip"_s,
                                     folderVariable);
}

} // namespace
} // namespace orvel
