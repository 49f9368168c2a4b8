// Kills a process while it writes resource packs, and checks that no pack that a kill cut short is
// left where a pack is handed over, and that the next start takes away what it left.

#include "platform/folders/app_folders.h"
#include "platform/network/http_client.h"
#include "platform/preferences/preference_store.h"
#include "services/content/content_cache_service.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content/packs/resource_pack_export.h"
#include "services/content/packs/resource_pack_import.h"
#include "services/resource_root/resource_storage_state.h"
#include "services/system/handoff_staging.h"
#include "support/child_test.h"
#include "support/content/test_archive.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_PACK_EXPORT_PROFILE";
/// Enough that writing the pack takes a while, and a kill can land inside it.
constexpr int bundlePageCount = 1500;
/// About as long as the child takes to write such a pack.
constexpr auto exportTime = 1500ms;

/// In the child: writes packs of the installed bundle over and over, as the application does, and
/// writes how many it finished.
TEST(InterruptedPackExport, ChildExportsPacks) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    test::ReopenedProfile profile(base);
    ResourceStorageState storage;
    HttpClient http;
    SystemClock clock;
    ContentCacheService cache(profile.preferences, profile.folders, storage, http, clock);
    ContentBundleService bundles({.preferences = profile.preferences,
                                  .folders = profile.folders,
                                  .storage = storage,
                                  .termsAccepted = [] { return true; }});
    ResourcePackExportService packs(bundles, cache, profile.folders, clock);
    const QList<CatalogEntry> installed = test::await(bundles.listInstalledEntries(false));
    for (int finished = 1;; ++finished) {
        (void)test::await(packs.exportResources(installed, u"pack"_s));
        test::tellParent(finished);
    }
}

/// Every file below the folder of the resource packs that exports stage.
QStringList stagedFiles(const AppFolders& folders) {
    QStringList found;
    QDirIterator files(folders.orvelTempDirectory() + u'/' + resourcePackStagingName,
                       QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        found.append(files.next());
    }
    return found;
}

TEST(InterruptedPackExport, LeavesOnlyWholePacksAndTheNextStartSweepsTheRest) {
    const QTemporaryDir base;
    {
        test::ReopenedProfile profile(base.path());
        ResourceStorageState storage;
        ContentBundleService bundles({.preferences = profile.preferences,
                                      .folders = profile.folders,
                                      .storage = storage,
                                      .termsAccepted = [] { return true; }});
        QList<test::ArchiveEntry> entries{
            {u"manifest.json"_s, R"({"publisher":"qv","languageCode":"eng","bookNumber":40})"}};
        for (int index = 0; index < bundlePageCount; ++index) {
            entries.append(
                {u"pages/%1.json"_s.arg(index), QByteArray(2000, char('a' + index % 26))});
        }
        const QString zip = test::writeArchive(base.path() + u"/bundle.zip"_s, entries);
        ASSERT_TRUE(test::await(bundles.importContentBundle(zip)));
    }
    const AppFolders folders = test::profileFoldersIn(base.path());
    QRandomGenerator random(QRandomGenerator::global()->generate());
    int cutShort = 0;
    for (int round = 0; round < 4; ++round) {
        const auto child = test::startChildTest(u"InterruptedPackExport.ChildExportsPacks"_s,
                                                profileVariable, base.path());
        (void)test::killOnceCounted(*child, 1, exportTime, random);
        for (const QString& file : stagedFiles(folders)) {
            if (!file.endsWith(u".orvel"_s)) {
                ++cutShort;
                continue;
            }
            // A pack at its name is a whole one.
            test::ReopenedProfile other(base.path() + u"/other"_s);
            ResourceStorageState storage;
            HttpClient http;
            SystemClock clock;
            ContentCacheService cache(other.preferences, other.folders, storage, http, clock);
            ResourcePackImportService import({.preferences = other.preferences,
                                              .folders = other.folders,
                                              .storage = storage,
                                              .cache = cache});
            const auto imported = test::await(import.importPack(file));
            ASSERT_TRUE(imported) << qPrintable(file);
            EXPECT_EQ(imported->installedBundleCount, 1) << qPrintable(file);
        }
        test::await(sweepStaleHandoffStagingAtStartup(folders, SystemClock(), SystemClock().now()));
        for (const QString& file : stagedFiles(folders)) {
            EXPECT_TRUE(file.endsWith(u".orvel"_s)) << qPrintable(file) << " in round " << round;
        }
    }
    EXPECT_GT(cutShort, 0) << "no kill fell inside an export";
}

} // namespace
} // namespace orvel
