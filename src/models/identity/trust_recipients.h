#pragma once

#include "models/identity/device_identity.h"
#include "models/identity/trust_circle.h"

// Who can receive encrypted work: the own identity and the members of a circle whose exchange key
// is usable.

namespace orvel {

/// Whether the member has a fingerprint and a usable exchange key.
[[nodiscard]] bool memberCanReceive(const TrustMember& member);
/// A member other than the own identity that can receive.
[[nodiscard]] bool isUsablePeer(const TrustMember& member, const DeviceIdentity& identity);
[[nodiscard]] bool circleHasUsablePeer(const TrustCircle& circle, const DeviceIdentity& identity);
/// The own exchange key suffices; without it, the circle needs a usable peer.
[[nodiscard]] bool canEncrypt(const DeviceIdentity& identity, const TrustCircle* circle);

/// The own identity as a member, added at `addedAt`.
[[nodiscard]] TrustMember selfRecipient(const DeviceIdentity& identity, Timestamp addedAt);

/// The own identity when it has an exchange key, then the circle's members that can receive. The
/// own entry is added at `now`.
[[nodiscard]] QList<TrustMember> encryptionRecipients(const DeviceIdentity& identity,
                                                      const TrustCircle* circle, Timestamp now);
[[nodiscard]] qsizetype encryptionRecipientCount(const DeviceIdentity& identity,
                                                 const TrustCircle& circle);
/// The circle's members that cannot receive, other than the own identity.
[[nodiscard]] QList<TrustMember> skippedEncryptionPeers(const DeviceIdentity& identity,
                                                        const TrustCircle* circle);

/// The members other than `fingerprint`; none while it is unknown or empty.
[[nodiscard]] QList<TrustMember> circlePeers(const TrustCircle& circle,
                                             const std::optional<QString>& fingerprint);

/// The name, else the fingerprint, else `fallback`.
[[nodiscard]] QString trustMemberDisplayName(const TrustMember& member, const QString& fallback);

} // namespace orvel
