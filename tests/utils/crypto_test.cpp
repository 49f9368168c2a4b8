/*
 * Pins hashing, file checksums, Ed25519, X25519 and AES-GCM to known answers, so a change in their
 * output fails here. Keys, signatures and sealed bytes are written as hex text and decoded before
 * use. Altered or shortened input shows which refusals come back as a value and which as an
 * exception. The streaming test takes its expected bytes from the one-call encryption, so it
 * relies on the vectors that pin that call.
 */
#include "support/busy_pool.h"
#include "support/waiting.h"
#include "utils/checksum.h"
#include "utils/crypto/aes_gcm.h"
#include "utils/crypto/curve25519.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/literals.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

// fromHex() skips characters that are not hex digits, so a typing slip in a vector shows up as a
// failed comparison, not as an error here.
QByteArray hex(const char* digits) {
    return QByteArray::fromHex(digits);
}

TEST(Hash, GivesThePublishedDigests) {
    EXPECT_EQ(sha256Hex(u"abc"),
              u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);
    Hasher hasher(HashAlgorithm::sha1);
    EXPECT_EQ(hasher.hexDigest(), u"da39a3ee5e6b4b0d3255bfef95601890afd80709"_s);
    // The digest of no input was read just before, so this also shows that reading it leaves the
    // hasher open for more: "a" and then "bc" give the digest of "abc".
    EXPECT_EQ(hasher.add("a").add("bc").hexDigest(), u"a9993e364706816aba3e25717850c26c9cd0d89d"_s);
}

TEST(Checksum, MatchesOnlyTheExactFile) {
    const QTemporaryDir folder;
    const QString path = folder.filePath(u"take"_s);
    const QString checksum = u"cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"_s;
    writeFileDurably(path, QByteArray(1'000'000, 'a'));

    {
        // A file of hundreds of megabytes is read beside the pool that painting waits for.
        const test::BusyPool busy;
        EXPECT_EQ(test::await(sha256OfFile(path)), checksum);
    }
    EXPECT_TRUE(storedFileMatchesChecksum(path, checksum));
    EXPECT_TRUE(storedFileMatchesChecksum(path, checksum, 1'000'000));
    // The right digest does not help when the expected size is one byte off.
    EXPECT_FALSE(storedFileMatchesChecksum(path, checksum, 999'999));
    EXPECT_TRUE(isSha256Hex(checksum.toUpper()));
    // An uppercase checksum counts as well formed, yet the comparison keeps case, so stored
    // checksums have to be lowercase to match.
    EXPECT_FALSE(storedFileMatchesChecksum(path, checksum.toUpper()));
    for (const QString& unreadable : {QString(), folder.path(), folder.filePath(u"gone"_s)}) {
        EXPECT_EQ(sha256OfFileBlocking(unreadable), std::nullopt);
    }
}

TEST(Ed25519, GivesTheFirstVectorOfRfc8032) {
    const auto seed = hex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
    const auto key = hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const auto signature = hex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522490155"
                               "5fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
    EXPECT_EQ(ed25519PublicKey(seed), key);
    EXPECT_EQ(ed25519Sign(seed, {}), signature);
    EXPECT_TRUE(ed25519Verify(key, {}, signature));
    EXPECT_FALSE(ed25519Verify(key, "x", signature));
    // A key of 31 bytes or a signature of 63 gives false, not an exception.
    EXPECT_FALSE(ed25519Verify(key.chopped(1), {}, signature));
    EXPECT_FALSE(ed25519Verify(key, {}, signature.chopped(1)));
}

TEST(X25519, GivesTheVectorOfRfc7748AndRefusesAWeakPeer) {
    const auto alice = hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    const auto bob = hex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    EXPECT_EQ(x25519PublicKey(alice),
              hex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a"));
    EXPECT_EQ(x25519SharedSecret(alice, bob),
              hex("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742"));
    EXPECT_THROW(std::ignore = x25519SharedSecret(alice, QByteArray(32, '\0')), CryptoException);
}

TEST(AesGcm, GivesTheVectorsOfItsDesignPaper) {
    const QByteArray key(32, '\0');
    const QByteArray nonce(12, '\0');
    const QByteArray block(16, '\0');
    const auto sealed = hex("cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919");
    EXPECT_EQ(aesGcmEncrypt(key, nonce, {}), hex("530f8afbc74536b9a963b4f1c4cb738b"));
    // The result is one run of bytes, 16 of ciphertext and then the 16 of the tag; with no
    // plaintext, as above, the tag stands alone.
    EXPECT_EQ(aesGcmEncrypt(key, nonce, block), sealed);
    EXPECT_EQ(aesGcmDecrypt(key, nonce, sealed), block);
    EXPECT_THROW(std::ignore = aesGcmDecrypt(key, nonce, sealed.sliced(1)), AuthenticationError);
    EXPECT_THROW(std::ignore = aesGcmEncrypt(block, nonce, block), std::invalid_argument);
}

TEST(AesGcm, StreamsInPiecesOfAnySize) {
    const QByteArray key(32, 'k');
    const QByteArray nonce(12, 'n');
    const QByteArray plaintext = "0123456789"_ba.repeated(9);
    const QByteArray expected = aesGcmEncrypt(key, nonce, plaintext);
    for (const qsizetype step : {1, 7, 16, 17, 200}) {
        AesGcmEncryptor encryptor(key, nonce);
        AesGcmDecryptor decryptor(key, nonce);
        QByteArray encrypted;
        QByteArray decrypted;
        // The bound is the sealed size, 90 + 16 = 106, so near the end the encryptor may be handed
        // empty pieces, which must change nothing.
        for (qsizetype at = 0; at < expected.size(); at += step) {
            encrypted += encryptor.update(plaintext.mid(at, step));
            decrypted += decryptor.update(expected.mid(at, step));
        }
        // Nothing is gathered from this call, so update() must already have given out all 90
        // plaintext bytes and kept the tag out of them.
        decryptor.finish();
        EXPECT_EQ(encrypted + encryptor.finish(), expected) << step;
        EXPECT_EQ(decrypted, plaintext) << step;
    }
}

} // namespace
} // namespace orvel
