/*
 * Checks how CatalogService fetches, stores, repairs and reads its catalogue, and how it keeps its
 * ledgers of installed and dismissed bundles true to the folders on disk. Most tests lay down
 * files or preferences, make a catalogue, await initialize() and look at its entries, statuses and
 * ledgers. An empty host keeps a catalogue to its local copies, while the default host leads to
 * the scripted server. Some ledger changes come later from the event loop, so those tests wait or
 * drain events before they look.
 */
#include "catalog_service_fixture.h"
#include "models/content/catalog_rules.h"
#include "platform/network/http_client.h"
#include "platform/preferences/preference_store.h"
#include "providers/packaged_data/sensitive_asset_format.h"
#include "providers/packaged_data/sensitive_asset_service.h"
#include "services/content/catalog/catalog_copy_memo.h"
#include "services/content/catalog/catalog_ledger.h"
#include "services/content/catalog/catalog_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/json/zero_list.h"
#include "support/network/scripted_https_server.h"
#include "support/network/test_authority.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QThreadPool>

#include <memory>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::bundleJson;
using test::catalogJson;
using test::CatalogServiceTest;
using test::ReceivedRequest;
using test::ScriptedHttpsServer;
using test::ScriptedResponse;

TEST(CatalogLedger, KeepsItsIdsAsWrittenAndRefusesOtherForms) {
    // The first id begins with a byte order mark, which a reader of text might strip; the round
    // trip must keep it.
    const QHash<QString, QString> ledger{{u"\uFEFFbom-eng-1"_s, u"1"_s}, {u"a"_s, u"2"_s}};
    EXPECT_EQ(parseCatalogLedger(catalogLedgerText(ledger)), ledger);
    // An array, a version that is a number, and a text that breaks off: each gives no ledger at
    // all, not an empty one.
    for (const QStringView damaged : {u"[]", u"{\"a\": 1}", u"{"}) {
        EXPECT_EQ(parseCatalogLedger(damaged), std::nullopt) << damaged.toString().toStdString();
    }
}

TEST(CatalogLedger, WritesThousandsOfIdsInOrderAtOnce) {
    // Each bundle of a pack is recorded by a whole write of the ledger.
    constexpr int idCount = 20'000;
    QHash<QString, QString> ledger;
    // Inserted from the highest down into a hash, which keeps no order, so the sorted text has to
    // come from the writer.
    for (int index = idCount; index > 0; --index) {
        ledger.insert(u"pub-l%1-40"_s.arg(index), u"1"_s);
    }
    QElapsedTimer timer;
    timer.start();
    const QString text = catalogLedgerText(ledger);
    EXPECT_LT(timer.elapsed(), 1000);
    // After the common "pub-l1" comes '-' in one id and '0' in the other. The dash has the lower
    // code, so l1 stands before l10.
    EXPECT_TRUE(text.startsWith(uR"({"pub-l1-40":"1","pub-l10-40":"1",)"_s))
        << qPrintable(text.first(60));
    EXPECT_EQ(parseCatalogLedger(text), ledger);
}

TEST_F(CatalogServiceTest, SendsNothingWithoutAHost) {
    const auto catalog = makeCatalog(u""_s);
    test::await(catalog->initialize());
    EXPECT_FALSE(test::await(catalog->refresh()));
    // Having no host is not the same as being offline, so the failed refresh must not be reported
    // as a lost connection.
    EXPECT_FALSE(catalog->lastRefreshWasNetworkFailure());
    EXPECT_TRUE(_server.requests().isEmpty());
}

TEST_F(CatalogServiceTest, KeepsAFetchedCatalogueEncryptedAndCountsOnlyWhatIsNew) {
    const auto catalog = makeCatalog();
    test::await(catalog->initialize());
    ASSERT_TRUE(test::await(catalog->refresh()));
    EXPECT_EQ(_server.requests()[0].path, "/catalog.json");
    EXPECT_EQ(catalog->visibleEntries().size(), 1);
    // What the first catalogue held is not new.
    EXPECT_EQ(catalog->newSinceSeenForProjectType(ProjectType::ancient), 0);

    const QByteArray stored = readFile(root(u"catalog_cache.enc"_s));
    // The word stands in every catalogue, so finding it would mean that the copy was stored in
    // plain text.
    EXPECT_FALSE(stored.contains("bundles"));
    EXPECT_EQ(decryptSensitiveAsset(stored), QString::fromUtf8(_response.body));

    // A new entry without a version is as new as any other.
    _response.body =
        catalogJson(bundleJson(u"a"_s, u"2"_s) + u","_s + bundleJson(u"b"_s, u"1"_s, 2) + u","_s +
                    bundleJson(u"c"_s, u""_s, 3));
    ASSERT_TRUE(test::await(catalog->refresh()));
    // Three are new: a with its changed version, and b and c, which were not there before.
    EXPECT_EQ(catalog->newSinceSeenForProjectType(ProjectType::ancient), 3);
    EXPECT_EQ(catalog->newSinceSeenForProjectType(ProjectType::health), 0);
    // Uninstalling a bundle at the offered version takes it out of the count, which leaves a and
    // c.
    catalog->markUninstalled(u"b"_s, u"1"_s);
    EXPECT_EQ(catalog->newSinceSeenForProjectType(ProjectType::ancient), 2);
    catalog->markCatalogSeen();
    EXPECT_EQ(catalog->newSinceSeenForProjectType(ProjectType::ancient), 0);

    // Offline after a restart, the copy serves.
    const auto restarted = makeCatalog(u""_s);
    test::await(restarted->initialize());
    EXPECT_EQ(restarted->visibleEntries().size(), 3);
    // The preferences are shared with the first catalogue, so what was marked as seen there stays
    // seen.
    EXPECT_EQ(restarted->newSinceSeenForProjectType(ProjectType::ancient), 0);
}

TEST_F(CatalogServiceTest, ReadsALargeCatalogueWhileTheWindowGoesOn) {
    // Thousands of entries, as a catalogue of many languages has, take many frames to read.
    constexpr int entries = 12'000;
    QStringList bundles;
    // The book number runs from 1 to 66 and starts again, while the id differs for each entry.
    for (int index = 0; index < entries; ++index) {
        bundles.append(bundleJson(u"b%1"_s.arg(index), u"1"_s, index % 66 + 1));
    }
    _response.body = catalogJson(bundles.join(u", "_s));
    // The longest pause of the loop, and how long the whole work took.
    const auto whileTimed = [](auto work) {
        test::WindowBeat beat;
        (void)test::await(std::move(work));
        beat.stop();
        return std::pair(beat.longestPause(), beat.elapsed());
    };

    const auto catalog = makeCatalog();
    test::await(catalog->initialize());
    const auto [refreshPause, refreshTook] = whileTimed(catalog->refresh());
    EXPECT_EQ(catalog->visibleEntries().size(), entries);
    // Measured against the whole and not a fixed time, so that a slow machine does not fail it:
    // work of 600 ms may hold the loop for less than 300. Reading it all in one go on this thread
    // would come close to the whole.
    EXPECT_LT(refreshPause, refreshTook / 2) << "of " << refreshTook << " ms";

    // The copy, read at the next start.
    const auto restarted = makeCatalog(u""_s);
    const auto [startPause, startTook] = whileTimed(restarted->initialize());
    EXPECT_EQ(restarted->visibleEntries().size(), entries);
    EXPECT_LT(startPause, startTook / 2) << "of " << startTook << " ms";
}

TEST_F(CatalogServiceTest, TellsAnOfflineRefreshFromABadAnswer) {
    const auto catalog = makeCatalog();
    test::await(catalog->initialize());
    // Gives the one entry that must survive each failed refresh below, and the stored copy that
    // the second catalogue starts from.
    ASSERT_TRUE(test::await(catalog->refresh()));
    // An answer that is not a lost connection must not pass for one because a shared core was
    // slow to give it: those are asked with the idle limit that users have.
    _idleTimeout = contentIdleTimeout;
    // Made after the limit was changed, so it waits longer, while the first catalogue keeps the
    // short limit it was made with.
    const auto patient = makeCatalog();
    test::await(patient->initialize());

    // The flag tells whether the answer must count as a lost connection. An error status, broken
    // or unfit content and an announced size of 64 MiB and one byte do not; silence and an answer
    // that stalls midway do.
    const std::pair<ScriptedResponse, bool> answers[] = {
        {{.status = 304}, false},
        {{.status = 500, .body = "failure"}, false},
        {{.body = "{\"bundles\": [{\"id\": 3}]}"}, false},
        {{.body = "\xff\xfe"}, false},
        {{.body = "[]"}, false},
        // Few bytes, but more values than any document from outside is read with.
        {{.body = "{\"padding\": [" + test::zeroList(mostOutsideJsonValues + 1) +
                  "], \"bundles\": []}"},
         false},
        // A catalogue larger than any that is read is refused as it announces itself, whatever
        // then comes of the rest.
        {{.body = "{\"bundles\": []}",
          .declaredLength = 64 * 1024 * 1024 + 1,
          .cutAfter = 5,
          .stallAtCut = true},
         false},
        {{.silent = true}, true},
        {{.body = "{\"bundles\": []}", .cutAfter = 5, .stallAtCut = true}, true},
    };
    // The answers that never end go to the catalogue with the short limit, so each costs some 400
    // ms and not the limit of users.
    for (const auto& [answer, offline] : answers) {
        _response = answer;
        CatalogService& asked = offline ? *catalog : *patient;
        EXPECT_FALSE(test::await(asked.refresh())) << answer.status;
        EXPECT_EQ(asked.lastRefreshWasNetworkFailure(), offline) << answer.status;
        // A failed refresh leaves the entries already loaded in place.
        EXPECT_EQ(asked.visibleEntries().size(), 1);
    }

    // Lacks the test authority, so the connection fails on the certificate. The server was
    // reached, and that is not being offline.
    HttpClient untrusting;
    const auto refused = makeCatalog({}, &untrusting);
    EXPECT_FALSE(test::await(refused->refresh()));
    EXPECT_FALSE(refused->lastRefreshWasNetworkFailure());

    // Listening and closing again gives a port on which nothing answers, so the connection is
    // refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString host = u"127.0.0.1:%1"_s.arg(closed.serverPort());
    closed.close();
    const auto unreachable = makeCatalog(host);
    EXPECT_FALSE(test::await(unreachable->refresh()));
    EXPECT_TRUE(unreachable->lastRefreshWasNetworkFailure());
}

TEST_F(CatalogServiceTest, FetchesTheCatalogueWhereItsAddressLeads) {
    // Sends each request on to the same path at the scripted server, which has another port.
    ScriptedHttpsServer moved([this](const ReceivedRequest& request) {
        return ScriptedResponse{
            .status = 301,
            .headers = {{"Location", _server.url(QString::fromUtf8(request.path)).toEncoded()}}};
    });
    const auto catalog = makeCatalog(u"127.0.0.1:%1"_s.arg(moved.port()));
    test::await(catalog->initialize());
    EXPECT_TRUE(test::await(catalog->refresh()));
    EXPECT_EQ(catalog->visibleEntries().size(), 1);
    // Shows that the catalogue came from the second server and that the path was kept.
    EXPECT_EQ(_server.requests().back().path, "/catalog.json");
}

TEST_F(CatalogServiceTest, PutsItsCopiesRight) {
    const QByteArray first = catalogJson(bundleJson(u"first"_s, u"1"_s));
    const QByteArray second = catalogJson(bundleJson(u"second"_s, u"1"_s));
    // Each call starts a new catalogue without a host, so the id it returns tells which of the
    // local copies was taken. The string is null if none could be read.
    const auto visibleId = [this] {
        const auto catalog = makeCatalog(u""_s);
        test::await(catalog->initialize());
        return catalog->visibleEntries().isEmpty() ? QString() : catalog->visibleEntries()[0].id;
    };

    // An unreadable copy beside a sound staged one: the staged copy must be served and take the
    // place of the damaged one.
    writeFileDurably(root(u"catalog_cache.enc"_s), "damaged");
    writeCache(u"catalog_cache.enc.tmp"_s, second);
    EXPECT_EQ(visibleId(), "second");
    EXPECT_FALSE(QFile::exists(root(u"catalog_cache.enc.tmp"_s)));
    EXPECT_EQ(decryptSensitiveAsset(readFile(root(u"catalog_cache.enc"_s))),
              QString::fromUtf8(second));

    // With both readable, the final copy wins and the staged one is removed. The different ids
    // show which was read.
    writeCache(u"catalog_cache.enc"_s, first);
    writeCache(u"catalog_cache.enc.tmp"_s, second);
    EXPECT_EQ(visibleId(), "first");
    EXPECT_FALSE(QFile::exists(root(u"catalog_cache.enc.tmp"_s)));

    QFile::remove(root(u"catalog_cache.enc"_s));
    // The plain copy is read when no encrypted one is there. It is then stored encrypted and the
    // plain file deleted.
    writeFileDurably(root(u"catalog_cache.json"_s), second);
    EXPECT_EQ(visibleId(), "second");
    EXPECT_FALSE(QFile::exists(root(u"catalog_cache.json"_s)));
    EXPECT_EQ(decryptSensitiveAsset(readFile(root(u"catalog_cache.enc"_s))),
              QString::fromUtf8(second));

    // A broken old copy goes, and the packaged snapshot serves; a placeholder snapshot does not.
    QFile::remove(root(u"catalog_cache.enc"_s));
    writeFileDurably(root(u"catalog_cache.json"_s), "{broken");
    // Holds the other id than the copies before it, so an answer of "first" can come from nowhere
    // but the snapshot.
    writeFileDurably(_assetFolder.filePath(u"assets/sensitive/catalog.enc"_s),
                     encryptSensitiveAsset(QString::fromUtf8(first)));
    EXPECT_EQ(visibleId(), "first");
    EXPECT_FALSE(QFile::exists(root(u"catalog_cache.json"_s)));
}

TEST_F(CatalogServiceTest, ReadsPastAPipeInACopysPlace) {
    for (const QString& name : {u"catalog_cache.enc"_s, u"catalog_cache.json"_s}) {
        // Opening a pipe for reading blocks until someone writes to it, which nobody does here. A
        // reader that did not check the kind of file first would hang.
        ASSERT_EQ(::mkfifo(QFile::encodeName(root(name)).constData(), 0600), 0);
    }
    writeCache(u"catalog_cache.enc.tmp"_s, catalogJson(bundleJson(u"staged"_s, u"1"_s)));
    const auto catalog = makeCatalog(u""_s);
    test::await(catalog->initialize());
    // Asserted, as the next line takes the first entry.
    ASSERT_EQ(catalog->visibleEntries().size(), 1);
    EXPECT_EQ(catalog->visibleEntries()[0].id, u"staged"_s);
}

TEST_F(CatalogServiceTest, CataloguesRefreshingAtOnceLeaveOneWholeCopy) {
    // The pages and the badge of one install each have a catalogue, and they refresh together.
    std::vector<std::unique_ptr<CatalogService>> catalogs;
    // All four share one profile and so write to the same file; over five rounds that makes 20
    // refreshes.
    for (int count = 0; count < 4; ++count) {
        catalogs.push_back(makeCatalog());
        test::await(catalogs.back()->initialize());
    }
    for (int round = 0; round < 5; ++round) {
        int refreshed = 0;
        for (const auto& catalog : catalogs) {
            // The catalogue and the counter are parameters, not captures: the lambda object is
            // gone after this statement, while the coroutine lives on with copies of its
            // parameters.
            launch([](CatalogService* refreshing, int* count) -> QCoro::Task<> {
                co_await refreshing->refresh();
                ++*count;
            }(catalog.get(), &refreshed));
        }
        // Counts the refreshes that have ended, whatever they returned, so no write of this round
        // is still under way at the next check.
        ASSERT_TRUE(test::waitUntil([&] { return refreshed == int(catalogs.size()); }));
        ASSERT_TRUE(QFile::exists(root(u"catalog_cache.enc"_s))) << "round " << round;
    }
    const auto offline = makeCatalog(u""_s);
    test::await(offline->initialize());
    // The file is not just there but whole: a catalogue without a host can read its entry from it.
    EXPECT_EQ(offline->visibleEntries().size(), 1);
}

TEST_F(CatalogServiceTest, InstancesSharingACopyMemoStillSeeACopyThatChanged) {
    // Declared before the catalogues that point to it, so it is destroyed after them.
    CatalogCopyMemo memo;
    const auto idsOf = [](const CatalogService& catalog) {
        QStringList ids;
        for (const CatalogEntry& entry : catalog.visibleEntries()) {
            ids << entry.id;
        }
        return ids;
    };
    writeCache(u"catalog_cache.enc"_s, catalogJson(bundleJson(u"first"_s, u"1"_s)));
    const auto reader = makeCatalog(u""_s, nullptr, &memo);
    test::await(reader->initialize());
    // Starts from the same unchanged copy as the first, with the memo already used once.
    const auto again = makeCatalog(u""_s, nullptr, &memo);
    test::await(again->initialize());
    EXPECT_EQ(idsOf(*again), QStringList{u"first"_s});

    // Changes what counts as seen without touching the copy. The next catalogue must count nothing
    // as new although the memo knows the file.
    again->markCatalogSeen();
    const auto seen = makeCatalog(u""_s, nullptr, &memo);
    test::await(seen->initialize());
    EXPECT_EQ(seen->newSinceSeenForProjectType(ProjectType::ancient), 0);

    // Replaced behind the back of the memo and the catalogues, as another instance would do it. A
    // memo that went by the file's name alone would still give one entry.
    writeCache(u"catalog_cache.enc"_s, catalogJson(bundleJson(u"first"_s, u"1"_s) + u", "_s +
                                                   bundleJson(u"second"_s, u"1"_s, 2)));
    const auto later = makeCatalog(u""_s, nullptr, &memo);
    test::await(later->initialize());
    EXPECT_EQ(idsOf(*later), (QStringList{u"first"_s, u"second"_s}));
    // The first bundle was seen before the copy changed, so the second is the one new entry.
    EXPECT_EQ(later->newSinceSeenForProjectType(ProjectType::ancient), 1);
    later->markCatalogSeen();
    const auto last = makeCatalog(u""_s, nullptr, &memo);
    test::await(last->initialize());
    EXPECT_EQ(last->newSinceSeenForProjectType(ProjectType::ancient), 0);
}

TEST_F(CatalogServiceTest, IgnoresAPlaceholderSnapshot) {
    // The snapshot does hold a bundle, so it is the placeholder mark that keeps the list empty.
    writeFileDurably(_assetFolder.filePath(u"assets/sensitive/catalog.enc"_s),
                     encryptSensitiveAsset(u"{\"devPlaceholder\": true, \"bundles\": [%1]}"_s.arg(
                         bundleJson(u"a"_s, u"1"_s))));
    const auto catalog = makeCatalog(u""_s);
    test::await(catalog->initialize());
    EXPECT_TRUE(catalog->visibleEntries().isEmpty());
    EXPECT_FALSE(catalog->availableAppUpdate());
}

// An older install kept the blanks that a manifest had around its language in the folder's name.
// The readers read such a bundle, so it is installed and not offered again, until it is gone.
TEST_F(CatalogServiceTest, KeepsABundleThatAnOlderInstallFiledUnderAFolderWithBlanks) {
    writeCache(u"catalog_cache.enc"_s, catalogJson(bundleJson(u"pub-eng-1"_s, u"3"_s)));
    // The ledger has the plain id, while the folder and the manifest below have " eng " with its
    // blanks.
    _profile.preferences().setString(u"catalog_installed_bundles"_s, u"{\"pub-eng-1\": \"3\"}"_s);
    test::makeFile(root(u"content_bundles/pub/ eng /1/manifest.json"_s),
                   R"({"publisher": "pub", "languageCode": " eng ", "bookNumber": 1,
                       "version": "3"})");
    test::makeFile(root(u"content_bundles/pub/ eng /1/book.json"_s), "{}");
    const auto catalog = makeCatalog(u""_s);
    test::await(catalog->initialize());
    const CatalogEntry entry = catalog->visibleEntries().at(0);
    // The first look may set off a later removal from the ledger. The second, after the events
    // have run, shows that none came.
    for (int look = 0; look < 2; ++look) {
        EXPECT_EQ(catalog->statusOf(entry), BundleStatus::installed) << look;
        test::drainEvents();
    }
    EXPECT_EQ(catalog->installedBundles().value(entry.id), "3");
    EXPECT_EQ(catalog->newSinceSeenForProjectType(ProjectType::ancient), 0);

    QDir(root(u"content_bundles"_s)).removeRecursively();
    EXPECT_EQ(catalog->statusOf(entry), BundleStatus::available);
    // The status changes at once, but the ledger follows from the event loop, so this has to wait.
    ASSERT_TRUE(test::waitUntil([&] { return !catalog->installedBundles().contains(entry.id); }));
}

TEST_F(CatalogServiceTest, ForgetsABundleWhoseFolderIsGoneButNotOneOnAnUnpluggedDrive) {
    writeCache(u"catalog_cache.enc"_s, catalogJson(bundleJson(u"pub-eng-1"_s, u"3"_s)));
    installBundleFolder();
    const auto catalog = makeCatalog(u""_s);
    test::await(catalog->initialize());
    const CatalogEntry entry = catalog->visibleEntries().at(0);
    EXPECT_EQ(catalog->statusOf(entry), BundleStatus::installed);
    // The ledger now says 2 where the catalogue offers 3, which makes an update of the installed
    // bundle.
    catalog->markInstalled(entry.id, u"2"_s);
    EXPECT_EQ(catalog->statusOf(entry), BundleStatus::updateAvailable);

    QDir(root(u"content_bundles"_s)).removeRecursively();
    // Set up after markInstalled(), so that it counts nothing but the forgetting.
    QSignalSpy changes(catalog.get(), &CatalogService::changed);
    EXPECT_EQ(catalog->statusOf(entry), BundleStatus::available);
    // Asking for a status must not write by itself: right after the call the ledger still has the
    // bundle.
    EXPECT_TRUE(
        _profile.preferences().getString(u"catalog_installed_bundles"_s)->contains(u"pub-eng-1"));
    // The forgetting is announced once, after the preferences have been written.
    ASSERT_TRUE(test::waitUntil([&] { return changes.count() == 1; }));
    EXPECT_EQ(*_profile.preferences().getString(u"catalog_installed_bundles"_s), "{}");

    // The same on a chosen folder that is gone.
    _profile.preferences().setString(u"catalog_installed_bundles"_s, u"{\"pub-eng-1\": \"3\"}"_s);
    // Names a chosen folder that does not exist, as when a card has been taken out.
    _profile.preferences().setString(u"resource_root_path"_s, _profile.outsidePath(u"card"_s));
    const auto unplugged = makeCatalog(u""_s);
    test::await(unplugged->initialize());
    // The bundle cannot be used now, but its record has to stay for when the drive is back. After
    // the events have run, both the ledger in memory and the stored text are unchanged.
    EXPECT_EQ(unplugged->statusOf(entry), BundleStatus::available);
    test::drainEvents();
    EXPECT_EQ(unplugged->installedBundles().value(entry.id), "3");
    EXPECT_EQ(*_profile.preferences().getString(u"catalog_installed_bundles"_s),
              "{\"pub-eng-1\": \"3\"}");
}

TEST_F(CatalogServiceTest, ReadsADamagedLedgerAsEmptyAndAdoptsWhatIsOnDisk) {
    // The first text breaks off and the second is an array, neither of which is a ledger.
    // Initialising must still end, and the bundle on disk is entered anew with the version from
    // its manifest.
    _profile.preferences().setString(u"catalog_installed_bundles"_s, u"{\"a\": 5"_s);
    _profile.preferences().setString(u"catalog_dismissed_bundles"_s, u"[1]"_s);
    installBundleFolder();
    const auto catalog = makeCatalog(u""_s);
    test::await(catalog->initialize());
    EXPECT_TRUE(catalog->isInitialized());
    EXPECT_EQ(catalog->installedBundles().value(u"pub-eng-1"_s), "3");
}

TEST_F(CatalogServiceTest, LoadsWhatIsStoredFirstAndLooksAtTheFoldersOnce) {
    writeCache(u"catalog_cache.enc"_s, catalogJson(bundleJson(u"pub-eng-1"_s, u"3"_s) + u","_s +
                                                   bundleJson(u"pub-eng-2"_s, u"1"_s, 2)));
    // The ledger and the disk disagree on purpose: book 2 is recorded without a folder, and book 1
    // has a folder without a record.
    _profile.preferences().setString(u"catalog_installed_bundles"_s, u"{\"pub-eng-2\": \"1\"}"_s);
    installBundleFolder();
    const auto catalog = makeCatalog(u""_s);
    test::await(catalog->loadStoredState());
    EXPECT_TRUE(catalog->hasStoredState());
    EXPECT_FALSE(catalog->isInitialized());
    EXPECT_EQ(catalog->visibleEntries().size(), 2);
    // Still the ledger as it was stored: this first stage compares it with no folder.
    EXPECT_EQ(catalog->installedBundles(), (QHash<QString, QString>{{u"pub-eng-2"_s, u"1"_s}}));

    // Initialising after that still forgets the bundle whose folder is gone and adopts the other.
    test::await(catalog->initialize());
    EXPECT_TRUE(catalog->isInitialized());
    EXPECT_EQ(catalog->installedBundles(), (QHash<QString, QString>{{u"pub-eng-1"_s, u"3"_s}}));

    // Put there by other means, which tells the application nothing: a second initialisation
    // reads no folder again, a reload does.
    test::makeFile(root(u"content_bundles/pub/eng/2/manifest.json"_s),
                   R"({"publisher": "pub", "languageCode": "eng", "bookNumber": 2,
                       "version": "1"})");
    test::makeFile(root(u"content_bundles/pub/eng/2/book.json"_s), "{}");
    test::await(catalog->initialize());
    // The folder of book 2 is complete by now, so its absence shows that the second call did not
    // look.
    EXPECT_FALSE(catalog->installedBundles().contains(u"pub-eng-2"_s));
    test::await(catalog->reloadLocalState());
    EXPECT_EQ(catalog->installedBundles().value(u"pub-eng-2"_s), "1");
}

TEST_F(CatalogServiceTest, AnAdoptionNeverUndoesWhatChangedWhileItReadTheFolders) {
    const QString id = u"pub-eng-1"_s;
    const QString manifest = root(u"content_bundles/pub/eng/1/manifest.json"_s);
    // Each case has a change to make while the adoption runs and the version that must be recorded
    // in the end, or none if the bundle is removed.
    const struct {
        const char* change;
        std::function<void(CatalogService&)> make;
        std::optional<QString> installed;
    } cases[] = {
        {"removed",
         [&](CatalogService& catalog) {
             QDir(root(u"content_bundles"_s)).removeRecursively();
             // Raised after the folder has changed and before the ledger does, so an adoption
             // under way can tell that what it read is out of date.
             _storage.bumpContentBundlesDiskGeneration();
             catalog.markUninstalled(id);
         },
         std::nullopt},
        {"updated",
         [&](CatalogService& catalog) {
             writeFileDurably(manifest, R"({"publisher": "pub", "languageCode": "eng",
                                            "bookNumber": 1, "version": "4"})");
             _storage.bumpContentBundlesDiskGeneration();
             catalog.markInstalled(id, u"4"_s);
         },
         u"4"_s},
    };
    for (const auto& [change, make, installed] : cases) {
        // The change comes after each step of the adoption in turn, the last time after its end.
        for (int steps = 0;; ++steps) {
            // Puts folder and ledger back to the start, since the change of the round before
            // altered both.
            QDir(root(u"content_bundles"_s)).removeRecursively();
            _profile.preferences().remove(u"catalog_installed_bundles"_s);
            installBundleFolder();
            const auto catalog = makeCatalog(u""_s);
            test::await(catalog->loadStoredState());
            // Each step lets the adoption go on to its next piece of work on a worker, and waits
            // for that to end before the change is made.
            QThreadPool& pool = *QThreadPool::globalInstance();
            QCoro::Task<> adopting = catalog->initialize();
            // Blocks this thread until the worker is done. The adoption cannot go on meanwhile, as
            // it needs the event loop to continue, so it stands still between two pieces of work.
            pool.waitForDone();
            for (int step = 0; step < steps && !adopting.isReady(); ++step) {
                test::drainEvents();
                pool.waitForDone();
            }
            // Noted before the change, because afterwards the adoption is awaited to its end in
            // any case.
            const bool adopted = adopting.isReady();
            make(*catalog);
            test::await(std::move(adopting));
            EXPECT_EQ(catalog->installedBundles().contains(id), installed.has_value())
                << change << " after " << steps;
            if (installed) {
                EXPECT_EQ(catalog->installedBundles().value(id), *installed)
                    << change << " after " << steps;
            }
            // The stored text must agree with the ledger in memory. A key that was never written
            // counts as an empty ledger.
            EXPECT_EQ(
                _profile.preferences().getString(u"catalog_installed_bundles"_s).value_or(u"{}"_s),
                installed ? u"{\"pub-eng-1\":\"%1\"}"_s.arg(*installed) : u"{}"_s)
                << change << " after " << steps;
            if (adopted) {
                break;
            }
        }
    }
}

TEST_F(CatalogServiceTest, AnAdoptionThatOutlivesTheInstallEndsQuietly) {
    // Held by a pointer so that it can be destroyed in the middle of the test. The catalogue is
    // built by hand because makeCatalog() would give it the fixture's storage state.
    auto storage = std::make_unique<ResourceStorageState>();
    // A screen's catalogue stays, as the flow that uses it keeps it, while the install goes.
    CatalogService catalog({.preferences = _profile.preferences(),
                            .folders = _profile.folders(),
                            .storage = *storage,
                            .packagedData = _assets,
                            .http = _http,
                            .catalogHost = u""_s,
                            .runningVersion = [this] { return _version; }});
    test::await(catalog.initialize());
    // With the storage state alive an adoption ends normally, so the cancelling below comes from
    // its loss.
    test::await(catalog.adoptResourceContent());
    // Gives the next adoption something to find, without which the last check would prove nothing.
    installBundleFolder();
    // The storage state goes while the adoption is under way. It must end as cancelled and enter
    // nothing in the ledger.
    EXPECT_TRUE(test::endsCancelled(catalog.adoptResourceContent(), [&] { storage.reset(); }));
    EXPECT_FALSE(catalog.installedBundles().contains(u"pub-eng-1"_s));
}

TEST_F(CatalogServiceTest, ACallWhileInitialisingWaitsForTheRunningOne) {
    installBundleFolder();
    const auto catalog = makeCatalog(u""_s);
    QSignalSpy changes(catalog.get(), &CatalogService::changed);
    QCoro::Task<> first = catalog->initialize();
    QCoro::Task<> second = catalog->initialize();
    // The second call is awaited first. If it returned at once instead of joining the first, the
    // catalogue would not be initialised yet.
    test::await(std::move(second));
    EXPECT_TRUE(catalog->isInitialized());
    EXPECT_EQ(catalog->installedBundles().value(u"pub-eng-1"_s), "3");
    test::await(std::move(first));
    // Two calls, but one adoption and so one signal.
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(CatalogServiceTest, ChangesTheLedgersOnlyWhenSomethingChanges) {
    const auto catalog = makeCatalog(u""_s);
    test::await(catalog->initialize());
    QSignalSpy changes(catalog.get(), &CatalogService::changed);
    // Nothing is recorded under this id, so there must be no signal and no key written to the
    // preferences.
    catalog->markUninstalled(u"never"_s);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(_profile.preferences().containsKey(u"catalog_installed_bundles"_s));
    catalog->markInstalled(u"x"_s, u"1"_s);
    catalog->markUninstalled(u"x"_s, u"1"_s);
    // Repeats the call before it. The signals counted are those of the install and the first
    // uninstall.
    catalog->markUninstalled(u"x"_s, u"1"_s);
    EXPECT_EQ(changes.count(), 2);
    // The uninstalled version is kept here, so the same one is not counted as new again.
    EXPECT_EQ(*_profile.preferences().getString(u"catalog_dismissed_bundles"_s), "{\"x\":\"1\"}");
}

TEST_F(CatalogServiceTest, OffersANewerReleaseUntilItIsDismissed) {
    // Stores a catalogue with no bundles and the given release, starts a new service on it and
    // returns the version it offers, or a null string if none.
    const auto offered = [this](const QString& release) {
        writeCache(u"catalog_cache.enc"_s, catalogJson({}, release));
        const auto catalog = makeCatalog(u""_s);
        test::await(catalog->initialize());
        const auto update = catalog->availableAppUpdate();
        return update ? update->latestVersion : QString();
    };
    // The running version is 1.4.0 as well, and an equal release is not newer.
    EXPECT_EQ(offered(u"1.4.0"_s), "");
    EXPECT_EQ(offered(u"1.4.1"_s), "1.4.1");

    // Reads the copy left by the last call above, which offers 1.4.1.
    const auto catalog = makeCatalog(u""_s);
    test::await(catalog->initialize());
    QSignalSpy changes(catalog.get(), &CatalogService::changed);
    catalog->dismissAppUpdate(u"1.4.1"_s);
    // Neither the repeated dismissal nor the one without a version changes anything, so one signal
    // is all that comes.
    catalog->dismissAppUpdate(u"1.4.1"_s);
    catalog->dismissAppUpdate({});
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(catalog->availableAppUpdate());
    // The dismissal is stored in the profile and holds for a new service. It covers that version
    // alone, so the later 1.5 is offered again.
    EXPECT_EQ(offered(u"1.4.1"_s), "");
    EXPECT_EQ(offered(u"1.5"_s), "1.5");

    // Without a known running version there is nothing to compare with, and even 9.0 is not
    // offered.
    _version.clear();
    EXPECT_EQ(offered(u"9.0"_s), "");
}

} // namespace
} // namespace orvel
