#include "services/content/packs/resource_pack_import.h"

#include "platform/folders/app_folders.h"
#include "platform/preferences/preference_store.h"
#include "services/content/content_cache_service.h"
#include "services/content/embedded_audio_migration.h"
#include "services/content/install/content_bundle_layout.h"
#include "services/content/packs/resource_pack_manifest.h"
#include "services/resource_root/resource_contents.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_storage_state.h"
#include "utils/async.h"
#include "utils/checksum.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <QDir>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QTemporaryDir>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logPacks, "orvel.content.packs")

/// Far beyond any real one; it is held in memory.
constexpr qint64 maxPackManifestBytes = 4 * 1024 * 1024;

struct OpenedPack {
    std::shared_ptr<ZipReader> archive;
    ResourcePackManifest manifest;
    /// The bundle roots whose own manifest marks them for use inside the application only.
    QSet<QString> appOnlyRoots;
    /// The bundle roots with a manifest that an install of the bundle alone would refuse, or that
    /// places the bundle in another folder: what it is cannot be told, or the bundle would be
    /// listed under a place where nothing finds it to remove it. None of the pack may come in.
    QSet<QString> refusedRoots;
};

/// Whether an install of the bundle alone would take the manifest and put the bundle at `root`.
bool placesBundleAt(const Json& manifest, const QString& root) {
    if (!manifest.is_object()) {
        return false;
    }
    try {
        const ContentBundleManifestKeys keys = readContentBundleManifestKeys(manifest);
        return root == resourcePackBundleRoot(keys.publisher, keys.languageCode, keys.bookNumber);
    } catch (const JsonError&) {
        return false;
    }
}

std::optional<OpenedPack> openPack(const QString& path) {
    auto archive = std::make_shared<ZipReader>(path, outsideArchiveBounds.maxEntries);
    // Before a byte is inflated: a small archive may declare gigabytes or many thousands of files.
    validateToolExportBounds(*archive, outsideArchiveBounds);
    const ZipEntry* entry = archive->find(resourcePackManifestName);
    if (!entry || !entry->isFile) {
        return std::nullopt;
    }
    auto manifest = ResourcePackManifest::tryParse(archive->read(*entry, maxPackManifestBytes));
    if (!manifest || !manifest->isValidFormat()) {
        return std::nullopt;
    }
    QSet<QString> roots;
    for (const ResourcePackResource& resource : manifest->resources) {
        roots.insert(resource.bundleRoot());
    }
    OpenedPack pack{.archive = archive,
                    .manifest = std::move(*manifest),
                    .appOnlyRoots = {},
                    .refusedRoots = {}};
    for (const ZipEntry& file : archive->entries()) {
        if (file.isLink) {
            throw ZipError("The pack holds a link");
        }
        const QString name = posixEntryName(file.name);
        const qsizetype slash = name.lastIndexOf(u'/');
        if (!file.isFile || slash < 0 || name.sliced(slash + 1) != u"manifest.json"_s ||
            !roots.contains(name.first(slash))) {
            continue;
        }
        const QString root = name.first(slash);
        try {
            const auto json =
                tryParseJson(QByteArrayView(archive->read(file, maxContentBundleManifestBytes)));
            // An app-only bundle is placed like any other: its record is read from its folder.
            if (!json || !placesBundleAt(*json, root)) {
                pack.refusedRoots.insert(root);
            } else if (manifestMarksAppOnly(*json)) {
                pack.appOnlyRoots.insert(root);
            }
        } catch (const ZipError&) {
            pack.refusedRoots.insert(root);
        }
    }
    return pack;
}

/// What of an opened pack comes in: thousands of resources take many frames to sort, so this is
/// made on a worker.
struct ImportPlan {
    QList<ResourcePackResource> importable;
    /// Of each importable resource, in order: its bundle root below "bundles/".
    QStringList keys;
    QSet<QString> roots;
    /// By entry name; a later item for the same file replaces an earlier one.
    QHash<QString, ResourcePackMedia> media;
};

ImportPlan importPlanOf(const OpenedPack& pack) {
    ImportPlan plan;
    for (const ResourcePackResource& resource : pack.manifest.resources) {
        const QString root = resource.bundleRoot();
        if (pack.appOnlyRoots.contains(root)) {
            continue;
        }
        plan.importable.append(resource);
        plan.keys.append(root.sliced(u"bundles/"_s.size()));
        plan.roots.insert(root);
        for (const ResourcePackMedia& item : resource.media) {
            plan.media.insert(posixEntryName(item.file), item);
        }
    }
    for (const ResourcePackResource& resource : pack.manifest.resources) {
        for (const ResourcePackMedia& item : resource.media) {
            if (plan.media.contains(posixEntryName(item.file))) {
                plan.media.insert(posixEntryName(item.file), item);
            }
        }
    }
    return plan;
}

/// Where the bundle root "bundles/PUBLISHER/LANGUAGE/BOOK" of a file below one ends in its entry
/// name; -1 for a name with no file below such a root.
qsizetype bundleRootEnd(const QString& name) {
    qsizetype end = -1;
    for (int segment = 0; segment < 4; ++segment) {
        end = name.indexOf(u'/', end + 1);
        if (end < 0) {
            return -1;
        }
    }
    return end;
}

/// One bundle of the pack while its files arrive.
struct BundleExtract {
    QString target;
    QString staging;
    std::optional<ZipEntry> manifest;
};

/// A fresh folder of the import's own in the temporary folder, which the import deletes and a start
/// sweeps when a kill left it; empty when none can be made.
QString newWorkFolder(const AppFolders& folders) {
    try {
        QTemporaryDir made(folders.orvelTempDirectory() + u'/' + resourcePackImportWorkPrefix +
                           u"XXXXXX"_s);
        if (!made.isValid()) {
            return {};
        }
        made.setAutoRemove(false);
        return made.path();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

QCoro::Task<bool> isResourcePack(QString path) {
    try {
        co_return co_await offThreadInBackground([path] { return openPack(path).has_value(); });
    } catch (const std::exception&) {
        co_return false;
    }
}

/// The working state of one import.
class ResourcePackImportService::Import {
public:
    Import(ResourcePackImportService& owner, OpenedPack pack, ImportPlan plan, QString contentRoot,
           QString work)
        : _owner(owner),
          _deps(owner._dependencies),
          _pack(std::move(pack)),
          _contentRoot(std::move(contentRoot)),
          _work(std::move(work)),
          _importable(std::move(plan.importable)),
          _keys(std::move(plan.keys)),
          _roots(std::move(plan.roots)),
          _media(std::move(plan.media)) {}

    QCoro::Task<ResourcePackImportResult> run();
    QCoro::Task<> discardStaging();

private:
    QCoro::Task<> checkTargets() const;
    [[nodiscard]] bool isImportableBundleEntry(const QString& name) const;
    QCoro::Task<> extractBundleFile(ZipEntry entry, QString name);
    QCoro::Task<std::optional<bool>> restockMedia(ZipEntry entry, QString name);
    QCoro::Task<> commitBundles();

    ResourcePackImportService& _owner;
    ResourcePackImportDependencies& _deps;
    OpenedPack _pack;
    QString _contentRoot;
    QString _work;
    QList<ResourcePackResource> _importable;
    QStringList _keys;
    QSet<QString> _roots;
    QHash<QString, ResourcePackMedia> _media;
    QStringList _bundleOrder;
    QHash<QString, BundleExtract> _bundles;
    QSet<QString> _committed;
};

template <typename T>
QCoro::Task<T> ResourcePackImportService::whileInstalled(QCoro::Task<T> task) const {
    return guarded(this, &_dependencies.storage, std::move(task));
}

bool ResourcePackImportService::Import::isImportableBundleEntry(const QString& name) const {
    // A bundle's files lie below "bundles/PUBLISHER/LANGUAGE/BOOK/", the only folder that the
    // layout gives it: a lookup of those four segments, where a walk over every root of a pack of
    // thousands would take the window's thread for seconds.
    const qsizetype end = bundleRootEnd(name);
    if (end < 0) {
        return false;
    }
    const QString root = name.first(end);
    return _roots.contains(root) && !_pack.appOnlyRoots.contains(root);
}

QCoro::Task<> ResourcePackImportService::Import::extractBundleFile(ZipEntry entry, QString name) {
    const QStringList segments = name.split(u'/').mid(1);
    if (segments.size() < 4) {
        co_return;
    }
    const QString key = segments.first(3).join(u'/');
    if (!_bundles.contains(key)) {
        bool isNumber = false;
        const qint64 book = segments[2].toLongLong(&isNumber);
        const auto target = isNumber
                                ? resolvedContentBundleDirectory(QFileInfo(_contentRoot).path(),
                                                                 segments[0], segments[1], book)
                                : std::nullopt;
        // A folder that the layout would not give is no place to write.
        if (!target || *target != QDir::cleanPath(_contentRoot + u'/' + key)) {
            co_return;
        }
        co_await _owner.whileInstalled(
            offThreadInBackground([root = QFileInfo(_contentRoot).path(), folder = *target] {
                requireNoLinkInContentFolder(root, folder);
            }));
        const QString staging =
            co_await _owner.whileInstalled(prepareBundleExtractStaging(*target, _deps.storage));
        _bundles.insert(key, {.target = *target, .staging = staging, .manifest = {}});
        _bundleOrder.append(key);
    }
    BundleExtract& bundle = _bundles[key];
    const QString inside = segments.sliced(3).join(u'/');
    // Only the bundle's own manifest waits for the end; one in a sub-folder is an ordinary file.
    if (inside == u"manifest.json"_s) {
        bundle.manifest = entry;
        co_return;
    }
    co_await _owner.whileInstalled(offThreadInBackground(
        [archive = _pack.archive, entry, path = bundle.staging + u'/' + inside] {
            extractArchiveEntryUnsynced(*archive, entry, path);
        }));
}

QCoro::Task<std::optional<bool>> ResourcePackImportService::Import::restockMedia(ZipEntry entry,
                                                                                 QString name) {
    const auto item = _media.constFind(name);
    if (item == _media.cend()) {
        co_return std::nullopt;
    }
    const QString file = _work + u'/' + name.section(u'/', -1);
    // A copy, since the list may change while the import waits.
    const ResourcePackMedia media = *item; // NOLINT(performance-unnecessary-copy-initialization)
    std::exception_ptr failure;
    std::optional<QString> checksum;
    try {
        checksum = co_await _owner.whileInstalled(
            offThreadInBackground([archive = _pack.archive, entry, file] {
                writeArchiveEntryToFile(*archive, entry, file);
                return sha256OfFileBlocking(file);
            }));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure || !checksum) {
        deleteFileQuietly(file);
        if (failure) {
            std::rethrow_exception(failure);
        }
        throw FileError(file, u"The media file could not be read back"_s);
    }
    if (media.checksum.isEmpty() || *checksum != media.checksum) {
        deleteFileQuietly(file);
        co_return false;
    }
    const bool cached =
        co_await _owner.whileInstalled(_deps.cache.importLocalFile(media.url, file));
    deleteFileQuietly(file);
    co_return cached;
}

QCoro::Task<> ResourcePackImportService::Import::commitBundles() {
    for (const QString& key : _bundleOrder) {
        BundleExtract& bundle = _bundles[key];
        // Without its manifest the folder would be no bundle, and would replace one that is.
        if (!bundle.manifest) {
            co_await _owner.whileInstalled(offThreadInBackground(
                [bundle] { discardBundleExtractStaging(bundle.target, bundle.staging); }));
            continue;
        }
        // The staging folder replaces nothing until the swap: one sync of it all comes first.
        co_await _owner.whileInstalled(offThreadInBackground(
            [archive = _pack.archive, entry = *bundle.manifest, staging = bundle.staging] {
                extractArchiveEntryUnsynced(*archive, entry, staging + u"/manifest.json"_s);
                syncTreeDurably(staging);
            }));
        if (QFileInfo(bundle.target).isDir()) {
            co_await _owner.whileInstalled(
                migrateEmbeddedAudio(_deps.cache, bundle.staging, bundle.target));
        }
        co_await _owner.whileInstalled(
            commitBundleExtractStaging(bundle.target, bundle.staging, _deps.storage));
        _committed.insert(key);
        co_await _owner.whileInstalled(
            migrateEmbeddedAudio(_deps.cache, bundle.target, std::nullopt));
    }
}

QCoro::Task<> ResourcePackImportService::Import::checkTargets() const {
    const QString root = QFileInfo(_contentRoot).path();
    co_await _owner.whileInstalled(offThreadInBackground(
        [root, importable = _importable, hasMedia = !_media.isEmpty(), archive = _pack.archive] {
            for (const ResourcePackResource& resource : importable) {
                // A resource that the layout gives no folder is never written, so it needs no
                // check.
                if (const auto target = resolvedContentBundleDirectory(
                        root, resource.publisher, resource.languageCode, resource.bookNumber)) {
                    requireNoLinkInContentFolder(root, *target);
                }
            }
            // The media go into the cache's folder.
            if (hasMedia) {
                requireNoLinkInContentFolder(root, root + u'/' + contentCacheFolder.toString());
            }
            requireRoomForContent(root, declaredFileBytes(*archive));
        }));
}

QCoro::Task<ResourcePackImportResult> ResourcePackImportService::Import::run() {
    if (std::ranges::any_of(
            _roots, [this](const QString& root) { return _pack.refusedRoots.contains(root); })) {
        throw ZipError("A bundle's manifest in the pack is not one that an install takes");
    }
    // Before anything is written: no bundle of the pack may lead out of the root through a link.
    co_await checkTargets();
    int failedMedia = 0;
    int cachedMedia = 0;
    for (const ZipEntry& entry : _pack.archive->entries()) {
        const auto name = entry.isFile ? containedEntryPath(entry.name) : std::nullopt;
        if (!name || *name == resourcePackManifestName) {
            continue;
        }
        if (*name == u"bundles"_s || name->startsWith(u"bundles/"_s)) {
            if (isImportableBundleEntry(*name)) {
                co_await _owner.whileInstalled(extractBundleFile(entry, *name));
            }
        } else if (*name == u"media"_s || name->startsWith(u"media/"_s)) {
            const std::optional<bool> cached =
                co_await _owner.whileInstalled(restockMedia(entry, *name));
            if (cached == false) {
                ++failedMedia;
            } else if (cached == true) {
                ++cachedMedia;
            }
        } else {
            continue;
        }
        co_await _owner.whileInstalled(delay(std::chrono::milliseconds(0)));
    }
    co_await _owner.whileInstalled(commitBundles());
    // The cache lists its new copies a moment after taking them in; until its manifest names them
    // on the disk, a crash would leave files that nothing lists, so the import is not done before.
    co_await _owner.whileInstalled(_deps.cache.flushManifest());
    QList<std::pair<QString, QString>> installed;
    for (qsizetype index = 0; index < _importable.size(); ++index) {
        // Only what is on disk is installed: a resource without files in the pack is not. It is
        // recorded under the id of the folder it went to, whatever the pack calls it, so that the
        // ledger never names a bundle that is not there.
        if (_committed.contains(_keys[index])) {
            const ResourcePackResource& resource = _importable[index];
            installed.append({contentBundleCatalogId(resource.publisher, resource.languageCode,
                                                     resource.bookNumber),
                              resource.version});
        }
    }
    if (_deps.ledger.markInstalled && !installed.isEmpty()) {
        _deps.ledger.markInstalled(installed);
    }
    co_return ResourcePackImportResult{
        .failedMediaCount = failedMedia,
        .skippedAppOnlyCount = int(_pack.manifest.resources.size() - _importable.size()),
        .installedBundleCount = int(installed.size()),
        .cachedMediaCount = cachedMedia};
}

QCoro::Task<> ResourcePackImportService::Import::discardStaging() {
    QList<BundleExtract> discarded;
    for (const QString& key : _bundleOrder) {
        if (!_committed.contains(key)) {
            discarded.append(_bundles[key]);
        }
    }
    co_await offThreadInBackground([discarded] {
        for (const BundleExtract& bundle : discarded) {
            discardBundleExtractStaging(bundle.target, bundle.staging);
        }
    });
}

ResourcePackImportService::ResourcePackImportService(ResourcePackImportDependencies dependencies)
    : _dependencies(std::move(dependencies)) {}

QCoro::Task<bool> ResourcePackImportService::storesReady() {
    if (!_dependencies.cache.isInitialized()) {
        co_await whileInstalled(_dependencies.cache.initialize());
    }
    if (_dependencies.ledger.ensureInitialized) {
        co_await whileInstalled(_dependencies.ledger.ensureInitialized());
    }
    co_return _dependencies.preferences.isOpen();
}

QCoro::Task<std::optional<ResourcePackImportResult>>
ResourcePackImportService::importPack(QString path) {
    if (!co_await storesReady()) {
        co_return std::nullopt;
    }
    const ResourceRootWrite writing =
        co_await whileInstalled(_dependencies.storage.beginRootWrite());
    QString root;
    try {
        root = orvelResourceRootDirectory(_dependencies.preferences, _dependencies.folders);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    if (!co_await whileInstalled(ensureResourceRootForWrite(root, _dependencies.preferences))) {
        co_return std::nullopt;
    }
    // Held until the last staging folder of the pack is in place or gone.
    const TurnQueue::Turn turn =
        co_await whileInstalled(_dependencies.storage.takeBundleInstallTurn());
    const QString work = newWorkFolder(_dependencies.folders);
    if (work.isEmpty()) {
        co_return std::nullopt;
    }

    std::optional<ResourcePackImportResult> result;
    std::unique_ptr<Import> import;
    try {
        auto opened = co_await whileInstalled(
            offThreadInBackground([path]() -> std::optional<std::pair<OpenedPack, ImportPlan>> {
                auto pack = openPack(path);
                if (!pack) {
                    return std::nullopt;
                }
                ImportPlan plan = importPlanOf(*pack);
                return std::pair(std::move(*pack), std::move(plan));
            }));
        if (opened) {
            import =
                std::make_unique<Import>(*this, std::move(opened->first), std::move(opened->second),
                                         root + u'/' + contentBundlesFolder.toString(), work);
            result = co_await whileInstalled(import->run());
        }
    } catch (const std::exception& error) {
        qCWarning(logPacks) << "A resource pack could not be imported:" << error.what();
        result.reset();
    }
    if (import && !result) {
        co_await import->discardStaging();
    }
    // Also the pack's manifest goes on the worker: one of thousands of resources takes frames.
    co_await offThreadInBackground([work, done = std::move(import)]() mutable {
        done.reset();
        deleteTreeQuietly(work);
    });
    co_return result;
}

} // namespace orvel
