#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <cstdio>
#include <gmock/gmock.h>

namespace orvel {
namespace {

// The tests named DISABLED_ are the child processes of the others.

using test::await;

constexpr auto folderVariable = "ORVEL_TEST_FOLDER";
const QString list = u"takes"_s;
const QString counter = u"counter"_s;

QString storePath(const QString& folder = qEnvironmentVariable(folderVariable)) {
    return folder + u"/preferences.sqlite"_s;
}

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

QByteArray waveformOf(qint64 number) {
    return QByteArray::number(number).repeated(10'000);
}

void addTake(PreferenceStore& store) {
    const qint64 number = store.getInt(counter).value_or(0) + 1;
    store.putRow(
        list, {.id = QString::number(number), .json = "{}", .side = SideValue(waveformOf(number))});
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

TEST(Durability, DISABLED_WritesUntilKilled) {
    PreferenceStore store(storePath());
    store.openBlocking();
    do {
        std::printf("acknowledged %lld\n", store.getInt(counter).value_or(0));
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
    EXPECT_TRUE(test::waitUntil(
        [&] { return output.append(writer.readAll()).count("acknowledged") > writes; }));
    QTest::qSleep(static_cast<int>(QRandomGenerator::global()->bounded(pauseMs + 1)));
    writer.kill();
    EXPECT_TRUE(writer.waitForFinished());
    output += writer.readAll();
    return output.trimmed().split(' ').last().toLongLong();
}

TEST(Durability, AKilledProcessLosesNoAcknowledgedWrite) {
    const QTemporaryDir folder;
    for (int round = 0; round < 15; ++round) {
        const qint64 acknowledged = writeUntilKilled(folder.path(), 1, 40);
        ASSERT_GT(acknowledged, round);
        EXPECT_GE(wholeTakesIn(storePath(folder.path())), acknowledged);
    }
}

TEST(Durability, DISABLED_OpensUntilKilled) {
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
            ASSERT_LT(++acknowledged, 1000);
            addTake(store);
        } while (await(store.flush()));
        EXPECT_TRUE(store.isSavingFailing());
    }
    fillUp();
    EXPECT_EQ(wholeTakesIn(storePath()), acknowledged);

    PreferenceStore store(storePath());
    store.openBlocking();
    fillUp();
    addTake(store);
    EXPECT_FALSE(await(store.flush()));
    ballast.remove();
    EXPECT_TRUE(test::waitUntil([&] { return !store.isSavingFailing(); }));
    EXPECT_EQ(wholeTakesIn(storePath()), acknowledged + 1);
}

TEST(Durability, AFullDiskIsReportedAndKeepsTheOldData) {
    constexpr int cannotMount = 77;
    const QStringList ownMounts{u"unshare"_s, u"--map-root-user"_s, u"--mount"_s};
    if (QProcess::execute(ownMounts.first(), ownMounts.mid(1) << u"true"_s) != 0) {
        GTEST_SKIP() << "This system lets no process have mounts of its own";
    }
    const QTemporaryDir folder;
    const QStringList onSmallDisk{
        u"sh"_s, u"-c"_s,
        uR"(mount -t tmpfs -o size=2m none "$0" || exit %1; exec "$@")"_s.arg(cannotMount),
        folder.path()};
    QProcess child;
    start(child, ownMounts + onSmallDisk + childCommand(u"FillsTheDisk"_s), folder.path());
    ASSERT_TRUE(child.waitForFinished(180'000));
    if (child.exitCode() == cannotMount) {
        GTEST_SKIP() << "This system lets no process mount a small disk";
    }
    const QByteArray output = child.readAll();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace
} // namespace orvel
