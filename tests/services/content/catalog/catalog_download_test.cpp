/*
 * Downloads bundles from a scripted HTTPS server into the profile's catalog_downloads folder and
 * checks the name, the resuming and the checksum of what arrives. Each test builds a CatalogEntry
 * by hand and passes it to downloadBundle(), which gives a path or nothing, with the reason in
 * lastDownloadError(). A cut transfer leaves a .part file, and the next call for the same address
 * asks for the rest with a range header. The server lambdas read local flags by reference, so a
 * test changes the server's behaviour between two calls.
 */
#include "catalog_service_fixture.h"
#include "models/content/catalog_rules.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content/resumable_download.h"
#include "support/content/test_archive.h"
#include "support/network/scripted_https_server.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/literals.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::CatalogServiceTest;
using test::ReceivedRequest;
using test::ScriptedHttpsServer;
using test::ScriptedResponse;

TEST_F(CatalogServiceTest, DownloadsABundleUnderItsOwnPlainName) {
    const QByteArray zip = "not really a zip";
    ScriptedHttpsServer files(
        [&zip](const ReceivedRequest&) { return ScriptedResponse{.body = zip}; });
    // The empty host leaves the catalogue itself unfetched. The download goes by the address in
    // the entry, so it needs no catalogue host.
    const auto catalog = makeCatalog(u""_s);
    CatalogEntry entry{.id = u"a"_s,
                       .sizeBytes = zip.size(),
                       .url = files.url(u"/bundles/guide%20one.zip"_s).toString(),
                       .checksum = sha256Hex(zip)};
    // An earlier version named the download by the last segment alone, and may have been cut
    // short in the middle of it: nothing resumes such a file now.
    const QStringList earlier = {root(u"catalog_downloads/guide one.zip"_s),
                                 root(u"catalog_downloads/guide one.zip.part"_s)};
    // Both leftovers must be gone after the download, though neither has the name that the new
    // file gets.
    for (const QString& left : earlier) {
        test::makeFile(left);
    }
    const auto path = test::await(catalog->downloadBundle(entry, {}));
    ASSERT_TRUE(path);
    EXPECT_EQ(QFileInfo(*path).absolutePath(), root(u"catalog_downloads"_s));
    // The %20 of the address is decoded to a blank. Something more stands between the dash and
    // .zip, which keeps apart addresses with the same last segment.
    EXPECT_TRUE(QFileInfo(*path).fileName().startsWith(u"guide one-"_s)) << path->toStdString();
    EXPECT_TRUE(path->endsWith(u".zip"_s)) << path->toStdString();
    EXPECT_EQ(catalog->lastDownloadError(), std::nullopt);
    for (const QString& left : earlier) {
        EXPECT_FALSE(QFileInfo::exists(left)) << left.toStdString();
    }

    // Decoded, the last segments are a path with backslashes, nothing, and two dots. None may
    // become a file name in the download folder.
    for (const QString& url :
         {files.url(u"/bundles/..%5C..%5Cpreferences.sqlite"_s).toString(),
          files.url(u"/bundles/"_s).toString(), files.url(u"/a/%2E%2E"_s).toString()}) {
        entry.url = url;
        EXPECT_EQ(test::await(catalog->downloadBundle(entry, {})), std::nullopt)
            << url.toStdString();
        EXPECT_EQ(catalog->lastDownloadError(), CatalogDownloadError::unknown);
    }
    // The one request is that of the good download, so the three bad addresses were refused before
    // anything was sent.
    EXPECT_EQ(files.requests().size(), 1);
}

TEST_F(CatalogServiceTest, ResumesACutBundleAndInstallsOnlyAWholeOne) {
    const QString zip = test::writeArchive(
        _profile.outsidePath(u"guide.zip"_s),
        {{u"manifest.json"_s, R"({"publisher": "pub", "languageCode": "eng", "bookNumber": 2,
                                 "version": "5"})"},
         {u"book.json"_s, QByteArray(200 * 1024, ' ') + "{}"}});
    const QByteArray bytes = readFile(zip);
    bool cut = true;
    ScriptedHttpsServer files([&](const ReceivedRequest& request) {
        const QByteArray range = request.header("range");
        // A resumed request says "bytes=1000-": dropping the first 6 characters and the last one
        // leaves 1000, the offset to send from. Without a range the body goes out whole with
        // status 200.
        const qint64 from = range.isEmpty() ? 0 : range.sliced(6).chopped(1).toLongLong();
        return ScriptedResponse{.status = range.isEmpty() ? 200 : 206,
                                .body = bytes.sliced(from),
                                .cutAfter =
                                    cut ? std::optional<qint64>(bytes.size() / 2) : std::nullopt};
    });
    CatalogEntry entry{.id = u"pub-eng-2"_s,
                       .publisher = u"pub"_s,
                       .languageCode = u"eng"_s,
                       .bookNumber = 2,
                       .version = u"5"_s,
                       .sizeBytes = bytes.size(),
                       .url = files.url(u"/guide.zip"_s).toString(),
                       .checksum = sha256Hex(bytes)};
    const auto catalog = makeCatalog(u""_s);
    // It shares the preferences, folders and storage state of the catalogue, so what it installs
    // is what statusOf() finds below.
    ContentBundleService bundles({.preferences = _profile.preferences(),
                                  .folders = _profile.folders(),
                                  .storage = _storage,
                                  .termsAccepted = [] { return false; }});
    // Worked out with the function under the rules for download names, so the test can look at the
    // .part file before any path has been returned.
    const QString destination =
        root(u"catalog_downloads/"_s + catalogDownloadFileName(entry.url).value());

    EXPECT_EQ(test::await(catalog->downloadBundle(entry, {})), std::nullopt);
    EXPECT_EQ(catalog->lastDownloadError(), CatalogDownloadError::network);
    // The half that arrived has to stay on disk, since its size is where the next request starts.
    EXPECT_EQ(QFileInfo(destination + u".part"_s).size(), bytes.size() / 2);

    // The server sends whole answers from here on; the same entry is asked for again.
    cut = false;
    const auto path = test::await(catalog->downloadBundle(entry, {}));
    // An empty result differs from any string, so this also guards the dereference of `path`
    // below.
    ASSERT_EQ(path, destination);
    EXPECT_EQ(files.requests().last().header("range"),
              "bytes=" + QByteArray::number(bytes.size() / 2) + "-");
    ASSERT_TRUE(test::await(bundles.importContentBundle(*path)));
    // The ledger takes the version of the entry, so the installed version equals the offered one
    // and no update shows.
    catalog->markInstalled(entry.id, entry.version);
    EXPECT_EQ(catalog->statusOf(entry), BundleStatus::installed);

    // A file that is not what the catalogue names is never handed on.
    QFile::remove(destination);
    // The server still sends the whole bundle, but its hash no longer matches the entry. The .part
    // file must go as well, or the next try would build on the wrong bytes.
    entry.checksum = sha256Hex(QByteArray("another"));
    EXPECT_EQ(test::await(catalog->downloadBundle(entry, {})), std::nullopt);
    EXPECT_EQ(catalog->lastDownloadError(), CatalogDownloadError::corrupt);
    EXPECT_FALSE(QFile::exists(destination));
    EXPECT_FALSE(QFile::exists(destination + u".part"_s));
}

TEST_F(CatalogServiceTest, NeverContinuesTheCutDownloadOfAnotherAddressThatEndsAlike) {
    // Of one size, so that only their bytes tell them apart.
    const QHash<QByteArray, QByteArray> bodies{{"/a/bundle.zip", QByteArray(4096, 'a')},
                                               {"/b/bundle.zip", QByteArray(4096, 'b')}};
    bool cut = true;
    ScriptedHttpsServer files([&](const ReceivedRequest& request) {
        const QByteArray body = bodies.value(request.path);
        const QByteArray range = request.header("range");
        const qint64 from = range.isEmpty() ? 0 : range.sliced(6).chopped(1).toLongLong();
        // The cut applies to the first address alone, so the second arrives whole even while the
        // flag is set.
        return ScriptedResponse{.status = range.isEmpty() ? 200 : 206,
                                .body = body.sliced(from),
                                .cutAfter = cut && request.path == "/a/bundle.zip"
                                                ? std::optional<qint64>(1000)
                                                : std::nullopt};
    });
    const auto catalog = makeCatalog(u""_s);
    const auto entryOf = [&](const QByteArray& path) {
        return CatalogEntry{.id = QString::fromUtf8(path),
                            .sizeBytes = 4096,
                            .url = files.url(QString::fromUtf8(path)).toString(),
                            .checksum = sha256Hex(bodies.value(path))};
    };
    // Leaves 1000 bytes of 'a' in a .part file, with a last segment and size that the next entry
    // shares.
    EXPECT_EQ(test::await(catalog->downloadBundle(entryOf("/a/bundle.zip"), {})), std::nullopt);

    const auto other = test::await(catalog->downloadBundle(entryOf("/b/bundle.zip"), {}));
    ASSERT_TRUE(other) << "it went on from the other's bytes";
    // No range was asked for. Had the two shared a .part file, the result would be 1000 bytes of
    // 'a' followed by 3096 of 'b'.
    EXPECT_EQ(files.requests().last().header("range"), "");
    EXPECT_EQ(readFile(*other), bodies.value("/b/bundle.zip"));

    cut = false;
    const auto resumed = test::await(catalog->downloadBundle(entryOf("/a/bundle.zip"), {}));
    ASSERT_TRUE(resumed);
    // The first download's 1000 bytes outlived the complete download of the other address, and the
    // remaining 3096 are fetched.
    EXPECT_EQ(files.requests().last().header("range"), "bytes=1000-");
    EXPECT_EQ(readFile(*resumed), bodies.value("/a/bundle.zip"));
    EXPECT_NE(*resumed, *other);
}

} // namespace
} // namespace orvel
