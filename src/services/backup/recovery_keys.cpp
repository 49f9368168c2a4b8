/*
 * Manages the keys that let a support organisation recover backups. One part describes the
 * organisation as a trust member, another keeps a recovery key per project in secure storage, and
 * a third seals the identity's recovery payload in an envelope. Both the project key and the
 * envelope's data key leave only wrapped for the organisation's public key, which first passes the
 * same reader for base64 form and length. Failures in that reading and wrapping are turned into
 * each service's own exception type.
 */
#include "services/backup/recovery_keys.h"

#include "platform/secrets/secure_store.h"
#include "services/backup/records/backup_errors.h"
#include "services/security/crypto_service.h"
#include "utils/async.h"
#include "utils/base64.h"
#include "utils/hash.h"

#include <QUrl>

namespace orvel {
namespace {

constexpr qsizetype keyBytes = 32;

/// Throws `std::invalid_argument` unless `text` is standard base64 of 32 bytes.
ExchangePublicKey readRecipientPublicKey(const QString& text) {
    // The characters '-' and '_' belong to URL-safe base64 and are refused even where the decoder
    // accepts them.
    const auto bytes = decodeBase64(text);
    if (!bytes || text.contains(u'-') || text.contains(u'_')) {
        throw std::invalid_argument("Invalid base64 text");
    }
    if (bytes->size() != keyBytes) {
        throw std::invalid_argument("X25519 public key must be 32 bytes");
    }
    return CryptoService::exchangePublicKeyFromBytes(*bytes);
}

} // namespace

// Slug "acme" and key id "k1" give "org:acme:k1", so a new key id makes a new recipient. Both
// values are filled in by one call, so a "%2" inside the slug is not replaced.
QString ManagedCloudBackupSupportOrgRecovery::recipientFingerprint(
    const ManagedCloudBackupSupportOrgBootstrap& bootstrap) {
    return QStringLiteral("org:%1:%2").arg(bootstrap.slug, bootstrap.recoveryKeyId);
}

// The key is decoded only to make an unusable one throw; the member keeps the original text. Its
// signing key is empty, so it serves as a recipient and not as a signer.
TrustMember ManagedCloudBackupSupportOrgRecovery::recipientMember(
    Timestamp addedAt, const ManagedCloudBackupSupportOrgBootstrap& bootstrap) {
    (void)readRecipientPublicKey(bootstrap.publicExchangeKey);
    return {.displayName = bootstrap.name,
            .publicSigningKey = QString(),
            .publicExchangeKey = bootstrap.publicExchangeKey,
            .fingerprint = recipientFingerprint(bootstrap),
            .role = TrustRole::admin,
            .addedAt = addedAt.toUtc()};
}

QString
SecureStorageManagedCloudBackupProjectRecoveryKeyStore::storageKey(const QString& localProjectId) {
    // Encoding keeps the id to plain ASCII: "a/b" ends the name as "a%2Fb". Changing the prefix or
    // the unescaped characters would leave keys already stored under names that are no longer
    // looked up.
    return QStringLiteral("managed_cloud_backup_recovery_key_") +
           QString::fromLatin1(QUrl::toPercentEncoding(localProjectId, "!*'()"));
}

QCoro::Task<std::optional<QString>>
SecureStorageManagedCloudBackupProjectRecoveryKeyStore::loadKey(QString localProjectId) {
    return _store.read(storageKey(localProjectId));
}

QCoro::Task<>
SecureStorageManagedCloudBackupProjectRecoveryKeyStore::saveKey(QString localProjectId,
                                                                QString key) {
    return _store.write(storageKey(localProjectId), std::move(key));
}

QCoro::Task<SecretKey>
ManagedCloudBackupProjectRecoveryKeyService::loadOrCreateRecoveryKey(QString localProjectId) {
    refuseBlankArgument("localProjectId", localProjectId);
    const std::optional<QString> stored = co_await guarded(&_alive, _store.loadKey(localProjectId));
    // A blank stored value counts as missing and is replaced by a new key.
    if (!stored || stored->trimmed().isEmpty()) {
        SecretKey key = CryptoService::generateDek();
        // The key is returned only after the save has finished, so a failed save throws and no
        // caller uses a key that was not kept.
        co_await guarded(&_alive, _store.saveKey(localProjectId, encodeBase64(key.bytes)));
        co_return key;
    }
    const auto bytes = decodeBase64(*stored);
    // A value that is present but malformed throws instead of being replaced, so the stored text
    // is not overwritten.
    if (!bytes || bytes->size() != keyBytes) {
        throw ManagedCloudBackupProjectRecoveryKeyException(
            QStringLiteral("Stored cloud backup recovery key is invalid"));
    }
    co_return SecretKey{*bytes};
}

// The arguments are taken by value because the coroutine still needs them after it suspends.
QCoro::Task<QString> ManagedCloudBackupProjectRecoveryKeyService::wrapForOrgRecovery(
    QString localProjectId, ExchangeKeyPair senderExchangeKeyPair,
    QString recipientPublicExchangeKey) {
    // This stays outside the try blocks, so storage errors and an invalid stored key reach the
    // caller unchanged. A key created here remains stored even if the recipient's key is then
    // refused.
    const SecretKey key = co_await guarded(&_alive, loadOrCreateRecoveryKey(localProjectId));
    ExchangePublicKey recipient;
    try {
        recipient = readRecipientPublicKey(recipientPublicExchangeKey);
    } catch (const std::exception&) {
        throw ManagedCloudBackupProjectRecoveryKeyException(
            QStringLiteral("Support recovery public key is invalid"), std::current_exception());
    }
    try {
        co_return CryptoService::wrapDek(key, recipient, senderExchangeKeyPair);
    } catch (const std::exception&) {
        throw ManagedCloudBackupProjectRecoveryKeyException(
            QStringLiteral("Could not wrap cloud backup recovery key"), std::current_exception());
    }
}

ManagedCloudBackupIdentityRecoveryEnvelope ManagedCloudBackupIdentityRecoveryEnvelopeService::build(
    const RecoveryPayload& recoveryPayload, const ExchangeKeyPair& senderExchangeKeyPair,
    const QString& recoveryKeyId, const QString& recipientPublicExchangeKey) {
    refuseBlankArgument("recoveryKeyId", recoveryKeyId);
    const QByteArray payload = recoveryPayload.toBytes();
    ExchangePublicKey recipient;
    try {
        recipient = readRecipientPublicKey(recipientPublicExchangeKey);
    } catch (const std::exception&) {
        throw ManagedCloudBackupIdentityRecoveryEnvelopeException(
            QStringLiteral("Support recovery public key is invalid"));
    }
    try {
        // Each envelope gets its own data key, so two envelopes of the same payload share none.
        const SecretKey dek = CryptoService::generateDek();
        const EncryptedData encrypted = CryptoService::encrypt(payload, dek);
        // The sender's public key travels along because unwrapping needs it. The key id is
        // trimmed, so " k1 " is sent as "k1". The hash covers the ciphertext before base64, so it
        // can be checked without decrypting.
        return {.version = 1,
                .recoveryKeyId = recoveryKeyId.trimmed(),
                .senderPublicExchangeKey = encodeBase64(senderExchangeKeyPair.publicKey.bytes),
                .wrappedDek = CryptoService::wrapDek(dek, recipient, senderExchangeKeyPair),
                .payloadCipher = QStringLiteral("aes-256-gcm"),
                .payloadNonce = encodeBase64(encrypted.iv),
                .payloadCiphertext = encodeBase64(encrypted.ciphertext),
                .payloadSha256 = sha256Hex(encrypted.ciphertext)};
    } catch (const std::exception&) {
        throw ManagedCloudBackupIdentityRecoveryEnvelopeException(
            QStringLiteral("Could not create identity recovery envelope"));
    }
}

} // namespace orvel
