#include "services/security/trust_exchange.h"

#include "models/identity/fingerprint_words.h"
#include "models/identity/public_identity_code.h"
#include "services/security/identity_service.h"
#include "services/security/trust_circle_service.h"
#include "support/manual_clock.h"
#include "support/platform/scripted_secure_store.h"
#include "support/waiting.h"
#include "utils/base64.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::await;

class TrustExchangeTest : public testing::Test {
protected:
    test::ScriptedSecureStore secrets;
    test::ScriptedSecureStore peerSecrets;
    test::ManualClock clock;
    IdentityService identity{secrets, clock};
    IdentityService peerIdentity{peerSecrets, clock};
    TrustCircleService circles{secrets, clock};
    TrustExchange exchange{identity, circles, clock};

    DeviceIdentity own = await(identity.createIdentity(u"Me"_s, u"en"_s));
    DeviceIdentity peer = await(peerIdentity.createIdentity(u"Bola"_s, u"en"_s));
};

// The key conflict check passes over the own fingerprint, so a code that carries it with a
// stranger's exchange key would otherwise slip in unasked, in whatever words its fingerprint is
// spelled. The own code itself is harmless.
TEST_F(TrustExchangeTest, TakesTheOwnSigningKeyOnlyWithTheOwnKeys) {
    DeviceIdentity ownWithOtherKey = own;
    ownWithOtherKey.publicExchangeKey = peer.publicExchangeKey;
    // The same key, its fingerprint spelled in another language's words.
    DeviceIdentity ownInFrench = ownWithOtherKey;
    ownInFrench.fingerprintLanguage = u"fr"_s;
    ownInFrench.fingerprint = deriveFingerprint(own.publicSigningKey, u"fr"_s);
    const struct {
        const char* name;
        QString code;
        bool accepted;
    } cases[] = {
        {"unreadable", u"orvel:not-a-code"_s, false},
        {"own text code", buildPublicIdentityTextCode(own), true},
        {"own QR payload", buildPublicIdentityQrPayload(own), true},
        {"own signing key, other exchange key", buildPublicIdentityTextCode(ownWithOtherKey),
         false},
        {"own signing key in other words", buildPublicIdentityTextCode(ownInFrench), false},
        {"another person's", buildPublicIdentityTextCode(peer), true},
    };
    for (const auto& [name, code, accepted] : cases) {
        SCOPED_TRACE(name);
        exchange.setMode(ExchangeMode::enterCode);
        exchange.setCode(code);
        exchange.verifyCode();
        EXPECT_EQ(exchange.hasCodeError(), !accepted);
        EXPECT_EQ(exchange.mode(), accepted ? ExchangeMode::confirm : ExchangeMode::enterCode);
        EXPECT_EQ(exchange.peer().has_value(), accepted);
        exchange.clearInFlightExchange();
    }
}

// Three words are easily matched by a made-up key: a code whose words are the own words under
// another signing key is no peer, and it would be stored without the question whether to replace
// keys.
TEST_F(TrustExchangeTest, RefusesAnotherKeyUnderTheOwnWords) {
    DeviceIdentity ownUnderPeerWords = own;
    ownUnderPeerWords.fingerprint = peer.fingerprint;
    await(secrets.write(u"device_identity"_s, toJsonText(ownUnderPeerWords.toJson())));
    await(identity.initialize());
    ASSERT_EQ(identity.identity()->fingerprint, peer.fingerprint);

    exchange.setMode(ExchangeMode::enterCode);
    exchange.setCode(buildPublicIdentityTextCode(peer));
    exchange.verifyCode();
    EXPECT_TRUE(exchange.hasCodeError());
    EXPECT_EQ(exchange.mode(), ExchangeMode::enterCode);
    EXPECT_FALSE(exchange.peer().has_value());
}

// A text beyond the longest code is a bad code before any field lays it out; up to that length,
// white space around a real code still reads.
TEST_F(TrustExchangeTest, RefusesAtOnceATextLongerThanAnyCode) {
    const QString code = buildPublicIdentityTextCode(peer);
    const QString longest = code + QString(longestPublicIdentityCode - code.size(), u' ');
    exchange.setMode(ExchangeMode::enterCode);
    exchange.setCode(longest + u' ');
    EXPECT_TRUE(exchange.hasCodeError());
    EXPECT_TRUE(exchange.code().isEmpty());
    exchange.setCode(longest);
    EXPECT_FALSE(exchange.hasCodeError());
    exchange.verifyCode();
    EXPECT_EQ(exchange.mode(), ExchangeMode::confirm);
    ASSERT_TRUE(exchange.peer());
    EXPECT_EQ(exchange.peer()->fingerprint, peer.fingerprint);
}

/// Answers the questions of adding a peer as told, and keeps what was asked.
struct ScriptedQuestions {
    bool replace = false;
    qsizetype pickedIndex = -1;
    std::optional<QString> newName;
    QStringList asked;

    [[nodiscard]] AddPeerQuestions questions() {
        return {.replaceKeys = [this](QList<TrustCircle>) -> QCoro::Task<bool> {
                    asked.append(u"replace"_s);
                    co_return replace;
                },
                .pickCircle =
                    [this](QList<TrustCircle> circles) -> QCoro::Task<std::optional<TrustCircle>> {
                    asked.append(u"pick"_s);
                    co_return pickedIndex < 0 ? std::nullopt
                                              : std::make_optional(circles.at(pickedIndex));
                },
                .newCircleName = [this]() -> QCoro::Task<std::optional<QString>> {
                    asked.append(u"name"_s);
                    co_return newName;
                }};
    }
};

class TrustExchangeAddPeerTest : public TrustExchangeTest {
protected:
    void verifyPeer() {
        exchange.setMode(ExchangeMode::enterCode);
        exchange.setCode(buildPublicIdentityTextCode(peer));
        exchange.verifyCode();
        ASSERT_EQ(exchange.mode(), ExchangeMode::confirm);
    }

    [[nodiscard]] QStringList circlesWithPeer(const TrustCircleService& service) const {
        QStringList names;
        for (const TrustCircle& circle : service.circles()) {
            if (circle.hasMember(peer.fingerprint)) {
                names.append(circle.name);
            }
        }
        return names;
    }
};

// Where the peer goes follows the circles there are: the only one without a question, the one
// picked of several, or a new one named for it; a dismissed question, or a name that shows
// nothing, changes nothing.
TEST_F(TrustExchangeAddPeerTest, AddsThePeerToTheCircleThatTheCirclesThereCallFor) {
    const struct {
        const char* name;
        QStringList existing;
        qsizetype pickedIndex;
        std::optional<QString> newName;
        QStringList asked;
        QStringList joined;
    } cases[] = {
        {"only circle", {u"Team"_s}, -1, {}, {}, {u"Team"_s}},
        {"one of several", {u"One"_s, u"Two"_s}, 1, {}, {u"pick"_s}, {u"Two"_s}},
        {"several, dismissed", {u"One"_s, u"Two"_s}, -1, {}, {u"pick"_s}, {}},
        {"none, named", {}, -1, u"Family"_s, {u"name"_s}, {u"Family"_s}},
        {"none, dismissed", {}, -1, {}, {u"name"_s}, {}},
        {"none, only marks and spaces", {}, -1, u" \u200F\u200B "_s, {u"name"_s}, {}},
    };
    for (const auto& [name, existing, pickedIndex, newName, asked, joined] : cases) {
        SCOPED_TRACE(name);
        secrets.entries.remove(u"trust_circles"_s);
        TrustCircleService fresh{secrets, clock};
        TrustExchange adding{identity, fresh, clock};
        for (const QString& circle : existing) {
            await(fresh.createCircle(circle, own));
        }
        adding.setMode(ExchangeMode::enterCode);
        adding.setCode(buildPublicIdentityTextCode(peer));
        adding.verifyCode();
        ScriptedQuestions script{.pickedIndex = pickedIndex, .newName = newName};

        const AddPeerResult result = await(adding.addPeer(script.questions()));
        EXPECT_EQ(script.asked, asked);
        EXPECT_FALSE(result.circleChangeFailed);
        EXPECT_EQ(result.member.has_value(), !joined.isEmpty());
        EXPECT_EQ(adding.mode(), joined.isEmpty() ? ExchangeMode::confirm : ExchangeMode::done);
        EXPECT_EQ(circlesWithPeer(fresh), joined);
        EXPECT_EQ(fresh.circles().size(), existing.size() + (newName && joined.size() ? 1 : 0));
    }
}

// A store that refuses the change, of a new circle or of the one there is, is said as a failure,
// and the code stays for another try.
TEST_F(TrustExchangeAddPeerTest, SaysWhenTheCirclesCannotChange) {
    verifyPeer();
    ScriptedQuestions script{.newName = u"Team"_s};
    secrets.failingCalls = {u"write trust_circles"_s};
    const AddPeerResult notMade = await(exchange.addPeer(script.questions()));
    EXPECT_TRUE(notMade.circleChangeFailed);
    EXPECT_TRUE(circles.circles().isEmpty());

    secrets.failingCalls.clear();
    await(circles.createCircle(u"Team"_s, own));
    secrets.failingCalls = {u"write trust_circles"_s};
    const AddPeerResult failed = await(exchange.addPeer(script.questions()));
    EXPECT_TRUE(failed.circleChangeFailed);
    EXPECT_FALSE(failed.member);
    EXPECT_EQ(exchange.mode(), ExchangeMode::confirm);

    secrets.failingCalls.clear();
    const AddPeerResult added = await(exchange.addPeer(script.questions()));
    EXPECT_FALSE(added.circleChangeFailed);
    ASSERT_TRUE(added.member);
    EXPECT_EQ(added.member->fingerprint, peer.fingerprint);
    EXPECT_EQ(circlesWithPeer(circles), QStringList{u"Team"_s});
}

// A peer that circles know by other keys is never added beside them: the keys are replaced when
// the answer says so, and else nothing changes.
TEST_F(TrustExchangeAddPeerTest, ReplacesTheKeysOfAKnownPeerOnlyWhenAsked) {
    TrustMember stale =
        parsePublicIdentityCode(buildPublicIdentityTextCode(peer), clock.now()).value();
    stale.publicExchangeKey = encodeBase64(QByteArray(32, 'o'));
    const TrustCircle team = await(circles.createCircle(u"Team"_s, own));
    await(circles.addMember(team.id, stale));
    verifyPeer();

    ScriptedQuestions script;
    const AddPeerResult kept = await(exchange.addPeer(script.questions()));
    EXPECT_EQ(script.asked, QStringList{u"replace"_s});
    EXPECT_FALSE(kept.member);
    EXPECT_FALSE(kept.circleChangeFailed);
    EXPECT_EQ(circles.circles().first().members.at(1).publicExchangeKey, stale.publicExchangeKey);

    script.replace = true;
    const AddPeerResult replaced = await(exchange.addPeer(script.questions()));
    ASSERT_TRUE(replaced.member);
    EXPECT_EQ(circles.circles().first().members.size(), 2);
    EXPECT_EQ(circles.circles().first().members.at(1).publicExchangeKey,
              encodeBase64(peer.publicExchangeKey));
    EXPECT_EQ(exchange.mode(), ExchangeMode::done);
}

} // namespace
} // namespace orvel
