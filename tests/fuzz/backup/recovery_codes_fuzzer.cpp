// A recovery code is whatever a user pastes, and "recovery.bin" whatever a package holds. The
// readers may refuse either, the payload reader only with a `RecoveryFormatException`, and what
// they accept must come back the same from its own code, its name held to the longest that an
// identity takes.

#include "models/identity/device_identity.h"
#include "models/identity/recovery_payload.h"
#include "utils/text.h"

#include <QString>

#include <cstdint>

namespace orvel {
namespace {

void checkPayload(const RecoveryPayload& payload) {
    RecoveryPayload bounded = payload;
    bounded.displayName = truncateText(payload.displayName, longestDisplayName);
    const auto again = tryDecodeRecoveryCode(encodeRecoveryCode(payload));
    if (!again || !(*again == bounded)) {
        qFatal("An accepted payload does not survive its own code");
    }
}

} // namespace
} // namespace orvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto payload = tryDecodeRecoveryCode(QString::fromUtf8(bytes))) {
        checkPayload(*payload);
    }
    try {
        checkPayload(RecoveryPayload::fromBytes(bytes));
    } catch (const RecoveryFormatException&) {
    }
    return 0;
}
