/*
 * Drives the trust circle list through its changes and checks each result twice where it matters:
 * in the service's own list and, through a second service on the same store, in what was written.
 * Most tests build circles from one own identity and from people whose keys follow from the first
 * letter of their fingerprint. The recorded store calls show when a change must write nothing, and
 * scripted failures show that memory and store stay in step. One test uses a store whose writes
 * wait for the test, since only there can two changes overlap at a chosen point.
 */
#include "models/identity/fingerprint_words.h"
#include "services/security/trust_circle_service.h"
#include "support/manual_clock.h"
#include "support/platform/scripted_secure_store.h"
#include "support/waiting.h"
#include "utils/base64.h"
#include "utils/literals.h"
#include "utils/promise.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvel {
namespace {

using test::await;

/// Without `key`, people of other fingerprints hold other keys.
TrustMember peer(const QString& fingerprint, std::optional<char> givenKey = std::nullopt) {
    // Only the first letter counts: 'B' is 66 and 66 % 20 is 6, so Bo signs with 'g' and, one
    // letter on, exchanges with 'h'. Cy signs with 'h' and Di with 'i'. People meant to differ in
    // one test therefore need different first letters, or a key of their own. An empty fingerprint
    // gets 'a'.
    const char key = givenKey.value_or(
        char('a' + (fingerprint.isEmpty() ? 0 : fingerprint.front().unicode() % 20)));
    // The fixed date makes two calls with the same arguments give equal members. The role is left
    // at its default, which the key replacement test reads back as translator.
    return {.displayName = u"Name of "_s + fingerprint,
            .publicSigningKey = encodeBase64(QByteArray(32, key)),
            .publicExchangeKey = encodeBase64(QByteArray(32, char(key + 1))),
            .fingerprint = fingerprint,
            .addedAt = Timestamp::fromMilliseconds(1'700'000'000'000, Timestamp::Zone::local)};
}

// Keeps the order of the members, so the comparisons below check order as well as presence.
QStringList fingerprintsIn(const TrustCircle& circle) {
    QStringList fingerprints;
    for (const TrustMember& member : circle.members) {
        fingerprints.append(member.fingerprint);
    }
    return fingerprints;
}

// The service is built from the store and the clock, so both are declared before it and outlive
// it. It is not initialized here: most tests go straight to a change.
class TrustCircleServiceTest : public testing::Test {
protected:
    test::ScriptedSecureStore store;
    test::ManualClock clock;
    TrustCircleService service{store, clock};
    // These keys are raw bytes, while a TrustMember holds base64 text; comparing the two needs
    // encodeBase64 first.
    DeviceIdentity own{.displayName = u"Me"_s,
                       .publicSigningKey = QByteArray(32, 'm'),
                       .publicExchangeKey = QByteArray(32, 'n'),
                       .fingerprint = u"Own"_s};

    // Reads the store through a new service, so the result is what a restart would find and not
    // what `service` keeps in memory.
    QList<TrustCircle> reloaded() {
        TrustCircleService other(store, clock);
        await(other.initialize());
        return other.circles();
    }
};

TEST_F(TrustCircleServiceTest, ChangesAreStoredAndSeenByAnotherService) {
    const TrustCircle team = await(service.createCircle(u"Team A"_s, own));
    // The id joins the name, in lower case with "_" for the space, to the clock's milliseconds. It
    // is compared before the clock is moved, since the manual clock stands still until then.
    EXPECT_EQ(team.id, u"team_a_"_s + QString::number(clock.now().millisecondsSinceEpoch()));
    EXPECT_EQ(fingerprintsIn(team), QStringList{u"Own"_s});
    clock.advance(std::chrono::milliseconds(1));
    // Without an own identity the circle starts with no member at all.
    const TrustCircle empty = await(service.createCircle(u"Empty"_s, std::nullopt));
    EXPECT_TRUE(empty.members.isEmpty());

    await(service.addMember(team.id, peer(u"Bo"_s)));
    await(service.addMember(team.id, peer(u"Cy"_s)));
    await(service.removeMember(team.id, u"Cy"_s));
    const auto circles = reloaded();
    ASSERT_EQ(circles.size(), 2);
    EXPECT_EQ(circles.at(0).id, team.id);
    EXPECT_EQ(fingerprintsIn(circles.at(0)), (QStringList{u"Own"_s, u"Bo"_s}));
    EXPECT_EQ(circles.at(1).name, u"Empty"_s);

    await(service.deleteCircle(team.id));
    EXPECT_EQ(reloaded().size(), 1);
    EXPECT_FALSE(service.getCircle(team.id));
}

TEST_F(TrustCircleServiceTest, AddingAKnownFingerprintWritesNothing) {
    const TrustCircle team = await(service.createCircle(u"Team"_s, own));
    await(service.addMember(team.id, peer(u"Bo"_s)));
    // Forgets the calls of the setup, so that an empty list below speaks of the next change alone.
    store.calls.clear();
    // Bo comes with key 'z' instead of 'g'. The known fingerprint alone makes this a repeat, and
    // the stored key stays: adding a member never changes keys, which is left to
    // replaceMemberKeys.
    await(service.addMember(team.id, peer(u"Bo"_s, 'z')));
    EXPECT_TRUE(store.calls.isEmpty());
    EXPECT_EQ(service.getCircle(team.id)->members.at(1).publicSigningKey,
              peer(u"Bo"_s).publicSigningKey);
}

TEST_F(TrustCircleServiceTest, AddingKnownKeysUnderOtherWordsWritesNothing) {
    const TrustCircle team = await(service.createCircle(u"Team"_s, own));
    await(service.addMember(team.id, peer(u"Bo"_s)));
    store.calls.clear();
    // The keys are Bo's and only the words differ, so the match has to come from the signing key.
    TrustMember respelt = peer(u"Bo"_s);
    respelt.fingerprint = u"Bo in French"_s;
    await(service.addMember(team.id, respelt));
    EXPECT_TRUE(store.calls.isEmpty());
    EXPECT_EQ(fingerprintsIn(*service.getCircle(team.id)), (QStringList{u"Own"_s, u"Bo"_s}));

    // Members whose signing key is not known are told apart by their fingerprints alone.
    for (const QString& fingerprint : {u"Cy"_s, u"Di"_s}) {
        TrustMember keyless = peer(fingerprint);
        // Two empty signing keys must not count as the same key: Di would otherwise be taken for
        // Cy and dropped.
        keyless.publicSigningKey.clear();
        await(service.addMember(team.id, keyless));
    }
    EXPECT_EQ(fingerprintsIn(reloaded().first()),
              (QStringList{u"Own"_s, u"Bo"_s, u"Cy"_s, u"Di"_s}));
}

TEST_F(TrustCircleServiceTest, UnknownCircleIsRefusedBeforeAnythingChanges) {
    await(service.createCircle(u"Team"_s, own));
    // The circle made above has already loaded the list, so a refused change has no reason to
    // touch the store, not even to read.
    store.calls.clear();
    EXPECT_THROW(await(service.addMember(u"nope"_s, peer(u"Bo"_s))), TrustCircleNotFound);
    EXPECT_THROW(await(service.removeMember(u"nope"_s, u"Bo"_s)), TrustCircleNotFound);
    EXPECT_TRUE(store.calls.isEmpty());
}

TEST_F(TrustCircleServiceTest, SameNameInOneMillisecondGivesOneIdThatActsOnTheFirst) {
    const TrustCircle first = await(service.createCircle(u"Team"_s, std::nullopt));
    const TrustCircle second = await(service.createCircle(u"Team"_s, std::nullopt));
    EXPECT_EQ(first.id, second.id);
    // Both circles carry the id, and only the first takes the member: the counts become 1 and 0.
    await(service.addMember(first.id, peer(u"Bo"_s)));
    EXPECT_EQ(service.circles().at(0).memberCount(), 1);
    EXPECT_EQ(service.circles().at(1).memberCount(), 0);
    // Deleting differs from adding here: it takes out both circles with the id, so the list goes
    // from two to none.
    await(service.deleteCircle(first.id));
    EXPECT_TRUE(service.circles().isEmpty());
}

// A failed write must not leave a change that only memory knows: the retry would write nothing and
// report success, and a removal would come back after a restart.
TEST_F(TrustCircleServiceTest, AFailedWritePutsThePreviousListBack) {
    const TrustCircle team = await(service.createCircle(u"Team"_s, own));
    await(service.addMember(team.id, peer(u"Bo"_s)));
    const auto stored = store.entries;
    // Only writes fail from here on.
    store.failingCalls = {u"write"_s};

    EXPECT_THROW(await(service.addMember(team.id, peer(u"Cy"_s))), SecureStoreException);
    EXPECT_THROW(await(service.removeMember(team.id, u"Bo"_s)), SecureStoreException);
    EXPECT_THROW(await(service.deleteCircle(team.id)), SecureStoreException);
    EXPECT_THROW(await(service.createCircle(u"Other"_s, own)), SecureStoreException);
    EXPECT_THROW(await(service.replaceCircles({})), SecureStoreException);
    // The keys made from 'q' differ from Bo's stored ones, which is what forces a write. With Bo's
    // present keys nothing would change and nothing would throw.
    EXPECT_THROW(await(service.replaceMemberKeys(peer(u"Bo"_s, 'q'), u"Own"_s)),
                 SecureStoreException);
    EXPECT_EQ(store.entries, stored);
    ASSERT_EQ(service.circles().size(), 1);
    EXPECT_EQ(fingerprintsIn(service.circles().first()), (QStringList{u"Own"_s, u"Bo"_s}));
    EXPECT_EQ(service.circles().first().members.at(1).publicSigningKey,
              peer(u"Bo"_s).publicSigningKey);

    store.failingCalls.clear();
    // This succeeds in the store only if the failed attempt left no Cy in memory; a leftover would
    // make the retry a repeat that writes nothing.
    await(service.addMember(team.id, peer(u"Cy"_s)));
    EXPECT_EQ(fingerprintsIn(reloaded().first()), (QStringList{u"Own"_s, u"Bo"_s, u"Cy"_s}));
}

/// A store whose writes end only when the test lets them.
class GatedStore final : public SecureStore {
public:
    Entries entries;
    // Holds one promise for each write that has begun and that the test has not yet taken out to
    // settle.
    QList<Promise<>> gates;

    QCoro::Task<std::optional<QString>> read(QString key) override {
        co_return entries.contains(key) ? std::optional(entries.value(key)) : std::nullopt;
    }
    QCoro::Task<Entries> readAll() override { co_return entries; }
    // The gate in the list and the one awaited share their outcome. A rejected gate throws out of
    // co_await, so the entry is inserted only once the gate resolves, and a failed write leaves
    // the old text.
    QCoro::Task<> write(QString key, QString value) override {
        const Promise<> gate;
        gates.append(gate);
        co_await gate.task();
        entries.insert(key, value);
    }
    QCoro::Task<> remove(QString key) override {
        entries.remove(key);
        co_return;
    }
    QCoro::Task<> removeAll() override {
        entries.clear();
        co_return;
    }
};

// Were both changes written at once, the second write would store the first change, which its own
// failure then takes back from the list shown.
TEST(TrustCircleWrites, AFailedChangeTakesBackOnlyItselfWhileAnotherWaits) {
    GatedStore store;
    test::ManualClock clock;
    TrustCircleService service(store, clock);
    // The write may begin only after the event loop has turned, hence the wait. A size of 1 shows
    // that no second write has begun beside it, and taking the gate out makes room for the next
    // one.
    const auto nextGate = [&store] {
        EXPECT_TRUE(test::waitUntil([&store] { return !store.gates.isEmpty(); }));
        EXPECT_EQ(store.gates.size(), 1) << "one write at a time";
        return store.gates.takeFirst();
    };
    // Awaiting this call at once would never end, because its write waits for a gate that the test
    // has yet to resolve.
    auto create = service.createCircle(u"Team"_s, std::nullopt);
    nextGate().resolve();
    const TrustCircle team = await(std::move(create));

    // Both changes are started before either is settled, so the second has to queue behind the
    // first.
    auto first = service.addMember(team.id, peer(u"Bo"_s));
    auto second = service.addMember(team.id, peer(u"Cy"_s));
    nextGate().reject(SecureStoreException("locked"));
    EXPECT_THROW(await(std::move(first)), SecureStoreException);
    // This gate belongs to Cy's write, which begins only after Bo's has failed and been taken
    // back.
    nextGate().resolve();
    await(std::move(second));

    EXPECT_EQ(fingerprintsIn(service.circles().first()), QStringList{u"Cy"_s});
    // Decodes the stored text itself, since a list that is right in memory could still have been
    // written with Bo in it.
    const auto stored =
        decodeTrustCircles(store.entries.value(u"trust_circles"_s), clock.now()).value();
    EXPECT_EQ(fingerprintsIn(stored.first()), QStringList{u"Cy"_s});
}

TEST_F(TrustCircleServiceTest, ReplacesConflictingKeysEverywhereButKeepsNameAndDate) {
    const TrustCircle one = await(service.createCircle(u"One"_s, own));
    const TrustCircle two = await(service.createCircle(u"Two"_s, own));
    const TrustCircle three = await(service.createCircle(u"Three"_s, own));
    const TrustMember bo = peer(u"Bo"_s);
    // Name, role and date differ from Bo's too, so that the checks below can tell whether more
    // than the keys was copied.
    const TrustMember newBo{.displayName = u"Robert"_s,
                            .publicSigningKey = encodeBase64(QByteArray(32, 'q')),
                            .publicExchangeKey = encodeBase64(QByteArray(32, 'r')),
                            .fingerprint = u"Bo"_s,
                            .role = TrustRole::admin,
                            .addedAt = clock.now() + std::chrono::hours(1)};
    await(service.addMember(one.id, bo));
    // Circle two gets the new keys from the start, so it conflicts with the old ones and the other
    // two conflict with the new ones.
    await(service.addMember(two.id, newBo));
    await(service.addMember(three.id, bo));

    // Carries the old keys under another name and role, which are no conflict: only circle two,
    // with its new keys, is reported.
    TrustMember renamed = bo;
    renamed.displayName = u"Other"_s;
    renamed.role = TrustRole::admin;
    const auto differingOnlyInTwo = service.circlesWithConflictingKeys(renamed, u"Own"_s);
    ASSERT_EQ(differingOnlyInTwo.size(), 1);
    EXPECT_EQ(differingOnlyInTwo.first().id, two.id);
    const auto conflicting = service.circlesWithConflictingKeys(newBo, u"Own"_s);
    ASSERT_EQ(conflicting.size(), 2);
    EXPECT_EQ(conflicting.at(0).id, one.id);
    EXPECT_EQ(conflicting.at(1).id, three.id);

    const auto changed = await(service.replaceMemberKeys(newBo, u"Own"_s));
    ASSERT_EQ(changed.size(), 2);
    for (const TrustCircle& circle : reloaded()) {
        const TrustMember& stored = circle.members.at(1);
        EXPECT_EQ(stored.publicSigningKey, newBo.publicSigningKey) << circle.name.toStdString();
        EXPECT_EQ(stored.publicExchangeKey, newBo.publicExchangeKey);
        // Circle two was given newBo as a whole, so its name, role and date are rightly newBo's.
        if (circle.id != two.id) {
            EXPECT_EQ(stored.displayName, bo.displayName);
            EXPECT_EQ(stored.role, TrustRole::translator);
            EXPECT_EQ(stored.addedAt, bo.addedAt);
        }
    }
    EXPECT_TRUE(
        service.isTrustedIdentity(u"Bo"_s, newBo.publicExchangeKey, newBo.publicSigningKey));
    EXPECT_FALSE(service.isTrustedIdentity(u"Bo"_s, bo.publicExchangeKey, bo.publicSigningKey));

    // None of these may write: the own fingerprint is passed over even with other keys, an empty
    // fingerprint matches nobody, and newBo's keys are already in place everywhere.
    store.calls.clear();
    TrustMember self = peer(u"Own"_s, 'w');
    EXPECT_TRUE(await(service.replaceMemberKeys(self, u"Own"_s)).isEmpty());
    EXPECT_TRUE(service.circlesWithConflictingKeys(self, u"Own"_s).isEmpty());
    EXPECT_TRUE(await(service.replaceMemberKeys(peer(u""_s), u"Own"_s)).isEmpty());
    EXPECT_TRUE(await(service.replaceMemberKeys(newBo, u"Own"_s)).isEmpty());
    EXPECT_TRUE(store.calls.isEmpty());
}

// A fingerprint is only three words, and one key has other words in other languages: a code that
// spells a known signing key in another language with an exchange key of its own would otherwise
// be added beside the known person, and receive what is sent to them, without a question.
TEST_F(TrustCircleServiceTest, AKnownSigningKeyUnderOtherWordsIsAConflictToo) {
    const TrustCircle team = await(service.createCircle(u"Team"_s, own));
    const TrustMember bo = peer(u"Bo"_s);
    await(service.addMember(team.id, bo));

    TrustMember respelt = bo;
    respelt.fingerprint = u"Bo in French"_s;
    EXPECT_TRUE(service.circlesWithConflictingKeys(respelt, u"Own"_s).isEmpty())
        << "the same keys under other words are no conflict";
    respelt.publicExchangeKey = encodeBase64(QByteArray(32, 'z'));
    ASSERT_EQ(service.circlesWithConflictingKeys(respelt, u"Own"_s).size(), 1);

    // Shares nothing with the own member but the signing key, which is enough to be passed over
    // like the own fingerprint.
    TrustMember ownKey = respelt;
    ownKey.publicSigningKey = encodeBase64(own.publicSigningKey);
    EXPECT_TRUE(service.circlesWithConflictingKeys(ownKey, u"Own"_s).isEmpty());
    EXPECT_TRUE(await(service.replaceMemberKeys(ownKey, u"Own"_s)).isEmpty());

    ASSERT_EQ(await(service.replaceMemberKeys(respelt, u"Own"_s)).size(), 1);
    const TrustMember stored = reloaded().first().members.at(1);
    // The stored words stay as they were added; only the keys are taken from the respelt member.
    EXPECT_EQ(stored.fingerprint, u"Bo"_s);
    EXPECT_EQ(stored.publicExchangeKey, respelt.publicExchangeKey);
}

TEST_F(TrustCircleServiceTest, TrustNeedsAllThreeTexts) {
    // The member without any text is there on purpose: three empty texts would equal its own, and
    // must still not be trusted.
    await(service.replaceCircles({{.id = u"c"_s, .members = {TrustMember{}, peer(u"Bo"_s)}}}));
    const TrustMember bo = peer(u"Bo"_s);
    EXPECT_TRUE(service.isTrustedIdentity(u"Bo"_s, bo.publicExchangeKey, bo.publicSigningKey));
    // Both keys are Bo's but swapped, so each has to be compared with its own field.
    EXPECT_FALSE(service.isTrustedIdentity(u"Bo"_s, bo.publicSigningKey, bo.publicExchangeKey));
    EXPECT_FALSE(service.isTrustedIdentity(u""_s, u""_s, u""_s));
    EXPECT_FALSE(service.isTrustedIdentity(u"Bo"_s, u""_s, bo.publicSigningKey));
}

// A store that could not be read holds circles all the same: a change made meanwhile would
// otherwise write the people the user sends to over with a list of its own.
TEST_F(TrustCircleServiceTest, AChangeNeverWritesOverCirclesThatWereNotRead) {
    const TrustCircle team = await(service.createCircle(u"Team"_s, own));
    await(service.addMember(team.id, peer(u"Bo"_s)));
    const auto stored = store.entries;

    TrustCircleService locked(store, clock);
    store.failingCalls = {u"read"_s};
    EXPECT_THROW(await(locked.initialize()), SecureStoreException);
    // A change after a failed read tries to read again first, and fails there before any write.
    EXPECT_THROW(await(locked.createCircle(u"New"_s, own)), SecureStoreException);
    EXPECT_THROW(await(locked.deleteCircle(team.id)), SecureStoreException);
    EXPECT_EQ(store.entries, stored);

    store.failingCalls.clear();
    // The store can be read again, so this call loads Team and then adds New beside it, without
    // another initialize().
    await(locked.createCircle(u"New"_s, own));
    // Never initialized, yet it finds the circle by id: the change has to load the list first, or
    // it would throw TrustCircleNotFound.
    TrustCircleService unread(store, clock);
    await(unread.addMember(team.id, peer(u"Cy"_s)));
    const QList<TrustCircle> circles = reloaded();
    ASSERT_EQ(circles.size(), 2);
    EXPECT_EQ(circles.at(0).name, u"Team"_s);
    EXPECT_EQ(fingerprintsIn(circles.at(0)), (QStringList{u"Own"_s, u"Bo"_s, u"Cy"_s}));
    EXPECT_EQ(circles.at(1).name, u"New"_s);
}

TEST_F(TrustCircleServiceTest, UnreadableStoredTextLeavesTheListEmptyAndTheTextAlone) {
    // Valid JSON, but "members" is a text instead of a list, so it does not decode. That does not
    // make initialize() throw, whereas the failed read further down does.
    store.entries.insert(u"trust_circles"_s, u"[{\"members\":\"Bo\"}]"_s);
    await(service.initialize());
    EXPECT_TRUE(service.circles().isEmpty());
    EXPECT_EQ(store.entries.value(u"trust_circles"_s), u"[{\"members\":\"Bo\"}]"_s);

    store.failingCalls = {u"read"_s};
    EXPECT_THROW(await(service.initialize()), SecureStoreException);
}

} // namespace
} // namespace orvel
