/*
 * Checks signatures, key pairs rebuilt from seeds, wrapped data keys and encryption, each with
 * keys made on the spot. Besides the round trips, the tests fix which kind of failure a caller
 * gets: verification answers false, a bad seed is an invalid argument, and data that cannot be
 * opened throws one of the crypto exceptions.
 */
#include "services/security/crypto_service.h"
#include "support/waiting.h"
#include "utils/base64.h"
#include "utils/literals.h"

#include <gmock/gmock.h>

namespace orvel {
namespace {

using testing::ThrowsMessage;

TEST(CryptoService, VerifiesOnlyTheSignersOwnMessage) {
    const auto signer = CryptoService::generateSigningKeyPair();
    const QString signature = CryptoService::sign("manifest", signer);
    // A signature of 64 bytes takes 88 characters in base64: 22 groups of four, the last of which
    // holds a single byte.
    EXPECT_EQ(signature.size(), 88);
    EXPECT_TRUE(CryptoService::verify("manifest", signature, signer.publicKey));
    EXPECT_FALSE(CryptoService::verify("manifest!", signature, signer.publicKey));
    // Text that cannot be decoded counts as a wrong signature and throws nothing.
    EXPECT_FALSE(CryptoService::verify("manifest", u"not base64", signer.publicKey));
    EXPECT_FALSE(CryptoService::verify("manifest", signature, SigningPublicKey{}));
    EXPECT_FALSE(CryptoService::verify("manifest", signature,
                                       CryptoService::generateSigningKeyPair().publicKey));
}

TEST(CryptoService, RebuildsKeyPairsFromTheirSeeds) {
    const auto signing = CryptoService::generateSigningKeyPair();
    const auto exchange = CryptoService::generateExchangeKeyPair();
    EXPECT_EQ(CryptoService::signingKeyPairFromSeed(signing.seed), signing);
    EXPECT_EQ(CryptoService::exchangeKeyPairFromSeed(exchange.seed), exchange);
    EXPECT_THROW(std::ignore = CryptoService::signingKeyPairFromSeed("x"), std::invalid_argument);
    EXPECT_THROW(std::ignore = CryptoService::exchangeKeyPairFromSeed({}), std::invalid_argument);
}

TEST(CryptoService, WrapsADataKeyForItsRecipientAlone) {
    const auto sender = CryptoService::generateExchangeKeyPair();
    const auto recipient = CryptoService::generateExchangeKeyPair();
    const auto stranger = CryptoService::generateExchangeKeyPair();
    const SecretKey dek = CryptoService::generateDek();
    const QString wrapped = CryptoService::wrapDek(dek, recipient.publicKey, sender);
    const auto unwrap = [&](const ExchangeKeyPair& from, const QString& text) {
        return CryptoService::unwrapDek(recipient, from.publicKey, text);
    };

    EXPECT_EQ(unwrap(sender, wrapped), dek);
    // The wrapped form is a 12-byte nonce followed by the ciphertext with its tag, under the key
    // that both sides agree on. Opening it by hand pins that layout, on which keys wrapped earlier
    // depend.
    const QByteArray bytes = decodeBase64(wrapped).value();
    EXPECT_EQ(CryptoService::decrypt(bytes.sliced(12), bytes.first(12),
                                     CryptoService::keyAgreement(recipient, sender.publicKey)),
              dek.bytes);

    EXPECT_THROW(unwrap(stranger, wrapped), AuthenticationError);
    EXPECT_THROW(unwrap(sender, u"?"_s), CryptoException);
    // 28 bytes are a 12-byte nonce and a 16-byte tag with nothing between them: long enough to be
    // tried, and then refused by the tag. One byte less is refused for its length.
    EXPECT_THROW(unwrap(sender, encodeBase64(bytes.first(28))), AuthenticationError);
    EXPECT_THAT([&] { unwrap(sender, encodeBase64(bytes.first(27))); },
                ThrowsMessage<CryptoException>("CryptoException: Wrapped DEK too short"));
}

TEST(CryptoService, EncryptsUnderAFreshNonceEachTime) {
    const SecretKey key = CryptoService::generateDek();
    const EncryptedData first = CryptoService::encrypt("audio", key);
    const EncryptedData second = test::await(CryptoService::encryptOffThread("audio", key));
    // GCM loses its protection when a nonce is used twice under one key, so both ways of
    // encrypting must draw a new one each time.
    EXPECT_NE(first.iv, second.iv);
    EXPECT_EQ(CryptoService::decrypt(second.ciphertext, second.iv, key), "audio"_ba);

    // Empty content still yields a tag, so its ciphertext is the shortest there can be, and one
    // byte less is too short.
    const EncryptedData empty = CryptoService::encrypt({}, key);
    EXPECT_EQ(CryptoService::decrypt(empty.ciphertext, empty.iv, key), QByteArray());
    EXPECT_THAT(
        [&] { return CryptoService::decrypt(empty.ciphertext.chopped(1), empty.iv, key); },
        ThrowsMessage<CryptoException>("CryptoException: Ciphertext too short for GCM tag"));
}

} // namespace
} // namespace orvel
