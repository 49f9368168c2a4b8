#pragma once

#include "models/identity/device_identity.h"
#include "models/identity/recovery_payload.h"
#include "services/security/crypto_keys.h"
#include "utils/turn_queue.h"

#include <QObject>

namespace orvel {

class Clock;
class SecureStore;

/// The identity is not in the state that an operation needs.
class IdentityException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Creates, loads, exports, recovers and forgets the install's identity. Whatever touches the
/// secure store may throw `SecureStoreException`, which never means "no identity".
class IdentityService : public QObject {
public:
    IdentityService(SecureStore& store, const Clock& clock);

    /// Loads the stored identity. A damaged record gives none; a missing one changes nothing.
    [[nodiscard]] QCoro::Task<> initialize();
    [[nodiscard]] const std::optional<DeviceIdentity>& identity() const { return _identity; }
    /// True for a damaged record too, whose seeds may still be sound.
    [[nodiscard]] QCoro::Task<bool> hasPersistedIdentity();

    /// Replaces whatever is stored. A failure leaves things as they were.
    [[nodiscard]] QCoro::Task<DeviceIdentity> createIdentity(QString displayName,
                                                             QString fingerprintLanguage);
    /// Writes a new record for the stored seeds, in place of a damaged one. The keys stay, and in
    /// the same language so does the fingerprint. Throws when the seeds are damaged too.
    [[nodiscard]] QCoro::Task<DeviceIdentity> repairIdentity(QString displayName,
                                                             QString fingerprintLanguage);
    [[nodiscard]] QCoro::Task<> clearIdentity();

    [[nodiscard]] QCoro::Task<SigningKeyPair> getSigningKeyPair();
    [[nodiscard]] QCoro::Task<ExchangeKeyPair> getExchangeKeyPair();

    [[nodiscard]] QCoro::Task<RecoveryPayload> exportSeed();
    /// Refuses while an identity exists.
    [[nodiscard]] QCoro::Task<DeviceIdentity> importSeed(RecoveryPayload payload);
    [[nodiscard]] DeviceIdentity previewIdentityFromPayload(const RecoveryPayload& payload) const;
    [[nodiscard]] static ExchangeKeyPair
    previewExchangeKeyPairFromPayload(const RecoveryPayload& payload);

private:
    using Entries = std::vector<std::pair<QString, std::optional<QString>>>;

    QCoro::Task<DeviceIdentity> persistIdentity(RecoveryPayload payload);
    QCoro::Task<> restoreEntries(Entries entries);
    QCoro::Task<QByteArray> readSeed(QString key, const char* messageWhenMissing);

    SecureStore& _store;
    const Clock& _clock;
    std::optional<DeviceIdentity> _identity;
    /// Two changes at once could pair one identity with the seeds of another.
    TurnQueue _changes;
};

} // namespace orvel
