#include "services/security/trust_exchange.h"

#include "models/identity/fingerprint_words.h"
#include "models/identity/public_identity_code.h"
#include "services/security/identity_service.h"
#include "services/security/trust_circle_service.h"
#include "support/manual_clock.h"
#include "support/platform/scripted_secure_store.h"
#include "support/waiting.h"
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

} // namespace
} // namespace orvel
