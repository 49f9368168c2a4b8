#pragma once

#include <QObject>

#include "models/identity/device_identity.h"
#include "services/backup/records/backend_answers.h"
#include "services/backup/recovery_keys.h"
#include "services/security/crypto_keys.h"
#include "utils/task.h"

namespace orvel {

class IdentityService;
class ManagedCloudBackupApiClient;
class ManagedCloudBackupStateService;
class SecureStore;

/// What enrolling one project needs.
struct ManagedCloudBackupEnrollment {
    QString localProjectId;
    QString appProjectId;
    DeviceIdentity identity;
    ExchangeKeyPair exchangeKeyPair;
    /// Needed only to re-bind a recovered project.
    std::optional<SigningKeyPair> signingKeyPair{};
    /// The backup project id that a recovered project had.
    QString recoveredBackupProjectId{};
    /// The organisation's default when none.
    std::optional<CloudBackupNetworkPolicy> networkPolicy{};
};

/// What the support organisation contributes to an enrolment: where the project goes, and the
/// keys sealed for it.
struct ManagedCloudBackupOrgEnrollment {
    QString orgId;
    QString recoveryKeyId;
    QString orgRecoveryWrappedKey;
    ManagedCloudBackupIdentityRecoveryEnvelope identityRecoveryEnvelope;
    CloudBackupNetworkPolicy networkPolicy = CloudBackupNetworkPolicy::wifiOnly;
};

/// The signed proof that the identity re-binding a recovered project is the one that created it.
struct ManagedCloudBackupRebindProof {
    QString message;
    QString recoveredBackupProjectId;
    QString signature;
};

/// The seven trimmed lines that the proof signs.
[[nodiscard]] QString managedCloudBackupRecoveredIdentityProofMessage(
    const QString& orgId, const QString& appProjectId, const QString& creatorFingerprint,
    const QString& publicSigningKey, const QString& publicExchangeKey,
    const QString& recoveredBackupProjectId);

/// Enrols a project with the backend's support organisation and saves the state that the
/// backend answers. Nothing local changes but the project's recovery key until the backend has
/// answered.
class ManagedCloudBackupEnrollmentService {
public:
    ManagedCloudBackupEnrollmentService(ManagedCloudBackupApiClient& api, IdentityService& identity,
                                        ManagedCloudBackupStateService& states,
                                        SecureStore& secrets);

    [[nodiscard]] QCoro::Task<ManagedCloudBackupEnrollmentResult>
    enrollWithDefaultSupportOrg(ManagedCloudBackupEnrollment enrollment);
    /// Sends the enrolment and saves the state that the backend answers, no longer to be re-bound.
    [[nodiscard]] QCoro::Task<ManagedCloudBackupEnrollmentResult>
    enroll(ManagedCloudBackupEnrollment enrollment, ManagedCloudBackupOrgEnrollment org);

    /// Throws a state error without a signing key pair when a project id is to be re-bound.
    [[nodiscard]] static ManagedCloudBackupRebindProof
    recoveredIdentityProof(const QString& appProjectId, const QString& creatorFingerprint,
                           const QString& orgId, const QString& publicExchangeKey,
                           const QString& publicSigningKey, const QString& recoveredBackupProjectId,
                           const std::optional<SigningKeyPair>& signingKeyPair);

private:
    ManagedCloudBackupApiClient& _api;
    IdentityService& _identity;
    ManagedCloudBackupStateService& _states;
    SecureStorageManagedCloudBackupProjectRecoveryKeyStore _keyStore;
    ManagedCloudBackupProjectRecoveryKeyService _keys;
    /// Ends the flows of a service that went away before they touch it again.
    QObject _alive;
};

} // namespace orvel
