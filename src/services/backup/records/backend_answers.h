#pragma once

#include "services/backup/records/cloud_backup_state.h"

#include <QList>

// What the backend's functions answer, as the client reads them, and the identity recovery
// envelope that travels inside an enrolment.

namespace orvel {

/// The support organisation that holds the backups.
struct ManagedCloudBackupSupportOrgBootstrap {
    QString orgId;
    QString slug;
    QString name;
    QString recoveryKeyId;
    /// Standard base64 of the organisation's X25519 public key.
    QString publicExchangeKey;
    CloudBackupNetworkPolicy defaultNetworkPolicy = CloudBackupNetworkPolicy::wifiAndMobile;

    /// Throws `JsonError` for a text field of another type.
    [[nodiscard]] static ManagedCloudBackupSupportOrgBootstrap fromJson(const Json& json);
};

struct ManagedCloudBackupEnrollmentResult {
    QString identityId;
    QString fingerprint;
    QString fingerprintLanguage = QStringLiteral("en");
    CloudBackupState state;
    QString consentGrantId;
    QList<ConsentGrantScope> scopes;
    QString keyEnvelopeId;
    QString keyId;
    QString identityRecoveryEnvelopeId;
    QString recoveryKeyId;

    /// Throws `JsonError` for a text field of another type or scopes that are no list.
    [[nodiscard]] static ManagedCloudBackupEnrollmentResult fromJson(const Json& json);
};

/// The identity's seeds encrypted for the support organisation's recovery key.
struct ManagedCloudBackupIdentityRecoveryEnvelope {
    qint64 version = 1;
    QString recoveryKeyId;
    QString senderPublicExchangeKey;
    QString wrappedDek;
    QString payloadCipher = QStringLiteral("aes-256-gcm");
    QString payloadNonce;
    QString payloadCiphertext;
    QString payloadSha256;

    [[nodiscard]] Json toJson() const;

    bool operator==(const ManagedCloudBackupIdentityRecoveryEnvelope&) const = default;
};

/// Where the payload of one entry may be stored.
struct ManagedCloudBackupUploadUrl {
    QString path;
    QString signedUrl;
};

} // namespace orvel
