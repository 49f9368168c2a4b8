/*
 * Works out who an encrypted bundle can be addressed to. One test looks at a member's fingerprint
 * and key, a second also sets the own identity apart, and the rest builds on them: canEncrypt asks
 * whether encryptionRecipients would be non-empty, and skippedEncryptionPeers returns the members
 * left out for lack of a fingerprint or usable key. A null circle counts as one without members.
 */
#include "models/identity/trust_recipients.h"

#include "models/identity/public_identity_code.h"
#include "utils/base64.h"

namespace orvel {
namespace {

constexpr qsizetype exchangeKeyLength = 32;

// The own key is held as bytes, so its length is the test, while a member's base64 text goes
// through isUsablePublicKey.
bool hasExchangeKey(const DeviceIdentity& identity) {
    return identity.publicExchangeKey.size() == exchangeKeyLength;
}

} // namespace

bool memberCanReceive(const TrustMember& member) {
    return !member.fingerprint.isEmpty() && isUsablePublicKey(member.publicExchangeKey);
}

bool isUsablePeer(const TrustMember& member, const DeviceIdentity& identity) {
    return member.fingerprint != identity.fingerprint && memberCanReceive(member);
}

bool circleHasUsablePeer(const TrustCircle& circle, const DeviceIdentity& identity) {
    return std::ranges::any_of(
        circle.members, [&](const TrustMember& member) { return isUsablePeer(member, identity); });
}

// Has to agree with encryptionRecipients: true exactly when that list would hold someone.
bool canEncrypt(const DeviceIdentity& identity, const TrustCircle* circle) {
    if (hasExchangeKey(identity)) {
        return true;
    }
    return circle && circleHasUsablePeer(*circle, identity);
}

// The exchange key is not checked here, so encryptionRecipients tests it before calling.
TrustMember selfRecipient(const DeviceIdentity& identity, Timestamp addedAt) {
    return {
        .displayName = identity.displayName,
        .publicSigningKey = encodeBase64(identity.publicSigningKey),
        .publicExchangeKey = encodeBase64(identity.publicExchangeKey),
        .fingerprint = identity.fingerprint,
        .role = TrustRole::translator,
        .addedAt = addedAt.toLocal(),
    };
}

QList<TrustMember> encryptionRecipients(const DeviceIdentity& identity, const TrustCircle* circle,
                                        Timestamp now) {
    QList<TrustMember> recipients;
    if (hasExchangeKey(identity)) {
        recipients.append(selfRecipient(identity, now));
    }
    if (circle) {
        for (const TrustMember& member : circle->members) {
            // The user may also be a member of the circle; isUsablePeer drops that entry, so the
            // own identity is not listed twice.
            if (isUsablePeer(member, identity)) {
                recipients.append(member);
            }
        }
    }
    return recipients;
}

qsizetype encryptionRecipientCount(const DeviceIdentity& identity, const TrustCircle& circle) {
    // The time reaches only the own entry's addedAt, so a default one cannot alter the count.
    return encryptionRecipients(identity, &circle, Timestamp()).size();
}

QList<TrustMember> skippedEncryptionPeers(const DeviceIdentity& identity,
                                          const TrustCircle* circle) {
    QList<TrustMember> skipped;
    if (!circle) {
        return skipped;
    }
    for (const TrustMember& member : circle->members) {
        // Without an own fingerprint, a member that has none would match it and pass for the user.
        // The emptiness test keeps such a member among the skipped.
        const bool isSelf =
            !identity.fingerprint.isEmpty() && member.fingerprint == identity.fingerprint;
        if (!isSelf && !memberCanReceive(member)) {
            skipped.append(member);
        }
    }
    return skipped;
}

QList<TrustMember> circlePeers(const TrustCircle& circle,
                               const std::optional<QString>& fingerprint) {
    QList<TrustMember> peers;
    // While the own fingerprint is unknown, the user cannot be told apart from the peers, so
    // nobody is listed.
    if (!fingerprint || fingerprint->isEmpty()) {
        return peers;
    }
    for (const TrustMember& member : circle.members) {
        if (member.fingerprint != *fingerprint) {
            peers.append(member);
        }
    }
    return peers;
}

QString trustMemberDisplayName(const TrustMember& member, const QString& fallback) {
    if (!member.displayName.isEmpty()) {
        return member.displayName;
    }
    return member.fingerprint.isEmpty() ? fallback : member.fingerprint;
}

} // namespace orvel
