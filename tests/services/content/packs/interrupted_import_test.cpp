// Kills a process while it imports resource packs, and checks that the next start takes away the
// work folder that the kill left in the temporary folder.

#include "platform/folders/app_folders.h"
#include "platform/network/http_client.h"
#include "platform/preferences/preference_store.h"
#include "services/content/content_cache_service.h"
#include "services/content/packs/resource_pack_import.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/child_test.h"
#include "support/content/test_archive.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_PACK_IMPORT_PROFILE";

QString packPath(const QString& base) {
    return base + u"/pack.orvel"_s;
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

/// In the child: imports the pack over and over, as the application does.
TEST(InterruptedPackImport, ChildImportsPacks) {
    const auto base = test::childTestValue(profileVariable);
    if (!base) {
        GTEST_SKIP() << "Run by the test below";
    }
    test::ReopenedProfile profile(*base);
    ResourceStorageState storage;
    HttpClient http;
    SystemClock clock;
    ContentCacheService cache(profile.preferences, profile.folders, storage, http, clock);
    ResourcePackImportService packs({.preferences = profile.preferences,
                                     .folders = profile.folders,
                                     .storage = storage,
                                     .cache = cache});
    for (;;) {
        (void)test::await(packs.importPack(packPath(*base)));
    }
}

TEST(InterruptedPackImport, TheNextStartSweepsTheWorkFolderThatAKillLeft) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    int leftBehind = 0;
    for (int round = 0; round < 3; ++round) {
        const QTemporaryDir base;
        writeSlowPack(base.path());
        const AppFolders folders = test::profileFoldersIn(base.path());
        const auto child = test::startChildTest(u"InterruptedPackImport.ChildImportsPacks"_s,
                                                profileVariable, base.path());
        ASSERT_TRUE(test::waitWithoutEventsUntil(
            folders.orvelTempDirectory(), [&] { return !workFoldersIn(folders).isEmpty(); }));
        test::killWithin(*child, 100ms, random);
        leftBehind += int(workFoldersIn(folders).size());

        test::await(sweepAbandonedWorkFoldersAtStartup(folders, SystemClock(),
                                                       resourcePackImportWorkPrefix));
        EXPECT_EQ(workFoldersIn(folders), QStringList()) << "in round " << round;
    }
    EXPECT_GT(leftBehind, 0) << "no kill fell inside an import";
}

} // namespace
} // namespace orvel
