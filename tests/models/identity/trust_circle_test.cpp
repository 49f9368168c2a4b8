/*
 * Checks how trust circles are stored as JSON and who in a circle receives encrypted data. Reading
 * fills gaps with defaults but gives up on the whole list at a value of the wrong type. The
 * recipient functions are then run on one circle that mixes good, nameless and unusable members,
 * with the own identity complete, without a usable key and without a fingerprint. They have to
 * agree with each other, since the same members must be counted, used or reported as skipped.
 */
#include "models/identity/fingerprint_words.h"
#include "models/identity/trust_recipients.h"
#include "utils/base64.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

const Timestamp now = Timestamp::fromMilliseconds(1'740'816'900'000, Timestamp::Zone::local);

// The fingerprint doubles as the display name, so a list of fingerprints shows who was picked. All
// members share one signing key, so only the fingerprint and the exchange key set them apart.
TrustMember member(const QString& fingerprint, const QString& exchangeKey) {
    return {.displayName = fingerprint,
            .publicSigningKey = encodeBase64(QByteArray(32, 's')),
            .publicExchangeKey = exchangeKey,
            .fingerprint = fingerprint};
}

QStringList fingerprintsOf(const QList<TrustMember>& members) {
    QStringList fingerprints;
    for (const TrustMember& each : members) {
        fingerprints.append(each.fingerprint);
    }
    return fingerprints;
}

TEST(TrustCircles, StoredFormReadsBack) {
    // The keys are far shorter than the 44 characters of a real one: storing and reading don't
    // judge them, which is left to the choice of recipients.
    const TrustCircle circle{
        .id = u"team_a_1"_s,
        .name = u"Team A"_s,
        .members = {{.displayName = u"Bo"_s,
                     .publicSigningKey = u"c2lnbg=="_s,
                     .publicExchangeKey = u"eA=="_s,
                     .fingerprint = u"A-B-C"_s,
                     .role = TrustRole::consultant,
                     .addedAt = now + std::chrono::microseconds(250)}},
        .createdAt = now,
    };
    const QString text = encodeTrustCircles({circle});
    EXPECT_EQ(text, u"[{\"id\":\"team_a_1\",\"name\":\"Team A\",\"members\":[{\"displayName\":"
                    "\"Bo\",\"publicSigningKey\":\"c2lnbg==\",\"publicExchangeKey\":\"eA==\","
                    "\"fingerprint\":\"A-B-C\",\"role\":\"consultant\",\"addedAt\":\""_s +
                        (now + std::chrono::microseconds(250)).toIso8601() +
                        u"\"}],\"createdAt\":\""_s + now.toIso8601() + u"\"}]"_s);
    EXPECT_FALSE(text.contains(u'Z'));
    // The fallback time differs from every time in the text, so the checks below fail if a stored
    // time is replaced by it. The extra 250 microseconds show that nothing is rounded to
    // milliseconds.
    const auto read = decodeTrustCircles(text, Timestamp());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1);
    EXPECT_EQ(read->first().name, circle.name);
    EXPECT_EQ(read->first().createdAt, circle.createdAt);
    EXPECT_EQ(read->first().members.first().role, TrustRole::consultant);
    EXPECT_EQ(read->first().members.first().addedAt, circle.members.first().addedAt);
}

TEST(TrustCircles, MissingFieldsTakeTheirDefaultsAndWrongTypesFailTheWholeList) {
    // An unreadable date and an unknown role count as missing, since both are still strings: the
    // date becomes the time passed in, and the role becomes translator.
    const auto lenient = decodeTrustCircles(
        u"[{\"id\":\"a\",\"createdAt\":\"soon\"},{\"members\":[{\"role\":\"boss\"}]}]"_s, now);
    ASSERT_TRUE(lenient);
    EXPECT_TRUE(lenient->at(0).members.isEmpty());
    EXPECT_EQ(lenient->at(0).createdAt, now);
    EXPECT_EQ(lenient->at(1).members.at(0).role, TrustRole::translator);
    EXPECT_EQ(lenient->at(1).members.at(0).addedAt, now);
    EXPECT_EQ(lenient->at(1).members.at(0).fingerprint, u""_s);

    // One wrong type anywhere, even in a single member, loses the whole list, so a caller gets
    // nullopt and not a shortened list.
    for (const auto* text :
         {"{}", "nonsense", "[1]", R"([{"members":"Bo"}])", R"([{"members":[3]}])",
          R"([{"name":7}])", R"([{"members":[{"fingerprint":{}}]}])"}) {
        EXPECT_FALSE(decodeTrustCircles(QString::fromUtf8(text), now)) << text;
    }
}

TEST(TrustCircles, RoleCodesAreExact) {
    EXPECT_EQ(trustRoleFromCode(u"admin"), TrustRole::admin);
    // A role in another case is unknown and so falls to translator, not to admin.
    EXPECT_EQ(trustRoleFromCode(u"Admin"), TrustRole::translator);
    EXPECT_EQ(codeOf(TrustRole::refiner), u"refiner"_s);
}

TEST(TrustCircles, AnIdIsTheNameMadeSafeAndTheTime) {
    // Letters are made small, and each UTF-16 unit that can't stay becomes an underscore; one more
    // comes before the milliseconds. The emoji is two units and the exclamation mark one, which
    // gives 3 + 1 = 4 underscores. An empty name leaves just the separator and the time.
    const std::pair<QString, QString> cases[] = {
        {u"Team A"_s, u"team_a_1740816900000"_s},
        {u"Équipe"_s, u"_quipe_1740816900000"_s},
        {u"\U0001F600!"_s, u"____1740816900000"_s},
        {u""_s, u"_1740816900000"_s},
    };
    for (const auto& [name, id] : cases) {
        EXPECT_EQ(trustCircleIdFor(name, now), id) << name.toStdString();
    }
}

TEST(TrustRecipients, OnlyUsableMembersOtherThanTheOwnIdentityReceive) {
    const QString good = encodeBase64(QByteArray(32, 'x'));
    const DeviceIdentity own{.displayName = u"Me"_s,
                             .publicSigningKey = QByteArray(32, 'm'),
                             .publicExchangeKey = QByteArray(32, 'e'),
                             .fingerprint = u"Own-Own-Own"_s};
    // The first entry is the own identity with a key that can't be used, the third has no
    // fingerprint, and the fourth has a key of 31 bytes.
    const TrustCircle circle{
        .id = u"c"_s,
        .members = {member(u"Own-Own-Own"_s, u"other"_s), member(u"Bo"_s, good),
                    member(u""_s, good), member(u"Cy"_s, encodeBase64(QByteArray(31, 'x'))),
                    member(u"Di"_s, good)},
    };
    EXPECT_EQ(fingerprintsOf(encryptionRecipients(own, &circle, now)),
              (QStringList{u"Own-Own-Own"_s, u"Bo"_s, u"Di"_s}));
    // The own key comes from the identity, not from the circle's entry for it, so a stale or
    // broken entry doesn't matter.
    EXPECT_EQ(encryptionRecipients(own, &circle, now).first().publicExchangeKey,
              encodeBase64(own.publicExchangeKey));
    EXPECT_EQ(encryptionRecipientCount(own, circle), 3);
    // The own entry isn't reported as skipped although its stored key is unusable, because the
    // identity stands in for it.
    EXPECT_EQ(fingerprintsOf(skippedEncryptionPeers(own, &circle)), (QStringList{u""_s, u"Cy"_s}));
    EXPECT_TRUE(skippedEncryptionPeers(own, nullptr).isEmpty());
    EXPECT_EQ(fingerprintsOf(encryptionRecipients(own, nullptr, now)),
              QStringList{u"Own-Own-Own"_s});

    // With an own key of 31 bytes, encryption depends on the circle: it is possible while at least
    // one other member is usable, and the own identity is then left out of the recipients.
    DeviceIdentity keyless = own;
    keyless.publicExchangeKey.chop(1);
    EXPECT_FALSE(canEncrypt(keyless, nullptr));
    EXPECT_TRUE(canEncrypt(keyless, &circle));
    const TrustCircle unusable{.members = {circle.members.at(3)}};
    EXPECT_FALSE(canEncrypt(keyless, &unusable));
    EXPECT_TRUE(canEncrypt(own, nullptr));
    EXPECT_EQ(fingerprintsOf(encryptionRecipients(keyless, &circle, now)),
              (QStringList{u"Bo"_s, u"Di"_s}));

    // Without an own fingerprint no entry can be recognised as the own one, so Own-Own-Own is
    // treated as a peer and skipped for its key. The member with an empty fingerprint is not taken
    // for the own identity just because both are empty.
    DeviceIdentity anonymous = own;
    anonymous.fingerprint.clear();
    EXPECT_EQ(fingerprintsOf(skippedEncryptionPeers(anonymous, &circle)),
              (QStringList{u"Own-Own-Own"_s, u""_s, u"Cy"_s}));
}

TEST(TrustRecipients, PeersAndNames) {
    const TrustCircle circle{.members = {member(u"Me"_s, {}), member(u"Bo"_s, {})}};
    EXPECT_EQ(fingerprintsOf(circlePeers(circle, u"Me"_s)), QStringList{u"Bo"_s});
    // Unlike the skipped list above, circlePeers names nobody when the own fingerprint is empty or
    // absent, so the own entry can't appear among the peers.
    EXPECT_TRUE(circlePeers(circle, u""_s).isEmpty());
    EXPECT_TRUE(circlePeers(circle, std::nullopt).isEmpty());

    TrustMember nameless = member(u"Bo"_s, {});
    nameless.displayName.clear();
    // The name comes first, then the fingerprint, and the given text only when both are empty.
    EXPECT_EQ(trustMemberDisplayName(nameless, u"Someone"_s), u"Bo"_s);
    nameless.fingerprint.clear();
    EXPECT_EQ(trustMemberDisplayName(nameless, u"Someone"_s), u"Someone"_s);
}

} // namespace
} // namespace orvel
