// Kills a process again and again while it takes people into new circles by the key exchange, and
// checks that no start finds a circle that was made for a person without that person in it: such
// a circle would be listed as it is, and the exchange would have to be done once more.

#include "models/identity/public_identity_code.h"
#include "models/identity/trust_circle.h"
#include "platform/folders/app_folders.h"
#include "platform/secrets/encrypted_secure_store.h"
#include "platform/secrets/keychain.h"
#include "services/security/identity_service.h"
#include "services/security/secure_store_keys.h"
#include "services/security/trust_circle_service.h"
#include "services/security/trust_exchange.h"
#include "support/child_test.h"
#include "support/manual_clock.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_TRUST_EXCHANGE_PROFILE";

const Timestamp start = Timestamp::fromMilliseconds(1'740'816'900'000, Timestamp::Zone::local);

QString circleName(int step) {
    return u"Circle %1"_s.arg(step);
}

QString peerName(int step) {
    return u"Peer %1"_s.arg(step);
}

/// The circles stored in the profile of `base`.
QList<TrustCircle> storedCircles(const QString& base) {
    const AppFolders folders = test::profileFoldersIn(base);
    SystemKeychain keychain;
    EncryptedSecureStore store(folders.secretsPath(), keychain);
    const auto entries = test::await(store.readAll());
    if (!entries.contains(secure_keys::trustCircles)) {
        return {};
    }
    return decodeTrustCircles(entries.value(secure_keys::trustCircles), start).value();
}

/// In the child: takes one more person into a circle of their own, step after step, and says each
/// step once it is durable.
TEST(InterruptedTrustExchange, ChildTakesPeopleIntoNewCircles) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    const AppFolders folders = test::profileFoldersIn(base);
    SystemKeychain keychain;
    EncryptedSecureStore store(folders.secretsPath(), keychain);
    test::ManualClock clock;
    clock.set(start);
    IdentityService identity(store, clock);
    test::await(identity.initialize());
    if (!identity.identity()) {
        std::ignore = test::await(identity.createIdentity(u"Me"_s, u"en"_s));
    }
    TrustCircleService circles(store, clock);
    test::await(circles.initialize());
    TrustExchange exchange(identity, circles, clock);
    test::ScriptedSecureStore peerSecrets;
    IdentityService peers(peerSecrets, clock);
    for (int step = int(circles.circles().size()) + 1;; ++step) {
        clock.set(start + std::chrono::milliseconds(step));
        const DeviceIdentity peer = test::await(peers.createIdentity(peerName(step), u"en"_s));
        exchange.setCode(buildPublicIdentityTextCode(peer));
        exchange.verifyCode();
        ASSERT_EQ(exchange.mode(), ExchangeMode::confirm);
        test::await(exchange.readCircles());
        std::ignore = test::await(exchange.addPeerToNewCircle(circleName(step)));
        test::tellParent(step);
    }
}

TEST(InterruptedTrustExchange, AKillNeverLeavesACircleWithoutItsPerson) {
    test::MortalChild child(u"InterruptedTrustExchange.ChildTakesPeopleIntoNewCircles"_s,
                            profileVariable);
    child.killLifeAfterLife(
        test::ChildLives{.lives = 12, .mostFurther = 3, .within = 30ms}, [&](int& saved, int life) {
            const QList<TrustCircle> circles = storedCircles(child.folder());
            ASSERT_GE(circles.size(), saved)
                << "a circle said to be stored is gone in life " << life;
            for (int index = 0; index < circles.size(); ++index) {
                const TrustCircle& circle = circles.at(index);
                ASSERT_EQ(circle.name, circleName(index + 1)) << "life " << life;
                ASSERT_EQ(circle.members.size(), 2)
                    << circle.name.toStdString() << " in life " << life;
                EXPECT_EQ(circle.members.last().displayName, peerName(index + 1))
                    << "life " << life;
            }
            saved = int(circles.size());
        });
}

} // namespace
} // namespace orvel
