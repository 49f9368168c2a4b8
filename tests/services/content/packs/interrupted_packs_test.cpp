// Kills a process while it imports or writes resource packs, and checks that the next start takes
// away the work folder that the kill left in the temporary folder, finds every bundle of a pack
// whole or not at all, and finds no pack that a kill cut short where packs are handed over.

#include "platform/folders/app_folders.h"
#include "platform/network/http_client.h"
#include "platform/preferences/preference_store.h"
#include "services/content/content_cache_service.h"
#include "services/content/install/content_bundle_layout.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content/packs/resource_pack_export.h"
#include "services/content/packs/resource_pack_import.h"
#include "services/file_delivery/export_cleanup.h"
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

/// A profile kept in a folder, opened again with its content as a process of its own opens it.
struct ReopenedContent {
    explicit ReopenedContent(const QString& base) : profile(base) {}

    [[nodiscard]] std::optional<ResourcePackImportResult> importPack(const QString& path) {
        ResourcePackImportService packs({.preferences = profile.preferences,
                                         .folders = profile.folders,
                                         .storage = storage,
                                         .cache = cache});
        return test::await(packs.importPack(path));
    }

    test::ReopenedProfile profile;
    ResourceStorageState storage;
    HttpClient http;
    SystemClock clock;
    ContentCacheService cache{profile.preferences, profile.folders, storage, http, clock};
    ContentBundleService bundles{{.preferences = profile.preferences,
                                  .folders = profile.folders,
                                  .storage = storage,
                                  .termsAccepted = [] { return true; }}};
};

/// In the child: imports the packs over and over, as the application does, and writes how many
/// imports it finished.
TEST(InterruptedPackImport, ChildImportsPacks) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    ReopenedContent content(base);
    const QStringList paths = packsIn(base);
    for (int finished = 1;; ++finished) {
        (void)content.importPack(paths[finished % paths.size()]);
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

        ReopenedContent next(base.path());
        test::await(settleInterruptedBundleInstalls(next.profile.preferences, next.profile.folders,
                                                    next.storage));
        // The start raises the generation only when it put right what a replacement left.
        interrupted += int(next.storage.contentBundlesDiskGeneration() > 0);
        test::await(sweepAbandonedWorkFoldersAtStartup(next.profile.folders, SystemClock().now(),
                                                       resourcePackImportWorkPrefix));
        const QList<CatalogEntry> listed = test::await(next.bundles.listInstalledEntries(false));
        const auto folder = next.bundles.getContentPath(u"qv"_s, u"eng"_s, 40);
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

constexpr const char* exportProfileVariable = "ORVEL_INTERRUPTED_PACK_EXPORT_PROFILE";
/// About as long as the child takes to write a pack of a bundle of `bundlePageCount` pages.
constexpr auto exportTime = 1500ms;

/// In the child: writes packs of the installed bundle over and over, as the application does, and
/// writes how many it finished.
TEST(InterruptedPackExport, ChildExportsPacks) {
    ORVEL_CHILD_TEST_VALUE(base, exportProfileVariable);
    ReopenedContent content(base);
    ResourcePackExportService packs(content.bundles, content.cache, content.profile.folders,
                                    content.clock);
    const QList<CatalogEntry> installed = test::await(content.bundles.listInstalledEntries(false));
    for (int finished = 1;; ++finished) {
        (void)test::await(packs.exportResources(installed, u"pack"_s));
        test::tellParent(finished);
    }
}

/// Every file below the folder in which exports stage their resource packs.
QStringList stagedPacks(const AppFolders& folders) {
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
        QList<test::ArchiveEntry> entries{
            {u"manifest.json"_s, R"({"publisher":"qv","languageCode":"eng","bookNumber":40})"}};
        for (int index = 0; index < bundlePageCount; ++index) {
            entries.append(
                {u"pages/%1.json"_s.arg(index), QByteArray(2000, char('a' + index % 26))});
        }
        ReopenedContent content(base.path());
        ASSERT_TRUE(test::await(content.bundles.importContentBundle(
            test::writeArchive(base.path() + u"/bundle.zip"_s, entries))));
    }
    const AppFolders folders = test::profileFoldersIn(base.path());
    QRandomGenerator random(QRandomGenerator::global()->generate());
    int cutShort = 0;
    for (int round = 0; round < 3; ++round) {
        const auto child = test::startChildTest(u"InterruptedPackExport.ChildExportsPacks"_s,
                                                exportProfileVariable, base.path());
        (void)test::killOnceCounted(*child, 1, exportTime, random);
        for (const QString& file : stagedPacks(folders)) {
            if (!file.endsWith(resourcePackSuffix)) {
                ++cutShort;
                continue;
            }
            // A pack at its name is a whole one.
            const auto imported = ReopenedContent(base.path() + u"/other"_s).importPack(file);
            ASSERT_TRUE(imported) << qPrintable(file);
            EXPECT_EQ(imported->installedBundleCount, 1) << qPrintable(file);
        }
        test::await(sweepStaleHandoffStagingAtStartup(folders, SystemClock(), SystemClock().now()));
        for (const QString& file : stagedPacks(folders)) {
            EXPECT_TRUE(file.endsWith(resourcePackSuffix))
                << qPrintable(file) << " in round " << round;
        }
    }
    EXPECT_GT(cutShort, 0) << "no kill fell inside an export";
}

} // namespace
} // namespace orvel
