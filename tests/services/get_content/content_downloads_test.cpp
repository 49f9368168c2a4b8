/*
 * Checks single downloads from tap to installed bundle, and how they share the resource root with
 * the clearing of left files, a move of the content, a switch to a card and a wipe. Most tests
 * start several tasks without awaiting them, hold one back through the server or a root write,
 * look at the state in between, then let go and await. The order of those steps is the test:
 * awaiting a held task before its release would hang. Results are read from the files on disk, the
 * entry status, the snack bars and the request counts.
 */
#include "content_engines_fixture.h"

#include "models/content/catalog_rules.h"
#include "services/content/migration/resource_migration.h"
#include "services/content/resumable_download.h"
#include "services/get_content/content_downloads.h"
#include "services/get_content/running_content_work.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/child_test.h"
#include "support/platform/folder_snapshot.h"
#include "support/platform/temp_profile.h"
#include "views/resource_storage/resource_storage_section.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace orvel {
namespace {

/// A move of the content to a card, begun at once and not yet awaited; it lands in `moved`.
struct MoveToCard {
    // The initialisers run in the order of the member declarations, and each reads earlier ones:
    // `moved` needs `card`, and `running` needs both as well as `migration`. Keep that order when
    // adding a member. The activity's begin() and end() are left to the test.
    MoveToCard(test::TestApp& app, const QString& root)
        : card(madeCard(app)),
          moved(card + u"/orvel_resources"_s),
          migration(app.context().appInfo.resourceStorage.makeMigration([] { return false; },
                                                                        [](qint64, qint64) {})),
          running(migration->run({.sourceContentRoot = root,
                                  .destContentRoot = moved,
                                  .destParentPath = card,
                                  .destKind = ResourceStorageKind::custom})) {}

    // Static, because it runs while the members are still being initialised. It uses EXPECT_TRUE
    // since googletest's fatal assertions work only in functions that return void.
    static QString madeCard(test::TestApp& app) {
        const QString card = app.profile.outsidePath(u"card"_s);
        EXPECT_TRUE(QDir().mkpath(card));
        return card;
    }

    QString card;
    QString moved;
    // Declared before `running` and so destroyed after it: the task must not outlive the object it
    // runs on.
    std::unique_ptr<ResourceMigration> migration;
    QCoro::Task<ResourceMigrationOutcome> running;
};

TEST_F(ContentEngines, DownloadsAnEntryInstallsItAndSaysSo) {
    const CatalogEntry guide = entry(u"ofxguide-eng-41"_s);
    auto running = _downloads->download(guide);
    // The entry counts as downloading as soon as the call returns, before the event loop has run.
    EXPECT_TRUE(_downloads->isDownloading(guide.id));
    EXPECT_EQ(test::await(std::move(running)), DownloadResult::succeeded());
    EXPECT_EQ(status(guide.id), BundleStatus::installed);
    EXPECT_FALSE(_downloads->hasRunningDownloads());
    EXPECT_EQ(snackBars(), QStringList{guide.id + u" ✓"_s});
    EXPECT_TRUE(downloadsLeft().isEmpty()) << "the ZIP goes once it is installed";
    // The page's listing is refreshed apart from the awaited download, so it is polled for.
    ASSERT_TRUE(test::waitUntil([&] { return !_installed.isEmpty(); }));
    EXPECT_EQ(_installed[0].id, guide.id);

    EXPECT_EQ(test::await(_downloads->download(guide)), DownloadResult::skipped())
        << "nothing is left to download";
}

TEST_F(ContentEngines, ADownloadFinishesAfterTheScreenCloses) {
    const CatalogEntry guide = entry(u"ofxguide-eng-41"_s);
    auto running = _downloads->download(guide);
    // The page goes before the event loop has turned, so nearly the whole download and its install
    // run without it.
    delete _view;
    EXPECT_EQ(test::await(std::move(running)), DownloadResult::succeeded());
    EXPECT_EQ(status(guide.id), BundleStatus::installed);
    EXPECT_TRUE(snackBars().isEmpty()) << "nothing shows once the screen is gone";
    EXPECT_TRUE(downloadsLeft().isEmpty());
}

TEST_F(ContentEngines, ClearsLeftDownloadsOnlyWhileNoDownloadOrMoveMayUseThem) {
    // A finished file while a download runs may be the one it installs; a move takes it along.
    RunningContentWork& work = _context->services.work;
    ResourceStorageState& storage = _app.context().resourceStorage;
    struct Case {
        bool downloading;
        bool moving;
        bool kept;
    };
    // One row for each thing that may need the file, and a last one with neither, in which the
    // file has to go.
    for (const Case& at :
         {Case{true, false, true}, Case{false, true, true}, Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << at.downloading << at.moving);
        // QFile changes a file's time only while it is open, hence the ReadWrite open, which does
        // not truncate. A time 60 seconds back makes the file one left by earlier work, not one
        // being written now.
        QFile file(test::makeFile(root() + u"/catalog_downloads/ofxguide-eng-41.zip"_s));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) &&
                    file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60),
                                     QFileDevice::FileModificationTime));
        file.close();
        if (at.downloading) {
            // The running download is of another entry than the file's, so any download protects
            // the whole folder, not just its own file.
            ASSERT_TRUE(work.beginDownload(u"ofxtn-eng-41"_s));
        }
        storage.setMigrationRunning(at.moving);
        test::await(_downloads->removeFilesLeftByCutInstalls());
        EXPECT_EQ(downloadsLeft().size(), at.kept ? 1 : 0);
        // Both marks are taken back in each round, whether set or not, so that the next row starts
        // from a clean state.
        work.endDownload(u"ofxtn-eng-41"_s);
        storage.setMigrationRunning(false);
    }
}

TEST_F(ContentEngines, ADownloadRunningThroughAMoveOfTheContentEndsUpInTheNewRoot) {
    // The move is asked for while the bundle is half received, and a second download is tapped
    // while the move waits.
    const CatalogEntry guide = entry(u"ofxguide-eng-41"_s);
    const CatalogEntry notes = entry(u"ofxtn-eng-41"_s);
    _stalled.insert(u"/bundles/ofxguide-eng-41.zip"_s);
    auto first = _downloads->download(guide);
    // The move must be asked for after the download has truly begun, and the request at the server
    // is the sign of that.
    ASSERT_TRUE(test::waitUntil([&] { return requestsFor("/bundles/") == 1; }));

    ResourceMigrationActivity& activity = _app.context().resourceMigration;
    activity.begin();
    MoveToCard move(_app, root());
    auto second = _downloads->download(notes);
    // Gives the move a chance to run. Without it, a task that is not ready would just mean that it
    // had no turn yet.
    test::drainEvents();
    EXPECT_FALSE(move.running.isReady()) << "the move waits for the download that runs";
    _stalled.clear();
    _server.releaseStalled();

    // The awaits follow the order in which the work is freed: the first download frees the move,
    // and the end of the move lets the second download write into the new root.
    EXPECT_EQ(test::await(std::move(first)), DownloadResult::succeeded());
    EXPECT_EQ(test::await(std::move(move.running)).status, ResourceMigrationStatus::succeeded);
    activity.end();
    EXPECT_EQ(test::await(std::move(second)), DownloadResult::succeeded());
    for (const QString& book : {u"ofxguide/eng/41"_s, u"ofxtn/eng/41"_s}) {
        EXPECT_TRUE(QFile::exists(move.moved + u"/content_bundles/"_s + book + u"/manifest.json"_s))
            << book.toStdString();
        // A copy in the old root would mean that a download wrote there after the content had been
        // moved.
        EXPECT_FALSE(QFileInfo::exists(root() + u"/content_bundles/"_s + book))
            << book.toStdString();
    }
    EXPECT_EQ(status(guide.id), BundleStatus::installed);
    EXPECT_EQ(status(notes.id), BundleStatus::installed);
    // The downloads folder counts as part of the content too, and no ZIP may be left in it at the
    // new root.
    EXPECT_TRUE(QDir(move.moved + u"/catalog_downloads"_s).entryList(QDir::Files).isEmpty());
}

TEST_F(ContentEngines, AMoveAskedForDuringABatchBeginsBetweenTwoOfItsDownloads) {
    const CatalogEntry guide = entry(u"ofxguide-eng-41"_s);
    const CatalogEntry notes = entry(u"ofxtn-eng-41"_s);
    _stalled.insert(u"/bundles/ofxguide-eng-41.zip"_s);
    auto batch = _downloads->downloadAll({guide, notes}, u"guides"_s, u"Guides"_s);
    ASSERT_TRUE(test::waitUntil([&] { return requestsFor("/bundles/") == 1; }));

    ResourceMigrationActivity& activity = _app.context().resourceMigration;
    // Empty until the first byte is copied, so that a copy that was not seen differs from one seen
    // with 0 requests.
    std::optional<int> askedBeforeTheCopy;
    QObject::connect(&activity, &ResourceMigrationActivity::changed, [&] {
        // Takes the count at the first change that reports copied bytes and leaves it alone after
        // that, since the second bundle is requested later in any case.
        if (!askedBeforeTheCopy && activity.copiedBytes() > 0) {
            askedBeforeTheCopy = requestsFor("/bundles/ofxtn");
        }
    });
    activity.begin();
    MoveToCard move(_app, root());
    _stalled.clear();
    _server.releaseStalled();

    // The move is awaited before the batch, because the batch's second download has to wait until
    // the move is over.
    EXPECT_EQ(test::await(std::move(move.running)).status, ResourceMigrationStatus::succeeded);
    activity.end();
    test::await(std::move(batch));
    // An empty optional does not equal 0, so this fails too when no copying was reported. A value
    // of 1 would mean that the second bundle had been requested before the move got its turn.
    EXPECT_EQ(askedBeforeTheCopy, 0) << "the move waited for the whole batch";
    for (const QString& book : {u"ofxguide/eng/41"_s, u"ofxtn/eng/41"_s}) {
        EXPECT_TRUE(QFile::exists(move.moved + u"/content_bundles/"_s + book + u"/manifest.json"_s))
            << book.toStdString();
    }
    EXPECT_EQ(status(notes.id), BundleStatus::installed);
}

TEST_F(ContentEngines, KeepsOnlyThePartialDownloadsThatADownloadResumes) {
    const QString folder = root() + u"/catalog_downloads/"_s;
    // The names that may stay carry sixteen lowercase hexadecimal digits before the extension,
    // which tie the partial file to its address.
    const QStringList resumable = {u"guide-0123456789abcdef.zip.part"_s,
                                   u"audiopack-ofxguide-eng-41-0123456789abcdef.orvel.part"_s};
    // Partial files of an earlier version, named without the address, one whose digits are no
    // address's, and names shorter than the partial files' ending.
    const QStringList earlier = {u"guide.zip.part"_s, u"audiopack-ofxguide-eng-41.orvel.part"_s,
                                 u"guide-0123456789ABCDEF.zip.part"_s, u"part"_s, u"z"_s};
    for (const QString& name : resumable + earlier) {
        test::makeFile(folder + name);
    }
    // The window fetches the catalogue as it starts, which may have ended by now: without the
    // page's listing, what is on the device is unknown whatever the catalogue holds, and no
    // partial download goes for want of a name.
    auto unlisted = std::make_shared<ContentEngineContext>(*_context);
    unlisted->listing = nullptr;
    // The temporary engine lives until the end of the full expression, so it outlasts the await.
    test::await(std::make_shared<ContentDownloads>(unlisted)->removeFilesLeftByCutInstalls());
    QStringList left = downloadsLeft();
    // Both lists are sorted because the order of the folder's entries does not matter here.
    left.sort();
    QStringList kept = resumable;
    kept.sort();
    EXPECT_EQ(left, kept);
}

TEST_F(ContentEngines, DropsThePartialDownloadsOfAddressesThatTheCatalogueNoLongerLists) {
    CatalogService& catalog = _app.context().catalog;
    // Partial files can be judged by their addresses only with a catalogue at hand, so the refresh
    // must succeed first.
    ASSERT_TRUE(test::await(catalog.refresh()));
    // The iterator points into the service's own entries, so the catalogue must not be refreshed
    // while it is in use below.
    const auto withPack =
        std::ranges::find_if(catalog.visibleEntries(), [](const CatalogEntry& listed) {
            return !listed.audioPackUrl.isEmpty();
        });
    ASSERT_NE(withPack, catalog.visibleEntries().cend());
    const QString part = partialDownloadSuffix.toString();
    QStringList listed = {catalogDownloadFileName(withPack->url).value() + part,
                          audioPackDestFileName(withPack->id, withPack->audioPackUrl) + part};
    // What a version of the entry that the catalogue has since replaced left cut short.
    CatalogEntry replaced = *withPack;
    // Changes each address a little: "x.zip" becomes "x-1.zip", and the pack's gains a query. The
    // file names are made from the addresses, so both partial files now belong to nothing listed.
    replaced.url.replace(u".zip"_s, u"-1.zip"_s);
    replaced.audioPackUrl += u"?v=1"_s;
    const QStringList gone = {catalogDownloadFileName(replaced.url).value() + part,
                              audioPackDestFileName(replaced.id, replaced.audioPackUrl) + part};
    for (const QString& name : listed + gone) {
        test::makeFile(root() + u"/catalog_downloads/"_s + name);
    }
    // The audio pack of a bundle on the device that the catalogue has dropped: its row still
    // offers the pack, which resumes from what was kept.
    test::makeFile(root() + u"/content_bundles/ofxold/eng/41/manifest.json"_s,
                   R"({"publisher": "ofxold", "languageCode": "eng", "bookNumber": 41,
                       "contentType": "study_guide",
                       "audioPackUrl": "https://media.example/old-pack.orvel"})");
    // Without this listing the dropped bundle would be unknown, and its partial pack would look as
    // unwanted as the two in `gone`.
    test::await(listInstalled());
    ASSERT_EQ(_listing.installedEntries().size(), 1);
    const CatalogEntry& installed = _listing.installedEntries().first();
    listed.append(audioPackDestFileName(installed.id, installed.audioPackUrl) + part);
    test::makeFile(root() + u"/catalog_downloads/"_s + listed.last());
    test::await(_downloads->removeFilesLeftByCutInstalls());
    QStringList left = downloadsLeft();
    left.sort();
    listed.sort();
    // Three files stay: the listed entry's ZIP and pack, and the dropped bundle's pack. The two of
    // the replaced version go.
    EXPECT_EQ(left, listed);
}

TEST_F(ContentEngines, KeepsThePartialAudioPackOfABundleThatTheListingCouldNotRead) {
    CatalogService& catalog = _app.context().catalog;
    ASSERT_TRUE(test::await(catalog.refresh()));
    // A bundle on the device that the catalogue has dropped, whose audio pack was cut short.
    const QString manifest = root() + u"/content_bundles/ofxold/eng/41/manifest.json"_s;
    // The manifest has to be readable at first, since the pack's file name is made from the listed
    // entry's id and pack address.
    test::makeFile(manifest, R"({"publisher": "ofxold", "languageCode": "eng", "bookNumber": 41,
                                 "contentType": "study_guide",
                                 "audioPackUrl": "https://media.example/old-pack.orvel"})");
    test::await(listInstalled());
    ASSERT_EQ(_installed.size(), 1);
    const QString pack =
        audioPackDestFileName(_installed.first().id, _installed.first().audioPackUrl) +
        partialDownloadSuffix.toString();
    test::makeFile(root() + u"/catalog_downloads/"_s + pack);
    // Its manifest cannot be read as the page lists what is on the device.
    test::makeFile(manifest, "{");
    test::await(listInstalled());
    // Makes sure that the bundle has dropped out of the listing. Were it still listed, the pack
    // would be kept for its name and the check below would show nothing.
    ASSERT_TRUE(_installed.isEmpty());
    test::await(_downloads->removeFilesLeftByCutInstalls());
    // Nothing names the pack any more, yet it stays: a bundle that cannot be read may still want
    // it.
    EXPECT_EQ(downloadsLeft(), QStringList{pack});
}

TEST_F(ContentEngines, ADownloadTappedWhileLeftFilesAreClearedWaitsForTheClearing) {
    // Among many left files lies the entry's own finished ZIP, which the download would take as
    // done while the clearing deletes it.
    const CatalogEntry guide = entry(u"ofxguide-eng-41"_s);
    const QString folder = root() + u"/catalog_downloads/"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    // A real bundle under the name the download would use, so the download could finish from it
    // without sending any request.
    ASSERT_TRUE(QFile::copy(test::fixtureBundle(guide.id),
                            folder + catalogDownloadFileName(guide.url).value()));
    // So many files keep the clearing busy long enough for the download to be tapped in the middle
    // of it.
    for (int left = 0; left < 3000; ++left) {
        QFile file(folder + u"left-%1.zip"_s.arg(left));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto clearing = _downloads->removeFilesLeftByCutInstalls();
    auto running = _downloads->download(guide);
    // Stops at the first sign that the download has used the folder: a request sent, or an end
    // reached with the ZIP found there. The clearing must be over by that moment.
    ASSERT_TRUE(test::waitUntil([&] { return requestsFor("/bundles/") > 0 || running.isReady(); }));
    EXPECT_TRUE(clearing.isReady()) << "the download used the folder while it was cleared";
    EXPECT_EQ(test::await(std::move(running)), DownloadResult::succeeded());
    EXPECT_EQ(status(guide.id), BundleStatus::installed);
    EXPECT_TRUE(downloadsLeft().isEmpty());
}

TEST_F(ContentEngines, EntriesWhoseAddressesEndAlikeDownloadAtOnceToFilesOfTheirOwn) {
    const CatalogEntry guide = entry(u"ofxguide-eng-41"_s);
    CatalogEntry notes = entry(u"ofxtn-eng-41"_s);
    const QString last = QUrl(guide.url).fileName();
    const QString elsewhere = test::fixtureContentFolder() + u"/elsewhere/"_s;
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // QFile::copy does not overwrite, so a copy from an earlier run has to go first.
    QFile::remove(elsewhere + last);
    ASSERT_TRUE(QFile::copy(test::fixtureBundle(notes.id), elsewhere + last));
    // Turns "/bundles/ofxtn-eng-41.zip" into "/elsewhere/" plus the guide's file name. The notes
    // bundle is now served under the same last name as the guide's. The assertion below catches a
    // replace that found nothing.
    notes.url.replace(u"/bundles/"_s + notes.id + u".zip"_s, u"/elsewhere/"_s + last);
    ASSERT_EQ(QUrl(notes.url).fileName(), last);
    // The local file name depends on more than the last part of the address, otherwise the two
    // downloads would share one file.
    EXPECT_NE(catalogDownloadFileName(notes.url), catalogDownloadFileName(guide.url));

    _stalled.insert(u"/bundles/"_s + last);
    auto first = _downloads->download(guide);
    ASSERT_TRUE(test::waitUntil([&] { return requestsFor("/bundles/") > 0; }));
    auto second = _downloads->download(notes);
    EXPECT_TRUE(test::waitUntil([&] { return requestsFor("/elsewhere/") > 0; }))
        << "the second download waited for a file that is not its own";
    // The second is awaited first and ends while the first is still held back. Awaiting them the
    // other way round would hang.
    EXPECT_EQ(test::await(std::move(second)), DownloadResult::succeeded());
    _stalled.clear();
    _server.releaseStalled();
    EXPECT_EQ(test::await(std::move(first)), DownloadResult::succeeded());
    EXPECT_EQ(status(guide.id), BundleStatus::installed);
    EXPECT_EQ(status(notes.id), BundleStatus::installed);
    EXPECT_TRUE(downloadsLeft().isEmpty());
}

TEST_F(ContentEngines, ClearsNoFileBeyondALinkInPlaceOfTheDownloadsFolder) {
    const QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // The ending .zip matters: it is the kind of file that the clearing deletes when it lies in
    // the downloads folder.
    QFile file(test::makeFile(elsewhere.filePath(u"letter.zip"_s)));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) &&
                file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60),
                                 QFileDevice::FileModificationTime));
    file.close();
    const QString folder = root() + u"/catalog_downloads"_s;
    // A link cannot be made where something already exists, so the real folder is removed first.
    ASSERT_TRUE(!QFileInfo::exists(folder) || QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));

    test::await(_downloads->removeFilesLeftByCutInstalls());
    EXPECT_TRUE(file.exists()) << "a file outside the downloads folder was deleted";
}

TEST_F(ContentEngines, ADownloadThatOutlivesTheApplicationEndsQuietly) {
    auto running = _downloads->download(entry(u"ofxguide-eng-41"_s));
    ASSERT_TRUE(_downloads->isDownloading(u"ofxguide-eng-41"_s));
    _app.stop();
    // Looks at whether the task ends, not at its result, as the application it belonged to is
    // gone. Polling with a limit keeps a task that hangs from blocking the test.
    EXPECT_TRUE(test::waitUntil([&] { return running.isReady(); }));
}

TEST_F(ContentEngines, OffersACardOnceARunIsShortOfSpace) {
    ASSERT_TRUE(leaveRoomOnlyOnACard());
    const QList<CatalogEntry> section = {entry(u"ofxguide-eng-41"_s), entry(u"ofxtn-eng-41"_s)};
    auto declining = _downloads->downloadAll(section, u"s"_s, u"Mark"_s);
    _app->clickWhenReady(_app.l10n().preloadedCardLowSpaceDismiss());
    test::await(std::move(declining));
    // One dismissal holds for the whole batch. Both entries were tried and failed for want of
    // room, hence 2 of 2.
    EXPECT_EQ(snackBars(), QStringList{u"Mark — 2 of 2 resources did not download. Not enough "
                                       u"storage. Free up space and try again."_s})
        << "the second entry fails without asking again";
    // The room is checked before anything is requested, so a download that cannot fit costs no
    // traffic.
    EXPECT_EQ(requestsFor("/bundles/"), 0);

    // The dismissal ended with its batch, so this new tap brings the offer back.
    auto switching = _downloads->download(entry(u"ofxguide-eng-41"_s));
    _app->clickWhenReady(_app.l10n().preloadedCardLowSpaceConfirm());
    EXPECT_EQ(test::await(std::move(switching)), DownloadResult::succeeded());
    // The switch to the card is told before the success, because the root changes first and the
    // bundle is then installed on it.
    EXPECT_EQ(snackBars(), (QStringList{u"Using resources from Kit"_s, u"ofxguide-eng-41 ✓"_s}));
    EXPECT_TRUE(
        QFile::exists(_card + u"/orvel_resources/content_bundles/ofxguide/eng/41/book.json"_s));
}

TEST_F(ContentEngines, FailsForWantOfRoomWhenTheCardTakenIsGoneMeanwhile) {
    ASSERT_TRUE(leaveRoomOnlyOnACard());
    auto running = _downloads->download(entry(u"ofxguide-eng-41"_s));
    // Waits for the offer without answering it, so that the card can vanish between the offer and
    // the click.
    ASSERT_TRUE(_app->waitFor(_app.l10n().preloadedCardLowSpaceConfirm()));
    ASSERT_TRUE(QDir(_card).removeRecursively());
    _app->click(_app.l10n().preloadedCardLowSpaceConfirm());
    EXPECT_EQ(test::await(std::move(running)),
              DownloadResult::failed(_app.l10n().catalogErrorDiskFull()));
    EXPECT_EQ(requestsFor("/bundles/"), 0);
    // A switch that failed must not leave a saved root that points to a card which is gone.
    EXPECT_FALSE(_app.context().preferences.containsKey(u"resource_root_path"_s));

    // Back in its place, the card is offered again, and taken.
    ASSERT_TRUE(QDir().mkpath(_card));
    auto again = _downloads->download(entry(u"ofxguide-eng-41"_s));
    _app->clickWhenReady(_app.l10n().preloadedCardLowSpaceConfirm());
    EXPECT_EQ(test::await(std::move(again)), DownloadResult::succeeded());
}

// The parent hands the test folder to the child under this name, so both sides have to use the
// same constant.
constexpr const char* fullDiskVariable = "ORVEL_FULL_DISK_CONTENT_DOWNLOAD";
// The size of the small disk on which the child places its resource root. The filler that the
// child writes has to fit on it as well.
constexpr int fullDiskMegabytes = 1;

// In the child, whose resource root lies on a small disk that a download fills: the room was
// there when the download began and ran out while it wrote. The card is offered then, and once
// taken the download runs again on it, once. An entry of no known size asks for no card.
TEST_F(ContentEngines, DISABLED_FillsTheDiskThenTakesTheCard) {
    ORVEL_CHILD_TEST_VALUE(top, fullDiskVariable);
    const QString disk = top + u"/disk"_s;
    _card = top + u"/card"_s;
    ASSERT_TRUE(QDir().mkpath(_card));
    test::await(_location->selectPath(disk));
    // Less room left than the bundle takes.
    const CatalogEntry bible = entry(u"ofxbible-eng-41"_s);
    // The filler takes all but a third of the bundle's size: for a bundle of 300 bytes, 100 would
    // stay free. The download can then begin to write but cannot finish.
    const qint64 room = QStorageInfo(disk).bytesAvailable() - bible.sizeBytes / 3;
    ASSERT_GT(room, 0);
    test::makeFile(disk + u"/filler"_s, QByteArray(room, 'f'));
    _internalFreeBytes = 1024;
    CatalogEntry unsized = bible;
    unsized.sizeBytes = 0;
    const QString full = _app.l10n().catalogErrorDiskFull();
    struct Case {
        const char* name;
        CatalogEntry entry;
        // Empty where no offer is expected, in which case nothing is clicked and the download has
        // to end by itself.
        std::optional<QString> answer;
        DownloadResult result;
        QStringList bars;
        int requests;
    };
    // The card is taken last, as the root is the card's from then on.
    const Case cases[] = {
        {"no size known",
         unsized,
         {},
         DownloadResult::failed(full),
         {bible.id + u" — "_s + full},
         1},
        {"card declined",
         bible,
         _app.l10n().preloadedCardLowSpaceDismiss(),
         DownloadResult::failed(full),
         {bible.id + u" — "_s + full},
         1},
        {"card taken",
         bible,
         _app.l10n().preloadedCardLowSpaceConfirm(),
         DownloadResult::succeeded(),
         {u"Using resources from Kit"_s, bible.id + u" ✓"_s},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request count adds up over all cases, so each case is measured by the difference.
        // Taking the card gives 2: the request that filled the disk and the one repeated on the
        // card.
        const int before = requestsFor("/bundles/");
        // Set anew for each case, so that the check at the start finds room again. Otherwise the
        // shortage would be seen before any request was sent, and the expected counts would not
        // hold.
        _roomyInternalAnswers = 1;
        auto running = _downloads->download(c.entry);
        if (c.answer) {
            _app->clickWhenReady(*c.answer);
        }
        EXPECT_EQ(test::await(std::move(running)), c.result);
        // After the answer, or without one, no further offer may be open: the second run on the
        // card does not ask again.
        EXPECT_FALSE(_app->shows(_app.l10n().preloadedCardLowSpaceTitle()));
        EXPECT_EQ(snackBars(), c.bars);
        EXPECT_EQ(requestsFor("/bundles/") - before, c.requests);
    }
    EXPECT_EQ(status(bible.id), BundleStatus::installed);
    EXPECT_TRUE(QFileInfo::exists(_card + u"/orvel_resources/content_bundles"_s));
}

TEST(ContentDownloadsOnAFullDisk, OfferTheCardOnceTheDiskFillsAndRunOnceMoreOnIt) {
    const QTemporaryDir top;
    ASSERT_TRUE(QDir(top.path()).mkdir(u"disk"_s));
    // The card folder that the child makes lies beside the disk and not on it, so filling the disk
    // takes no room from the card.
    test::runChildTestOnSmallDisk(u"ContentEngines.DISABLED_FillsTheDiskThenTakesTheCard"_s,
                                  fullDiskVariable, top.path(), top.path() + u"/disk"_s,
                                  fullDiskMegabytes);
}

// A move under way settles the root first: a card taken for a download meanwhile becomes the root
// once the move has ended, and the move's end does not undo it.
TEST_F(ContentEngines, ACardTakenDuringAMoveBecomesTheRootAfterIt) {
    ASSERT_TRUE(leaveRoomOnlyOnACard());
    const QString elsewhere = _app.profile.outsidePath(u"elsewhere"_s);
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const AppScope& app = _app.context();
    // Reads the root from the preferences at each call, so it shows a switch as soon as it is
    // saved.
    const auto activeRoot = [&] {
        return orvelResourceRootDirectory(app.preferences, app.folders);
    };
    // A write under way keeps the move waiting, and the switch with it.
    std::optional<ResourceRootWrite> writing = test::await(app.resourceStorage.beginRootWrite());
    app.resourceMigration.begin();
    const auto migration =
        app.appInfo.resourceStorage.makeMigration([] { return false; }, [](qint64, qint64) {});
    auto move = migration->run({.sourceContentRoot = root(),
                                .destContentRoot = elsewhere + u"/orvel_resources"_s,
                                .destParentPath = elsewhere,
                                .destKind = ResourceStorageKind::custom});
    auto download = _downloads->download(entry(u"ofxguide-eng-41"_s));
    _app->clickWhenReady(_app.l10n().preloadedCardLowSpaceConfirm());
    bool switchedDuringTheMove = false;
    // Releasing the write lets the move start. This has to come after the click, so that the card
    // is taken while the move is still waiting.
    writing.reset();
    EXPECT_TRUE(test::waitUntil([&] {
        // The |= keeps a hit from any poll. A switch seen once during the move fails the test,
        // even if the move's end later put its own root in place.
        switchedDuringTheMove |=
            app.resourceStorage.migrationRunning() && activeRoot().startsWith(_card);
        return move.isReady();
    }));
    EXPECT_FALSE(switchedDuringTheMove);
    EXPECT_EQ(test::await(std::move(move)).status, ResourceMigrationStatus::succeeded);
    app.resourceMigration.end();
    EXPECT_EQ(test::await(std::move(download)), DownloadResult::succeeded());
    // Both the move and the card set a root, and the card's is the one that lasts because it is
    // set second.
    EXPECT_EQ(activeRoot(), _card + u"/orvel_resources"_s);
    EXPECT_TRUE(
        QFile::exists(_card + u"/orvel_resources/content_bundles/ofxguide/eng/41/book.json"_s));
}

// The wipe has taken the root: a card offered then would become a root of content after it.
TEST_F(ContentEngines, OffersNoCardOnceTheWipeHasBegun) {
    ASSERT_TRUE(leaveRoomOnlyOnACard());
    ResourceStorageState& storage = _app.context().resourceStorage;
    storage.setWipeStarted();
    const QList<CatalogEntry> section = {entry(u"ofxguide-eng-41"_s), entry(u"ofxtn-eng-41"_s)};
    // Two ways into a download, a batch and a book's audio, since each could bring up the offer by
    // itself.
    auto batch = _downloads->downloadAll(section, u"s"_s, u"Mark"_s);
    auto single = _audio->downloadBookAudio(entry(u"ofxbible-eng-41"_s), true);
    // Polls rather than awaits: if an offer did open, nobody would answer it and an await would
    // hang.
    EXPECT_TRUE(test::waitUntil([&] { return batch.isReady() && single.isReady(); }));
    EXPECT_FALSE(_app->shows(_app.l10n().preloadedCardLowSpaceTitle()));
    EXPECT_FALSE(_app.context().preferences.containsKey(resourceRootPathKey.toString()));
    EXPECT_EQ(requestsFor("/bundles/"), 0);
    storage.clearWipeStarted();
}

TEST_F(ContentEngines, TheDownloadLinksLeaveNoCopyBehindOnceDelivered) {
    const QString target = _app.profile.outsidePath(u"links.html"_s);
    // The answer to the save dialog is laid out beforehand, as the dialog opens while the delivery
    // runs.
    _app.fileDialogs.saveTargets = {target};
    auto delivering =
        _transfers->deliverDownloadLinks({entry(u"ofxbible-eng-41"_s)}, false, u"John"_s);
    _app->clickWhenReady(_app.l10n().exportDestinationSaveButton());
    test::await(std::move(delivering));
    EXPECT_TRUE(readFile(target).contains(entry(u"ofxbible-eng-41"_s).url.toUtf8()));
    // Looks for HTML pages below the application's temporary folder, where a copy made on the way
    // to the chosen target would lie.
    const auto staged = [this] {
        return test::filesBelow(_app.profile.folders().orvelTempDirectory(), u"*.html"_s);
    };
    // The copy may go a little after the delivery has ended, so its removal is polled for. On
    // failure the message names what was left.
    EXPECT_TRUE(test::waitUntil([&] { return staged().isEmpty(); }))
        << staged().join(u' ').toStdString();
}

} // namespace
} // namespace orvel
