// Kills a process while it imports resource packs, and checks that the next start takes away the
// work folder that the kill left in the temporary folder, and finds every bundle of a pack whole or
// not at all.

#include "platform/folders/app_folders.h"
#include "platform/network/http_client.h"
#include "platform/preferences/preference_store.h"
#include "services/content/content_cache_service.h"
#include "services/content/install/content_bundle_layout.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content/packs/resource_pack_import.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/child_test.h"
#include "support/content/test_archive.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_PACK_IMPORT_PROFILE";

QString packPath(const QString& base) {
    return base + u"/pack.orvel"_s;
}

/// The packs that the child imports, in turn.
QStringList packsIn(const QString& base) {
    QStringList packs;
    for (const FolderEntry& entry : listFolderEntries(base)) {
        if (entry.name.endsWith(u".orvel"_s)) {
            packs.append(entry.path);
        }
    }
    packs.sort();
    return packs;
}

/// A pack whose import takes a while: thousands of files that none of its resources holds.
void writeSlowPack(const QString& base) {
    QList<test::ArchiveEntry> entries;
    for (int index = 0; index < 3'000; ++index) {
        entries.append({u"bundles/zz/x/%1/f.json"_s.arg(index), "{}"});
    }
    entries.append(
        {u"pack.json"_s,
         R"({"format":"orvel-resource-pack","version":1,"createdAt":"x","resources":[]})"});
    test::writeArchive(packPath(base), entries);
}

QStringList workFoldersIn(const AppFolders& folders) {
    QStringList found;
    for (const FolderEntry& entry : listFolderEntries(folders.orvelTempDirectory())) {
        if (entry.name.startsWith(resourcePackImportWorkPrefix)) {
            found.append(entry.path);
        }
    }
    return found;
}

/// In the child: imports the packs over and over, as the application does, and writes how many
/// imports it finished.
TEST(InterruptedPackImport, ChildImportsPacks) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    test::ReopenedProfile profile(base);
    ResourceStorageState storage;
    HttpClient http;
    SystemClock clock;
    ContentCacheService cache(profile.preferences, profile.folders, storage, http, clock);
    ResourcePackImportService packs({.preferences = profile.preferences,
                                     .folders = profile.folders,
                                     .storage = storage,
                                     .cache = cache});
    const QStringList paths = packsIn(base);
    for (int finished = 1;; ++finished) {
        (void)test::await(packs.importPack(paths[finished % paths.size()]));
        test::tellParent(finished);
    }
}

TEST(InterruptedPackImport, TheNextStartSweepsTheWorkFolderThatAKillLeft) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    int leftBehind = 0;
    for (int round = 0; round < 3; ++round) {
        const QTemporaryDir base;
        writeSlowPack(base.path());
        const AppFolders folders = test::profileFoldersIn(base.path());
        ASSERT_TRUE(test::killChildTestOnceTrue(
            {u"InterruptedPackImport.ChildImportsPacks"_s, profileVariable, base.path()},
            folders.orvelTempDirectory(), [&] { return !workFoldersIn(folders).isEmpty(); }, 100ms,
            random));
        leftBehind += int(workFoldersIn(folders).size());

        test::await(sweepAbandonedWorkFoldersAtStartup(folders, SystemClock().now(),
                                                       resourcePackImportWorkPrefix));
        EXPECT_EQ(workFoldersIn(folders), QStringList()) << "in round " << round;
    }
    EXPECT_GT(leftBehind, 0) << "no kill fell inside an import";
}

/// Enough that a pack's bundle takes a while to write, and a kill can land inside it.
constexpr int bundlePageCount = 2000;
/// About as long as the child takes to import such a pack.
constexpr auto importTime = 2s;

/// A pack of one bundle whose pages all hold `version`.
void writeBundlePack(const QString& base, char version) {
    QList<test::ArchiveEntry> entries;
    for (int index = 0; index < bundlePageCount; ++index) {
        entries.append({u"bundles/qv/eng/40/pages/%1.json"_s.arg(index), QByteArray(1, version)});
    }
    entries.append({u"bundles/qv/eng/40/manifest.json"_s,
                    R"({"publisher":"qv","languageCode":"eng","bookNumber":40,"version":")" +
                        QByteArray(1, version) + R"("})"});
    entries.append(
        {u"pack.json"_s,
         R"({"format":"orvel-resource-pack","version":1,"createdAt":"x","resources":[)"
         R"({"catalogId":"qv-eng-40","publisher":"qv","languageCode":"eng","bookNumber":40,)"
         R"("contentType":"study_guide","version":"1","media":[]}]})"});
    test::writeArchive(base + u"/pack-%1.orvel"_s.arg(QLatin1Char(version)), entries);
}

TEST(InterruptedPackImport, TheNextStartFindsTheBundleOfAPackWholeOrNotAtAll) {
    const QTemporaryDir base;
    writeBundlePack(base.path(), 'a');
    writeBundlePack(base.path(), 'b');
    QRandomGenerator random(QRandomGenerator::global()->generate());
    int interrupted = 0;
    for (int round = 0; round < 6; ++round) {
        const auto child = test::startChildTest(u"InterruptedPackImport.ChildImportsPacks"_s,
                                                profileVariable, base.path());
        // Killed while it replaces the bundle that its first import of the round installed.
        (void)test::killOnceCounted(*child, 1, importTime, random);

        test::ReopenedProfile next(base.path());
        ResourceStorageState storage;
        ContentBundleService bundles({.preferences = next.preferences,
                                      .folders = next.folders,
                                      .storage = storage,
                                      .termsAccepted = [] { return true; }});
        test::await(settleInterruptedBundleInstalls(next.preferences, next.folders, storage));
        // The start raises the generation only when it put right what a replacement left.
        interrupted += int(storage.contentBundlesDiskGeneration() > 0);
        test::await(sweepAbandonedWorkFoldersAtStartup(next.folders, SystemClock().now(),
                                                       resourcePackImportWorkPrefix));
        const QList<CatalogEntry> listed = test::await(bundles.listInstalledEntries(false));
        const auto folder = bundles.getContentPath(u"qv"_s, u"eng"_s, 40);
        ASSERT_EQ(listed.size(), 1) << "the first import of round " << round << " finished";
        ASSERT_TRUE(folder);
        // Whole, and of the version that its manifest names.
        QSet<QByteArray> versions;
        const QList<QFileInfo> pages = listFolder(*folder + u"/pages"_s);
        for (const QFileInfo& page : pages) {
            versions.insert(readFile(page.filePath()));
        }
        EXPECT_EQ(pages.size(), bundlePageCount) << "in round " << round;
        EXPECT_EQ(versions, QSet<QByteArray>{listed.first().version.toUtf8()})
            << "in round " << round;
    }
    EXPECT_GT(interrupted, 0) << "no kill fell inside a replacement";
}

} // namespace
} // namespace orvel
