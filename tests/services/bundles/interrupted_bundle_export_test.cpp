// Kills a process while it writes sharing bundles, and checks what the kill left: the takes it read
// are as they were, and a bundle cut short is refused as a whole when it is imported, leaving
// nothing extracted, while one that was finished opens with every take's bytes.

#include "bundle_fixture.h"
#include "services/bundles/bundle_exception.h"
#include "support/child_test.h"
#include "support/manual_clock.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* baseVariable = "ORVEL_INTERRUPTED_BUNDLE_EXPORT_BASE";
constexpr int takeCount = 3;
constexpr qsizetype takeBytes = 6 * 1024 * 1024;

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
    BundleExportRequest request{.bundleType = BundleType::refine, .securityLevel = level};
    request.project.id = u"project-1"_s;
    request.project.name = u"Mark"_s;
    request.project.bookCodes = {u"MRK"_s};
    for (int index = 0; index < takeCount; ++index) {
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

/// In the child: writes open and signed bundles one after another, and leaves them where the
/// export put them.
TEST(InterruptedBundleExport, ChildExportsBundles) {
    const auto base = test::childTestValue(baseVariable);
    if (!base) {
        GTEST_SKIP() << "Run by the test below";
    }
    const test::Sender sender(u"Ada"_s);
    test::ManualClock clock;
    BundleService service(test::profileFoldersIn(*base), clock);
    std::cout << "exporting" << std::endl;
    for (int round = 0;; ++round) {
        const SecurityLevel level =
            round % 2 == 0 ? SecurityLevel::open : SecurityLevel::signedOnly;
        BundleExportOptions options;
        if (level == SecurityLevel::signedOnly) {
            options = {.identity = sender.identity, .signingKeyPair = sender.signing};
        }
        (void)test::await(service.exportBundle(requestFor(*base, level), options));
    }
}

QStringList bundlesIn(const QString& folder) {
    QStringList found;
    QDirIterator files(folder, {u"*.orvel"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        found.append(files.next());
    }
    return found;
}

TEST(InterruptedBundleExport, AKilledExportLeavesTheTakesAndNoBundleThatPassesForWhole) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    int cutShort = 0;
    int whole = 0;
    for (int round = 0; round < 4; ++round) {
        const QTemporaryDir base;
        for (int index = 0; index < takeCount; ++index) {
            (void)test::makeFile(takePath(base.path(), index), takeAudio(index));
        }
        const auto child = test::startChildTest(u"InterruptedBundleExport.ChildExportsBundles"_s,
                                                baseVariable, base.path());
        ASSERT_TRUE(test::waitForLine(*child, "exporting"));
        test::killWithin(*child, 3s, random);

        for (int index = 0; index < takeCount; ++index) {
            QFile take(takePath(base.path(), index));
            ASSERT_TRUE(take.open(QIODevice::ReadOnly));
            EXPECT_EQ(take.readAll(), takeAudio(index)) << "take " << index << " changed";
        }
        test::BundleFixture receiver;
        for (const QString& bundle : bundlesIn(base.path() + u"/tmp"_s)) {
            const QString folder = receiver.freshImportFolder();
            try {
                const BundleImportResult result = receiver.importBundle(bundle, folder);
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
            }
        }
    }
    EXPECT_GT(cutShort, 0) << "no kill fell inside an export";
    EXPECT_GT(whole, 0) << "no export was finished";
}

} // namespace
} // namespace orvel
