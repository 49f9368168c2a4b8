/*
 * Sends resource packs through export and import on temporary installs and checks what reaches the
 * content folder, the media cache and the ledger. A few tests export from one install and import
 * into another; the others write an archive by hand, with packJson and resourceJson making its
 * pack.json. An import gives nullopt when the whole pack is refused, and otherwise a result whose
 * counts may all be zero. The refusal tests therefore look at the nullopt and also at the folders
 * and the ledger, which must stay as they were.
 */
#include "platform/network/http_client.h"
#include "resource_pack_fixture.h"
#include "services/content/content_cache_manifest.h"
#include "services/content/content_cache_service.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content/packs/resource_pack_export.h"
#include "services/content/packs/resource_pack_import.h"
#include "services/content/packs/resource_pack_manifest.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/busy_pool.h"
#include "support/content/test_archive.h"
#include "support/json/zero_list.h"
#include "support/platform/folder_snapshot.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/hash.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace orvel {
namespace {

using test::ArchiveEntry;
using test::Install;
using test::manifestOf;
using test::paddedUrl;
using test::stepUrl;
using test::termUrl;

TEST(ResourcePack, CarriesBundlesAndTheirMediaToAnEmptyInstall) {
    Install sender;
    // Three documents name one media address each, and all three addresses are cached below, but
    // only two travel. The one in image_index.json is not picked up because that document goes
    // over the bound on values; the bundle itself is exported all the same.
    sender.install({{u"manifest.json"_s, manifestOf("Qv", 40)},
                    {u"book.json"_s, ("{\"steps\":[{\"audio\":\"" + stepUrl + "\"}]}").toUtf8()},
                    {u"key_terms.json"_s, ("{\"" + termUrl + "\":1}").toUtf8()},
                    // More values than any document from outside is read with.
                    {u"image_index.json"_s, ("{\"" + paddedUrl + "\":[").toUtf8() +
                                                test::zeroList(mostOutsideJsonValues) + "]}"},
                    {u"images/a.png"_s, "png"},
                    {u"lessons/manifest.json"_s, "nested"}});
    sender.install({{u"manifest.json"_s, manifestOf("qv", 41, R"(,"usageRestriction":"appOnly")")},
                    {u"book.json"_s, "{}"}});
    ASSERT_TRUE(sender.cacheStepAudio());
    const QString term = test::makeFile(sender.profile.outsidePath(u"t7.mp3"_s), "term audio");
    // Both addresses get the same bytes from the same file, so paddedUrl does not stay out of the
    // pack for want of a cached copy.
    ASSERT_TRUE(test::await(sender.cache.importLocalFile(termUrl, term)));
    ASSERT_TRUE(test::await(sender.cache.importLocalFile(paddedUrl, term)));

    ResourcePackExportService exporter(sender.bundles(), sender.cache, sender.profile.folders(),
                                       sender.clock);
    const auto entries = test::await(sender.bundles().listInstalledEntries(false));
    const auto exported = test::await(exporter.exportResources(entries, u"ab12 Tél resources"_s));
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->exportedCount, 1);
    EXPECT_EQ(exported->skippedAppOnlyCount, 1) << "the app-only guide stays behind";
    // Each space and the é became a hyphen, so "ab12 Tél resources" gives ab12-T-l-resources, with
    // the pack's extension added.
    EXPECT_TRUE(exported->path.endsWith(u"/ab12-T-l-resources.orvel"_s));

    ZipReader archive(exported->path);
    // The pack's manifest is the last entry, after the bundles and the media that it lists.
    EXPECT_EQ(archive.entries().last().name, u"pack.json"_s);
    const auto manifest =
        ResourcePackManifest::tryParse(archive.read(archive.entries().last(), 1 << 20));
    ASSERT_TRUE(manifest && manifest->isValidFormat());
    ASSERT_EQ(manifest->resources.size(), 1);
    const ResourcePackResource& resource = manifest->resources.first();
    // The id and the folder use the publisher in lower case, while the publisher field keeps the
    // spelling of the bundle's own manifest: qv-eng-40 beside Qv.
    EXPECT_EQ(resource.catalogId, u"qv-eng-40"_s);
    EXPECT_EQ(resource.publisher, u"Qv"_s);
    ASSERT_EQ(resource.media.size(), 2);
    EXPECT_EQ(resource.media[0].url, stepUrl);
    EXPECT_EQ(resource.media[0].checksum, sha256Hex(QByteArrayView("step audio")));
    EXPECT_TRUE(archive.find(u"bundles/qv/eng/40/images/a.png"_s));

    Install receiver;
    const auto imported = receiver.importPack(exported->path);
    ASSERT_TRUE(imported);
    EXPECT_EQ(*imported,
              (ResourcePackImportResult{.installedBundleCount = 1, .cachedMediaCount = 2}));
    EXPECT_EQ(receiver.ledger, (QList<std::pair<QString, QString>>{{u"qv-eng-40"_s, u"3"_s}}));
    const auto guide = receiver.bundles().getContentPath(u"qv"_s, u"eng"_s, 40);
    ASSERT_TRUE(guide);
    EXPECT_EQ(readFile(*guide + u"/manifest.json"_s), manifestOf("Qv", 40));
    // Only the manifest.json directly in the bundle's folder is taken as its manifest. This one
    // lies deeper and holds no JSON, and it arrives like any other file.
    EXPECT_EQ(readFile(*guide + u"/lessons/manifest.json"_s), "nested");
    EXPECT_EQ(readFile(*guide + u"/images/a.png"_s), "png");
    EXPECT_EQ(receiver.bundles().getContentPath(u"qv"_s, u"eng"_s, 41), std::nullopt);
    ASSERT_TRUE(receiver.cache.localPath(stepUrl));
    EXPECT_EQ(readFile(*receiver.cache.localPath(stepUrl)), "step audio");
    EXPECT_EQ(readFile(*receiver.cache.localPath(termUrl)), "term audio");
    EXPECT_TRUE(receiver.cache.entry(stepUrl)->pinned);
}

// A pack of gigabytes is hashed, written, read and extracted beside the pool that painting waits
// for.
TEST(ResourcePack, TravelsWhileTheSharedPoolIsBusy) {
    Install sender;
    sender.install({{u"manifest.json"_s, manifestOf("Qv", 40)},
                    {u"book.json"_s, ("{\"steps\":[{\"audio\":\"" + stepUrl + "\"}]}").toUtf8()}});
    ASSERT_TRUE(sender.cacheStepAudio());
    ResourcePackExportService exporter(sender.bundles(), sender.cache, sender.profile.folders(),
                                       sender.clock);
    const auto entries = test::await(sender.bundles().listInstalledEntries(false));
    std::optional<ResourcePackExportResult> exported;
    {
        // The pool stays occupied until this block ends, so the await has to finish within it. An
        // export that queued a step on the shared pool would wait for threads that are given back
        // only after the await.
        const test::BusyPool busy;
        exported = test::await(exporter.exportResources(entries, u"resources"_s));
    }
    ASSERT_TRUE(exported);

    // Up to the bundle's landing in its place; the media cache's own list is written after.
    Install receiver;
    // Built here instead of using the fixture's importPack, which waits and hands back the
    // finished result; the wait below has to hold the pool while the import is still under way.
    // The ledger has no callbacks, so this import must also work with nobody to record its
    // bundles.
    ResourcePackImportService service({.preferences = receiver.profile.preferences(),
                                       .folders = receiver.profile.folders(),
                                       .storage = receiver.storage,
                                       .cache = receiver.cache,
                                       .ledger = {}});
    const QString landed = receiver.profile.supportPath(u"content_bundles/qv/eng/40/book.json"_s);
    // The second function says when the pool has been held long enough: as soon as book.json is in
    // its final folder. Holding it until the import's end would also cover the writing of the
    // cache's list, which this test leaves out.
    const auto imported = test::awaitBesideBusyPool<std::optional<ResourcePackImportResult>>(
        [&] { return service.importPack(exported->path); },
        [&] { return QFileInfo::exists(landed); });
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->installedBundleCount, 1);
}

// The argument goes between the list's brackets as it is, so the caller puts the commas between
// resources, and an empty text gives an empty list. Tests also replace parts of the returned text
// to make manifests that must be refused.
QByteArray packJson(const QString& resources) {
    return (uR"({"format":"orvel-resource-pack","version":1,"createdAt":"x","resources":[)"_s +
            resources + u"]}"_s)
        .toUtf8();
}

// The number fills both %1, so book 3 gives the id qv-eng-3 and bookNumber 3. Publisher and media
// are filled in one arg call, which keeps a percent sign in the first from being taken as the
// place of the second. The id starts with qv-eng whatever the publisher is, and media is the
// inside of the list, without brackets.
QString resourceJson(const char* publisher, int book, const QString& media = {}) {
    return uR"({"catalogId":"qv-eng-%1","publisher":"%2","languageCode":"eng","bookNumber":%1,)"
           uR"("contentType":"study_guide","version":"2","media":[%3]})"_s.arg(book)
               .arg(QString::fromUtf8(publisher), media);
}

TEST(ResourcePack, TakesOnlyWhatLiesWhereThePackSays) {
    Install receiver;
    const QByteArray audio = "audio";
    // The checksum of a is given in upper case and must still match. The file for b has the same
    // bytes and the stated size, so the missing checksum is the one thing that counts against it.
    const QString media =
        uR"({"url":"https://m.example/a.mp3","file":"media/a.mp3","checksum":"%1","sizeBytes":5},)"
        uR"({"url":"https://m.example/b.mp3","file":"media/b.mp3","sizeBytes":5})"_s.arg(
            sha256Hex(QByteArrayView(audio)).toUpper());
    // Entries that do not fit are left out one by one and do not spoil the pack. The name with
    // backslashes is read as a path and ends up as notes/n.json, the one with dots climbs out of
    // its bundle, Qv differs from the folder qv that resource 2 stands for, and c:d.mp3 is listed
    // by no resource.
    const QString pack = test::writeArchive(
        receiver.profile.outsidePath(u"pack.orvel"_s),
        {{u"bundles/qv/eng/1/book.json"_s, "{}"},
         {u"bundles\\qv\\eng\\1\\notes\\n.json"_s, "n"},
         {u"bundles/qv/eng/1/../../../../escape.txt"_s, "out"},
         {u"bundles/qv/eng/1/manifest.json"_s, manifestOf("qv", 1)},
         {u"bundles/Qv/eng/2/manifest.json"_s, manifestOf("qv", 2)},
         {u"bundles/qv/eng/2/book.json"_s, "{}"},
         {u"media/a.mp3"_s, audio},
         {u"media/b.mp3"_s, audio},
         {u"media/c:d.mp3"_s, audio},
         {u"pack.json"_s, packJson(resourceJson("qv", 1, media) + u',' + resourceJson("qv", 2) +
                                   u',' + resourceJson("qv", 3))}});
    const auto imported = receiver.importPack(pack);
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->failedMediaCount, 1) << "b has no checksum";
    EXPECT_EQ(imported->cachedMediaCount, 1);
    EXPECT_EQ(imported->installedBundleCount, 1);
    EXPECT_TRUE(receiver.cache.isCached(u"https://m.example/a.mp3"_s));
    EXPECT_FALSE(receiver.cache.isCached(u"https://m.example/b.mp3"_s));
    const auto first = receiver.bundles().getContentPath(u"qv"_s, u"eng"_s, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(readFile(*first + u"/notes/n.json"_s), "n");
    // Four steps up from content_bundles/qv/eng/1 lead to the support folder, and three lead to
    // content_bundles. Neither place may have received the file.
    EXPECT_FALSE(QFile::exists(receiver.profile.supportPath(u"escape.txt"_s)));
    EXPECT_FALSE(QFile::exists(receiver.profile.supportPath(u"content_bundles/escape.txt"_s)));
    // Book 2 has no manifest under its own root, and book 3 no files: neither is installed.
    EXPECT_EQ(receiver.bundles().getContentPath(u"qv"_s, u"eng"_s, 2), std::nullopt);
    // The ledger takes an id with the version that the pack states for the resource, here the 2
    // that resourceJson writes. Books 2 and 3 are listed in the pack too, but they were not
    // installed and so are not recorded.
    EXPECT_EQ(receiver.ledger, (QList<std::pair<QString, QString>>{{u"qv-eng-1"_s, u"2"_s}}));
    EXPECT_TRUE(listFolder(receiver.profile.supportPath(u"content_bundles/qv/eng"_s)).size() == 1);

    // A bundle without its manifest is no bundle, and leaves no empty folders behind.
    Install other;
    // The manifest for book 5 lies in folder 4, which no resource names, so resource 5 has a file
    // but no manifest. The pack is still readable: the import gives a result, not nullopt, and
    // with nothing installed the ledger is not written even once.
    const QString headless =
        test::writeArchive(other.profile.outsidePath(u"headless.orvel"_s),
                           {{u"bundles/qv/eng/5/book.json"_s, "{}"},
                            {u"bundles/qv/eng/4/manifest.json"_s, manifestOf("qv", 5)},
                            {u"pack.json"_s, packJson(resourceJson("qv", 5))}});
    EXPECT_TRUE(other.importPack(headless));
    EXPECT_TRUE(listFolder(other.profile.supportPath(u"content_bundles"_s)).isEmpty());
    EXPECT_EQ(other.ledgerWrites, 0);
}

TEST(ResourcePack, AndAnInstallOfOneOfItsBundlesAtOnceLeaveOneWholeCopy) {
    Install receiver;
    QList<ArchiveEntry> pack{{u"bundles/qv/eng/5/manifest.json"_s, manifestOf("qv", 5)}};
    QList<ArchiveEntry> single{{u"manifest.json"_s, manifestOf("qv", 5, R"(,"source":"single")")}};
    // Each copy brings forty files of 20'000 bytes, 800'000 in all, under a subfolder of its own.
    // The name pack or single tells afterwards whose files are in place, and the manifests differ
    // by their source.
    for (int file = 0; file < 40; ++file) {
        pack.append({u"bundles/qv/eng/5/pack/%1.bin"_s.arg(file), QByteArray(20'000, 'p')});
        single.append({u"single/%1.bin"_s.arg(file), QByteArray(20'000, 's')});
    }
    pack.append({u"pack.json"_s, packJson(resourceJson("qv", 5))});
    ResourcePackImportService packs({.preferences = receiver.profile.preferences(),
                                     .folders = receiver.profile.folders(),
                                     .storage = receiver.storage,
                                     .cache = receiver.cache,
                                     .ledger = {}});
    // Neither import is awaited until both have been started. Awaiting this one first would make
    // them run one after the other, and the test would no longer show what happens when they meet
    // at content_bundles/qv/eng/5.
    auto fromPack =
        packs.importPack(test::writeArchive(receiver.profile.outsidePath(u"pack.orvel"_s), pack));
    auto alone = receiver.bundles().importContentBundle(
        test::writeArchive(receiver.profile.outsidePath(u"single.zip"_s), single));
    EXPECT_TRUE(test::await(std::move(fromPack)));
    EXPECT_TRUE(test::await(std::move(alone)));

    const QString guide = receiver.profile.supportPath(u"content_bundles/qv/eng/5"_s);
    QStringList names;
    for (const QFileInfo& entry : listFolder(guide)) {
        names.append(entry.fileName());
    }
    // The manifest and the files of one copy, all of them.
    ASSERT_EQ(names.size(), 2) << qPrintable(names.join(u' '));
    // Either copy may win, so the test does not expect a certain one. With the manifest taken from
    // the list, the name that remains is the winner's subfolder, which then decides the manifest
    // that has to lie beside it. Two subfolders, or one copy's files with the other's manifest,
    // would be a mixture.
    ASSERT_TRUE(names.removeOne(u"manifest.json"_s)) << qPrintable(names.join(u' '));
    const QString files = names.first();
    EXPECT_EQ(listFolder(guide + u'/' + files).size(), 40);
    EXPECT_EQ(readFile(guide + u"/manifest.json"_s),
              files == u"pack"_s ? manifestOf("qv", 5)
                                 : manifestOf("qv", 5, R"(,"source":"single")"));
    // Book 5 is the only thing under its language, so no half-made or replaced copy was left next
    // to it.
    EXPECT_EQ(listFolder(receiver.profile.supportPath(u"content_bundles/qv/eng"_s)).size(), 1);
}

TEST(ResourcePack, RecordsAllItsBundlesInOneWriteOfTheLedger) {
    // Each write is one of the whole ledger, and an announcement that the screens answer: one
    // for each of a pack's thousands of bundles held the window for minutes.
    Install receiver;
    QList<ArchiveEntry> entries;
    QStringList resources;
    // The numbers are out of order, and the ledger expected below has them as 3, 1, 2 too: bundles
    // are recorded in the order of the pack, not sorted. It also makes resources[1] the entry for
    // book 1.
    for (const int book : {3, 1, 2}) {
        entries.append({u"bundles/qv/eng/%1/manifest.json"_s.arg(book), manifestOf("qv", book)});
        resources.append(resourceJson("qv", book));
    }
    // Whatever the pack calls a bundle, it is recorded under the id of the folder that it fills.
    resources[1].replace(u"\"qv-eng-1\""_s, u"\"zz-eng-9\""_s);
    entries.append({u"pack.json"_s, packJson(resources.join(u','))});
    ASSERT_TRUE(receiver.importPack(
        test::writeArchive(receiver.profile.outsidePath(u"pack.orvel"_s), entries)));
    EXPECT_EQ(receiver.ledger,
              (QList<std::pair<QString, QString>>{
                  {u"qv-eng-3"_s, u"2"_s}, {u"qv-eng-1"_s, u"2"_s}, {u"qv-eng-2"_s, u"2"_s}}));
    EXPECT_EQ(receiver.ledgerWrites, 1);
}

TEST(ResourcePack, ListsItsMediaInTheCacheOnTheDiskBeforeItReportsThem) {
    Install receiver;
    const QByteArray audio = "audio";
    const QString media =
        uR"({"url":"https://m.example/a.mp3","file":"media/a.mp3","checksum":"%1","sizeBytes":5})"_s
            .arg(sha256Hex(QByteArrayView(audio)));
    // The pack has no files for book 1 itself. Its media are taken all the same, since they do not
    // depend on the bundle being installed.
    const QString pack = test::writeArchive(
        receiver.profile.outsidePath(u"pack.orvel"_s),
        {{u"media/a.mp3"_s, audio}, {u"pack.json"_s, packJson(resourceJson("qv", 1, media))}});
    const auto imported = receiver.importPack(pack);
    ASSERT_TRUE(imported);
    ASSERT_EQ(imported->cachedMediaCount, 1);
    // Read at once, as a start after a crash right now would read it.
    const auto listed = readContentCacheManifest(receiver.cache.cacheRoot() + u'/' +
                                                 contentCacheManifestName.toString());
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->contains(u"https://m.example/a.mp3"_s));
}

TEST(ResourcePack, SortsAPackOfThousandsOfResourcesWithoutHoldingTheWindow) {
    Install receiver;
    // A manifest of many thousands of resources, and thousands of files that none of them holds.
    constexpr int resourceCount = 20'000;
    constexpr int strayCount = 5'000;
    QStringList resources;
    // Each resource gets a language of its own, from l0 to l19999, so that they stand for 20'000
    // different folders. The stray files lie under zz, which none of the resources has as
    // publisher. Comparing each file with each resource would take 20'000 times 5'000, or a
    // hundred million, comparisons.
    for (int index = 0; index < resourceCount; ++index) {
        resources.append(resourceJson("qv", 1).replace(u"\"eng\""_s, u"\"l%1\""_s.arg(index)));
    }
    QList<ArchiveEntry> entries;
    for (int index = 0; index < strayCount; ++index) {
        entries.append({u"bundles/zz/x/%1/f.json"_s.arg(index), "{}"});
    }
    entries.append({u"pack.json"_s, packJson(resources.join(u','))});
    const QString pack = test::writeArchive(receiver.profile.outsidePath(u"big.orvel"_s), entries);

    test::WindowBeat beat;
    const auto imported = receiver.importPack(pack);
    // Stopped before the checks, so that the elapsed time and the pauses are those of the import
    // alone.
    beat.stop();
    ASSERT_TRUE(imported);
    // None of the listed resources has a file here, which is no reason to refuse the pack: the
    // result is there and says that nothing came in.
    EXPECT_TRUE(imported->broughtNothingIn());
    // The bound grows with the import, so it holds on slow machines too: in an import of 3'000 ms
    // no pause may reach 300 ms. It says nothing about slow work beside the window's thread, which
    // is what the fixed bound below is for.
    EXPECT_LT(beat.longestPause(), beat.elapsed() / 10) << "of " << beat.elapsed() << " ms";
    // Each file is looked up among the resources, not compared with every one of them.
    constexpr qint64 mostMilliseconds = 20'000;
    EXPECT_LT(beat.elapsed(), mostMilliseconds);
}

TEST(ResourcePack, RefusesWhatIsNoPackAndLeavesNoTrace) {
    Install receiver;
    // A pack with a higher format version is refused outright, not read as far as it is
    // understood.
    const QString newer = test::writeArchive(
        receiver.profile.outsidePath(u"newer.orvel"_s),
        {{u"pack.json"_s, packJson({}).replace("\"version\":1", "\"version\":2")}});
    EXPECT_FALSE(test::await(isResourcePack(newer)));
    EXPECT_EQ(receiver.importPack(newer), std::nullopt);
    // The third value makes the entry a symbolic link, with its content as the target. One such
    // entry is enough to refuse the pack, although the bundle around it is complete.
    const QString linked =
        test::writeArchive(receiver.profile.outsidePath(u"linked.orvel"_s),
                           {{u"bundles/qv/eng/1/manifest.json"_s, manifestOf("qv", 1)},
                            {u"bundles/qv/eng/1/link"_s, "/etc/passwd", true},
                            {u"pack.json"_s, packJson(resourceJson("qv", 1))}});
    EXPECT_FALSE(test::await(isResourcePack(linked)));
    EXPECT_EQ(receiver.importPack(linked), std::nullopt);
    // Here a is a file and also the folder of a/b, which cannot both exist on the disk. The first
    // look by isResourcePack does not notice this, so the import has to fail later and clear away
    // what it has unpacked by then.
    const QString broken =
        test::writeArchive(receiver.profile.outsidePath(u"broken.orvel"_s),
                           {{u"bundles/qv/eng/1/manifest.json"_s, manifestOf("qv", 1)},
                            {u"bundles/qv/eng/1/a"_s, "a"},
                            {u"bundles/qv/eng/1/a/b"_s, "b"},
                            {u"pack.json"_s, packJson(resourceJson("qv", 1))}});
    EXPECT_TRUE(test::await(isResourcePack(broken)));
    EXPECT_EQ(receiver.importPack(broken), std::nullopt);
    EXPECT_TRUE(receiver.ledger.isEmpty());
    EXPECT_TRUE(listFolder(receiver.profile.supportPath(u"content_bundles/qv/eng"_s)).isEmpty());
    // The temporary folder is checked as well as the content folder, because an import that fails
    // on the way must not leave its unpacked files there.
    EXPECT_TRUE(listFolder(receiver.profile.folders().orvelTempDirectory()).isEmpty());
}

TEST(ResourcePack, TakesNothingWhenABundlesManifestIsNotOneThatAnInstallTakes) {
    // The first manifest is still correct JSON, since blanks may follow the brace. There are
    // 5'242'880 of them, which is what makes it too large to read.
    const std::pair<const char*, QByteArray> manifests[] = {
        // Whether it is for use inside the application only is in a manifest too large to read:
        // taking it would let such a bundle in, and out again in the next pack.
        {"too large", manifestOf("qv", 2, R"(,"usageRestriction":"appOnly")")
                          .replace("{", "{" + QByteArray(5 * 1024 * 1024, ' '))},
        // Listed by what its manifest says, the bundle would be looked for, and removed, elsewhere.
        {"placed elsewhere", manifestOf("qv", 3)},
        {"of another publisher", manifestOf("other", 2)},
        {"no JSON", "{ broken"},
        {"wrongly typed", R"({"publisher":5,"languageCode":"eng","bookNumber":2})"},
    };
    for (const auto& [what, manifest] : manifests) {
        Install receiver;
        const QString pack = test::writeArchive(
            receiver.profile.outsidePath(u"odd.orvel"_s),
            {{u"bundles/qv/eng/1/manifest.json"_s, manifestOf("qv", 1)},
             {u"bundles/qv/eng/2/manifest.json"_s, manifest},
             {u"bundles/qv/eng/2/book.json"_s, "{}"},
             {u"pack.json"_s, packJson(resourceJson("qv", 1) + ',' + resourceJson("qv", 2))}});
        // The first look does not judge the manifests of the bundles, so it accepts each of these
        // packs; the import is where they are refused.
        EXPECT_TRUE(test::await(isResourcePack(pack))) << what;
        EXPECT_EQ(receiver.importPack(pack), std::nullopt) << what;
        EXPECT_TRUE(receiver.ledger.isEmpty()) << what;
        // Not even the publisher's folder may exist, so book 1 was not put in place before book 2
        // was found to be wrong.
        EXPECT_FALSE(QFileInfo::exists(receiver.profile.supportPath(u"content_bundles/qv"_s)))
            << what;
    }
}

// A bundle is listed by its manifest's trimmed publisher, so one installed under a folder with the
// blanks would be listed where nothing is, and a delete of it would remove nothing.
TEST(ResourcePack, TakesNoBundleWhosePublisherHasBlanksAround) {
    // With or without the app-only mark the answer must be the same: a refusal, and not a bundle
    // quietly let in or left out.
    for (const char* extra : {"", R"(,"usageRestriction":"appOnly")"}) {
        Install receiver;
        // The folder, the bundle's manifest and the resource all spell the publisher with the same
        // blanks. They agree with each other, so the blanks themselves are the reason for the
        // refusal.
        const QString pack = test::writeArchive(
            receiver.profile.outsidePath(u"blanks.orvel"_s),
            {{u"bundles/ qv /eng/2/manifest.json"_s, manifestOf(" qv ", 2, extra)},
             {u"bundles/ qv /eng/2/book.json"_s, "{}"},
             {u"pack.json"_s, packJson(resourceJson(" qv ", 2))}});
        EXPECT_EQ(receiver.importPack(pack), std::nullopt) << extra;
        EXPECT_TRUE(receiver.ledger.isEmpty()) << extra;
        EXPECT_TRUE(listFolder(receiver.profile.supportPath(u"content_bundles"_s)).isEmpty())
            << extra;
    }
}

// A name is any text that the layout takes as a folder, also one that a text template would read
// as a place to fill.
TEST(ResourcePack, CarriesABundleWhoseNamesHoldPercentSigns) {
    Install sender;
    // QString::arg fills the lowest place left in the text. A path made from "%1/%2/%3" by one arg
    // after another would become q%1v/%2/%3 with this publisher, and then qengv/%2/%3, which is
    // another folder.
    sender.install({{u"manifest.json"_s, manifestOf("Q%1v", 40)}, {u"book.json"_s, "{}"}});
    const auto exported = sender.exportInstalled();
    ASSERT_TRUE(exported && exported->exportedCount == 1);

    Install receiver;
    const auto imported = receiver.importPack(exported->path);
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->installedBundleCount, 1);
    EXPECT_EQ(readFile(receiver.profile.supportPath(u"content_bundles/q%1v/eng/40/book.json"_s)),
              "{}");
}

TEST(ResourcePack, ReadsOnlyBookNumbersThatNameABook) {
    // Numbers from -999 to 999 are taken and a fraction is cut off, so 7.9 is book 7. The empty
    // cases stand for a manifest that cannot be read at all: out of range on either side, or a
    // number written as text.
    const std::pair<const char*, std::optional<qint64>> cases[] = {{"7.9", 7},
                                                                   {"-2", -2},
                                                                   {"999", 999},
                                                                   {"1000", {}},
                                                                   {"-1000", {}},
                                                                   {"1e300", {}},
                                                                   {"18446744073709551615", {}},
                                                                   {"-9223372036854775808", {}},
                                                                   {"\"7\"", {}}};
    for (const auto& [book, expected] : cases) {
        const auto manifest = ResourcePackManifest::tryParse(packJson(
            uR"({"catalogId":"qv-eng-1","bookNumber":%1})"_s.arg(QLatin1StringView(book))));
        // The nullopt of an unreadable manifest is kept apart from a book number of 0, which
        // value(0) would give for a manifest that was read but lists no resource.
        EXPECT_EQ(manifest ? std::optional(manifest->resources.value(0).bookNumber) : std::nullopt,
                  expected)
            << book;
    }

    // A number that no book has puts nothing in a folder named after it.
    Install receiver;
    // This is 2^64 - 1, more than a qint64 holds. The bundle lies in a folder named
    // 9223372036854775807, the largest qint64, where a conversion that stops at the limit would
    // look for it.
    const QByteArray wrapped = "18446744073709551615";
    const QString pack = test::writeArchive(
        receiver.profile.outsidePath(u"wrapped.orvel"_s),
        {{u"bundles/qv/eng/9223372036854775807/manifest.json"_s, manifestOf("qv", 1)},
         {u"bundles/qv/eng/9223372036854775807/book.json"_s, "{}"},
         {u"pack.json"_s, packJson(resourceJson("qv", 1))
                              .replace("\"bookNumber\":1,", "\"bookNumber\":" + wrapped + ",")}});
    // The number is in pack.json itself, so the first look already says no, unlike with a wrong
    // manifest inside a bundle.
    EXPECT_FALSE(test::await(isResourcePack(pack)));
    EXPECT_EQ(receiver.importPack(pack), std::nullopt);
    EXPECT_TRUE(receiver.ledger.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(receiver.profile.supportPath(u"content_bundles/qv"_s)));
}

TEST(ResourcePack, NeitherImportsNorExportsThroughALinkInTheContentFolder) {
    Install receiver;
    const QString bundles = receiver.profile.supportPath(u"content_bundles"_s);
    const QString outside = receiver.profile.outsidePath(u"elsewhere"_s);
    const QString pack = test::writeArchive(
        receiver.profile.outsidePath(u"pack.orvel"_s),
        {{u"bundles/qv/eng/2/manifest.json"_s, manifestOf("qv", 2)},
         {u"bundles/qv/eng/2/book.json"_s, "{}"},
         {u"bundles/qv/eng/1/manifest.json"_s, manifestOf("qv", 1)},
         {u"bundles/qv/eng/1/book.json"_s, "{}"},
         {u"pack.json"_s, packJson(resourceJson("qv", 2) + u',' + resourceJson("qv", 1))}});
    // Each pair has the place of the link under content_bundles and the path that is then missing
    // behind it. For qv/eng and 1/ the file outside/1/book.json appears as
    // content_bundles/qv/eng/1/book.json, so book 1 seems to be installed at each level.
    const std::pair<QString, QString> levels[] = {
        {u"qv"_s, u"eng/1/"_s}, {u"qv/eng"_s, u"1/"_s}, {u"qv/eng/1"_s, {}}};
    for (const auto& [link, inside] : levels) {
        deleteTreeQuietly(bundles);
        deleteTreeQuietly(outside);
        test::makeFile(outside + u'/' + inside + u"manifest.json"_s, manifestOf("qv", 1));
        test::makeFile(outside + u'/' + inside + u"book.json"_s, "outside");
        // Only the folders above the link are made. QFile::link needs them, but it does not
        // replace something that already has the link's name.
        ensureFolder(QFileInfo(bundles + u'/' + link).path());
        ASSERT_TRUE(QFile::link(outside, bundles + u'/' + link));
        const auto before = test::folderSnapshot(outside);

        EXPECT_EQ(receiver.importPack(pack), std::nullopt) << qPrintable(link);
        EXPECT_EQ(test::folderSnapshot(outside), before) << qPrintable(link);
        // With the link at qv/eng/1 nothing stands in the way of book 2, which also comes first in
        // the pack. It must stay out all the same, so the links have to be found before the first
        // bundle is put in place.
        EXPECT_FALSE(QFile::exists(bundles + u"/qv/eng/2"_s)) << "nothing of the pack goes in";

        // What lies behind the link is no installed bundle, so it never leaves in a pack either.
        ResourcePackExportService exporter(receiver.bundles(), receiver.cache,
                                           receiver.profile.folders(), receiver.clock);
        // The entry is made by hand, so the exporter is asked for book 1 directly and does not
        // depend on what the list of installed bundles shows. With nothing else to export, there
        // is no pack and the answer is nullopt.
        CatalogEntry entry;
        entry.id = u"qv-eng-1"_s;
        entry.publisher = u"qv"_s;
        entry.languageCode = u"eng"_s;
        entry.bookNumber = 1;
        EXPECT_EQ(test::await(exporter.exportResources({entry}, u"x"_s)), std::nullopt);
    }
    EXPECT_TRUE(receiver.ledger.isEmpty());

    // The media of a pack go into the cache's folder, which must not lead out either.
    deleteTreeQuietly(bundles);
    deleteTreeQuietly(outside);
    test::makeFile(outside + u"/keep.txt"_s, "keep");
    // The cache folder has to go first, as a link cannot be made where a folder already exists.
    deleteTreeQuietly(receiver.profile.supportPath(u"content_cache"_s));
    ASSERT_TRUE(QFile::link(outside, receiver.profile.supportPath(u"content_cache"_s)));
    const QByteArray audio = "audio";
    const QString withMedia = test::writeArchive(
        receiver.profile.outsidePath(u"media.orvel"_s),
        {{u"bundles/qv/eng/1/manifest.json"_s, manifestOf("qv", 1)},
         {u"media/a.mp3"_s, audio},
         {u"pack.json"_s,
          packJson(resourceJson(
              "qv", 1,
              uR"({"url":"https://m.example/a.mp3","file":"media/a.mp3",)"
              uR"("checksum":"%1","sizeBytes":5})"_s.arg(sha256Hex(QByteArrayView(audio)))))}});
    const auto before = test::folderSnapshot(outside);
    // The way to the bundle's own folder is free here; the linked cache folder alone refuses the
    // whole pack, bundle included.
    EXPECT_EQ(receiver.importPack(withMedia), std::nullopt);
    EXPECT_EQ(test::folderSnapshot(outside), before);
    EXPECT_FALSE(QFile::exists(bundles + u"/qv"_s));
}

TEST(ResourcePack, RefusesAPackBeyondTheBoundsAtOnce) {
    Install receiver;
    const QString hugePack =
        test::writeArchive(receiver.profile.outsidePath(u"huge.orvel"_s),
                           {{u"bundles/qv/eng/1/manifest.json"_s, manifestOf("qv", 1)},
                            {u"bundles/qv/eng/1/a.bin"_s},
                            {u"media/b.bin"_s},
                            {u"pack.json"_s, packJson(resourceJson("qv", 1))}});
    // 3u << 30 is 3'221'225'472 bytes, which fits an unsigned 32-bit size but not a signed one.
    // The two entries were given no data and merely declare these sizes, 6 GiB together, one under
    // bundles and one under media. The refusal has to come from the declared sizes, before
    // anything is inflated.
    test::declareEntrySize(hugePack, u"bundles/qv/eng/1/a.bin"_s, 3u << 30);
    test::declareEntrySize(hugePack, u"media/b.bin"_s, 3u << 30);
    QList<ArchiveEntry> many{{u"bundles/qv/eng/1/manifest.json"_s, manifestOf("qv", 1)},
                             {u"pack.json"_s, packJson(resourceJson("qv", 1))}};
    // With the two entries above this makes 70'002. All of them lie in the folder of a listed
    // bundle and are given no data, so it is their number that refuses the pack.
    for (int index = 0; index < 70'000; ++index) {
        many.append({u"bundles/qv/eng/1/f/%1"_s.arg(index)});
    }
    const QString manyPack =
        test::writeArchive(receiver.profile.outsidePath(u"many.orvel"_s), many);

    // Inflating or listing every entry took half a minute. The refusal takes well under a second
    // in the optimised build; the bound leaves room for the sanitizers on shared cores.
    constexpr std::chrono::milliseconds refusalBound = std::chrono::seconds(10);
    for (const QString& pack : {hugePack, manyPack}) {
        QElapsedTimer clock;
        // One clock covers the first look and the import, so both together have to stay within the
        // bound.
        clock.start();
        EXPECT_FALSE(test::await(isResourcePack(pack)));
        EXPECT_EQ(receiver.importPack(pack), std::nullopt);
        EXPECT_LT(clock.elapsed(), refusalBound.count()) << qPrintable(pack);
        // The content folder itself is not made either, so the refusal comes before the import
        // prepares a place for the bundles.
        EXPECT_FALSE(QFile::exists(receiver.profile.supportPath(u"content_bundles"_s)));
    }
    EXPECT_TRUE(receiver.ledger.isEmpty());
}

TEST(ResourcePack, AnImportThatOutlivesItsInstallEndsQuietly) {
    test::TempProfile profile;
    const QByteArray audio = "audio";
    const QString media =
        uR"({"url":"https://m.example/a.mp3","file":"media/a.mp3","checksum":"%1","sizeBytes":5})"_s
            .arg(sha256Hex(QByteArrayView(audio)));
    const QString pack =
        test::writeArchive(profile.outsidePath(u"pack.orvel"_s),
                           {{u"bundles/qv/eng/1/book.json"_s, "{}"},
                            {u"bundles/qv/eng/1/manifest.json"_s, manifestOf("qv", 1)},
                            {u"media/a.mp3"_s, audio},
                            {u"pack.json"_s, packJson(resourceJson("qv", 1, media))}});
    SystemClock clock;
    HttpClient http;
    // Storage and cache are held by pointers so that they can be destroyed while the import runs.
    // The cache refers to the storage, and so it has to be the first of the two to go.
    auto storage = std::make_unique<ResourceStorageState>();
    auto cache = std::make_unique<ContentCacheService>(profile.preferences(), profile.folders(),
                                                       *storage, http, clock);
    test::await(cache->initialize());
    QStringList installed;
    // The service stays, as it does for the flow that imports with it, while the install goes.
    ResourcePackImportService service(
        {.preferences = profile.preferences(),
         .folders = profile.folders(),
         .storage = *storage,
         .cache = *cache,
         .ledger = {
             .ensureInitialized = {},
             .markInstalled = [&installed](const QList<std::pair<QString, QString>>& bundles) {
                 for (const auto& bundle : bundles) {
                     installed.append(bundle.first);
                 }
             }}});
    // The import has been started by the time the function destroys the cache and the storage. Its
    // future must then end as cancelled, with no result, and the checks below make sure that it
    // neither recorded the bundle nor left it in its folder.
    EXPECT_TRUE(test::endsCancelled(service.importPack(pack), [&] {
        cache.reset();
        storage.reset();
    }));
    EXPECT_TRUE(installed.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(profile.supportPath(u"content_bundles/qv/eng/1"_s)));
}

} // namespace
} // namespace orvel
