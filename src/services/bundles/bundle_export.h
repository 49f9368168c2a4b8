#pragma once

#include "services/bundles/bundle_service.h"
#include "services/bundles/stored_zip_writer.h"

// The blocking steps of one export, which the bundle service runs on workers.

namespace orvel {

/// One entry of the archive.
struct ExportEntry {
    enum class Kind { take, commentAudio, image, keyTermAudio, extra };

    Kind kind = Kind::take;
    QString name;
    /// The media file, or nothing for an extra entry.
    QString sourcePath;
    /// As gathered; the bytes that the entry holds before encryption.
    qint64 size = 0;
    /// Where its checksum goes in the manifest: the take's or the key-term audio's row.
    qsizetype manifestRow = -1;
    QByteArray bytes;
};

/// What an export will write, decided before anything is written.
struct ExportPlan {
    BundleManifest manifest;
    QList<ExportEntry> media;
    /// Written after the media: only "starter.json".
    QList<ExportEntry> extras;
    SecurityLevel level = SecurityLevel::open;
    /// The stored size of every entry, as the limits counted it; for a sealed bundle without the
    /// envelope, whose length is known only once the key is wrapped.
    qint64 countedBytes = 0;
    /// The folder name and the file name.
    QString stagingFolder;
    QString fileName;
};

/// Throws `BundleException` for a request that no bundle can satisfy.
void checkExportRequest(const BundleExportRequest& request, const BundleExportOptions& options);

/// Looks at the files without reading them, builds the manifest, and checks the names and the
/// limits of the whole archive. Throws `BundleException`.
[[nodiscard]] ExportPlan planExport(const BundleExportRequest& request,
                                    const BundleExportOptions& options, Timestamp now,
                                    const QString& temporaryFolder);

/// Wraps the data key for each recipient. Throws `BundleException`.
[[nodiscard]] BundleEncryption wrapForRecipients(const SecretKey& dataKey,
                                                 const QList<BundleRecipient>& recipients,
                                                 const ExchangeKeyPair& exchangeKeyPair,
                                                 bool requireAllRecipients);

/// Writes the archive of a plan: the manifest's room first, then each media file in one pass that
/// copies it, digests it and, when sealed, encrypts it, and at last the manifest with the
/// checksums that the pass found.
class BundleArchiveWriter {
public:
    struct Keys {
        std::optional<SigningKeyPair> signing;
        /// Set for a sealed bundle.
        std::optional<SecretKey> dataKey;
        std::optional<BundleEnvelope> envelope;
    };

    BundleArchiveWriter(ExportPlan plan, Keys keys, std::shared_ptr<std::atomic<bool>> stopped);
    ~BundleArchiveWriter();

    [[nodiscard]] const ExportPlan& plan() const { return _plan; }
    /// Where the finished bundle is.
    [[nodiscard]] QString path() const;

    void begin();
    void writeMedia(qsizetype index);
    /// Fills in the manifest, adds the extra entries, closes the archive and gives it its name.
    void complete();
    /// Deletes the file and its staging folder.
    void abort();

private:
    /// Where the archive is written: it takes the bundle's name only once it is whole, so that a
    /// kill leaves nothing under that name that passes for a bundle.
    [[nodiscard]] QString partialPath() const;
    [[nodiscard]] QByteArray manifestBytes() const;
    [[nodiscard]] QByteArray envelopeBytes() const;

    ExportPlan _plan;
    Keys _keys;
    std::shared_ptr<std::atomic<bool>> _stopped;
    std::unique_ptr<StoredZipWriter> _zip;
    StoredZipWriter::Reservation _first;
    StoredZipWriter::Reservation _second;
    bool _done = false;
};

} // namespace orvel
