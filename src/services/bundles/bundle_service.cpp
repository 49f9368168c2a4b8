/*
 * Runs bundle exports and imports as coroutines that stay on the service's thread and hand archive
 * and file work to background workers, awaiting each trip before the next begins. An open bundle
 * is read and checked in one trip, while a sealed one first gives its envelope, then its data key,
 * then its manifest; both kinds then go through the same extraction. Failures are caught, held
 * until cleanup has been awaited, and rethrown as bundle failures or as a cancellation. Workers
 * capture shared pointers and copies instead of the service, which may be deleted while they run.
 */
#include "services/bundles/bundle_service.h"

#include "models/bundles/manifest/comment_twins.h"
#include "services/bundles/bundle_export.h"
#include "services/bundles/bundle_import.h"
#include "services/bundles/bundle_validation.h"
#include "services/security/crypto_service.h"
#include "services/system/extract_cleanup.h"
#include "services/tool_imports/extracted_files.h"
#include "utils/async.h"
#include "utils/base64.h"
#include "utils/clock.h"
#include "utils/crypto/aes_gcm.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logBundleImport, "orvel.sharing.bundles")

// The user is told only that the file could not be imported; the log keeps the reason, which
// tells a damaged or edited bundle from one refused for its form.
void logRefusedImport(const std::exception_ptr& failure, const QString& path) {
    // Rethrowing is the way to learn the type behind an `exception_ptr`. Cancellation is caught
    // ahead of the general handlers, so that it leaves no line in the log.
    try {
        std::rethrow_exception(failure);
    } catch (const Cancelled&) {
        return; // Its owner went away: nothing was wrong with the file.
    } catch (const std::exception& error) {
        qCWarning(logBundleImport) << "A bundle could not be imported:" << path << error.what();
    } catch (...) {
        qCWarning(logBundleImport) << "A bundle could not be imported:" << path;
    }
}

/// Bundle failures pass as they are, and so does the end of a flow whose owner is gone; anything
/// else is wrapped.
[[noreturn]] void rethrowAs(const std::exception_ptr& failure, const QString& message) {
    // A bare `throw` passes the caught exception on with its own type and message. The wrapped
    // case carries the first failure along as its cause.
    try {
        std::rethrow_exception(failure);
    } catch (const BundleException&) {
        throw;
    } catch (const Cancelled&) {
        throw;
    } catch (...) {
        throw BundleException(message, failure);
    }
}

// Gives a reference into `result`, so an insert through it fills the import's own map. The switch
// has no default: a new kind of row needs a case here, or it runs into `Q_UNREACHABLE`, which is
// undefined behaviour.
OrderedMap<QString, QString>& mapOf(BundleImportResult& result, ExtractRow::Map map) {
    switch (map) {
    case ExtractRow::Map::audio:
        return result.audioFiles;
    case ExtractRow::Map::comments:
        return result.commentFiles;
    case ExtractRow::Map::commentImages:
        return result.commentImageFiles;
    case ExtractRow::Map::imageReferences:
        return result.imageReferenceFiles;
    case ExtractRow::Map::keyTerms:
        return result.keyTermFiles;
    }
    Q_UNREACHABLE();
}

// Takes the pointer by value so that the attempt outlives the waits. An attempt that never came to
// creating its folder has nothing to take back. A folder that held no files before goes as a
// whole; in one that did, only the paths in `createdFiles` go.
QCoro::Task<> dropFailedExtract(std::shared_ptr<const ExtractAttempt> attempt) {
    if (!attempt->folderCreated) {
        co_return;
    }
    if (!attempt->folderHeldFiles) {
        co_await reapUnadoptedExtractDir(attempt->folder);
    } else {
        co_await deleteExtractAttemptFiles(attempt->createdFiles);
    }
}

/// The manifest of an open or signed bundle with its signature, or the envelope of a sealed one,
/// checked.
OpenedBundle openPlainBundle(const QString& path) {
    OpenedBundle bundle{.archive = openBundleArchive(path)};
    ZipReader& archive = *bundle.archive;
    // Comes before the first entry is read, so that the limits hold for whatever is read after it.
    validateArchiveBounds(archive.entries());
    // An envelope alone makes the bundle a sealed one: any manifest beside it is passed over, and
    // the bundle returns with an empty manifest and no word on a signature.
    if (const ZipEntry* envelope = archive.findFile(u"envelope.json")) {
        bundle.envelope = BundleEnvelope::fromJson(readJsonEntry(archive, *envelope));
        return bundle;
    }
    const auto manifest =
        std::find_if(archive.entries().begin(), archive.entries().end(), [](const ZipEntry& e) {
            // The manifest may lie in a folder, and the first match in archive order wins.
            // `work/manifest.json` matches, `old-manifest.json` does not.
            return e.isRegularFile() &&
                   (e.name == u"manifest.json"_s || e.name.endsWith(u"/manifest.json"_s));
        });
    if (manifest == archive.entries().end()) {
        throw BundleException(u"Invalid bundle: manifest.json not found"_s);
    }
    const Json decoded = readJsonEntry(archive, *manifest);
    bundle.manifest = BundleManifest::fromJson(decoded);
    partCommentTwins(bundle.manifest.comments);
    validateManifest(bundle.manifest, false);
    // The entries are checked against what the manifest lists, so the manifest has to pass its own
    // check first.
    validateArchiveEntries(archive.entries(), bundle.manifest, false);
    // Takes the JSON as read besides the parsed manifest, whose comments have been changed by now.
    // A signature that does not hold throws nothing here; it reaches the caller as
    // `signatureValid` false.
    bundle.signatureValid = verifyManifestSignature(bundle.manifest, decoded);
    return bundle;
}

// Reads no further than the envelope, since the manifest can be opened only with the data key,
// which the caller must first unwrap from it.
OpenedBundle openEnvelope(const QString& path) {
    OpenedBundle bundle{.archive = openBundleArchive(path)};
    ZipReader& archive = *bundle.archive;
    validateArchiveBounds(archive.entries());
    const ZipEntry* envelope = archive.findFile(u"envelope.json");
    if (!envelope) {
        throw BundleException(u"Encrypted bundle missing envelope.json"_s);
    }
    bundle.envelope = BundleEnvelope::fromJson(readJsonEntry(archive, *envelope));
    return bundle;
}

/// Opens the sealed manifest and checks that the sender signed it.
void decryptManifest(OpenedBundle& bundle) {
    ZipReader& archive = *bundle.archive;
    const ZipEntry* sealed = archive.findFile(u"manifest.enc");
    if (!sealed) {
        throw BundleException(u"Encrypted bundle missing manifest.enc"_s);
    }
    const QByteArray bytes = readSmallEntry(archive, *sealed);
    // The nonce leads the entry and the sealed bytes follow. With no more than a nonce there is
    // nothing to decrypt, and a shorter entry would break the preconditions of the slices below.
    if (bytes.size() <= gcmNonceBytes) {
        throw BundleException(u"Encrypted manifest too short"_s);
    }
    const QByteArray plain =
        CryptoService::decrypt(QByteArrayView(bytes).sliced(gcmNonceBytes),
                               QByteArrayView(bytes).first(gcmNonceBytes), *bundle.dataKey);
    const Json decoded = parseJson(plain, mostOutsideJsonValues);
    if (!decoded.is_object()) {
        throw JsonError("The manifest is no JSON object.");
    }
    bundle.manifest = BundleManifest::fromJson(decoded);
    // Here a signature that does not hold ends the import. A normal return therefore means that it
    // was verified, and `importEncryptedBundle` relies on this when it reports the signature as
    // valid.
    if (!verifyEnvelopeSignature(*bundle.envelope, decoded)) {
        throw BundleException(u"Encrypted bundle signature verification failed"_s);
    }
    partCommentTwins(bundle.manifest.comments);
    bundle.signatureValid = true;
}

} // namespace

BundleService::BundleService(AppFolders folders, const Clock& clock, QObject* parent)
    : QObject(parent), _folders(std::move(folders)), _clock(clock) {}

// Does not wait for the workers. They share ownership of the flag, so it can still be read after
// the service is gone.
BundleService::~BundleService() {
    _stopped->store(true);
}

QCoro::Task<QString> BundleService::exportBundle(BundleExportRequest request,
                                                 BundleExportOptions options) {
    emit progress(0.0);
    std::shared_ptr<BundleArchiveWriter> writer;
    std::exception_ptr failure;
    try {
        checkExportRequest(request, options);
        // The clock and the folders are read here, and the worker gets the values, because it must
        // not reach into a service that may be deleted meanwhile.
        const Timestamp now = _clock.now();
        const QString temporary = _folders.orvelTempDirectory();
        // Every file of a whole project is looked at, and then copied, hashed and perhaps sealed,
        // which on a large project is minutes: that work leaves the shared pool free for painting.
        ExportPlan plan =
            co_await guarded(this, offThreadInBackground([request, options, now, temporary] {
                                 return planExport(request, options, now, temporary);
                             }));
        emit progress(0.1);

        BundleArchiveWriter::Keys keys{.signing = options.signingKeyPair};
        const bool sealed = isEncrypted(request.securityLevel);
        // The optionals that only an encrypted bundle requires are dereferenced below without a
        // test, so `checkExportRequest` has to stay ahead of this block.
        if (sealed) {
            const SecretKey dataKey = CryptoService::generateDek();
            const DeviceIdentity& identity = *options.identity;
            keys.dataKey = dataKey;
            keys.envelope = BundleEnvelope{
                .sender = {.publicKey = encodeBase64(identity.publicSigningKey),
                           .fingerprint = identity.fingerprint,
                           .publicExchangeKey = encodeBase64(identity.publicExchangeKey)},
                .encryption =
                    wrapForRecipients(dataKey, *options.recipientMembers, *options.exchangeKeyPair,
                                      options.requireAllRecipients)};
            emit progress(0.2);
        }

        writer = std::make_shared<BundleArchiveWriter>(std::move(plan), std::move(keys), _stopped);
        co_await guarded(this, offThreadInBackground([writer] { writer->begin(); }));
        // The plan was moved into the writer and is read from there from now on.
        const qsizetype mediaCount = writer->plan().media.size();
        const qsizetype takeCount = writer->plan().manifest.recordings.size();
        qsizetype takesWritten = 0;
        for (qsizetype index = 0; index < mediaCount; ++index) {
            co_await guarded(this,
                             offThreadInBackground([writer, index] { writer->writeMedia(index); }));
            // A sealed export counts every media file, from 0.2 to 0.9: the first of four gives
            // 0.375. Otherwise only takes move the progress, from 0.1 to 0.9, and the first of
            // four gives 0.3.
            if (sealed) {
                emit progress(0.2 + 0.7 * double(index + 1) / double(mediaCount));
            } else if (writer->plan().media[index].kind == ExportEntry::Kind::take) {
                ++takesWritten;
                emit progress(0.1 + 0.8 * double(takesWritten) / double(takeCount));
            }
        }
        co_await guarded(this, offThreadInBackground([writer] { writer->complete(); }));
        emit progress(1.0);
        co_return writer->path();
    } catch (...) {
        // A coroutine cannot `co_await` inside a handler, so the failure is kept and the cleanup
        // follows after the block.
        failure = std::current_exception();
    }
    // There is no writer when the checks, the planning or the wrapping of keys failed. The service
    // may be gone by now, so nothing from here on uses a member.
    if (writer) {
        // Deleting a partial archive of gigabytes takes a second or more: not on the window's time.
        co_await offThreadInBackground([writer] { writer->abort(); });
    }
    rethrowAs(failure, u"Failed to export bundle"_s);
}

QCoro::Task<BundleImportResult> BundleService::importBundle(QString path,
                                                            BundleImportOptions options) {
    emit progress(0.0);
    const auto attempt =
        std::make_shared<ExtractAttempt>(ExtractAttempt{.folder = options.extractDir});
    std::exception_ptr failure;
    try {
        const auto opened = std::make_shared<const OpenedBundle>(co_await guarded(
            this, offThreadInBackground([path] { return openPlainBundle(path); })));
        // A sealed bundle ends here as a probe whatever the options say, with nothing extracted.
        if (opened->envelope) {
            BundleImportResult probe{.manifest = probeManifest(*opened->envelope, _clock.now()),
                                     .decrypted = false,
                                     .envelope = opened->envelope};
            emit progress(1.0);
            co_return probe;
        }
        emit progress(0.3);
        BundleImportResult result{.manifest = opened->manifest,
                                  .signatureValid = opened->signatureValid};
        if (options.metadataOnly) {
            emit progress(1.0);
            co_return result;
        }
        // Asked only now because a probe and a metadata-only import need no folder. The caller
        // sees it as a `BundleException`, wrapped like other unexpected failures.
        if (options.extractDir.isEmpty()) {
            throw std::invalid_argument("An import needs a folder to extract into.");
        }
        result = co_await extract(opened, std::move(result), attempt, 0.3, {});
        emit progress(1.0);
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    logRefusedImport(failure, path);
    co_await dropFailedExtract(attempt);
    rethrowAs(failure, u"Failed to import bundle"_s);
}

QCoro::Task<BundleImportResult> BundleService::importEncryptedBundle(
    QString path, QString extractDir, ExchangeKeyPair ownExchangeKeyPair, QString ownFingerprint,
    ExchangePublicKey senderPublicExchangeKey, ReservedPathTest reservedPath) {
    emit progress(0.0);
    const auto attempt = std::make_shared<ExtractAttempt>(ExtractAttempt{.folder = extractDir});
    std::exception_ptr failure;
    try {
        OpenedBundle opened =
            co_await guarded(this, offThreadInBackground([path] { return openEnvelope(path); }));
        emit progress(0.15);
        // The envelope holds the data key wrapped for each recipient, found by fingerprint.
        // Unwrapping takes this recipient's exchange key pair and the sender's public key.
        const auto recipientKey = opened.envelope->encryption.getKeyForRecipient(ownFingerprint);
        if (!recipientKey) {
            throw BundleException("No encrypted key found for recipient: "_L1 + ownFingerprint);
        }
        opened.dataKey = CryptoService::unwrapDek(ownExchangeKeyPair, senderPublicExchangeKey,
                                                  recipientKey->encryptedKey);
        emit progress(0.25);
        // Not yet const, because `decryptManifest` fills in the manifest. Shared, so that the
        // archive and the key last as long as a worker that uses them.
        auto shared = std::make_shared<OpenedBundle>(std::move(opened));
        co_await guarded(this, offThreadInBackground([shared] { decryptManifest(*shared); }));
        emit progress(0.3);
        co_await guarded(this, offThreadInBackground([shared] {
                             validateManifest(shared->manifest, true);
                             validateArchiveEntries(shared->archive->entries(), shared->manifest,
                                                    true);
                         }));
        emit progress(0.35);
        // Copies the manifest and the envelope before `shared` is moved into the extraction below.
        BundleImportResult result{.manifest = shared->manifest,
                                  .signatureValid = true,
                                  .decrypted = true,
                                  .envelope = shared->envelope};
        result = co_await extract(std::move(shared), std::move(result), attempt, 0.35,
                                  std::move(reservedPath));
        emit progress(1.0);
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    logRefusedImport(failure, path);
    co_await dropFailedExtract(attempt);
    rethrowAs(failure, u"Failed to import encrypted bundle"_s);
}

// When this throws, `result` is lost with it, but `attempt` is shared with the caller, which
// learns from it what to take back.
QCoro::Task<BundleImportResult> BundleService::extract(std::shared_ptr<const OpenedBundle> bundle,
                                                       BundleImportResult result,
                                                       std::shared_ptr<ExtractAttempt> attempt,
                                                       double start,
                                                       ReservedPathTest reservedPath) {
    const QString folder = attempt->folder;
    // Has to be asked before anything is written, or the import's own files would count as held.
    // Marking the folder as created before making it lets a creation that fails halfway be cleaned
    // up too.
    attempt->folderHeldFiles = co_await guarded(this, extractDirAlreadyHoldsFiles(folder));
    attempt->folderCreated = true;
    co_await guarded(this, offThreadInBackground([folder] { ensureFolder(folder); }));

    const QList<ExtractRow> rows = extractRows(bundle->manifest);
    const QHash<QString, ZipEntry> entries = indexFileEntries(bundle->archive->entries());
    QSet<QString> claimed;
    // Cleaned like the paths below, so that a file directly in the folder finds its parent here
    // and costs no extra trip.
    QSet<QString> madeFolders{QDir::cleanPath(folder)};
    QHash<QString, QString> written;
    QHash<QString, QString> digests;
    for (qsizetype index = 0; index < rows.size();) {
        // Two trips off this thread and back for each take were a quarter of an import of small
        // takes, so the entries go a few megabytes, or a few dozen, at a time.
        QList<EntryToExtract> batch;
        qint64 batchBytes = 0;
        // The size is tested before an entry is added, so a batch may pass the limit by its last
        // entry. Of three entries of 5 MiB, two go together, and one of 100 MiB still goes whole.
        for (; index < rows.size() && batchBytes < extractBatchBytes &&
               batch.size() < extractBatchEntries;
             ++index) {
            const ExtractRow& row = rows[index];
            const ZipEntry& entry = entryOf(entries, row);
            // Rows may share a filename. The first claims and extracts the file; later ones find
            // its path here and only add their key to a map, so a batch can end up empty.
            QString path = written.value(row.filename);
            if (path.isEmpty()) {
                const QString wanted = QDir::cleanPath(QDir(folder).filePath(row.filename));
                // A new folder syncs its parent, which waits for every file written before it:
                // behind a large take, on this thread, that wait would freeze the window.
                if (const QString parent = QFileInfo(wanted).path();
                    !madeFolders.contains(parent)) {
                    co_await guarded(this,
                                     offThreadInBackground([parent] { ensureFolder(parent); }));
                    madeFolders.insert(parent);
                }
                // Claimed on this thread, where the caller's test of a path may run.
                path = claimPathThatDoesNotReplace(wanted, claimed, reservedPath);
                // Noted before the worker writes to it, so that a file left half written is
                // removed as well.
                attempt->createdFiles.append(path);
                written.insert(row.filename, path);
                batch.append({.entry = entry, .target = path, .label = row.label});
                batchBytes += entry.size;
            }
            mapOf(result, row.map).insert(row.key, path);
        }
        if (!batch.isEmpty()) {
            const auto write = [bundle, batch, stopped = _stopped] {
                return extractEntries(*bundle->archive, batch, bundle->dataKey, *stopped);
            };
            // Digests are kept by target path and `written` leads from filename to path;
            // `checkDigests` needs both to get from a row to its digest.
            digests.insert(co_await guarded(this, offThreadInBackground(write)));
        }
        // Goes from `start` to 0.9 by rows handled: from 0.3, 64 of 128 rows give 0.6.
        emit progress(start + (0.9 - start) * double(index) / double(rows.size()));
    }

    checkDigests(rows, written, digests);
    // Comes after the digests, so a bundle that fails them does not wait for the disk, and the
    // result is given only once the files are durable.
    co_await guarded(this, offThreadInBackground(
                               [files = attempt->createdFiles] { syncExtractedFiles(files); }));
    co_return result;
}

} // namespace orvel
