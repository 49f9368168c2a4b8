#pragma once

#include <QObject>

#include "models/identity/recovery_payload.h"
#include "models/identity/trust_circle.h"
#include "services/backup/records/backend_answers.h"
#include "services/security/crypto_keys.h"
#include "utils/task.h"

namespace orvel {

class SecureStore;

/// The support organisation as a recipient of every checkpoint.
namespace ManagedCloudBackupSupportOrgRecovery {
/// "org:" slug ":" recovery key id.
[[nodiscard]] QString recipientFingerprint(const ManagedCloudBackupSupportOrgBootstrap& bootstrap);
/// Throws `std::invalid_argument` "X25519 public key must be 32 bytes" for an unusable key.
[[nodiscard]] TrustMember recipientMember(Timestamp addedAt,
                                          const ManagedCloudBackupSupportOrgBootstrap& bootstrap);
} // namespace ManagedCloudBackupSupportOrgRecovery

/// Where each project's recovery key is kept.
class ManagedCloudBackupProjectRecoveryKeyStore {
public:
    virtual ~ManagedCloudBackupProjectRecoveryKeyStore() = default;
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> loadKey(QString localProjectId) = 0;
    [[nodiscard]] virtual QCoro::Task<> saveKey(QString localProjectId, QString key) = 0;
};

/// In the secure store, under "managed_cloud_backup_recovery_key_" and the encoded project id.
class SecureStorageManagedCloudBackupProjectRecoveryKeyStore final
    : public ManagedCloudBackupProjectRecoveryKeyStore {
public:
    explicit SecureStorageManagedCloudBackupProjectRecoveryKeyStore(SecureStore& store)
        : _store(store) {}

    [[nodiscard]] static QString storageKey(const QString& localProjectId);
    QCoro::Task<std::optional<QString>> loadKey(QString localProjectId) override;
    QCoro::Task<> saveKey(QString localProjectId, QString key) override;

private:
    SecureStore& _store;
};

/// A project's 32-byte recovery key, made once and sent only wrapped for the organisation.
class ManagedCloudBackupProjectRecoveryKeyService {
public:
    explicit ManagedCloudBackupProjectRecoveryKeyService(
        ManagedCloudBackupProjectRecoveryKeyStore& store)
        : _store(store) {}

    [[nodiscard]] QCoro::Task<SecretKey> loadOrCreateRecoveryKey(QString localProjectId);
    /// Base64 of nonce, ciphertext and tag.
    [[nodiscard]] QCoro::Task<QString> wrapForOrgRecovery(QString localProjectId,
                                                          ExchangeKeyPair senderExchangeKeyPair,
                                                          QString recipientPublicExchangeKey);

private:
    ManagedCloudBackupProjectRecoveryKeyStore& _store;
    /// Ends the flows of a service that went away before they touch it again.
    QObject _alive;
};

/// The identity's seeds, encrypted for the organisation's recovery key.
class ManagedCloudBackupIdentityRecoveryEnvelopeService {
public:
    [[nodiscard]] static ManagedCloudBackupIdentityRecoveryEnvelope
    build(const RecoveryPayload& recoveryPayload, const ExchangeKeyPair& senderExchangeKeyPair,
          const QString& recoveryKeyId, const QString& recipientPublicExchangeKey);
};

} // namespace orvel
