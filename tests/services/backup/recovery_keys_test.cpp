/*
 * Checks the keys that let a support organisation recover a backup: the stored key of each
 * project, the sealed identity envelope, and the signed proof that ties a recovered identity to an
 * older backup. Keys pass from the scripted store through the key service, are wrapped for the
 * organisation's public key, and are unwrapped here with its private key to show that the round
 * trip holds. Other cases pin which inputs are refused, with what exception type and message, and
 * that a refused stored key is left in place.
 */
#include "services/backup/enrollment_service.h"
#include "services/backup/records/backup_errors.h"
#include "services/backup/recovery_keys.h"
#include "services/security/crypto_service.h"
#include "support/platform/scripted_secure_store.h"
#include "support/waiting.h"
#include "utils/base64.h"
#include "utils/hash.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

class RecoveryKeysTest : public ::testing::Test {
protected:
    // Catches the named exception type alone; another type passes through and fails the test. When
    // nothing is thrown the result is an empty string, which matches none of the expected
    // messages.
    template <typename Exception>
    static QString failureOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const Exception& error) {
            return error.message();
        }
        return {};
    }

    test::ScriptedSecureStore _secrets;
    // The store reads from `_secrets` and the service from the store, so the three are declared in
    // that order.
    SecureStorageManagedCloudBackupProjectRecoveryKeyStore _store{_secrets};
    ManagedCloudBackupProjectRecoveryKeyService _keys{_store};
    const ExchangeKeyPair _own = CryptoService::generateExchangeKeyPair();
    const ExchangeKeyPair _org = CryptoService::generateExchangeKeyPair();
};

TEST_F(RecoveryKeysTest, WrapsOneKeyPerProjectForTheOrganisation) {
    const QString orgKey = encodeBase64(_org.publicKey.bytes);
    const QString first = test::await(_keys.wrapForOrgRecovery("a/b c", _own, orgKey));
    const QString second = test::await(_keys.wrapForOrgRecovery("a/b c", _own, orgKey));
    // Each wrapping gives a different text, yet both unwrap to the same key below: the project's
    // key is created once, stored, and reused.
    EXPECT_NE(first, second);
    // 80 Base64 characters are 20 groups of four and hold at most 60 bytes, so the wrapped form is
    // longer than the 32-byte key itself.
    EXPECT_EQ(first.size(), 80);
    const SecretKey unwrapped = CryptoService::unwrapDek(_org, _own.publicKey, first);
    EXPECT_EQ(unwrapped, CryptoService::unwrapDek(_org, _own.publicKey, second));
    // The project id is percent-encoded in the storage name: "a/b c" becomes "a%2Fb%20c".
    EXPECT_EQ(_secrets.entries.value("managed_cloud_backup_recovery_key_a%2Fb%20c"),
              encodeBase64(unwrapped.bytes));

    // A blank stored value counts as no key, so a new one is made and written over it.
    _secrets.entries.insert(_store.storageKey("blank"), "  ");
    EXPECT_EQ(test::await(_keys.loadOrCreateRecoveryKey("blank")).bytes.size(), 32);
    EXPECT_NE(_secrets.entries.value(_store.storageKey("blank")), "  ");

    // A value that decodes to 16 bytes is refused and must not be replaced: writing a new key over
    // it would destroy whatever the old entry could still tell.
    const QString shortKey = encodeBase64(QByteArray(16, 'k'));
    _secrets.entries.insert(_store.storageKey("short"), shortKey);
    EXPECT_EQ(failureOf<ManagedCloudBackupProjectRecoveryKeyException>(
                  [&] { test::await(_keys.loadOrCreateRecoveryKey("short")); }),
              "Stored cloud backup recovery key is invalid");
    EXPECT_EQ(_secrets.entries.value(_store.storageKey("short")), shortKey);
    EXPECT_THROW(test::await(_keys.loadOrCreateRecoveryKey(" ")), std::invalid_argument);
}

TEST_F(RecoveryKeysTest, RefusesAnOrganisationKeyOfTheWrongSize) {
    // One byte short of the 32 that the key needs, so the text is valid Base64 and its length
    // alone is wrong.
    const QString shortKey = encodeBase64(QByteArray(31, 'k'));
    try {
        (void)test::await(_keys.wrapForOrgRecovery("p", _own, shortKey));
        ADD_FAILURE() << "A short organisation key was taken";
    } catch (const ManagedCloudBackupProjectRecoveryKeyException& error) {
        EXPECT_EQ(error.message(), "Support recovery public key is invalid");
        ASSERT_TRUE(error.cause());
        try {
            // The outer exception carries the general message and keeps the precise reason as its
            // cause. Rethrowing is the way to look inside a `std::exception_ptr`.
            std::rethrow_exception(error.cause());
        } catch (const std::invalid_argument& cause) {
            EXPECT_STREQ(cause.what(), "X25519 public key must be 32 bytes");
        }
    }
    EXPECT_EQ(failureOf<ManagedCloudBackupIdentityRecoveryEnvelopeException>([&] {
                  (void)ManagedCloudBackupIdentityRecoveryEnvelopeService::build(
                      {.signingSeed = QByteArray(32, 's'), .exchangeSeed = QByteArray(32, 'e')},
                      _own, "rk", shortKey);
              }),
              "Support recovery public key is invalid");
    const ManagedCloudBackupSupportOrgBootstrap bootstrap{.orgId = "o",
                                                          .slug = "support",
                                                          .name = "Help",
                                                          .recoveryKeyId = "rk-1",
                                                          .publicExchangeKey = shortKey};
    // Here the size error arrives bare, without the wrapping exception of the two services above.
    try {
        (void)ManagedCloudBackupSupportOrgRecovery::recipientMember({}, bootstrap);
        FAIL() << "A short key was taken";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "X25519 public key must be 32 bytes");
    }
    // The fingerprint is built from the slug and the recovery key id, so it can be had even though
    // the key itself is unusable.
    EXPECT_EQ(ManagedCloudBackupSupportOrgRecovery::recipientFingerprint(bootstrap),
              "org:support:rk-1");
}

TEST_F(RecoveryKeysTest, SealsTheIdentityForTheOrganisation) {
    const RecoveryPayload payload{.signingSeed = QByteArray(32, 's'),
                                  .exchangeSeed = QByteArray(32, 'e'),
                                  .displayName = "Amina"};
    const auto envelope = ManagedCloudBackupIdentityRecoveryEnvelopeService::build(
        payload, _own, " rk-1 ", encodeBase64(_org.publicKey.bytes));
    EXPECT_EQ(envelope.recoveryKeyId, "rk-1");
    const QByteArray ciphertext = *decodeBase64(envelope.payloadCiphertext);
    // The hash is taken over the decoded ciphertext, not over its Base64 text.
    EXPECT_EQ(envelope.payloadSha256, sha256Hex(ciphertext));
    // The sender's public key comes from the envelope, so the organisation needs nothing beyond
    // the envelope and its own key pair.
    const SecretKey dek = CryptoService::unwrapDek(
        _org, ExchangePublicKey{*decodeBase64(envelope.senderPublicExchangeKey)},
        envelope.wrappedDek);
    EXPECT_EQ(CryptoService::decrypt(ciphertext, *decodeBase64(envelope.payloadNonce), dek),
              payload.toBytes());
    EXPECT_THROW((void)ManagedCloudBackupIdentityRecoveryEnvelopeService::build(
                     payload, _own, "  ", encodeBase64(_org.publicKey.bytes)),
                 std::invalid_argument);
}

TEST(RebindProof, SignsSevenTrimmedLines) {
    EXPECT_EQ(managedCloudBackupRecoveredIdentityProofMessage(" o1", "p1 ", "f1", "S", "X", " b1 "),
              "orvel-managed-cloud-backup-rebind-v1\no1\np1\nf1\nS\nX\nb1");
    // A blank backup project id means that there is nothing to prove: the result is empty and no
    // signing key is asked for. With an id such as "b1", a missing key is an error.
    EXPECT_EQ(ManagedCloudBackupEnrollmentService::recoveredIdentityProof("p1", "f1", "o1", "X",
                                                                          "S", "  ", std::nullopt)
                  .message,
              "");
    EXPECT_THROW((void)ManagedCloudBackupEnrollmentService::recoveredIdentityProof(
                     "p1", "f1", "o1", "X", "S", "b1", std::nullopt),
                 CloudBackupStateError);
    const SigningKeyPair signing = CryptoService::generateSigningKeyPair();
    // The arguments run in another order than the message's lines: "p1", "f1", "o1", "X", "S"
    // here, but o1, p1, f1, S, X in the message.
    const auto proof = ManagedCloudBackupEnrollmentService::recoveredIdentityProof(
        "p1", "f1", "o1", "X", "S", " b1 ", signing);
    EXPECT_EQ(proof.recoveredBackupProjectId, "b1");
    // A signature of 64 bytes takes 88 Base64 characters: 22 groups of four, the last one padded.
    EXPECT_EQ(proof.signature.size(), 88);
    EXPECT_TRUE(CryptoService::verify(proof.message.toUtf8(), proof.signature, signing.publicKey));
}

} // namespace
} // namespace orvel
