/*
 * Reads a bundle's ZIP archive and brings the files its manifest names onto disk. The manifest
 * becomes a flat list of rows, a row finds its archive entry by file name, and the entry is
 * streamed to its target while a digest is taken. Those digests, keyed by target path, are then
 * held against the manifest's checksums. The functions keep no state between calls, so the caller
 * carries the results along: extraction has to come before both the checksum comparison and the
 * final sync.
 */
#include "services/bundles/bundle_import.h"

#include "services/bundles/bundle_exception.h"
#include "services/bundles/bundle_limits.h"
#include "utils/crypto/aes_gcm.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/promise.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <thread>
#include <vector>

namespace orvel {
namespace {

/// A manifest of a whole-Bible project with its full state stays well below this.
constexpr qint64 maxJsonEntryBytes = 256 * 1024 * 1024;

} // namespace

std::shared_ptr<ZipReader> openBundleArchive(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        throw BundleException("Bundle file not found: "_L1 + path);
    }
    try {
        // The entry limit goes to the reader itself, so an archive with too many entries is
        // refused while it is being opened.
        return std::make_shared<ZipReader>(path, maxBundleEntries);
    } catch (const TooManyEntriesError& error) {
        // Handlers are tried in order, so this one stands before the general ZIP error to keep the
        // count in the message.
        throw BundleException(u"Bundle has too many archive entries (%1)"_s.arg(error.count()));
    } catch (const ZipError&) {
        throw BundleException(u"Invalid bundle ZIP data"_s, std::current_exception());
    }
}

QByteArray readSmallEntry(ZipReader& archive, const ZipEntry& entry) {
    return archive.read(entry, maxJsonEntryBytes);
}

Json readJsonEntry(ZipReader& archive, const ZipEntry& entry) {
    // Malformed text and a valid array or number both end in an exception, so callers may look up
    // keys without checking the type again. These are not `BundleException`s.
    Json json = parseJson(readSmallEntry(archive, entry), mostOutsideJsonValues);
    if (!json.is_object()) {
        throw JsonError("The entry " + entry.name.toStdString() + " is no JSON object.");
    }
    return json;
}

// Entries that are not regular files are left out, so a row that names a folder is reported as
// missing by `entryOf`. If a name occurs twice, the later entry replaces the earlier one.
QHash<QString, ZipEntry> indexFileEntries(const QList<ZipEntry>& entries) {
    QHash<QString, ZipEntry> index;
    for (const ZipEntry& entry : entries) {
        if (entry.isRegularFile()) {
            index.insert(entry.name, entry);
        }
    }
    return index;
}

// Built from the envelope alone: the creation time is the caller's `now`, not one read from the
// bundle, and fields not set here keep their defaults.
BundleManifest probeManifest(const BundleEnvelope& envelope, Timestamp now) {
    return {.version = 2,
            .bundleType = BundleType::delivery,
            .createdAt = now,
            .author = BundleAuthor{.publicKey = envelope.sender.publicKey,
                                   .fingerprint = envelope.sender.fingerprint,
                                   .publicExchangeKey = envelope.sender.publicExchangeKey},
            .encryption = envelope.encryption};
}

QList<ExtractRow> extractRows(const BundleManifest& manifest) {
    QList<ExtractRow> rows;
    // `missing` names the file where it is absent, `label` in every other message about it.
    const auto add = [&rows](ExtractRow::Map map, const QString& key, const QString& filename,
                             const QString& missing, const QString& label) -> ExtractRow& {
        rows.append({.map = map,
                     .key = key,
                     .filename = filename,
                     .missingMessage = missing + " missing from bundle: "_L1 + filename,
                     .label = label + filename});
        // The reference points into `rows` and holds only until the next append, so callers fill
        // in the checksum at once.
        return rows.last();
    };
    for (const BundleRecording& take : manifest.recordings) {
        ExtractRow& row =
            add(ExtractRow::Map::audio, take.id, take.filename, u"Recording file"_s, u"audio "_s);
        row.checksum = take.checksum;
        row.checksumMismatchPrefix = "Checksum mismatch for "_L1 + take.id;
    }
    for (const BundleComment& comment : manifest.comments) {
        // Rows without a checksum, such as comment audio and images, are passed over by
        // `checkDigests`.
        if (comment.filename) {
            add(ExtractRow::Map::comments, comment.id, *comment.filename, u"Comment file"_s,
                u"comment "_s);
        }
    }
    for (const BundleComment& comment : manifest.comments) {
        for (const BundleCommentImage& image : comment.images) {
            if (!image.filename.isEmpty()) {
                add(ExtractRow::Map::commentImages, image.filename, image.filename,
                    u"Comment image"_s, u"comment image "_s);
            }
        }
    }
    for (const BundleImageReference& reference : manifest.imageReferences) {
        if (!reference.filename.isEmpty()) {
            add(ExtractRow::Map::imageReferences, reference.filename, reference.filename,
                u"Image reference"_s, u"image reference "_s);
        }
    }
    for (const BundleKeyTermAudio& audio : manifest.keyTermAudio) {
        ExtractRow& row = add(ExtractRow::Map::keyTerms, audio.filename, audio.filename,
                              u"Key term audio"_s, u"key term audio "_s);
        row.checksum = audio.checksum;
        row.checksumMismatchPrefix =
            u"Checksum mismatch for key term %1 (%2)"_s.arg(audio.termId, audio.field);
    }
    return rows;
}

// The result points into `entries`, so the hash must outlive it and stay unchanged meanwhile.
const ZipEntry& entryOf(const QHash<QString, ZipEntry>& entries, const ExtractRow& row) {
    const auto entry = entries.constFind(row.filename);
    if (entry == entries.constEnd()) {
        throw BundleException(row.missingMessage);
    }
    return *entry;
}

// Returns the digest of the bytes as written, thus after decryption, so that it compares with the
// manifest's checksum for sealed and open bundles alike. A sealed entry starts with its nonce,
// followed by the encrypted data.
QString extractEntry(ZipReader& archive, const ZipEntry& entry, const QString& target,
                     const std::optional<SecretKey>& dataKey, const QString& label,
                     const std::atomic<bool>& stopped) {
    // Requires at least one byte beyond the nonce, so the decryptor below is created and its final
    // check runs.
    if (dataKey && entry.size <= gcmNonceBytes) {
        throw BundleException("Encrypted "_L1 + label + " too short"_L1);
    }
    Hasher digest;
    // The claimed file is written in place; the import makes all its files durable at once.
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw FileError(target, file.errorString());
    }
    const auto put = [&](QByteArrayView bytes) {
        digest.add(bytes);
        if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
            throw FileError(target, file.errorString());
        }
    };
    QByteArray nonce;
    std::optional<AesGcmDecryptor> decryptor;
    archive.stream(entry, [&](QByteArrayView chunk) {
        if (stopped.load()) {
            throw Cancelled();
        }
        if (!dataKey) {
            put(chunk);
            return;
        }
        if (!decryptor) {
            // Chunk borders need not match the nonce's end. With a 12-byte nonce and chunks of 5
            // and 20 bytes, the first chunk is used up, the second gives 7 bytes, and its
            // remaining 13 go to the decryptor.
            const qsizetype take = std::min(chunk.size(), gcmNonceBytes - nonce.size());
            nonce.append(chunk.first(take));
            chunk = chunk.sliced(take);
            if (nonce.size() < gcmNonceBytes) {
                return;
            }
            decryptor.emplace(dataKey->bytes, nonce);
        }
        put(decryptor->update(chunk));
    });
    if (decryptor) {
        // Until the tag checks out, the file holds nothing that may be trusted; a failure here
        // takes it away with the rest of the attempt.
        decryptor->finish();
    }
    // Brings out write errors still hidden in the buffer; reaching the disk is left to
    // `syncExtractedFiles`.
    if (!file.flush()) {
        throw FileError(target, file.errorString());
    }
    return digest.hexDigest();
}

QHash<QString, QString> extractEntries(ZipReader& archive, const QList<EntryToExtract>& entries,
                                       const std::optional<SecretKey>& dataKey,
                                       const std::atomic<bool>& stopped) {
    QHash<QString, QString> digests;
    for (const EntryToExtract& entry : entries) {
        digests.insert(entry.target, extractEntry(archive, entry.entry, entry.target, dataKey,
                                                  entry.label, stopped));
    }
    return digests;
}

void checkDigests(const QList<ExtractRow>& rows, const QHash<QString, QString>& written,
                  const QHash<QString, QString>& digests) {
    for (const ExtractRow& row : rows) {
        // Two lookups: file name to target path, then target path to digest. A file that was not
        // extracted yields an empty digest, which fails against any checksum that is set.
        const QString digest = digests.value(written.value(row.filename));
        if (!row.checksum.isEmpty() && digest != row.checksum) {
            throw BundleException(
                u"%1: expected %2, got %3"_s.arg(row.checksumMismatchPrefix, row.checksum, digest));
        }
    }
}

void syncExtractedFiles(const QStringList& paths) {
    // The file system joins syncs that wait at the same time into one commit, so a few threads
    // make a thousand small files durable in a fraction of the time that one would take.
    constexpr qsizetype syncThreads = 8;
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized; each thread writes only its own slot, so
    // no lock is needed.
    std::vector<std::exception_ptr> failures(syncThreads);
    for (qsizetype first = 0; first < std::min(syncThreads, paths.size()); ++first) {
        threads.emplace_back([&paths, &failures, first] {
            try {
                // Thread `first` takes every eighth path. With 20 paths, thread 3 syncs indexes 3,
                // 11 and 19; with 3 paths only three threads start.
                for (qsizetype index = first; index < paths.size(); index += syncThreads) {
                    syncFile(paths[index]);
                }
            } catch (...) {
                // An exception that left the thread's function would end the process, so it is
                // kept for the caller. This thread skips its remaining paths while the others go
                // on.
                failures[first] = std::current_exception();
            }
        });
    }
    // All threads are joined before anything is thrown, since they use `paths` and `failures` by
    // reference. If several failed, the lowest slot's error is the one reported.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

} // namespace orvel
