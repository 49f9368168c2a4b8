// Exports sharing bundles onto a disk too small for them, in a process with a small disk of its
// own: each export fails as a bundle failure and leaves nothing on that disk, and once the bundle
// fits, it is written whole and reads back with every take's bytes.

#include "bundle_fixture.h"
#include "services/bundles/bundle_exception.h"
#include "support/child_test.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

constexpr const char* baseVariable = "ORVEL_FULL_DISK_BUNDLE_EXPORT_BASE";
constexpr int takeCount = 3;
// Three takes come to 4.5 MiB, more than the small disk holds, while one take's 1.5 MiB leaves
// room to spare. Changing this size or the disk's means checking both sums again.
constexpr qsizetype takeBytes = 1536 * 1024;
/// Room for one take's bundle, but not for all three.
constexpr int diskMegabytes = 4;

QString takePath(const QString& base, int index) {
    return u"%1/takes/take_%2.m4a"_s.arg(base).arg(index);
}

QByteArray takeAudio(int index) {
    // A different letter for each take ('a', 'b', 'c') lets a read-back tell one take's bytes from
    // another's.
    return QByteArray(takeBytes, char('a' + index));
}

BundleExportRequest requestFor(const QString& base, int takes, SecurityLevel level) {
    QStringList paths;
    for (int index = 0; index < takes; ++index) {
        paths.append(takePath(base, index));
    }
    return test::requestForTakeFiles(paths, level);
}

// Hidden files and subfolders count too, so a partial archive under a dot name would show. A
// folder that does not exist gives an empty list, just as an empty one does.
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
    // The parent test passes the folder in this variable. Started by hand without it, the test
    // stops at the assertion before it writes anything.
    const QString base = qEnvironmentVariable(baseVariable);
    ASSERT_FALSE(base.isEmpty());
    const QString disk = base + u"/disk"_s;
    const test::Sender ada(u"Ada"_s);
    const test::Sender ben(u"Ben"_s);
    test::ManualClock clock;
    // With the service's folders on the small disk, its output competes for the 4 MB, while the
    // takes it reads use none of them.
    BundleService service(test::profileFoldersIn(disk), clock);
    // An open bundle needs no keys, a signed one needs the sender's identity and key pairs, and a
    // trusted one also names a recipient to seal it for.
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
        // The check runs inside the loop, so what one level left behind is reported under that
        // level and not blamed on the next.
        EXPECT_EQ(filesBelow(disk + u"/tmp"_s), QStringList()) << int(level);
    }
    // The same service is used again after three failures. Had they left their partial archives
    // behind, there might be no room for this one.
    const QString written = test::await(service.exportBundle(
        requestFor(base, 1, SecurityLevel::open), optionsFor(SecurityLevel::open)));
    // Extraction goes onto the small disk as well: archive and extracted take need about 3 MiB
    // together, which still fits.
    const QString folder = disk + u"/profile/import"_s;
    const BundleImportResult result =
        test::await(service.importBundle(written, {.extractDir = folder}));
    ASSERT_EQ(result.audioFiles.size(), 1);
    QFile take(result.audioFiles.value(u"take_0"_s));
    ASSERT_TRUE(take.open(QIODevice::ReadOnly));
    EXPECT_EQ(take.readAll(), takeAudio(0));
}

TEST(FullDiskBundleExport, AnExportThatFillsTheDiskFailsAndLeavesNothing) {
    const QTemporaryDir base;
    ASSERT_TRUE(QDir(base.path()).mkpath(u"disk"_s));
    for (int index = 0; index < takeCount; ++index) {
        (void)test::makeFile(takePath(base.path(), index), takeAudio(index));
    }
    test::runChildTestOnSmallDisk(u"FullDiskBundleExport.DISABLED_ExportsOntoTheSmallDisk"_s,
                                  baseVariable, base.path(), base.path() + u"/disk"_s,
                                  diskMegabytes);
    // The takes lie outside the small disk and the exports may only read them, so a failed export
    // must leave their bytes as they were.
    for (int index = 0; index < takeCount; ++index) {
        QFile take(takePath(base.path(), index));
        ASSERT_TRUE(take.open(QIODevice::ReadOnly));
        EXPECT_EQ(take.readAll(), takeAudio(index)) << "take " << index << " changed";
    }
}

} // namespace
} // namespace orvel
