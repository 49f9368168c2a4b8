/*
 * Turns an install's public identity into its stored JSON and back, and tells whether an author's
 * stamp belongs to it. Keys are raw bytes in memory and base64 text in JSON and in stamps, so
 * writing, reading and comparing each convert between the two.
 */
#include "models/identity/device_identity.h"

#include "utils/base64.h"
#include "utils/json_record.h"

namespace orvel {
namespace {

QByteArray readKey(const JsonReader& reader, JsonReader::Key name) {
    const auto key = decodeBase64(reader.get<QString>(name));
    if (!key) {
        throw JsonError("A public key is not base64");
    }
    return *key;
}

} // namespace

Json DeviceIdentity::toJson() const {
    return JsonWriter()
        .set("displayName", displayName)
        .set("publicSigningKey", encodeBase64(publicSigningKey))
        .set("publicExchangeKey", encodeBase64(publicExchangeKey))
        .set("fingerprint", fingerprint)
        .set("fingerprintLanguage", fingerprintLanguage)
        .set("createdAt", createdAt.toLocal())
        .take();
}

DeviceIdentity DeviceIdentity::fromJson(const Json& json, Timestamp now) {
    const JsonReader reader(json);
    // "publicKey" is read only when the record has no "publicSigningKey"; `toJson` writes the
    // latter, so such a record changes its key name once it is written back.
    return {
        .displayName = reader.get<QString>("displayName"),
        .publicSigningKey =
            readKey(reader, reader.has("publicSigningKey") ? "publicSigningKey" : "publicKey"),
        .publicExchangeKey = readKey(reader, "publicExchangeKey"),
        .fingerprint = reader.get<QString>("fingerprint"),
        .fingerprintLanguage = reader.get("fingerprintLanguage", u"en"_s),
        .createdAt = reader.timeIfValid("createdAt").value_or(now),
    };
}

QString DeviceIdentity::toString() const {
    return u"DeviceIdentity(name: %1, fingerprint: %2)"_s.arg(displayName, fingerprint);
}

bool authorIsLocalIdentity(const QString& fingerprint,
                           const std::optional<DeviceIdentity>& identity,
                           const QString& exchangeKey, const QString& signingKey) {
    // Checked first because an identity with an empty fingerprint would otherwise equal an author
    // that has none.
    if (!identity || fingerprint.isEmpty() || exchangeKey.isEmpty() || signingKey.isEmpty()) {
        return false;
    }
    // Text is compared, not bytes: the author's keys must be spelled exactly as `encodeBase64`
    // writes them.
    return fingerprint == identity->fingerprint &&
           signingKey == encodeBase64(identity->publicSigningKey) &&
           exchangeKey == encodeBase64(identity->publicExchangeKey);
}

} // namespace orvel
