/*
 * Enrols one project with the backend and keeps the state that comes back. The default path first
 * fetches the support organisation's details, wraps the project key for it, exports the identity's
 * seed into a recovery envelope, and then hands everything to the general enrolment. That step
 * adds a signed proof when a recovered backup project is to be bound again, sends a single request
 * and saves the answer. Each await is guarded by the service's own lifetime object, and an
 * exception at any step ends the flow before a state is saved.
 */
#include "services/backup/enrollment_service.h"

#include "services/backup/backend/api_client.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/records/backup_errors.h"
#include "services/security/crypto_service.h"
#include "services/security/identity_service.h"
#include "utils/async.h"
#include "utils/base64.h"

namespace orvel {

// The tag is the first of the seven lines. An empty field still takes up its line, so a value
// never slides into the place of another.
QString managedCloudBackupRecoveredIdentityProofMessage(const QString& orgId,
                                                        const QString& appProjectId,
                                                        const QString& creatorFingerprint,
                                                        const QString& publicSigningKey,
                                                        const QString& publicExchangeKey,
                                                        const QString& recoveredBackupProjectId) {
    // The signature covers this exact text, so changing the tag, the order or the separator
    // changes what is signed. Trimming makes " org1 " and "org1" give the same line.
    return QStringList{QStringLiteral("orvel-managed-cloud-backup-rebind-v1"),
                       orgId.trimmed(),
                       appProjectId.trimmed(),
                       creatorFingerprint.trimmed(),
                       publicSigningKey.trimmed(),
                       publicExchangeKey.trimmed(),
                       recoveredBackupProjectId.trimmed()}
        .join(u'\n');
}

// The key service is built from the key store, so the store has to stay declared before it in the
// class: members are initialised in the order of declaration.
ManagedCloudBackupEnrollmentService::ManagedCloudBackupEnrollmentService(
    ManagedCloudBackupApiClient& api, IdentityService& identity,
    ManagedCloudBackupStateService& states, SecureStore& secrets)
    : _api(api), _identity(identity), _states(states), _keyStore(secrets), _keys(_keyStore) {}

// There are three outcomes: no recovered id gives an empty proof even without keys, an id without
// a key pair throws, and an id with one gives the signed message.
ManagedCloudBackupRebindProof ManagedCloudBackupEnrollmentService::recoveredIdentityProof(
    const QString& appProjectId, const QString& creatorFingerprint, const QString& orgId,
    const QString& publicExchangeKey, const QString& publicSigningKey,
    const QString& recoveredBackupProjectId, const std::optional<SigningKeyPair>& signingKeyPair) {
    const QString recovered = recoveredBackupProjectId.trimmed();
    // An id of spaces only counts as none, because it was trimmed first.
    if (recovered.isEmpty()) {
        return {};
    }
    if (!signingKeyPair) {
        throw CloudBackupStateError(
            QStringLiteral("Recovered cloud backup rebind requires identity keys"));
    }
    // The message takes its values in another order than this method does, and all of them are
    // strings, so the compiler would not notice a swap.
    const QString message = managedCloudBackupRecoveredIdentityProofMessage(
        orgId, appProjectId, creatorFingerprint, publicSigningKey, publicExchangeKey, recovered);
    // The message travels with its signature, and both come from the same string; the id is the
    // trimmed one that was signed.
    return {.message = message,
            .recoveredBackupProjectId = recovered,
            .signature = CryptoService::sign(message.toUtf8(), *signingKeyPair)};
}

QCoro::Task<ManagedCloudBackupEnrollmentResult>
ManagedCloudBackupEnrollmentService::enrollWithDefaultSupportOrg(
    ManagedCloudBackupEnrollment enrollment) {
    const ManagedCloudBackupSupportOrgBootstrap bootstrap =
        co_await guarded(&_alive, &_states, _api.supportOrgBootstrap());
    const QString wrappedKey = co_await guarded(
        &_alive, &_states,
        _keys.wrapForOrgRecovery(enrollment.localProjectId, enrollment.exchangeKeyPair,
                                 bootstrap.publicExchangeKey));
    const RecoveryPayload payload = co_await guarded(&_alive, &_states, _identity.exportSeed());
    // A network policy chosen for the project wins; the organisation's default fills in only when
    // none was given.
    ManagedCloudBackupOrgEnrollment org{
        .orgId = bootstrap.orgId,
        .recoveryKeyId = bootstrap.recoveryKeyId,
        .orgRecoveryWrappedKey = wrappedKey,
        .identityRecoveryEnvelope = ManagedCloudBackupIdentityRecoveryEnvelopeService::build(
            payload, enrollment.exchangeKeyPair, bootstrap.recoveryKeyId,
            bootstrap.publicExchangeKey),
        .networkPolicy = enrollment.networkPolicy.value_or(bootstrap.defaultNetworkPolicy)};
    // The enrolment is moved away here, so whatever is read from it has to be read above.
    co_return co_await guarded(&_alive, &_states, enroll(std::move(enrollment), std::move(org)));
}

QCoro::Task<ManagedCloudBackupEnrollmentResult>
ManagedCloudBackupEnrollmentService::enroll(ManagedCloudBackupEnrollment enrollment,
                                            ManagedCloudBackupOrgEnrollment org) {
    _states.ensureInitialized();
    // The reference points into the coroutine's own parameter, which lives in its frame, so it
    // stays valid across the await below.
    const DeviceIdentity& identity = enrollment.identity;
    const QString publicSigningKey = encodeBase64(identity.publicSigningKey);
    const QString publicExchangeKey = encodeBase64(identity.publicExchangeKey);
    // Built before the request, so a recovered project without signing keys fails without the
    // backend being asked. For an ordinary project all three proof fields are empty.
    const ManagedCloudBackupRebindProof proof = recoveredIdentityProof(
        enrollment.appProjectId, identity.fingerprint, org.orgId, publicExchangeKey,
        publicSigningKey, enrollment.recoveredBackupProjectId, enrollment.signingKeyPair);
    ManagedCloudBackupEnrollmentResult result = co_await guarded(
        &_alive, &_states,
        _api.enrollProject({.orgId = org.orgId,
                            .appProjectId = enrollment.appProjectId,
                            .creatorFingerprint = identity.fingerprint,
                            .publicSigningKey = publicSigningKey,
                            .publicExchangeKey = publicExchangeKey,
                            .recoveryKeyId = org.recoveryKeyId,
                            .orgRecoveryWrappedKey = org.orgRecoveryWrappedKey,
                            .identityRecoveryEnvelope = org.identityRecoveryEnvelope,
                            .recoveredBackupProjectId = proof.recoveredBackupProjectId,
                            .identityProofMessage = proof.message,
                            .identityProofSignature = proof.signature,
                            .displayName = identity.displayName,
                            .fingerprintLanguage = identity.fingerprintLanguage,
                            .networkPolicy = org.networkPolicy}));
    // The state is stored under the local id, although the request named the project by its app
    // id. The result then carries what the state service returned, so the caller sees the stored
    // state and not the raw answer.
    result.state = _states.saveState(enrollment.localProjectId,
                                     result.state.copyWith({.requiresAuthRebind = false}));
    co_return result;
}

} // namespace orvel
