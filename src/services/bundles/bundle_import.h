#pragma once

#include "services/bundles/bundle_import_result.h"
#include "services/security/crypto_keys.h"
#include "utils/json.h"
#include "utils/zip/zip_reader.h"

#include <atomic>
#include <memory>

// The blocking steps of one import, which the bundle service runs on workers.

namespace orvel {

/// The archive, the manifest as understood, and what opens a sealed bundle. The manifest as read
/// serves only its signature, and both go on the worker that parsed them: a padded manifest takes
/// seconds to free.
struct OpenedBundle {
    std::shared_ptr<ZipReader> archive;
    BundleManifest manifest;
    /// None for a manifest that is not signed.
    std::optional<bool> signatureValid;
    std::optional<SecretKey> dataKey;
    std::optional<BundleEnvelope> envelope;
};

/// What one import has written, so that a failure takes back exactly that.
struct ExtractAttempt {
    QString folder;
    bool folderCreated = false;
    /// Then only the files of this attempt go; otherwise the whole folder.
    bool folderHeldFiles = true;
    QStringList createdFiles;
};

/// Throws `BundleException` when there is no file or it is no archive.
[[nodiscard]] std::shared_ptr<ZipReader> openBundleArchive(const QString& path);

/// A manifest or an envelope, which must be a JSON object of a sane size.
[[nodiscard]] Json readJsonEntry(ZipReader& archive, const ZipEntry& entry);
[[nodiscard]] QByteArray readSmallEntry(ZipReader& archive, const ZipEntry& entry);

/// The file entries by name, passing over links; of a name that occurs twice the later one.
[[nodiscard]] QHash<QString, ZipEntry> indexFileEntries(const QList<ZipEntry>& entries);

/// The manifest of a probe: empty but for the sender and the recipients.
[[nodiscard]] BundleManifest probeManifest(const BundleEnvelope& envelope, Timestamp now);

/// One media file that the manifest lists, in the order of extraction.
struct ExtractRow {
    enum class Map { audio, comments, commentImages, imageReferences, keyTerms };

    Map map = Map::audio;
    QString key;
    QString filename;
    QString missingMessage;
    /// Names the entry in messages.
    QString label;
    /// Lower-case hexadecimal; empty when the manifest gives none.
    QString checksum;
    QString checksumMismatchPrefix;
};

[[nodiscard]] QList<ExtractRow> extractRows(const BundleManifest& manifest);

/// The archive's entry for the row. Throws `BundleException` with the row's message when the
/// archive has none.
[[nodiscard]] const ZipEntry& entryOf(const QHash<QString, ZipEntry>& entries,
                                      const ExtractRow& row);

/// Streams an entry into the claimed file at `target`, decrypting it with `dataKey` when given,
/// and gives the SHA-256 of what was written. Reads no more than the entry declares. Throws
/// `BundleException`, `Cancelled` once `stopped` is set, or what the file system throws.
[[nodiscard]] QString extractEntry(ZipReader& archive, const ZipEntry& entry, const QString& target,
                                   const std::optional<SecretKey>& dataKey, const QString& label,
                                   const std::atomic<bool>& stopped);

/// An entry to stream into the file claimed for it.
struct EntryToExtract {
    ZipEntry entry;
    QString target;
    QString label;
};

/// About how much one trip off the window's thread extracts.
inline constexpr qint64 extractBatchBytes = 8 * 1024 * 1024;
/// The most entries that one trip extracts. Each is claimed on the window's thread before the
/// trip, so a bundle of thousands of small files would otherwise hold the window for all of them.
inline constexpr qsizetype extractBatchEntries = 64;

/// `extractEntry` for each in turn: the SHA-256 digest of each target.
[[nodiscard]] QHash<QString, QString> extractEntries(ZipReader& archive,
                                                     const QList<EntryToExtract>& entries,
                                                     const std::optional<SecretKey>& dataKey,
                                                     const std::atomic<bool>& stopped);

/// Throws `BundleException` for the first row whose file, of those `written` by name, does not
/// have the digest the manifest gives it.
void checkDigests(const QList<ExtractRow>& rows, const QHash<QString, QString>& written,
                  const QHash<QString, QString>& digests);

/// Makes the extracted files and their folders durable. Throws `FileError`.
void syncExtractedFiles(const QStringList& paths);

} // namespace orvel
