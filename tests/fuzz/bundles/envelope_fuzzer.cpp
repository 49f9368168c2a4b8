// An envelope that is read may be refused only with a `JsonError`; what is read writes back to an
// envelope that reads the same.

#include "models/bundles/manifest/bundle_envelope.h"
#include "utils/json.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    const auto json = tryParseJson(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (!json || !json->is_object()) {
        return 0;
    }
    try {
        const BundleEnvelope envelope = BundleEnvelope::fromJson(*json);
        if (BundleEnvelope::fromJson(envelope.toJson()) != envelope) {
            qFatal("An envelope changes when read back: %s", toJsonBytes(*json).constData());
        }
        std::ignore = envelope.encryption.getKeyForRecipient(envelope.sender.fingerprint);
    } catch (const JsonError&) {
    }
    return 0;
}
