/*
 * Exports the installed bundles of a test install, together with the media copies that their files
 * name, and reads the written archive back. The tests pin down what a pack holds, what it leaves
 * out, when the export must throw instead of leaving a pack, and that gathering does not hold up
 * the window. A test first installs a bundle, then fills the cache or tampers with the installed
 * files, and exports last. The label test at the end needs no install and checks the builders of
 * labels and file names alone.
 */
#include "resource_pack_fixture.h"
#include "services/content/content_cache_service.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content/packs/resource_pack_export.h"
#include "services/content/packs/resource_pack_manifest.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::Install;
using test::manifestOf;
using test::stepUrl;

TEST(ResourcePack, LeavesOutAMediaCopyReachedThroughALink) {
    Install sender;
    sender.install({{u"manifest.json"_s, manifestOf("qv", 40)},
                    {u"book.json"_s, ("{\"steps\":[\"" + stepUrl + "\"]}").toUtf8()}});
    ASSERT_TRUE(sender.cacheStepAudio());
    // Taken while the copy is still a plain file, since both links below are derived from this
    // path.
    const QString copy = *sender.cache.localPath(stepUrl);
    const QString secret = test::makeFile(sender.profile.outsidePath(u"secret.mp3"_s), "secret");
    const QString kindFolder = QFileInfo(copy).path();
    const QString elsewhere = sender.profile.outsidePath(u"elsewhere"_s);
    ensureFolder(elsewhere);
    // The folder outside gets a file with the copy's own name, so that the path through the linked
    // folder still leads to a readable file. Without it, the media could be missing from the pack
    // merely because nothing was found there.
    ASSERT_TRUE(QFile::copy(secret, elsewhere + u'/' + QFileInfo(copy).fileName()));
    // The copy itself, or the folder of its kind, leads out of the resource root.
    const std::pair<QString, QString> links[] = {{copy, secret}, {kindFolder, elsewhere}};
    // The file comes first and its folder second: the second round clears the whole folder and
    // puts a link in its place.
    for (const auto& [link, target] : links) {
        // QFile::link does not overwrite, so whatever stands at the path has to go first.
        deleteTreeQuietly(link);
        ASSERT_TRUE(QFile::link(target, link));
        const auto exported = sender.exportInstalled();
        ASSERT_TRUE(exported) << qPrintable(link);
        EXPECT_EQ(exported->exportedCount, 1) << "the bundle still goes";
        ZipReader archive(exported->path);
        for (const ZipEntry& entry : archive.entries()) {
            EXPECT_FALSE(entry.name.startsWith(u"media/"_s)) << qPrintable(entry.name);
        }
        // The pack's manifest is read from the last entry of the archive.
        const auto manifest =
            ResourcePackManifest::tryParse(archive.read(archive.entries().last(), 1 << 20));
        ASSERT_TRUE(manifest);
        // value(0) gives a default resource for an empty list, so it is the count checked above
        // that shows the bundle was exported.
        EXPECT_TRUE(manifest->resources.value(0).media.isEmpty()) << qPrintable(link);
        deleteFileQuietly(link);
    }
}

// Opening a pipe for reading blocks until some process opens it for writing, and none does here.
// An export that opened one of these would hang instead of failing.
TEST(ResourcePack, ExportsPastAPipeInAFilesPlace) {
    Install sender;
    sender.install({{u"manifest.json"_s, manifestOf("qv", 40)}});
    // The pipes go straight into the installed folder, after the install.
    const auto folder = sender.bundles().getContentPath(u"qv"_s, u"eng"_s, 40);
    ASSERT_TRUE(folder);
    for (const QString& name : {u"/book.json"_s, u"/key_terms.json"_s}) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(*folder + name).constData(), 0600), 0);
    }
    const auto exported = sender.exportInstalled();
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->exportedCount, 1);
}

TEST(ResourcePack, WritesNoPackThatNoInstallWouldTakeIn) {
    // Beyond the bounds of an import the pack would fail only on the other device.
    const std::function<void(const QString&)> beyond[] = {
        [](const QString& folder) {
            // This one file already fills the whole byte limit, so the bundle's manifest takes the
            // total past it.
            QFile large(folder + u"/video.mp4"_s);
            ASSERT_TRUE(large.open(QIODevice::WriteOnly));
            // Sparse: it takes no room on the disk.
            ASSERT_TRUE(large.resize(outsideArchiveBounds.maxTotalBytes));
        },
        [](const QString& folder) {
            ensureFolder(folder + u"/f"_s);
            // With as many empty files as entries are allowed, the manifest that is already in the
            // folder makes at least one too many.
            for (qsizetype index = 0; index < outsideArchiveBounds.maxEntries; ++index) {
                QFile(u"%1/f/%2"_s.arg(folder).arg(index)).open(QIODevice::WriteOnly);
            }
        },
    };
    // Each filler gets an install of its own, so that one bound is crossed without the other's
    // files in the way.
    for (const auto& fill : beyond) {
        Install sender;
        sender.install({{u"manifest.json"_s, manifestOf("qv", 40)}});
        const auto folder = sender.bundles().getContentPath(u"qv"_s, u"eng"_s, 40);
        ASSERT_TRUE(folder);
        fill(*folder);
        EXPECT_THROW((void)sender.exportInstalled(), ArchiveBoundsError);
        const QString exports =
            sender.profile.folders().orvelTempDirectory() + u"/orvel_resource_pack_export"_s;
        // Searches at any depth below the export folder, so the check does not depend on how
        // exports name their subfolders.
        QDirIterator packs(exports, {u"*.orvel"_s}, QDir::Files, QDirIterator::Subdirectories);
        EXPECT_FALSE(packs.hasNext()) << "no partial pack is left";
    }
}

TEST(ResourcePack, GathersThousandsOfMediaFilesWithoutHoldingTheWindow) {
    Install sender;
    test::await(sender.cache.initialize());
    // Thousands of addresses that every guide of a book names, of which the cache holds some that
    // a cleaning of the disk took away since.
    constexpr int mediaCount = 3'000;
    constexpr int keptCount = 50;
    QStringList urls;
    const QString audio = test::makeFile(sender.profile.outsidePath(u"a.mp3"_s), "audio");
    for (int index = 0; index < mediaCount; ++index) {
        urls.append(u"https://m.example/%1.mp3"_s.arg(index));
        ASSERT_TRUE(test::await(sender.cache.importLocalFile(urls.last(), audio)));
        // Deletes the file behind the cache's back. The first 50 addresses keep theirs and the
        // other 2,950 lose it.
        if (index >= keptCount) {
            QFile::remove(*sender.cache.localPath(urls.last()));
        }
    }
    // The separator closes one string and opens the next, so addresses a and b give
    // {"steps":["a","b"]}.
    const QByteArray book = "{\"steps\":[\"" + urls.join(u"\",\""_s).toUtf8() + "\"]}";
    for (const int bookNumber : {40, 41, 42}) {
        sender.install(
            {{u"manifest.json"_s, manifestOf("qv", bookNumber)}, {u"book.json"_s, book}});
    }
    ResourcePackExportService exporter(sender.bundles(), sender.cache, sender.profile.folders(),
                                       sender.clock);
    const auto entries = test::await(sender.bundles().listInstalledEntries(false));

    // The best of three: a gathering on the window holds it each time, a busy machine now and then.
    qint64 pause = 0, took = 0;
    // Tries again only while the longest pause is a tenth of the run or more, and at most three
    // times. A run of 950 ms passes with a pause of up to 94 ms, as the division drops the
    // remainder.
    for (int attempt = 0; attempt < 3 && (attempt == 0 || pause >= took / 10); ++attempt) {
        test::WindowBeat beat;
        const auto exported = test::await(exporter.exportResources(entries, u"resources"_s));
        beat.stop();
        ASSERT_TRUE(exported);
        EXPECT_EQ(exported->exportedCount, 3);
        // Makes 57: a manifest and a book for each of three bundles, 50 media files stored once
        // although all three guides name them, and the pack's own manifest.
        EXPECT_EQ(ZipReader(exported->path).entries().size(), 3 * 2 + keptCount + 1);
        pause = beat.longestPause();
        took = beat.elapsed();
    }
    EXPECT_LT(pause, took / 10) << "of " << took << " ms";
}

TEST(ResourcePack, AnExportThatOutlivesItsCacheEndsQuietly) {
    Install sender;
    sender.install({{u"manifest.json"_s, manifestOf("qv", 40)},
                    {u"book.json"_s, ("{\"steps\":[{\"audio\":\"" + stepUrl + "\"}]}").toUtf8()}});
    const auto entries = test::await(sender.bundles().listInstalledEntries(false));
    // The service stays, as the flow that exports keeps it, while the application's cache goes.
    auto cache = std::make_unique<ContentCacheService>(sender.profile.preferences(),
                                                       sender.profile.folders(), sender.storage,
                                                       sender.http, sender.clock);
    // This cache is separate from the sender's, so it can be destroyed while the bundles, profile
    // and clock stay alive.
    test::await(cache->initialize());
    ResourcePackExportService exporter(sender.bundles(), *cache, sender.profile.folders(),
                                       sender.clock);
    // Arguments are evaluated before the call, so the export has been requested by the time the
    // callback can destroy the cache.
    EXPECT_TRUE(test::endsCancelled(exporter.exportResources(entries, u"resources"_s),
                                    [&] { cache.reset(); }));
}

TEST(ResourcePackLabel, NamesTheFileSafely) {
    const Timestamp time = Timestamp::fromMilliseconds(1'700'000'000'123, Timestamp::Zone::utc);
    // The third argument leads, the name is trimmed, and the time loses its colons and its 123
    // milliseconds.
    EXPECT_EQ(buildResourcePackLabel(time, u" English "_s, u"ab12"_s),
              u"ab12-English-resources-2023-11-14T221320Z"_s);
    // A blank name and an empty third argument drop out together with their hyphens.
    EXPECT_EQ(buildResourcePackLabel(time, u" "_s, {}), u"resources-2023-11-14T221320Z"_s);
    // A letter outside ASCII becomes a hyphen, a run of hyphens shrinks to one, and hyphens at
    // either end go, while dots and underscores stay. A label with nothing left falls back to
    // "resources".
    const std::pair<QString, QString> names[] = {{u"ab12-Français"_s, u"ab12-Fran-ais.orvel"_s},
                                                 {u" ** // "_s, u"resources.orvel"_s},
                                                 {u"-a--b_c.d-"_s, u"a-b_c.d.orvel"_s}};
    for (const auto& [label, name] : names) {
        EXPECT_EQ(buildResourcePackExportName(label), name);
    }
}

} // namespace
} // namespace orvel
