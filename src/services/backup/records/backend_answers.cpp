/*
 * Turns the backend's JSON answers into records and writes the identity recovery envelope out as
 * JSON. Both readers first take the nested sections with `objectOrEmpty`, so a missing section
 * gives empty or default fields, and then read each field through the shared lenient helpers. A
 * text field of another type throws out of the whole read, so a half-filled record is not
 * returned.
 */
#include "services/backup/records/backend_answers.h"

#include "services/backup/records/backup_json.h"
#include "utils/json.h"

namespace orvel {

ManagedCloudBackupSupportOrgBootstrap
ManagedCloudBackupSupportOrgBootstrap::fromJson(const Json& json) {
    using namespace backup_json;
    const Json org = objectOrEmpty(json, "org");
    const Json key = objectOrEmpty(json, "recoveryKey");
    // The raw member is tested first because `networkPolicyFromCode` turns empty text into
    // `wifiOnly`. A missing or null policy must give `wifiAndMobile` here, while an unknown code
    // such as "lte" still gives `wifiOnly`.
    const Json& policy = jsonMember(json, "defaultNetworkPolicy");
    return {.orgId = text(org, "id"),
            .slug = text(org, "slug"),
            .name = text(org, "name"),
            .recoveryKeyId = text(key, "id"),
            .publicExchangeKey = text(key, "publicExchangeKey"),
            .defaultNetworkPolicy =
                policy.is_null() ? CloudBackupNetworkPolicy::wifiAndMobile
                                 : networkPolicyFromCode(text(json, "defaultNetworkPolicy"))};
}

ManagedCloudBackupEnrollmentResult ManagedCloudBackupEnrollmentResult::fromJson(const Json& json) {
    using namespace backup_json;
    const Json identity = objectOrEmpty(json, "identity");
    const Json grant = objectOrEmpty(json, "consentGrant");
    const Json keyEnvelope = objectOrEmpty(json, "keyEnvelope");
    const Json recovery = objectOrEmpty(json, "identityRecoveryEnvelope");
    QList<ConsentGrantScope> scopes;
    if (const Json& codes = jsonMember(grant, "scopes"); !codes.is_null()) {
        if (!codes.is_array()) {
            throw JsonError("The enrolment's scopes are not a list");
        }
        for (const Json& code : codes) {
            // `textForm` keeps an entry that is not text from throwing: the number 5 becomes "5",
            // matches no code and is read as `progressView`. Order and duplicates are kept.
            scopes.append(consentGrantScopeFromCode(textForm(code)));
        }
    }
    // Only a missing or null language becomes "en"; an empty text stays empty.
    const Json& language = jsonMember(identity, "fingerprintLanguage");
    // A missing `state` arrives as an empty object, which passes the object check in
    // `CloudBackupState::fromJson` and gives a state that is not enabled.
    return {.identityId = text(identity, "id"),
            .fingerprint = text(identity, "fingerprint"),
            .fingerprintLanguage =
                language.is_null() ? QStringLiteral("en") : text(identity, "fingerprintLanguage"),
            .state = CloudBackupState::fromJson(objectOrEmpty(json, "state")),
            .consentGrantId = text(grant, "id"),
            .scopes = std::move(scopes),
            .keyEnvelopeId = text(keyEnvelope, "id"),
            .keyId = text(keyEnvelope, "keyId"),
            .identityRecoveryEnvelopeId = text(recovery, "id"),
            .recoveryKeyId = text(recovery, "recoveryKeyId")};
}

Json ManagedCloudBackupIdentityRecoveryEnvelope::toJson() const {
    Json json = Json::object();
    json["version"] = version;
    json["recoveryKeyId"] = recoveryKeyId;
    json["senderPublicExchangeKey"] = senderPublicExchangeKey;
    json["wrappedDek"] = wrappedDek;
    json["payloadCipher"] = payloadCipher;
    json["payloadNonce"] = payloadNonce;
    json["payloadCiphertext"] = payloadCiphertext;
    json["payloadSha256"] = payloadSha256;
    return json;
}

} // namespace orvel
