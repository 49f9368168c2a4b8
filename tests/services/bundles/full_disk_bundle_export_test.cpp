// Exports sharing bundles onto a disk too small for them, in a process with a small disk of its
// own: each export fails as a bundle failure and leaves nothing on that disk, and once the bundle
// fits, it is written whole and reads back with every take's bytes.

#include "bundle_fixture.h"
#include "services/bundles/bundle_exception.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

constexpr const char* baseVariable = "ORVEL_FULL_DISK_BUNDLE_EXPORT_BASE";
constexpr int takeCount = 3;
constexpr qsizetype takeBytes = 1536 * 1024;
/// Room for one take's bundle, but not for all three.
constexpr int diskMegabytes = 4;

QString takePath(const QString& base, int index) {
    return u"%1/takes/take_%2.m4a"_s.arg(base).arg(index);
}

QByteArray takeAudio(int index) {
    return QByteArray(takeBytes, char('a' + index));
}

BundleExportRequest requestFor(const QString& base, int takes, SecurityLevel level) {
    BundleExportRequest request{.bundleType = BundleType::refine, .securityLevel = level};
    request.project.id = u"project-1"_s;
    request.project.name = u"Mark"_s;
    request.project.bookCodes = {u"MRK"_s};
    for (int index = 0; index < takes; ++index) {
        const QString id = u"take_%1"_s.arg(index);
        request.recordings.append({.id = id,
                                   .projectId = request.project.id,
                                   .pericopeId = u"mrk-1-1-8"_s,
                                   .filePath = takePath(base, index),
                                   .durationMs = 1200});
        request.recordingFiles.insert(id, takePath(base, index));
    }
    return request;
}

QStringList filesBelow(const QString& folder) {
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        found.append(files.next());
    }
    return found;
}

/// In the child, whose `<base>/disk` is the small disk: the takes lie beside it.
TEST(FullDiskBundleExport, DISABLED_ExportsOntoTheSmallDisk) {
    const QString base = qEnvironmentVariable(baseVariable);
    ASSERT_FALSE(base.isEmpty());
    const QString disk = base + u"/disk"_s;
    const test::Sender ada(u"Ada"_s);
    const test::Sender ben(u"Ben"_s);
    test::ManualClock clock;
    BundleService service(test::profileFoldersIn(disk), clock);
    const auto optionsFor = [&](SecurityLevel level) {
        if (level == SecurityLevel::open) {
            return BundleExportOptions{};
        }
        BundleExportOptions options{.identity = ada.identity,
                                    .signingKeyPair = ada.signing,
                                    .exchangeKeyPair = ada.exchange};
        if (level == SecurityLevel::trusted) {
            options.recipientMembers = QList{ben.asRecipient()};
        }
        return options;
    };
    for (const SecurityLevel level :
         {SecurityLevel::open, SecurityLevel::signedOnly, SecurityLevel::trusted}) {
        try {
            (void)test::await(
                service.exportBundle(requestFor(base, takeCount, level), optionsFor(level)));
            ADD_FAILURE() << "a bundle larger than the disk was written";
        } catch (const BundleException& error) {
            EXPECT_EQ(error.message(), u"Failed to export bundle"_s);
        }
        EXPECT_EQ(filesBelow(disk + u"/tmp"_s), QStringList()) << int(level);
    }
    const QString written = test::await(service.exportBundle(
        requestFor(base, 1, SecurityLevel::open), optionsFor(SecurityLevel::open)));
    const QString folder = disk + u"/profile/import"_s;
    const BundleImportResult result =
        test::await(service.importBundle(written, {.extractDir = folder}));
    ASSERT_EQ(result.audioFiles.size(), 1);
    QFile take(result.audioFiles.value(u"take_0"_s));
    ASSERT_TRUE(take.open(QIODevice::ReadOnly));
    EXPECT_EQ(take.readAll(), takeAudio(0));
}

TEST(FullDiskBundleExport, AnExportThatFillsTheDiskFailsAndLeavesNothing) {
    constexpr int cannotMount = 77;
    const QStringList ownMounts{u"unshare"_s, u"--map-root-user"_s, u"--mount"_s};
    if (QProcess::execute(ownMounts.first(), ownMounts.mid(1) << u"true"_s) != 0) {
        GTEST_SKIP() << "This system lets no process have mounts of its own";
    }
    const QTemporaryDir base;
    ASSERT_TRUE(QDir(base.path()).mkpath(u"disk"_s));
    for (int index = 0; index < takeCount; ++index) {
        (void)test::makeFile(takePath(base.path(), index), takeAudio(index));
    }
    const QStringList onSmallDisk{
        u"sh"_s, u"-c"_s,
        uR"(mount -t tmpfs -o size=%1m none "$0" || exit %2; exec "$@")"_s.arg(diskMegabytes)
            .arg(cannotMount),
        base.path() + u"/disk"_s};
    const QStringList self{
        QCoreApplication::applicationFilePath(), u"--gtest_also_run_disabled_tests"_s,
        u"--gtest_filter=FullDiskBundleExport.DISABLED_ExportsOntoTheSmallDisk"_s};
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(baseVariable), base.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList command = ownMounts + onSmallDisk + self;
    child.start(command.first(), command.mid(1));
    ASSERT_TRUE(child.waitForFinished(int(test::patience.count())));
    if (child.exitCode() == cannotMount) {
        GTEST_SKIP() << "This system lets no process mount a small disk";
    }
    const QByteArray output = child.readAll();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    for (int index = 0; index < takeCount; ++index) {
        QFile take(takePath(base.path(), index));
        ASSERT_TRUE(take.open(QIODevice::ReadOnly));
        EXPECT_EQ(take.readAll(), takeAudio(index)) << "take " << index << " changed";
    }
}

} // namespace
} // namespace orvel
