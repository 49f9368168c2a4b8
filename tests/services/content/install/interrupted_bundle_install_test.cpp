#include "content_bundle_fixture.h"
#include "services/content/install/content_bundle_layout.h"
#include "services/content/install/content_bundle_service.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/child_test.h"
#include "support/content/test_archive.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::ArchiveEntry;
using test::guideManifest;

constexpr const char* killedBundleVariable = "ORVEL_KILLED_BUNDLE_PROFILE";
/// Enough that an install or a deletion takes a while, and a kill can land inside it.
constexpr int killedBundleFileCount = 2000;

QString stepsPath(const QString& base) {
    return base + u"/steps.txt"_s;
}

/// How often the child has begun the step: "i" an install, "r" a replacement, "d" a deletion.
qsizetype stepsBegun(const QString& base, char step) {
    QFile steps(stepsPath(base));
    return steps.open(QIODevice::ReadOnly) ? steps.readAll().count(step) : 0;
}

QString killedBundleZip(const QString& base, char version) {
    return base + u"/guide-%1.zip"_s.arg(QLatin1Char(version));
}

/// A start of the application on the profile in `base`, as far as its bundles go.
struct BundlesOfProfile : test::ReopenedProfile {
    using ReopenedProfile::ReopenedProfile;

    [[nodiscard]] QString guide() const {
        return orvelResourceRootDirectory(preferences, folders) + u"/content_bundles/qv/eng/40"_s;
    }

    ResourceStorageState storage;
    ContentBundleService service{
        {.preferences = preferences, .folders = folders, .storage = storage, .termsAccepted = [] {
             return true;
         }}};
};

/// In the child: installs a large bundle, replaces it with another version and deletes it, again
/// and again, noting each step as it begins.
TEST(KilledBundle, ChildInstallsReplacesAndDeletes) {
    ORVEL_CHILD_TEST_VALUE(base, killedBundleVariable);
    BundlesOfProfile started(base);
    QFile steps(stepsPath(base));
    ASSERT_TRUE(steps.open(QIODevice::Append));
    const auto begin = [&steps](char step) {
        steps.write(&step, 1);
        steps.flush();
    };
    for (;;) {
        begin('i');
        ASSERT_TRUE(test::await(started.service.importContentBundle(killedBundleZip(base, 'a'))));
        begin('r');
        ASSERT_TRUE(test::await(started.service.importContentBundle(killedBundleZip(base, 'b'))));
        begin('d');
        ASSERT_TRUE(test::await(started.service.deleteContentBundle(u"qv"_s, u"eng"_s, 40)));
    }
}

TEST(KilledBundle, TheNextStartFindsTheBundleWholeOrNotAtAll) {
    const QTemporaryDir base;
    for (const char version : {'a', 'b'}) {
        QList<ArchiveEntry> entries{{u"manifest.json"_s, guideManifest}};
        for (int index = 0; index < killedBundleFileCount; ++index) {
            entries.append({u"pages/%1.json"_s.arg(index), QByteArray(1, version)});
        }
        test::writeArchive(killedBundleZip(base.path(), version), entries);
    }
    QRandomGenerator random(QRandomGenerator::global()->generate());
    // Each step in turn, killed a random while after it began.
    const std::pair<char, std::chrono::microseconds> kills[] = {
        {'i', 400ms}, {'r', 400ms}, {'d', 20ms}};
    for (int round = 0; round < 9; ++round) {
        const auto [step, within] = kills[round % 3];
        const auto child = test::startChildTest(u"KilledBundle.ChildInstallsReplacesAndDeletes"_s,
                                                killedBundleVariable, base.path());
        const qsizetype before = stepsBegun(base.path(), step);
        ASSERT_TRUE(test::waitUntil([&] { return stepsBegun(base.path(), step) > before; }));
        test::killWithin(*child, within, random);

        BundlesOfProfile next(base.path());
        test::await(settleInterruptedBundleInstalls(next.preferences, next.folders, next.storage));
        const QList<CatalogEntry> listed = test::await(next.service.listInstalledEntries(false));
        const QString label = u"round %1, killed in step %2"_s.arg(round).arg(QLatin1Char(step));
        // Nothing that a staging, a parking or a removal left stays to grow with each kill.
        const QString language = QFileInfo(next.guide()).path();
        for (const FolderEntry& entry :
             QFileInfo::exists(language) ? listFolderEntries(language) : QList<FolderEntry>()) {
            EXPECT_FALSE(isBundleLeftoverName(entry.name)) << qPrintable(label + u' ' + entry.name);
        }
        if (listed.isEmpty()) {
            EXPECT_EQ(next.service.getContentPath(u"qv"_s, u"eng"_s, 40), std::nullopt)
                << qPrintable(label);
            continue;
        }
        ASSERT_EQ(listed.size(), 1) << qPrintable(label);
        // Whole, and of one version.
        QSet<QByteArray> versions;
        const QList<QFileInfo> pages = listFolder(next.guide() + u"/pages"_s);
        for (const QFileInfo& page : pages) {
            versions.insert(readFile(page.filePath()));
        }
        EXPECT_EQ(pages.size(), killedBundleFileCount) << qPrintable(label);
        EXPECT_EQ(versions.size(), 1) << qPrintable(label);
    }
}

TEST(ContentBundleInstallAfterTheApplication, EndsQuietlyAndLeavesTheInstalledCopyWhole) {
    test::TempProfile profile;
    const QString guide = profile.supportPath(u"content_bundles/qv/eng/40"_s);
    const QString first =
        test::writeArchive(profile.outsidePath(u"first.zip"_s),
                           {{u"manifest.json"_s, guideManifest}, {u"book.json"_s, "{}"}});
    const QString second =
        test::writeArchive(profile.outsidePath(u"second.zip"_s),
                           {{u"manifest.json"_s, guideManifest}, {u"book.json"_s, R"({"v":2})"}});
    // The service stays, as it does for the flow that imports with it, while the install's state
    // goes: at once, or while the installed copy's audio moves just before the swap.
    for (const bool whileReplacing : {false, true}) {
        auto storage = std::make_unique<ResourceStorageState>();
        ContentBundleService service({.preferences = profile.preferences(),
                                      .folders = profile.folders(),
                                      .storage = *storage,
                                      .termsAccepted = [] { return true; },
                                      .migrateEmbeddedAudio =
                                          [&storage](QString, std::optional<QString> installed) {
                                              if (installed) {
                                                  QTimer::singleShot(
                                                      0, [&storage] { storage.reset(); });
                                              }
                                              return delay(std::chrono::milliseconds(10));
                                          }});
        if (whileReplacing) {
            ASSERT_TRUE(test::await(service.importContentBundle(first)));
        }
        EXPECT_TRUE(test::endsCancelled(service.importContentBundle(second), [&] {
            if (!whileReplacing) {
                storage.reset();
            }
        })) << whileReplacing;
        EXPECT_FALSE(storage) << whileReplacing;
        if (whileReplacing) {
            EXPECT_EQ(readFile(guide + u"/book.json"_s), "{}");
        } else {
            EXPECT_FALSE(QFileInfo::exists(guide));
        }
    }
}

} // namespace
} // namespace orvel
