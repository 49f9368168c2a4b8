/*
 * Gathers installed bundles and their cached media into one archive with a manifest that lists
 * them. `exportResources` takes the entries one after another; for each, `packBundle` scans the
 * folder on a worker and adds its files, then `packMedia` adds the cached copies of the addresses
 * found. They share one `PackWriting`, which carries the archive, the media already in it and the
 * running byte count. `finishPack` must come last, since the manifest names what was packed and
 * the size check needs the final totals.
 */
#include "services/content/packs/resource_pack_export.h"

#include "platform/folders/app_folders.h"
#include "services/content/content_cache_service.h"
#include "services/content/install/content_bundle_layout.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content/packs/resource_pack_manifest.h"
#include "services/system/handoff_staging.h"
#include "utils/async.h"
#include "utils/checksum.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/remote_url.h"
#include "utils/text.h"
#include "utils/zip/zip_reader.h"
#include "utils/zip/zip_writer.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>

namespace orvel {
namespace {

/// book.json of a whole Bible runs to megabytes, but not to this.
constexpr qint64 maxIndexBytes = 256 * 1024 * 1024;
// Looked for in this order at the top of the bundle's folder; one that is missing or does not
// parse adds no addresses.
constexpr std::array mediaIndexFiles{u"book.json", u"key_terms.json", u"image_index.json",
                                     u"video_index.json"};

// Walks the whole value and tries object keys as well as strings, so an index may use an address
// as a key. For {"k": ["x", "y"]} the texts k, x and y are tried in that order. `seen` holds the
// normalized form, so two spellings that normalize alike count once.
void collectUrls(const Json& json, QStringList& urls, QSet<QString>& seen) {
    const auto take = [&](const std::string& text) {
        if (auto url = normalizedRemoteHttpUrl(QString::fromStdString(text));
            url && !seen.contains(*url)) {
            seen.insert(*url);
            urls.append(*url);
        }
    };
    if (json.is_string()) {
        take(json.get<std::string>());
    } else if (json.is_object()) {
        for (const auto& [key, value] : json.items()) {
            take(key);
            collectUrls(value, urls, seen);
        }
    } else if (json.is_array()) {
        for (const Json& item : json) {
            collectUrls(item, urls, seen);
        }
    }
}

/// Every http(s) address that the bundle's index files name, in first-found order.
QStringList bundleMediaUrls(const QString& folder) {
    QStringList urls;
    QSet<QString> seen;
    for (const QStringView name : mediaIndexFiles) {
        const auto bytes = tryReadFile(QDir(folder).filePath(name.toString()), maxIndexBytes);
        // Downloaded or imported: within its bytes, it may still ask for gigabytes of values.
        if (const auto json = bytes ? tryParseJson(QByteArrayView(*bytes), mostOutsideJsonValues)
                                    : std::nullopt) {
            collectUrls(*json, urls, seen);
        }
    }
    return urls;
}

/// How many of a bundle's addresses the cache is asked for in one turn of the event loop.
constexpr qsizetype urlsPerTurn = 256;

/// A cached copy of an address that a bundle names.
struct MediaFile {
    QString url;
    QString path;
    qint64 sizeBytes = 0;
};

/// Those of the copies that are files on the disk below the resource root `root`, with their
/// sizes. A copy reached through a link may be any file of the computer, which a pack would hand
/// to others. Blocks.
QList<MediaFile> presentFiles(const QString& root, const QList<MediaFile>& cached) {
    QList<MediaFile> present;
    for (const MediaFile& media : cached) {
        // `isFile()` follows links, so it alone would accept a link to a file; the second test
        // turns that away.
        if (const QFileInfo file(media.path); file.isFile() && !linkOnTheWay(root, media.path)) {
            present.append({.url = media.url, .path = media.path, .sizeBytes = file.size()});
        }
    }
    return present;
}

/// The files below the folder, relative to it, not following links. Throws `FileError`.
QStringList bundleFiles(const QString& folder) {
    // An iterator over a missing folder just finds nothing, and the bundle would pass for an empty
    // one.
    if (!QFileInfo(folder).isDir()) {
        throw FileError(folder, u"The bundle's folder cannot be listed"_s);
    }
    QStringList files;
    QDirIterator found(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (found.hasNext()) {
        files.append(QDir(folder).relativeFilePath(found.next()));
    }
    return files;
}

// Reads the installed bundle's own mark, which counts even when the catalog entry does not carry
// one.
bool folderManifestIsAppOnly(const QString& folder) {
    const auto bytes = tryReadFile(folder + u"/manifest.json"_s, maxContentBundleManifestBytes);
    const auto json = bytes ? tryParseJson(QByteArrayView(*bytes)) : std::nullopt;
    return json && json->is_object() && manifestMarksAppOnly(*json);
}

// What the worker learns of a bundle. With `appOnly` set the rest stays empty; `files` are
// relative to the bundle's folder.
struct BundleContent {
    bool appOnly = false;
    QStringList files;
    qint64 bytes = 0;
    QStringList urls;
};

qint64 sizeOfFiles(const QString& folder, const QStringList& files) {
    qint64 bytes = 0;
    for (const QString& file : files) {
        bytes += QFileInfo(QDir(folder).filePath(file)).size();
    }
    return bytes;
}

/// A pack that no install would take in is no pack to hand over: it would fail only on the other
/// device, after it was carried there.
void requireImportableSize(const ZipWriter& writer, qint64 bytes) {
    // The import opens a pack with these same bounds. Exactly the limit still passes, and the
    // bytes are those of the files before compression.
    if (writer.entryCount() > outsideArchiveBounds.maxEntries ||
        bytes > outsideArchiveBounds.maxTotalBytes) {
        throw ArchiveBoundsError("The pack would hold more than an install takes in");
    }
}

} // namespace

// The parts are trimmed and joined with dashes: a blank fingerprint with the language " Dutch "
// gives a label that begins "Dutch-resources-". The time has no colons, which the export name
// would turn into dashes.
QString buildResourcePackLabel(Timestamp time, const QString& languageName,
                               const QString& fingerprint) {
    const QString when = time.toUtc().toDateTime().toUTC().toString(u"yyyy-MM-dd'T'HHmmss'Z'"_s);
    QStringList parts;
    for (const QString& part : {fingerprint, languageName, u"resources"_s, when}) {
        if (!trim(part).isEmpty()) {
            parts.append(trim(part));
        }
    }
    return parts.join(u'-');
}

QString buildResourcePackExportName(const QString& label) {
    static const QRegularExpression unsafe(u"[^A-Za-z0-9._-]+"_s);
    static const QRegularExpression dashes(u"-+"_s);
    QString name = trim(label);
    // Dashes are merged second, because the first step makes new ones: "a - b" becomes "a---b",
    // then "a-b".
    name.replace(unsafe, u"-"_s).replace(dashes, u"-"_s);
    while (name.startsWith(u'-')) {
        name.remove(0, 1);
    }
    while (name.endsWith(u'-')) {
        name.chop(1);
    }
    return (name.isEmpty() ? u"resources"_s : name) + resourcePackSuffix;
}

ResourcePackExportService::ResourcePackExportService(ContentBundleService& bundles,
                                                     ContentCacheService& cache,
                                                     const AppFolders& folders, const Clock& clock)
    : _bundles(bundles), _cache(cache), _folders(folders), _clock(clock) {}

QCoro::Task<std::optional<ResourcePackResource>>
ResourcePackExportService::packBundle(CatalogEntry entry, QString folder,
                                      std::shared_ptr<PackWriting> pack) {
    // The cache is the application's, which may go while the pack is written.
    const BundleContent content = co_await guarded(&_cache, offThreadInBackground([folder] {
        if (folderManifestIsAppOnly(folder)) {
            return BundleContent{.appOnly = true, .files = {}, .bytes = 0, .urls = {}};
        }
        QStringList files = bundleFiles(folder);
        // Summed before the list is moved from below.
        const qint64 bytes = sizeOfFiles(folder, files);
        return BundleContent{.appOnly = false,
                             .files = std::move(files),
                             .bytes = bytes,
                             .urls = bundleMediaUrls(folder)};
    }));
    if (content.appOnly) {
        co_return std::nullopt;
    }
    // The import compares this root with the one it builds from the bundle's own manifest, and
    // refuses the pack when they differ.
    const QString root =
        resourcePackBundleRoot(entry.publisher, entry.languageCode, entry.bookNumber);
    for (const QString& file : content.files) {
        pack->writer.addFile(root + u'/' + file, QDir(folder).filePath(file));
    }
    pack->bytes += content.bytes;
    // The media are awaited inside the record, so they enter the archive after the bundle's files.
    // `pack` is given away here and must not be used afterwards.
    co_return ResourcePackResource{
        .catalogId = entry.id,
        .publisher = entry.publisher,
        .languageCode = entry.languageCode,
        .bookNumber = entry.bookNumber,
        .contentType = codeOf(entry.contentType),
        .version = entry.version,
        .media = co_await guarded(&_cache, packMedia(content.urls, std::move(pack)))};
}

QCoro::Task<QList<ResourcePackMedia>>
ResourcePackExportService::packMedia(QStringList urls, std::shared_ptr<PackWriting> pack) {
    // A bundle may name thousands of files: the cache is asked for them a few at a time, and the
    // disk only on a worker, so that the window keeps its frames.
    QList<MediaFile> cached;
    for (qsizetype index = 0; index < urls.size(); ++index) {
        // Pauses between batches only: 600 addresses pause before the indexes 256 and 512.
        if (index > 0 && index % urlsPerTurn == 0) {
            co_await guarded(&_cache, delay(std::chrono::milliseconds::zero()));
        }
        const QString& url = urls[index];
        if (const auto entry = _cache.entry(url)) {
            cached.append({.url = url, .path = entry->localPath});
        }
    }
    const QList<MediaFile> present = co_await guarded(
        &_cache, offThreadInBackground([resourceRoot = QFileInfo(_cache.cacheRoot()).path(),
                                        cached] { return presentFiles(resourceRoot, cached); }));
    QList<ResourcePackMedia> named;
    for (const MediaFile& media : present) {
        // A file that several bundles name goes in, and is hashed, once.
        const QString name = u"media/"_s + QFileInfo(media.path).fileName();
        // Bundles are packed one at a time, so no other call can add the same name while the
        // checksum is awaited.
        if (!pack->media.contains(name)) {
            const auto checksum = co_await guarded(
                &_cache,
                offThreadInBackground([path = media.path] { return sha256OfFileBlocking(path); }));
            if (!checksum) {
                // A copy that was absent earlier is merely left out, but one that was found and
                // then cannot be read fails the whole export.
                throw FileError(media.path, u"The media file cannot be read"_s);
            }
            pack->writer.addFile(name, media.path);
            pack->media.insert(name, {*checksum, media.sizeBytes});
            pack->bytes += media.sizeBytes;
        }
        // The reference into the hash lasts only until the next insert, so it is used up within
        // this round. Every address gets its own record, even when several share one file.
        const auto& [checksum, size] = pack->media[name];
        named.append({.url = media.url, .file = name, .checksum = checksum, .sizeBytes = size});
    }
    co_return named;
}

QCoro::Task<> ResourcePackExportService::finishPack(QByteArray manifest,
                                                    std::shared_ptr<PackWriting> pack) {
    // Added before the check so that the manifest counts as an entry too; its size is added by
    // hand, as `bytes` covers only the files.
    pack->writer.addBytes(resourcePackManifestName.toString(), manifest);
    requireImportableSize(pack->writer, pack->bytes + manifest.size());
    co_await offThreadInBackground([pack] { pack->writer.finish(); });
}

QCoro::Task<std::optional<ResourcePackExportResult>>
ResourcePackExportService::exportResources(QList<CatalogEntry> entries, QString label) {
    if (!_cache.isInitialized()) {
        co_await guarded(this, &_cache, _cache.initialize());
    }
    const QString folder = co_await guarded(
        this, &_cache,
        allocateRetainedStagingDirectory(
            _folders.orvelTempDirectory() + u"/orvel_resource_pack_export"_s, _clock));
    const QString packPath = QDir(folder).filePath(buildResourcePackExportName(label));
    auto pack = std::make_shared<PackWriting>(packPath);

    ResourcePackManifest manifest{.format = resourcePackFormat.toString(),
                                  .version = resourcePackVersion,
                                  .createdAt = _clock.now().toLocal().toIso8601(),
                                  .appVersion = {},
                                  .resources = {}};
    int skipped = 0;
    std::exception_ptr failure;
    try {
        for (const CatalogEntry& entry : entries) {
            if (entry.isAppOnly()) {
                ++skipped;
                continue;
            }
            const auto bundle =
                _bundles.getContentPath(entry.publisher, entry.languageCode, entry.bookNumber);
            // An entry that is not installed counts neither as exported nor as skipped. Of three
            // entries, one app-only, one not installed and one packed, the result says 1 exported
            // and 1 skipped.
            if (!bundle) {
                continue;
            }
            auto resource = co_await guarded(this, &_cache, packBundle(entry, *bundle, pack));
            if (!resource) {
                ++skipped;
                continue;
            }
            manifest.resources.append(std::move(*resource));
        }
        if (!manifest.resources.isEmpty()) {
            co_await finishPack(QByteArray::fromStdString(manifest.toJson().dump()), pack);
        }
    } catch (...) {
        // A handler cannot `co_await`, so the exception is kept until the partial file has been
        // removed.
        failure = std::current_exception();
    }
    if (failure || manifest.resources.isEmpty()) {
        // Lets go of the writer first, since some platforms do not remove an open file.
        pack.reset();
        co_await offThreadInBackground([packPath] { QFile::remove(packPath); });
        if (failure) {
            std::rethrow_exception(failure);
        }
        // With nothing packed, a result with an empty path still tells the caller that entries
        // were held back.
        if (skipped == 0) {
            co_return std::nullopt;
        }
        co_return ResourcePackExportResult{
            .path = {}, .exportedCount = 0, .skippedAppOnlyCount = skipped};
    }
    co_return ResourcePackExportResult{.path = packPath,
                                       .exportedCount = int(manifest.resources.size()),
                                       .skippedAppOnlyCount = skipped};
}

} // namespace orvel
