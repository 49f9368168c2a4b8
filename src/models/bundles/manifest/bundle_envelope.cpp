/*
 * Converts the envelope of an encrypted bundle to JSON and back, with the sender as a nested
 * object that has its own pair of functions. Reading fills in what is absent, and an overlong
 * sender fingerprint throws.
 */
#include "models/bundles/manifest/bundle_envelope.h"

#include "utils/json_record.h"
#include "utils/literals.h"

namespace orvel {

Json envelopeSenderToJson(const BundleEnvelopeSender& sender) {
    return JsonWriter()
        .set("publicKey", sender.publicKey)
        .set("fingerprint", sender.fingerprint)
        .set("publicExchangeKey", sender.publicExchangeKey)
        .take();
}

BundleEnvelopeSender envelopeSenderFromJson(const Json& json) {
    const JsonReader in = JsonReader::orEmpty(json);
    return {.publicKey = in.get<QString>("publicKey"),
            .fingerprint = bundleFingerprintFrom(in, "fingerprint"),
            .publicExchangeKey = in.get<QString>("publicExchangeKey")};
}

Json BundleEnvelope::toJson() const {
    return JsonWriter()
        .set("version", version)
        .set("format", format)
        .set("hint", hint)
        .set("sender", envelopeSenderToJson(sender))
        .set("encryption", encryption)
        .set("signature", signature)
        .take();
}

BundleEnvelope BundleEnvelope::fromJson(const Json& json) {
    const JsonReader in(json);
    // These defaults repeat the initial values in the struct, so change both together. Without an
    // "encryption" entry an empty object is parsed instead, which gives the default algorithm and
    // no recipient keys.
    return {.version = in.get<int>("version", 2),
            .format = in.get<QString>("format", u"orvel-envelope"_s),
            .hint = in.get<QString>("hint", u"Open in Orvel"_s),
            .sender = envelopeSenderFromJson(in.raw("sender")),
            .encryption = BundleEncryption::fromJson(in.has("encryption") ? in.raw("encryption")
                                                                          : Json::object()),
            .signature = in.get<QString>("signature")};
}

} // namespace orvel
