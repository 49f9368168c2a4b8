/*
 * Creates, loads, repairs, exports and removes the device identity, which the secure store holds
 * as two seeds and one record. The public keys and the fingerprint are derived from the seeds, and
 * creating, repairing and importing all end in the same persisting step. The copy in memory is set
 * only after a successful load or a complete write. Operations that change the identity, and the
 * export, take turns on one queue, while the helpers they call inside a turn take none.
 */
#include "services/security/identity_service.h"

#include "models/identity/fingerprint_words.h"
#include "platform/secrets/secure_store.h"
#include "services/security/crypto_service.h"
#include "services/security/secure_store_keys.h"
#include "utils/async.h"
#include "utils/base64.h"
#include "utils/clock.h"
#include "utils/json.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcIdentity, "orvel.identity")

} // namespace

IdentityService::IdentityService(SecureStore& store, const Clock& clock)
    : _store(store), _clock(clock) {}

QCoro::Task<> IdentityService::initialize() {
    const auto turn = co_await guarded(this, _changes.next());
    const auto stored = co_await guarded(this, _store.read(secure_keys::deviceIdentity));
    // Without a stored record the copy in memory is left as it is; only a damaged record resets
    // it. A failure of the store itself is not caught here and reaches the caller.
    if (!stored) {
        co_return;
    }
    try {
        _identity = DeviceIdentity::fromJson(parseJson(*stored), _clock.now());
    } catch (const JsonError&) {
        qCWarning(lcIdentity) << "The stored identity is damaged";
        _identity.reset();
    }
}

// Takes no turn, because the import calls it while holding one. An identity in memory answers
// without a read of the store.
QCoro::Task<bool> IdentityService::hasPersistedIdentity() {
    if (_identity) {
        co_return true;
    }
    co_return (co_await guarded(this, _store.read(secure_keys::deviceIdentity))).has_value();
}

QCoro::Task<DeviceIdentity> IdentityService::createIdentity(QString displayName,
                                                            QString fingerprintLanguage) {
    const auto turn = co_await guarded(this, _changes.next());
    co_return co_await persistIdentity({
        .signingSeed = CryptoService::generateSigningKeyPair().seed,
        .exchangeSeed = CryptoService::generateExchangeKeyPair().seed,
        .displayName = displayName,
        .fingerprintLanguage = fingerprintLanguage,
    });
}

// Rebuilds the record from the seeds still in the store, so the keys stay the same, and with the
// same language so does the fingerprint. A missing or unreadable seed throws before anything is
// written.
QCoro::Task<DeviceIdentity> IdentityService::repairIdentity(QString displayName,
                                                            QString fingerprintLanguage) {
    const auto turn = co_await guarded(this, _changes.next());
    RecoveryPayload payload{.displayName = displayName, .fingerprintLanguage = fingerprintLanguage};
    payload.signingSeed = (co_await getSigningKeyPair()).seed;
    payload.exchangeSeed = (co_await getExchangeKeyPair()).seed;
    co_return co_await persistIdentity(payload);
}

QCoro::Task<> IdentityService::clearIdentity() {
    const auto turn = co_await guarded(this, _changes.next());
    _identity.reset();
    // The record goes before the seeds, the reverse of the order in which they are written. A
    // removal that fails part way can then leave seeds without a record, but not a record whose
    // seeds this call has removed.
    co_await guarded(this, _store.remove(secure_keys::deviceIdentity));
    co_await guarded(this, _store.remove(secure_keys::signingSeed));
    co_await guarded(this, _store.remove(secure_keys::exchangeSeed));
}

QCoro::Task<SigningKeyPair> IdentityService::getSigningKeyPair() {
    co_return CryptoService::signingKeyPairFromSeed(co_await readSeed(
        secure_keys::signingSeed, "No signing seed found. Call createIdentity first."));
}

QCoro::Task<ExchangeKeyPair> IdentityService::getExchangeKeyPair() {
    co_return CryptoService::exchangeKeyPairFromSeed(co_await readSeed(
        secure_keys::exchangeSeed, "No exchange seed found. Call createIdentity first."));
}

QCoro::Task<RecoveryPayload> IdentityService::exportSeed() {
    if (!_identity) {
        // Loading takes a turn of its own, so it has to finish before this method takes one.
        co_await initialize();
    }
    const auto turn = co_await guarded(this, _changes.next());
    // Checked again inside the turn: the load may have found nothing, or a clear may have run
    // while this call waited.
    if (!_identity) {
        throw IdentityException("No identity exists. Call createIdentity first.");
    }
    constexpr auto missing = "Identity seeds are missing. Reset and re-create the identity.";
    RecoveryPayload payload{.displayName = _identity->displayName,
                            .fingerprintLanguage = _identity->fingerprintLanguage};
    payload.signingSeed = co_await readSeed(secure_keys::signingSeed, missing);
    payload.exchangeSeed = co_await readSeed(secure_keys::exchangeSeed, missing);
    co_return payload;
}

QCoro::Task<DeviceIdentity> IdentityService::importSeed(RecoveryPayload payload) {
    const auto turn = co_await guarded(this, _changes.next());
    // The check and the write share one turn, so no other creation or import can store an identity
    // between them.
    if (co_await hasPersistedIdentity()) {
        throw IdentityException(
            "An identity already exists on this device. Reset the device before recovery.");
    }
    co_return co_await persistIdentity(payload);
}

// Derives the whole identity without touching the store. The fingerprint depends on the public
// signing key and the language, not on the exchange key or the name. The creation time is the
// moment of this call, so a recovered identity does not carry its earlier one.
DeviceIdentity IdentityService::previewIdentityFromPayload(const RecoveryPayload& payload) const {
    const auto signingKey = CryptoService::signingKeyPairFromSeed(payload.signingSeed).publicKey;
    return {
        .displayName = payload.displayName,
        .publicSigningKey = signingKey.bytes,
        .publicExchangeKey = previewExchangeKeyPairFromPayload(payload).publicKey.bytes,
        .fingerprint = deriveFingerprint(signingKey.bytes, payload.fingerprintLanguage),
        .fingerprintLanguage = payload.fingerprintLanguage,
        .createdAt = _clock.now(),
    };
}

ExchangeKeyPair IdentityService::previewExchangeKeyPairFromPayload(const RecoveryPayload& payload) {
    return CryptoService::exchangeKeyPairFromSeed(payload.exchangeSeed);
}

QCoro::Task<DeviceIdentity> IdentityService::persistIdentity(RecoveryPayload payload) {
    const DeviceIdentity identity = previewIdentityFromPayload(payload);
    // The record goes last: whatever happens, a stored identity is one that can sign.
    const std::pair<QString, QString> entries[] = {
        {secure_keys::signingSeed, encodeBase64(payload.signingSeed)},
        {secure_keys::exchangeSeed, encodeBase64(payload.exchangeSeed)},
        {secure_keys::deviceIdentity, toJsonText(identity.toJson())},
    };
    Entries replaced;
    std::exception_ptr failure;
    try {
        for (const auto& [key, value] : entries) {
            // The old value is read before it is overwritten, and the pair is kept only once the
            // write has succeeded. If the third write fails, for example, the list holds the two
            // seeds, and those are what is taken back.
            auto previous = co_await guarded(this, _store.read(key));
            co_await guarded(this, _store.write(key, value));
            replaced.emplace_back(key, std::move(previous));
        }
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // The entries are restored here because a coroutine cannot await inside a catch handler. The
    // caller gets the first failure, not one from the restoring.
    if (failure) {
        co_await restoreEntries(replaced);
        std::rethrow_exception(failure);
    }
    _identity = identity;
    co_return identity;
}

QCoro::Task<> IdentityService::restoreEntries(Entries entries) {
    for (const auto& [key, value] : entries) {
        try {
            // A key that had no value before is removed rather than written empty. A failure is
            // logged and the loop goes on, so one stubborn entry does not keep the others from
            // being restored.
            co_await guarded(this, value ? _store.write(key, *value) : _store.remove(key));
        } catch (const std::exception& error) {
            qCWarning(lcIdentity) << "Could not take back" << key << error.what();
        }
    }
}

// Throws both for a missing seed, with the caller's message, and for one that does not decode, so
// callers never receive an absent seed as an empty one.
QCoro::Task<QByteArray> IdentityService::readSeed(QString key, const char* messageWhenMissing) {
    const auto stored = co_await guarded(this, _store.read(key));
    if (!stored) {
        throw IdentityException(messageWhenMissing);
    }
    const auto seed = decodeBase64(*stored);
    if (!seed) {
        throw IdentityException("A stored seed is not base64");
    }
    co_return *seed;
}

} // namespace orvel
