#pragma once

#include "models/bundles/bundle_type.h"
#include "models/comments/refine_comment.h"
#include "models/comments/user_image_reference.h"
#include "models/identity/device_identity.h"
#include "models/passages/custom_passage.h"
#include "models/projects/project.h"
#include "models/takes/translation_recording.h"
#include "platform/folders/app_folders.h"
#include "services/bundles/bundle_exception.h"
#include "services/bundles/bundle_import_result.h"
#include "services/security/crypto_keys.h"
#include "utils/task.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

namespace orvel {

class Clock;
struct ExtractAttempt;
struct OpenedBundle;

/// What sealing a bundle needs of one recipient.
struct BundleRecipient {
    /// As shown in a failure; the member's name, else its fingerprint, else "unknown".
    QString displayName;
    QString fingerprint;
    /// Standard base64 of the X25519 public key.
    QString publicExchangeKey;

    bool operator==(const BundleRecipient&) const = default;
};

/// The work that one bundle carries.
struct BundleExportRequest {
    BundleType bundleType = BundleType::refine;
    /// Already chosen by the caller; empty for a type that carries none.
    QList<RefineComment> comments;
    QList<CustomPassage> customPassages;
    QList<UserImageReference> imageReferences;
    /// Its name, book codes and key terms are read.
    Project project;
    /// Take id to its audio. A take that is missing here, or whose file is gone, stays out.
    QHash<QString, QString> recordingFiles;
    /// In manifest order.
    QList<TranslationRecording> recordings;
    SecurityLevel securityLevel = SecurityLevel::open;
};

struct BundleExportOptions {
    /// Names the author; required for an encrypted bundle.
    std::optional<DeviceIdentity> identity;
    /// Required when signed or encrypted.
    std::optional<SigningKeyPair> signingKeyPair;
    /// Required when encrypted.
    std::optional<ExchangeKeyPair> exchangeKeyPair;
    /// Required, and not empty, when encrypted.
    std::optional<QList<BundleRecipient>> recipientMembers;
    /// Fails the export for a recipient whose key cannot be wrapped, instead of leaving it out.
    bool requireAllRecipients = false;
    /// Only when encrypted, or for a starter.
    bool includeFullProjectState = false;
    /// Only for an encrypted sync bundle, or for a starter.
    bool includeProjectKeyTerms = false;
    std::optional<QString> id;
    /// Entry name to content, for an open or signed bundle. Only "starter.json" is accepted.
    OrderedMap<QString, QByteArray> extraArchiveFiles;
    /// With or without its dot.
    QString fileExtension = QStringLiteral("orvel");
    /// In the file name, in place of the bundle type's.
    std::optional<QString> fileTypeLabel;
};

struct BundleImportOptions {
    /// Made with its parents when missing; required unless `metadataOnly`.
    QString extractDir;
    /// Stops after the manifest and its signature.
    bool metadataOnly = false;
};

/// Whether a path is taken, asked on the interface thread while extraction names its files.
using ReservedPathTest = std::function<bool(const QString&)>;

/// Writes and reads sharing bundles: stored ZIP archives of a manifest and media files, open,
/// signed or sealed for chosen recipients. All file work runs on workers, one entry after the
/// other; failures are `BundleException`s, and leave no partial bundle and no extracted file
/// behind. Progress of every export and import goes out on `progress`, 0 to 1.
///
/// Deleting the service stops its exports and imports: they clean up and end with `Cancelled`.
class BundleService : public QObject {
    Q_OBJECT

public:
    BundleService(AppFolders folders, const Clock& clock, QObject* parent = nullptr);
    ~BundleService() override;

    /// The full path of the bundle, alone in a staging folder of its own below the temporary
    /// folder. The caller delivers it and deletes it.
    [[nodiscard]] QCoro::Task<QString> exportBundle(BundleExportRequest request,
                                                    BundleExportOptions options = {});

    /// Reads an open or signed bundle, or probes an encrypted one.
    [[nodiscard]] QCoro::Task<BundleImportResult> importBundle(QString path,
                                                               BundleImportOptions options);

    /// Opens an encrypted bundle as one of its recipients. The sender's key comes from the
    /// envelope, once the caller has checked the sender.
    [[nodiscard]] QCoro::Task<BundleImportResult>
    importEncryptedBundle(QString path, QString extractDir, ExchangeKeyPair ownExchangeKeyPair,
                          QString ownFingerprint, ExchangePublicKey senderPublicExchangeKey,
                          ReservedPathTest reservedPath = {});

signals:
    void progress(double fraction);

private:
    /// Writes the media files of a checked bundle and checks their digests.
    QCoro::Task<BundleImportResult> extract(std::shared_ptr<const OpenedBundle> bundle,
                                            BundleImportResult result,
                                            std::shared_ptr<ExtractAttempt> attempt, double start,
                                            ReservedPathTest reservedPath);

    AppFolders _folders;
    const Clock& _clock;
    /// Seen by the workers, which outlive the service by a moment.
    std::shared_ptr<std::atomic<bool>> _stopped = std::make_shared<std::atomic<bool>>(false);
};

} // namespace orvel
