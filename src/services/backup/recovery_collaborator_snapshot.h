#pragma once

#include "models/identity/device_identity.h"
#include "models/identity/trust_circle.h"
#include "services/backup/recovery_package_records.h"
#include "services/security/crypto_keys.h"
#include "utils/task.h"

#include <functional>

// The people of a recovery package, "collaborators.enc": a stored ZIP of "envelope.json" and
// "snapshot.enc", sealed and signed by the exporting identity for itself.

namespace orvel {

class TrustCircleService;
class ZipReader;

/// Never more is read of the entry or of either part inside it.
inline constexpr qint64 maxCollaboratorSnapshotBytes = 16 * 1024 * 1024;

/// Writes the entry's archive at `path`. Blocks; throws `RecoveryPackageException`, or what the
/// disk throws, leaving no file.
void writeCollaboratorSnapshot(const QString& path, const RecoveryCollaborators& collaborators,
                               const ExchangeKeyPair& exchangeKeyPair,
                               const DeviceIdentity& identity, const TrustMember& recipient,
                               const SigningKeyPair& signingKeyPair);

/// Opens the entry's archive, given as its bytes, as the recovered identity: it must be the
/// sender, by fingerprint and both keys, and the snapshot must decrypt and verify. None for
/// anything else. Blocks; never throws.
[[nodiscard]] std::optional<RecoveryCollaborators>
openCollaboratorSnapshot(const QByteArray& archive, const ExchangeKeyPair& exchangeKeyPair,
                         const DeviceIdentity& identity, Timestamp now);

/// What a restore does with the people of a package.
struct CollaboratorRestorePlan {
    bool replacesCircles = false;
    QList<TrustCircle> circles;
    OrderedMap<QString, QString> knownIdentities;
    /// The user must be told to pair with people again after the restore.
    bool rePairPeople = false;
};

[[nodiscard]] CollaboratorRestorePlan
planCollaboratorRestore(const std::optional<RecoveryCollaborators>& snapshot,
                        bool hasExistingCircles);

struct CollaboratorRestoreTargets {
    std::function<void(const OrderedMap<QString, QString>&)> mergeKnownIdentities;
    std::function<void(bool)> setRePairPeopleAfterBackup;
};

/// Stores the circles of the snapshot in place of those on the device, merges the names and sets
/// the re-pair notice. Without a snapshot the circles stay, and the notice is set when there are
/// none. A failure passes on, having left the notice set when the device is left without circles.
[[nodiscard]] QCoro::Task<> applyCollaboratorRestore(TrustCircleService& circles,
                                                     std::optional<RecoveryCollaborators> snapshot,
                                                     CollaboratorRestoreTargets targets);

} // namespace orvel
