/*
 * Checks how an IdentityService keeps a device's identity in a secure store as two seeds and one
 * record. The tests share no state: the fixture gives each its own scripted store, manual clock
 * and service, and they compare the service's answers with the store's raw entries and call log.
 * They follow an identity from creation through a restart, export, import and clearing, then cover
 * failed writes, old or damaged records and the match between an author and the local identity.
 */
#include "models/identity/fingerprint_words.h"
#include "services/security/identity_service.h"
#include "support/manual_clock.h"
#include "support/platform/scripted_secure_store.h"
#include "support/waiting.h"
#include "utils/base64.h"
#include "utils/json.h"
#include "utils/literals.h"
#include <gmock/gmock.h>

namespace orvel {
namespace {

using test::await;

class Identity : public testing::Test {
protected:
    test::ScriptedSecureStore store;
    test::ManualClock clock;
    IdentityService service{store, clock};
    const QString record = u"device_identity"_s;
};

TEST_F(Identity, IsTheSameAfterARestartAndAfterRecoveryElsewhere) {
    auto created = await(service.createIdentity(u"Amina"_s, u"fr"_s));
    EXPECT_EQ(created.fingerprint, deriveFingerprint(created.publicSigningKey, u"fr"));
    EXPECT_EQ(await(service.getSigningKeyPair()).publicKey.bytes, created.publicSigningKey);
    EXPECT_EQ(await(service.getExchangeKeyPair()).publicKey.bytes, created.publicExchangeKey);

    // Never initialized: exportSeed alone has to load the record, after which identity() equals
    // the created one.
    IdentityService restarted(store, clock);
    const auto payload = await(restarted.exportSeed());
    EXPECT_EQ(restarted.identity(), created);

    test::ScriptedSecureStore otherStore;
    IdentityService other(otherStore, clock);
    clock.advance(24h);
    // The import stamps the identity with its own time, here a day later, so createdAt is the one
    // field adjusted before comparing.
    created.createdAt = clock.now();
    EXPECT_EQ(await(other.importSeed(payload)), created);
    EXPECT_EQ(await(other.getSigningKeyPair()), await(service.getSigningKeyPair()));

    await(service.clearIdentity());
    EXPECT_TRUE(store.entries.isEmpty());
    EXPECT_THROW(await(service.getSigningKeyPair()), IdentityException);
    EXPECT_THROW(await(service.exportSeed()), IdentityException);
}

TEST_F(Identity, AFailedWriteLeavesThingsAsTheyWere) {
    for (const bool hadIdentity : {false, true}) {
        if (hadIdentity) {
            await(service.createIdentity(u"First"_s, u"en"_s));
        }
        const auto entries = store.entries;
        const auto identity = service.identity();
        for (const auto& key : {u"signing_seed"_s, u"exchange_seed"_s, record}) {
            // For exchange_seed the signing seed is written already when the failure comes, so the
            // entries match below only if that write is undone.
            store.failingCalls = {u"write "_s + key};
            EXPECT_THROW(await(service.createIdentity(u"Second"_s, u"en"_s)), SecureStoreException);
            EXPECT_EQ(store.entries, entries);
            EXPECT_EQ(service.identity(), identity);
        }
        store.failingCalls.clear();
    }
}

TEST_F(Identity, WritesItsSeedsBeforeItsRecord) {
    await(service.createIdentity({}, u"en"_s));
    // With the record last, a first creation cut short can leave seeds without a record but not a
    // record without its seeds.
    EXPECT_EQ(store.calls.filter(u"write"_s),
              QStringList(
                  {u"write signing_seed"_s, u"write exchange_seed"_s, u"write device_identity"_s}));
}

TEST_F(Identity, ReadsAnOlderRecordWithItsDefaults) {
    store.entries[record] = uR"({"publicKey":"AQID","fingerprint":"A-B-C","createdAt":"soon"})"_s;
    await(service.initialize());
    ASSERT_TRUE(service.identity());
    EXPECT_EQ(toJsonText(service.identity()->toJson()),
              uR"({"displayName":"","publicSigningKey":"AQID","publicExchangeKey":"",)"
              uR"("fingerprint":"A-B-C","fingerprintLanguage":"en","createdAt":"%1"})"_s.arg(
                  clock.now().toIso8601()));
    // The record has no exchange key, and an author without one still does not match, though
    // fingerprint and signing key do.
    EXPECT_FALSE(authorIsLocalIdentity(u"A-B-C"_s, service.identity(), {}, u"AQID"_s));
}

TEST_F(Identity, ADamagedRecordIsNoIdentityButBlocksRecoveryAndAnUnreadableStoreFails) {
    const RecoveryPayload payload{.signingSeed = QByteArray(32, 1),
                                  .exchangeSeed = QByteArray(32, 2)};
    for (const auto& damaged :
         {u"{"_s, u"[]"_s, uR"({"publicKey":"?"})"_s, uR"({"fingerprint":1})"_s}) {
        store.entries[record] = damaged;
        await(service.initialize());
        EXPECT_EQ(service.identity(), std::nullopt);
        EXPECT_THROW(await(service.importSeed(payload)), IdentityException);
        // Still the damaged record alone: the refused import wrote no seeds beside it.
        EXPECT_EQ(store.entries.size(), 1);
    }
    store.unreadable = true;
    EXPECT_THROW(await(service.initialize()), SecureStoreException);
}

TEST_F(Identity, AnAuthorIsLocalOnlyWhenBothKeysMatchToo) {
    const auto me = await(service.createIdentity({}, u"en"_s));
    const QString exchange = encodeBase64(me.publicExchangeKey);
    const QString signing = encodeBase64(me.publicSigningKey);
    EXPECT_TRUE(authorIsLocalIdentity(me.fingerprint, me, exchange, signing));
    // Both keys are plain strings, so swapped ones would compile. Each call from here on gets
    // exactly one argument wrong.
    EXPECT_FALSE(authorIsLocalIdentity(me.fingerprint, me, signing, signing));
    EXPECT_FALSE(authorIsLocalIdentity(me.fingerprint, me, exchange, exchange));
    EXPECT_FALSE(authorIsLocalIdentity(u"A-B-C"_s, me, exchange, signing));
}

} // namespace
} // namespace orvel
