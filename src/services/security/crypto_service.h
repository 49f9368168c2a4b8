#pragma once

#include "services/security/crypto_keys.h"
#include "utils/crypto/crypto_exception.h"
#include "utils/task.h"

#include <QString>

namespace orvel {

struct EncryptedData {
    /// Ends with the 16-byte tag.
    QByteArray ciphertext;
    /// The 12-byte nonce.
    QByteArray iv;
};

/// Signs, agrees keys and encrypts, in the byte layouts that travel between installs. It has no
/// state. Failures are `CryptoException`s; a key of the wrong size is a `std::invalid_argument`.
class CryptoService {
public:
    [[nodiscard]] static SigningKeyPair generateSigningKeyPair();
    [[nodiscard]] static ExchangeKeyPair generateExchangeKeyPair();
    [[nodiscard]] static SigningKeyPair signingKeyPairFromSeed(const QByteArray& seed);
    [[nodiscard]] static ExchangeKeyPair exchangeKeyPairFromSeed(const QByteArray& seed);

    template <typename PublicKey>
    [[nodiscard]] static QByteArray getSigningPublicKeyBytes(const KeyPair<PublicKey>& keyPair) {
        return keyPair.publicKey.bytes;
    }

    template <typename PublicKey>
    [[nodiscard]] static QByteArray getSigningSeedBytes(const KeyPair<PublicKey>& keyPair) {
        return keyPair.seed;
    }

    [[nodiscard]] static SigningPublicKey publicKeyFromBytes(QByteArray bytes);
    [[nodiscard]] static ExchangePublicKey exchangePublicKeyFromBytes(QByteArray bytes);

    /// The signature as base64.
    [[nodiscard]] static QString sign(QByteArrayView message, const SigningKeyPair& keyPair);
    /// Never throws: whatever is wrong gives false.
    [[nodiscard]] static bool verify(QByteArrayView message, QStringView signature,
                                     const SigningPublicKey& publicKey);

    /// The X25519 shared secret itself: other installs apply no derivation to it either.
    [[nodiscard]] static SecretKey keyAgreement(const ExchangeKeyPair& own,
                                                const ExchangePublicKey& peer);

    /// A new random data key.
    [[nodiscard]] static SecretKey generateDek();
    /// Base64 of nonce, ciphertext and tag, which only sender and recipient can unwrap.
    [[nodiscard]] static QString wrapDek(const SecretKey& dek, const ExchangePublicKey& recipient,
                                         const ExchangeKeyPair& own);
    [[nodiscard]] static SecretKey unwrapDek(const ExchangeKeyPair& own,
                                             const ExchangePublicKey& sender, QStringView wrapped);

    [[nodiscard]] static EncryptedData encrypt(QByteArrayView plaintext, const SecretKey& key);
    /// `encrypt` on a worker, for audio and images.
    [[nodiscard]] static QCoro::Task<EncryptedData> encryptOffThread(QByteArray plaintext,
                                                                     SecretKey key);
    /// Throws `AuthenticationError` when the tag does not match.
    [[nodiscard]] static QByteArray decrypt(QByteArrayView ciphertext, QByteArrayView iv,
                                            const SecretKey& key);
};

} // namespace orvel
