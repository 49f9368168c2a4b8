// Kills a process while it writes sharing bundles, and checks what the kill left: the takes it read
// are as they were, and a bundle cut short never has a finished bundle's name and is refused as a
// whole when it is imported, leaving nothing extracted, while one that was finished opens with
// every take's bytes. A sealed bundle, whole or not, never holds a take's bytes in the clear.

#include "bundle_fixture.h"
#include "services/bundles/bundle_exception.h"
#include "services/security/crypto_service.h"
#include "support/child_test.h"
#include "support/manual_clock.h"
#include "support/waiting.h"
#include "utils/base64.h"
#include "utils/literals.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* baseVariable = "ORVEL_INTERRUPTED_BUNDLE_EXPORT_BASE";
constexpr int takeCount = 3;
constexpr qsizetype takeBytes = 6 * 1024 * 1024;
const QString sealedName = u"Sealed"_s;
const QString readerFingerprint = u"reader"_s;

/// Made alike in the child and here, so that what the child seals, this process can open.
ExchangeKeyPair senderExchange() {
    return CryptoService::exchangeKeyPairFromSeed(QByteArray(32, 's'));
}

ExchangeKeyPair readerExchange() {
    return CryptoService::exchangeKeyPairFromSeed(QByteArray(32, 'r'));
}

QString takePath(const QString& base, int index) {
    return u"%1/takes/take_%2.m4a"_s.arg(base).arg(index);
}

/// Each take differs in every block, so that a byte out of place shows.
QByteArray takeAudio(int index) {
    QByteArray bytes(takeBytes, Qt::Uninitialized);
    QRandomGenerator random(quint32(index + 1));
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes;
}

BundleExportRequest requestFor(const QString& base, SecurityLevel level) {
    QStringList paths;
    for (int index = 0; index < takeCount; ++index) {
        paths.append(takePath(base, index));
    }
    return test::requestForTakeFiles(paths, level);
}

BundleExportOptions optionsFor(SecurityLevel level, const test::Sender& sender) {
    if (level == SecurityLevel::open) {
        return {};
    }
    BundleExportOptions options{.identity = sender.identity, .signingKeyPair = sender.signing};
    if (level == SecurityLevel::trusted) {
        options.identity->publicExchangeKey = senderExchange().publicKey.bytes;
        options.exchangeKeyPair = senderExchange();
        options.recipientMembers = QList<BundleRecipient>{
            {.displayName = u"Ben"_s,
             .fingerprint = readerFingerprint,
             .publicExchangeKey = encodeBase64(readerExchange().publicKey.bytes)}};
    }
    return options;
}

/// In the child: writes sealed, open and signed bundles one after another, leaves them where the
/// export put them, and writes how many are done.
TEST(InterruptedBundleExport, ChildExportsBundles) {
    ORVEL_CHILD_TEST_VALUE(base, baseVariable);
    const test::Sender sender(u"Ada"_s);
    test::ManualClock clock;
    BundleService service(test::profileFoldersIn(base), clock);
    test::tellParent("exporting");
    // Sealed first: the kill comes within seconds, before many bundles are done.
    constexpr SecurityLevel levels[] = {SecurityLevel::trusted, SecurityLevel::open,
                                        SecurityLevel::signedOnly};
    for (int round = 0;; ++round) {
        const SecurityLevel level = levels[round % 3];
        BundleExportRequest request = requestFor(base, level);
        if (level == SecurityLevel::trusted) {
            request.project.name = sealedName;
        }
        (void)test::await(service.exportBundle(request, optionsFor(level, sender)));
        test::tellParent(round + 1);
    }
}

QStringList bundlesIn(const QString& folder) {
    QStringList found;
    QDirIterator files(folder, {u"*.orvel"_s, u"*.orvel.tmp"_s}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        found.append(files.next());
    }
    return found;
}

/// Waits until an archive that is not yet whole holds `bytes` or more: the bundle being written.
bool waitForPartialBundle(const QString& folder, qint64 bytes) {
    const QDeadlineTimer deadline(test::patience);
    while (!deadline.hasExpired()) {
        const QStringList bundles = bundlesIn(folder);
        if (std::ranges::any_of(bundles, [bytes](const QString& bundle) {
                return bundle.endsWith(u".tmp"_s) && QFileInfo(bundle).size() >= bytes;
            })) {
            return true;
        }
        QThread::msleep(1);
    }
    return false;
}

/// Opens the bundle as its reader when it is sealed.
BundleImportResult importWhole(test::BundleFixture& receiver, const QString& bundle,
                               const QString& folder) {
    const BundleImportResult probed = receiver.importBundle(bundle, folder);
    if (!probed.envelope) {
        return probed;
    }
    return test::await(receiver.service.importEncryptedBundle(
        bundle, folder, readerExchange(), readerFingerprint, senderExchange().publicKey));
}

bool holdsAnyTakeInTheClear(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    for (int index = 0; index < takeCount; ++index) {
        if (bytes.contains(takeAudio(index).first(64))) {
            return true;
        }
    }
    return false;
}

TEST(InterruptedBundleExport, AKilledExportLeavesTheTakesAndNoBundleThatPassesForWhole) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    int cutShort = 0;
    int whole = 0;
    int sealed = 0;
    for (int round = 0; round < 4; ++round) {
        const QTemporaryDir base;
        for (int index = 0; index < takeCount; ++index) {
            (void)test::makeFile(takePath(base.path(), index), takeAudio(index));
        }
        const auto child = test::startChildTest(u"InterruptedBundleExport.ChildExportsBundles"_s,
                                                baseVariable, base.path());
        ASSERT_TRUE(test::waitForLine(*child, "exporting"));
        // Every other kill comes once a bundle is whole, at any moment of what follows; the rest
        // come while an archive is half written, however long a busy machine takes to get there.
        if (round % 2 == 0) {
            ASSERT_GE(test::killOnceCounted(*child, 1, 3s, random), 1);
        } else {
            ASSERT_TRUE(waitForPartialBundle(base.path() + u"/tmp"_s, takeBytes));
            child->kill();
            child->waitForFinished(-1);
        }

        for (int index = 0; index < takeCount; ++index) {
            QFile take(takePath(base.path(), index));
            ASSERT_TRUE(take.open(QIODevice::ReadOnly));
            EXPECT_EQ(take.readAll(), takeAudio(index)) << "take " << index << " changed";
        }
        test::BundleFixture receiver;
        for (const QString& bundle : bundlesIn(base.path() + u"/tmp"_s)) {
            if (QFileInfo(bundle).fileName().contains(sealedName, Qt::CaseInsensitive)) {
                ++sealed;
                EXPECT_FALSE(holdsAnyTakeInTheClear(bundle)) << bundle.toStdString();
            }
            const QString folder = receiver.freshImportFolder();
            try {
                const BundleImportResult result = importWhole(receiver, bundle, folder);
                ++whole;
                ASSERT_EQ(result.audioFiles.size(), takeCount) << bundle.toStdString();
                for (int index = 0; index < takeCount; ++index) {
                    QFile take(result.audioFiles.value(u"take_%1"_s.arg(index)));
                    ASSERT_TRUE(take.open(QIODevice::ReadOnly)) << bundle.toStdString();
                    EXPECT_EQ(take.readAll(), takeAudio(index)) << bundle.toStdString();
                }
                EXPECT_NE(result.signatureValid, false) << bundle.toStdString();
            } catch (const BundleException&) {
                ++cutShort;
                EXPECT_TRUE(QDir(folder).isEmpty()) << "a refused bundle left files";
                EXPECT_TRUE(bundle.endsWith(u".tmp"_s))
                    << "a bundle cut short has the finished name: " << bundle.toStdString();
            }
        }
    }
    EXPECT_GT(cutShort, 0) << "no kill fell inside an export";
    EXPECT_GT(whole, 0) << "no export was finished";
    EXPECT_GT(sealed, 0) << "no sealed export was begun";
}

} // namespace
} // namespace orvel
