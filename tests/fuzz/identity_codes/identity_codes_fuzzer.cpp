// The readers of identity codes and stored trust circles get whatever a user pastes or a damaged
// store holds. They may refuse it, but what they accept must be a member that a code can carry
// again: usable keys, a fingerprint that belongs to the signing key, and the same member once more
// when its own payload is read.

#include "models/identity/fingerprint_words.h"
#include "models/identity/public_identity_code.h"
#include "models/identity/trust_recipients.h"
#include "utils/base64.h"
#include "utils/literals.h"

#include <cstdint>

namespace orvel {
namespace {

const Timestamp readAt = Timestamp::fromMilliseconds(1'740'816'900'000, Timestamp::Zone::local);

void checkMember(const TrustMember& member) {
    if (!isUsablePublicKey(member.publicSigningKey) ||
        !isUsablePublicKey(member.publicExchangeKey)) {
        qFatal("An accepted code holds an unusable key");
    }
    const auto signingKey = decodeBase64(member.publicSigningKey);
    if (!resolveReceivedFingerprint(*signingKey, member.fingerprint)) {
        qFatal("An accepted fingerprint does not belong to its key");
    }
    const DeviceIdentity asIdentity{
        .displayName = member.displayName,
        .publicSigningKey = *signingKey,
        .publicExchangeKey = *decodeBase64(member.publicExchangeKey),
        .fingerprint = member.fingerprint,
    };
    const auto again = parsePublicIdentityCode(buildPublicIdentityTextCode(asIdentity), readAt);
    if (!again || again->displayName != member.displayName ||
        again->publicSigningKey != member.publicSigningKey ||
        again->publicExchangeKey != member.publicExchangeKey ||
        again->fingerprint != member.fingerprint) {
        qFatal("An accepted member does not survive its own code");
    }
}

void checkText(const QString& text) {
    std::ignore = looksLikePublicIdentityCode(text);
    std::ignore = isUsablePublicKey(text);
    std::ignore = decodePublicIdentityTextCodePayload(text);
    if (const auto member = parsePublicIdentityCode(text, readAt)) {
        checkMember(*member);
    }
    if (const auto circles = decodeTrustCircles(text, readAt)) {
        const auto again = decodeTrustCircles(encodeTrustCircles(*circles), readAt);
        if (!again || encodeTrustCircles(*again) != encodeTrustCircles(*circles)) {
            qFatal("Stored trust circles change when stored again");
        }
    }
}

} // namespace
} // namespace orvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);
    orvel::checkText(text);
    // Pasted codes are mostly base64: give the payload reader the same bytes behind a prefix too.
    orvel::checkText(QStringLiteral("orvel:") + orvel::encodeBase64Url(bytes.toByteArray()));
    return 0;
}
