#include "services/backup/recovery_package_service.h"

#include "models/identity/trust_recipients.h"
#include "providers/orvel_app_state.h"
#include "providers/store/media_index.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/recovery_collaborator_snapshot.h"
#include "services/bundles/bundle_limits.h"
#include "services/bundles/cloud_backup_bundle_exporter.h"
#include "services/bundles/stored_zip_writer.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/system/extract_cleanup.h"
#include "services/system/handoff_staging.h"
#include "utils/async.h"
#include "utils/base64.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/stored_path.h"
#include "utils/text.h"
#include "utils/zip/zip_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <mutex>

namespace orvel {
namespace {

constexpr QStringView payloadEntryName = u"recovery.bin";
constexpr QStringView indexEntryName = u"index.json";
constexpr QStringView collaboratorsEntryName = u"collaborators.enc";
constexpr auto packageExtension = ".orvel-backup"_L1;
constexpr int firstNumberedName = 2;
constexpr int lastNumberedName = 9999;
/// A payload's name is at most 65535 bytes.
constexpr qint64 maxPayloadBytes = 68 + 0xFFFF;
/// What one project's entry of the index may take on average: as written, indented, its ids and
/// backup state need some six hundred bytes, which leaves room for a name of two hundred characters
/// in any script. The index is bounded by as many entries as a package may hold, since the export
/// lists every project it writes. The whole index is read and parsed at once, at some five times
/// its size: a bound of a quarter of a gigabyte let a package from anybody take more than a
/// gigabyte to look at.
constexpr qint64 indexEntryBytes = 1536;
constexpr qint64 maxIndexBytes = maxBundleEntries * indexEntryBytes;
/// What an archive record of a bundle's file takes beside its bytes, with the name, which names
/// a file.
constexpr qint64 bundleRecordBytes = 1024;
/// A project's bundle holds at most what any bundle may, with a record for each of its files. A
/// package is stored, not compressed, but what its directory declares is the package's word
/// alone: a hostile one could declare a bundle that fills the disk where it is copied out.
constexpr qint64 maxProjectBundleBytes = maxBundleTotalBytes + maxBundleEntries * bundleRecordBytes;

constexpr auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

QString sortedJoin(QStringList items) {
    items.sort();
    return items.join(u", "_s);
}

QStringList repeated(const QStringList& items) {
    QSet<QString> seen;
    QSet<QString> twice;
    for (const QString& item : items) {
        if (seen.contains(item)) {
            twice.insert(item);
        }
        seen.insert(item);
    }
    return twice.values();
}

/// The package's archive, opened for one read.
std::shared_ptr<ZipReader> openPackage(const QString& path) {
    if (!QFileInfo::exists(path)) {
        throw RecoveryPackageException(u"Recovery package not found: "_s + path);
    }
    try {
        // Its entries are the payload, the index, the people and one bundle per project.
        return std::make_shared<ZipReader>(path, outsideArchiveBounds.maxEntries);
    } catch (const FileError&) {
        throw;
    } catch (const std::exception& error) {
        throw RecoveryPackageException(u"Invalid recovery package ZIP data"_s,
                                       QString::fromUtf8(error.what()));
    }
}

/// Runs `read` on the package's archive, whose damage is the package's.
template <typename Read>
auto readingPackage(Read read) {
    try {
        return read();
    } catch (const ZipError& error) {
        throw RecoveryPackageException(u"Invalid recovery package ZIP data"_s,
                                       QString::fromUtf8(error.what()));
    }
}

/// Each once, though several projects may name one.
QSet<QString> bundleNames(const RecoveryPackageIndex& index) {
    QSet<QString> names;
    for (const RecoveryPackageProjectEntry& project : index.projects) {
        names.insert(project.bundleFilename);
    }
    return names;
}

/// The index's projects are not made into entries before it is known that a package could hold
/// them: one of many small hostile projects costs some kilobytes each to read.
RecoveryPackageIndex readIndex(const QByteArray& bytes, Timestamp now) {
    const Json json = parseJson(bytes, mostOutsideJsonValues);
    if (const Json& projects = jsonMember(json, "projects");
        projects.is_array() && qsizetype(projects.size()) > maxBundleEntries) {
        throw JsonError("The recovery package lists more projects than it can hold");
    }
    return RecoveryPackageIndex::fromJson(json, now);
}

RecoveryPackageContents readContents(ZipReader& archive, Timestamp now) {
    const ZipEntry* payload = archive.findFile(payloadEntryName);
    if (!payload) {
        throw RecoveryPackageException(u"Recovery package missing recovery.bin"_s);
    }
    const ZipEntry* index = archive.findFile(indexEntryName);
    if (!index) {
        throw RecoveryPackageException(u"Recovery package missing index.json"_s);
    }
    RecoveryPackageContents contents{
        .payload = RecoveryPayload::fromBytes(archive.read(*payload, maxPayloadBytes)),
        .index = readIndex(archive.read(*index, maxIndexBytes), now)};
    // Looked up by name, as a package may list many projects: a search through every entry for
    // each of them would let a small hostile file keep the check busy for minutes.
    QHash<QString, qint64> fileSizes;
    QHash<QString, const ZipEntry*> firstFiles;
    for (const ZipEntry& entry : archive.entries()) {
        // Of files that share a name, the largest: whichever of them is read, none is larger.
        if (entry.isRegularFile()) {
            qint64& size = fileSizes[entry.name];
            size = std::max(size, entry.size);
            if (!firstFiles.contains(entry.name)) {
                firstFiles.insert(entry.name, &entry);
            }
        }
    }
    for (const RecoveryPackageProjectEntry& project : contents.index.projects) {
        const auto size = fileSizes.constFind(project.bundleFilename);
        if (size == fileSizes.cend()) {
            throw RecoveryPackageException(u"Recovery package missing project bundle: "_s +
                                           project.bundleFilename);
        }
        if (*size > maxProjectBundleBytes) {
            throw ArchiveBoundsError("A project bundle is larger than any bundle can be.");
        }
    }
    // The restore copies out the first file of each name, and one that inflates past what it
    // declares would be written far before that shows.
    for (const QString& name : bundleNames(contents.index)) {
        checkEntryInflatesAsDeclared(archive, *firstFiles.value(name));
    }
    return contents;
}

RecoveryPackageContents checkContents(ZipReader& archive, Timestamp now) {
    return readingPackage([&] { return readContents(archive, now); });
}

/// The part of a name before ".orvel-backup", in any case, or else before its last extension.
std::pair<QString, QString> splitFileName(const QString& name) {
    if (name.endsWith(packageExtension, Qt::CaseInsensitive)) {
        return {name.chopped(packageExtension.size()), packageExtension};
    }
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? std::pair(name.first(dot), name.sliced(dot)) : std::pair(name, QString());
}

/// The existing file's time, none when there is no file, and an invalid time when it cannot be
/// read.
std::optional<QDateTime> existingFileTime(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists() && !file.isSymLink()) {
        return std::nullopt;
    }
    return file.lastModified();
}

QString firstFreeNumberedPath(const QString& folder, const QString& fileName,
                              const QSet<QString>& chosen) {
    const auto [stem, extension] = splitFileName(fileName);
    const QDir dir(folder);
    for (int number = firstNumberedName; number <= lastNumberedName; ++number) {
        const QString candidate = dir.filePath(u"%1-%2%3"_s.arg(stem).arg(number).arg(extension));
        if (!chosen.contains(candidate) && !existingFileTime(candidate)) {
            return candidate;
        }
    }
    throw RecoveryPackageException(u"Could not write a backup without replacing "_s + fileName);
}

/// A package takes its name only once it is whole, so until then the folder cannot tell that an
/// export has chosen the name. The exports under way, of every service, tell one another here.
class PackagePathClaim {
public:
    /// `fileName` in `folder`, unless another export has chosen it or a package is there that
    /// another application may still be reading (written at or after `staleBefore`); else the
    /// first numbered name that is neither chosen nor taken. Blocks.
    PackagePathClaim(const QString& folder, const QString& fileName, Timestamp staleBefore) {
        const std::scoped_lock lock(mutex);
        _path = QDir(folder).filePath(fileName);
        const auto existing = existingFileTime(_path);
        // A package that another application may still be reading is never written over.
        const bool mayWrite =
            !existing || (existing->isValid() && Timestamp::fromDateTime(*existing) < staleBefore);
        if (!mayWrite || chosen.contains(_path)) {
            _path = firstFreeNumberedPath(folder, fileName, chosen);
        }
        chosen.insert(_path);
    }
    Q_DISABLE_COPY_MOVE(PackagePathClaim)

    ~PackagePathClaim() {
        const std::scoped_lock lock(mutex);
        chosen.remove(_path);
    }

    [[nodiscard]] const QString& path() const { return _path; }

private:
    static inline std::mutex mutex;
    static inline QSet<QString> chosen;

    QString _path;
};

RecoveryPackageProjectEntry indexEntryFor(const RecoveryPackageProjectExport& project,
                                          const DeviceIdentity& identity) {
    const QString& creator = project.project.creatorFingerprint;
    RecoveryPackageProjectEntry entry{
        .id = project.project.id,
        .name = project.project.name,
        .bundleFilename = u"projects/"_s + project.project.id + u".orvel"_s,
        .creatorFingerprint = creator,
        .ownedByCurrentIdentity = !creator.isEmpty() && creator == identity.fingerprint};
    if (const auto& state = project.cloudBackupState;
        state && !isBlank(state->projectId) && !isBlank(state->orgId)) {
        entry.cloudBackupState = state->copyWith({.pendingUploadCount = 0, .lastError = u""_s});
    }
    return entry;
}

void checkExportedProjects(const QList<RecoveryPackageProjectExport>& projects) {
    if (projects.isEmpty()) {
        throw RecoveryPackageException(
            u"At least one project is required for a recovery package"_s);
    }
    QStringList ids;
    for (const RecoveryPackageProjectExport& project : projects) {
        // The id names the project's entry, which must unpack inside the package's folder.
        if (!isSafeFileName(project.project.id)) {
            throw RecoveryPackageException(u"Unsafe project id in recovery package: "_s +
                                           project.project.id);
        }
        ids.append(project.project.id);
    }
    if (const QStringList twice = repeated(ids); !twice.isEmpty()) {
        throw RecoveryPackageException(u"Cannot export the same project twice: "_s +
                                       sortedJoin(twice));
    }
}

/// The package's writer, with the payload in. Blocks.
std::shared_ptr<StoredZipWriter> openPackageWriter(const QString& path, const QByteArray& payload) {
    std::shared_ptr<StoredZipWriter> writer = StoredZipWriter::open(path);
    try {
        // It holds the identity's seeds.
        QFile::setPermissions(path, ownerOnly);
        writer->addBytes(payloadEntryName.toString(), payload);
    } catch (...) {
        writer->abort();
        throw;
    }
    return writer;
}

/// The package's writer, with the payload in, at a path of its own among the staged exports: the
/// start sweep finds what a kill leaves of it, as it holds the seeds. Blocks.
std::shared_ptr<StoredZipWriter> openStagedPackageWriter(const AppFolders& folders,
                                                         const QString& fileName,
                                                         const QByteArray& payload) {
    const QString staged = newExportStagingPath(folders, fileName);
    try {
        return openPackageWriter(staged, payload);
    } catch (...) {
        deleteTreeQuietly(QFileInfo(staged).absolutePath());
        throw;
    }
}

/// Seals the people for the identity alone and adds them. The sealed archive is staged where the
/// start sweep finds it, should a kill cut the export short. Blocks.
void addCollaborators(StoredZipWriter& zip, const AppFolders& folders,
                      const RecoveryPackageExportRequest& request, const TrustMember& self) {
    const QString snapshot =
        stageExportFile(folders, u"collaborators.zip"_s, [&](const QString& path) {
            writeCollaboratorSnapshot(path, request.collaborators, request.exchangeKeyPair,
                                      request.identity, self, request.signingKeyPair);
        });
    const auto staged = qScopeGuard([&] { deleteTreeQuietly(QFileInfo(snapshot).absolutePath()); });
    zip.addFile(collaboratorsEntryName.toString(), snapshot);
}

/// The entries of the selected projects, in the index's order, once the selection and the index
/// agree.
QList<RecoveryPackageProjectEntry> chosenEntries(const RecoveryPackageIndex& index,
                                                 const QSet<QString>& selected) {
    QStringList listed;
    QList<RecoveryPackageProjectEntry> chosen;
    for (const RecoveryPackageProjectEntry& entry : index.projects) {
        if (selected.contains(entry.id)) {
            listed.append(entry.id);
            chosen.append(entry);
        }
    }
    if (const QStringList twice = repeated(listed); !twice.isEmpty()) {
        throw RecoveryPackageException(u"Recovery package lists the same project twice: "_s +
                                       sortedJoin(twice));
    }
    if (chosen.size() < selected.size()) {
        QStringList missing;
        for (const QString& id : selected) {
            if (!listed.contains(id)) {
                missing.append(id);
            }
        }
        throw RecoveryPackageException(u"Selected projects not found in recovery package: "_s +
                                       sortedJoin(missing));
    }
    QStringList bundleNames;
    for (const RecoveryPackageProjectEntry& entry : chosen) {
        bundleNames.append(entry.bundleFilename);
    }
    if (const QStringList twice = repeated(bundleNames); !twice.isEmpty()) {
        throw RecoveryPackageException(u"Recovery package lists the same bundle twice: "_s +
                                       sortedJoin(twice));
    }
    return chosen;
}

/// The key to open a project bundle with, which the recovered identity must have sealed.
ExchangePublicKey ownSenderKey(const BundleImportResult& probe, const DeviceIdentity& identity,
                               const QString& bundleName) {
    if (!probe.envelope) {
        throw RecoveryPackageException(u"Project bundle is not encrypted: "_s + bundleName);
    }
    const BundleEnvelopeSender& sender = probe.envelope->sender;
    const auto missingKey = [&bundleName] {
        return RecoveryPackageException(u"Project bundle is missing sender exchange key: "_s +
                                        bundleName);
    };
    if (sender.publicExchangeKey.isEmpty()) {
        throw missingKey();
    }
    // The envelope's own keys would check its signature against themselves.
    if (sender.fingerprint != identity.fingerprint ||
        sender.publicExchangeKey != encodeBase64(identity.publicExchangeKey) ||
        sender.publicKey != encodeBase64(identity.publicSigningKey)) {
        throw RecoveryPackageException(
            u"Project bundle was not sealed by the recovered identity: "_s + bundleName);
    }
    const auto senderKey = decodeBase64(sender.publicExchangeKey);
    if (!senderKey) {
        throw missingKey();
    }
    return ExchangePublicKey{*senderKey};
}

} // namespace

RecoveryPackageService::RecoveryPackageService(AppFolders folders, const Clock& clock)
    : _folders(std::move(folders)),
      _clock(clock),
      _bundles(std::make_unique<BundleService>(_folders, clock)) {}

RecoveryPackageService::~RecoveryPackageService() {
    _stopped->store(true);
}

QCoro::Task<QString> RecoveryPackageService::exportPackage(RecoveryPackageExportRequest request) {
    checkExportedProjects(request.projects);
    const Timestamp now = _clock.now();
    const TrustMember self = selfRecipient(request.identity, now.toLocal());
    const std::shared_ptr<const PackagePathClaim> claim = co_await guarded(
        this, offThreadInBackground([folder = _folders.orvelTempDirectory(),
                                     name = recoveryPackageFileName(request.projects.size(), now),
                                     staleBefore = handoffRetentionCutoff(_clock)] {
            return std::make_shared<const PackagePathClaim>(folder, name, staleBefore);
        }));
    const QString path = claim->path();
    // Named as a package only once it is whole.
    std::shared_ptr<StoredZipWriter> zip = co_await guarded(
        this, offThreadInBackground([folders = _folders, name = QFileInfo(path).fileName(),
                                     payload = request.payload.toBytes()] {
            return openStagedPackageWriter(folders, name, payload);
        }));
    const auto unstage = [staged = zip->path()] {
        deleteTreeQuietly(QFileInfo(staged).absolutePath());
    };
    try {
        RecoveryPackageIndex index{
            .createdAt = now.toLocal(),
            .identity = {.displayName = request.identity.displayName,
                         .fingerprint = request.identity.fingerprint,
                         .fingerprintLanguage = request.identity.fingerprintLanguage}};
        for (RecoveryPackageProjectExport& project : request.projects) {
            index.projects.append(co_await guarded(
                this, addProject(zip, std::move(project), request.identity, request.signingKeyPair,
                                 request.exchangeKeyPair, self)));
        }
        co_await guarded(this, offThreadInBackground([zip, folders = _folders, request, self] {
                             addCollaborators(*zip, folders, request, self);
                         }));
        // A package of many projects is hundreds of megabytes to sync and move: the shared pool
        // stays free for painting.
        co_await guarded(this, offThreadInBackground(
                                   [zip, path, unstage, claim,
                                    bytes = toJsonBytes(index.toJson(), JsonStyle::twoSpaces)] {
                                       zip->addBytes(indexEntryName.toString(), bytes);
                                       zip->finish();
                                       moveFileDurably(zip->path(), path);
                                       unstage();
                                   }));
    } catch (...) {
        zip->abort();
        unstage();
        throw;
    }
    co_return path;
}

QCoro::Task<RecoveryPackageProjectEntry> RecoveryPackageService::addProject(
    std::shared_ptr<StoredZipWriter> zip, RecoveryPackageProjectExport project,
    DeviceIdentity identity, SigningKeyPair signing, ExchangeKeyPair exchange, TrustMember self) {
    const QString id = project.project.id;
    RecoveryPackageProjectEntry entry = indexEntryFor(project, identity);
    const QString bundle = co_await guarded(
        this, exportSyncCheckpoint(
                  *_bundles, {.snapshot = {.project = std::move(project.project),
                                           .recordings = std::move(project.takes),
                                           .recordingFiles = std::move(project.takeFiles),
                                           .comments = std::move(project.comments),
                                           .customPassages = std::move(project.customPassages),
                                           .imageReferences = std::move(project.imageReferences)},
                              .identity = identity,
                              .signingKeyPair = signing,
                              .exchangeKeyPair = exchange,
                              .recipientMembers = {bundleRecipientOf(self)}}));
    try {
        co_await withCleanup<std::exception>(
            guarded(this, offThreadInBackground([zip, bundle, name = entry.bundleFilename] {
                        zip->addFile(name, bundle);
                    })),
            [bundle] { return deleteExportStagingFile(bundle); });
    } catch (const std::exception& error) {
        throw RecoveryPackageException(u"Failed to package project "_s + id,
                                       QString::fromUtf8(error.what()));
    }
    co_return entry;
}

QCoro::Task<RecoveryPackageContents> RecoveryPackageService::inspectPackage(QString path) {
    co_return co_await guarded(this, offThreadInBackground([path, now = _clock.now()] {
                                   const auto archive = openPackage(path);
                                   return checkContents(*archive, now);
                               }));
}

QCoro::Task<RecoveryPackageImportResult> RecoveryPackageService::importSelectedProjects(
    QString path, QStringList selectedProjectIds, ExchangeKeyPair exchangeKeyPair,
    DeviceIdentity identity, ReservedPathTest reservedPath) {
    const QSet<QString> selected(selectedProjectIds.cbegin(), selectedProjectIds.cend());
    if (selected.isEmpty()) {
        throw RecoveryPackageException(u"At least one project must be selected for recovery"_s);
    }
    QStringList createdFolders;
    std::exception_ptr failure;
    RecoveryPackageImportResult result;
    try {
        std::shared_ptr<ZipReader> archive;
        std::tie(archive, result.contents) =
            co_await guarded(this, offThreadInBackground([path, now = _clock.now()] {
                                 auto opened = openPackage(path);
                                 RecoveryPackageContents contents = checkContents(*opened, now);
                                 return std::pair(std::move(opened), std::move(contents));
                             }));
        const QList<RecoveryPackageProjectEntry> chosen =
            chosenEntries(result.contents.index, selected);
        const QString base = recoveredImportsFolder(_folders);
        for (qsizetype position = 0; position < chosen.size(); ++position) {
            const RecoveryPackageProjectEntry& entry = chosen.at(position);
            const QString folder = resolveRecoveredImportDir(base, entry.id);
            const bool created = !co_await guarded(this, extractDirAlreadyHoldsFiles(folder));
            if (created) {
                createdFolders.append(folder);
            }
            BundleImportResult opened =
                co_await guarded(this, extractProject(archive, entry, position, folder,
                                                      {.exchangeKeyPair = exchangeKeyPair,
                                                       .identity = identity,
                                                       .reservedPath = reservedPath}));
            result.extracts.append(
                {.result = std::move(opened), .directory = folder, .createdByImport = created});
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Folders that held files before the import are never deleted.
        for (const QString& folder : createdFolders) {
            co_await reapUnadoptedExtractDir(folder);
        }
        std::rethrow_exception(failure);
    }
    co_return result;
}

QCoro::Task<BundleImportResult>
RecoveryPackageService::extractProject(std::shared_ptr<ZipReader> archive,
                                       RecoveryPackageProjectEntry entry, qsizetype position,
                                       QString folder, RecoveringIdentity recovering) {
    const QString bundle = recoveryImportBundlePath(_folders, position);
    // The temporary bundle never outlives its step.
    co_return co_await withCleanup(
        unpackProject(std::move(archive), std::move(entry), bundle, std::move(folder),
                      std::move(recovering)),
        [bundle] { return offThreadInBackground([bundle] { deleteFileQuietly(bundle); }); });
}

QCoro::Task<BundleImportResult>
RecoveryPackageService::unpackProject(std::shared_ptr<ZipReader> archive,
                                      RecoveryPackageProjectEntry entry, QString bundle,
                                      QString folder, RecoveringIdentity recovering) {
    co_await guarded(this, offThreadInBackground([archive, bundle, name = entry.bundleFilename] {
                         readingPackage([&] {
                             writeArchiveEntryToFile(*archive, *archive->findFile(name), bundle);
                         });
                     }));
    const BundleImportResult probe =
        co_await guarded(this, _bundles->importBundle(bundle, {.metadataOnly = true}));
    const ExchangePublicKey senderKey =
        ownSenderKey(probe, recovering.identity, entry.bundleFilename);
    co_await guarded(this, offThreadInBackground([folder] { ensureFolder(folder); }));
    BundleImportResult opened = co_await guarded(
        this, _bundles->importEncryptedBundle(bundle, folder, recovering.exchangeKeyPair,
                                              recovering.identity.fingerprint, senderKey,
                                              recovering.reservedPath));
    // The user chose the project by what the index says of it, and its folder, the backup state
    // and a restore's taking back go by that id: a bundle of another project would bring what
    // nobody chose, and leave behind what a crash must take back.
    if (opened.manifest.project.id != entry.id) {
        throw RecoveryPackageException(
            u"Project bundle holds another project than the package lists: "_s +
            entry.bundleFilename);
    }
    co_return opened;
}

QCoro::Task<std::optional<RecoveryCollaborators>>
RecoveryPackageService::readCollaboratorSnapshot(QString path, ExchangeKeyPair exchangeKeyPair,
                                                 DeviceIdentity identity) {
    co_return co_await guarded(
        this,
        offThreadInBackground([path, exchangeKeyPair, identity, now = _clock.now().toLocal()]()
                                  -> std::optional<RecoveryCollaborators> {
            try {
                const auto archive = openPackage(path);
                const ZipEntry* entry = archive->findFile(collaboratorsEntryName);
                if (!entry) {
                    return std::nullopt;
                }
                return openCollaboratorSnapshot(archive->read(*entry, maxCollaboratorSnapshotBytes),
                                                exchangeKeyPair, identity, now);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }));
}

QString recoveredImportsFolder(const AppFolders& folders) {
    return MediaIndex::recoveredProjectsFolder(folders.orvelApplicationSupportDirectory());
}

QString recoveryImportBundlePath(const AppFolders& folders, qsizetype position) {
    return QDir(folders.orvelTempDirectory()).filePath(u"recovery-import-%1.orvel"_s.arg(position));
}

void deleteRecoveryImportBundles(const AppFolders& folders) {
    const QDir temporary(folders.orvelTempDirectory());
    for (const QString& name :
         temporary.entryList({u"recovery-import-*.orvel"_s}, QDir::Files | QDir::Hidden)) {
        deleteFileQuietly(temporary.filePath(name));
    }
}

QString resolveRecoveredImportDir(const QString& base, const QString& projectId) {
    const auto unsafe = [&projectId] {
        return RecoveryPackageException(u"Unsafe project id in recovery package: "_s + projectId);
    };
    if (!isSafeFileName(projectId)) {
        throw unsafe();
    }
    const QString root = QDir::cleanPath(QDir(base).absolutePath());
    const QString folder = QDir::cleanPath(QDir(root).absoluteFilePath(projectId));
    if (!folder.startsWith(root + u'/') || folder.size() <= root.size() + 1) {
        throw unsafe();
    }
    return folder;
}

QCoro::Task<> applyRecoveredImportResults(RecoveredImportStep importOne,
                                          QList<RecoveredImportExtract> extracts) {
    QSet<QString> adopted;
    for (qsizetype position = 0; position < extracts.size(); ++position) {
        const RecoveredImportExtract& extract = extracts.at(position);
        const QString folder = QDir::cleanPath(QFileInfo(extract.directory).absoluteFilePath());
        std::exception_ptr failure;
        try {
            co_await importOne(extract.result);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            adopted.insert(folder);
            continue;
        }
        const bool notReady = isFailureOf<AppStateNotReadyException>(failure);
        for (qsizetype other = 0; other < extracts.size(); ++other) {
            const RecoveredImportExtract& candidate = extracts.at(other);
            const QString path = QDir::cleanPath(QFileInfo(candidate.directory).absoluteFilePath());
            // The failed apply may already have taken files from its folder, unless the state
            // never loaded.
            if (candidate.createdByImport && !adopted.contains(path) &&
                (other != position || notReady)) {
                co_await reapUnadoptedExtractDir(path);
            }
        }
        std::rethrow_exception(failure);
    }
}

std::optional<CloudBackupState>
restorableRecoveredCloudBackupState(const RecoveryPackageProjectEntry& entry,
                                    const QString& fingerprint) {
    const auto& state = entry.cloudBackupState;
    if (!state || !entry.ownedByCurrentIdentity || fingerprint.isEmpty() ||
        entry.creatorFingerprint != fingerprint || state->creatorFingerprint != fingerprint ||
        isBlank(state->projectId) || isBlank(state->orgId)) {
        return std::nullopt;
    }
    return state->copyWith(
        {.pendingUploadCount = 0, .lastError = u""_s, .requiresAuthRebind = true});
}

void restoreRecoveredCloudBackupStates(const RecoveryPackageImportResult& result,
                                       const QString& fingerprint,
                                       const QStringList& selectedProjectIds,
                                       ManagedCloudBackupStateService& states) {
    states.ensureInitialized();
    const QSet<QString> selected(selectedProjectIds.cbegin(), selectedProjectIds.cend());
    ManagedCloudBackupStateService::States restored;
    for (const RecoveryPackageProjectEntry& entry : result.contents.index.projects) {
        if (!selected.contains(entry.id)) {
            continue;
        }
        if (const auto state = restorableRecoveredCloudBackupState(entry, fingerprint)) {
            restored.insert(entry.id, *state);
        }
    }
    states.saveStates(restored);
}

} // namespace orvel
