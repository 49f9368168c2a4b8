// Kills a process again and again while it makes identities and changes its trust circles, each
// life on the profile that the kill before left, and checks that every start finds the circles of
// one whole step, no earlier than the last that was durable, and an identity that can sign for
// its own keys or none.

#include "models/identity/device_identity.h"
#include "models/identity/trust_circle.h"
#include "platform/folders/app_folders.h"
#include "platform/secrets/encrypted_secure_store.h"
#include "platform/secrets/keychain.h"
#include "services/security/crypto_service.h"
#include "services/security/identity_service.h"
#include "services/security/secure_store_keys.h"
#include "services/security/trust_circle_service.h"
#include "support/child_test.h"
#include "support/manual_clock.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/base64.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_TRUST_PROFILE";
/// Past any step that a life reaches.
constexpr int mostSteps = 2'000;
constexpr int stepsPerRound = 5;

const Timestamp start = Timestamp::fromMilliseconds(1'740'816'900'000, Timestamp::Zone::local);

TrustMember peerOf(int step, int keysOf) {
    return {.displayName = u"Peer %1"_s.arg(step),
            .publicSigningKey = encodeBase64(QByteArray(32, char(keysOf % 251))),
            .publicExchangeKey = encodeBase64(QByteArray(32, char(keysOf % 241))),
            .fingerprint = u"Peer-%1"_s.arg(step),
            .addedAt = start};
}

QString circleIdAt(int step) {
    return trustCircleIdFor(u"Circle %1"_s.arg(step), start + std::chrono::milliseconds(step));
}

/// Four changes of the circles, then a new identity in place of the old one, as a first run that
/// is begun again takes back the identity that it made.
QCoro::Task<> takeStep(TrustCircleService& circles, IdentityService* identity,
                       test::ManualClock& clock, int step) {
    clock.set(start + std::chrono::milliseconds(step));
    const int round = step - step % stepsPerRound;
    switch (step % stepsPerRound) {
    case 1:
        co_await circles.createCircle(u"Circle %1"_s.arg(step), std::nullopt);
        break;
    case 2:
        co_await circles.addMember(circleIdAt(round + 1), peerOf(step, step));
        break;
    case 3:
        co_await circles.replaceMemberKeys(peerOf(step - 1, step), u"own"_s);
        break;
    case 4:
        // The circles of two rounds ago go, so that the list stays short.
        co_await circles.deleteCircle(circleIdAt(round - 2 * stepsPerRound + 1));
        break;
    default:
        if (identity) {
            co_await identity->clearIdentity();
            co_await identity->createIdentity(u"Person %1"_s.arg(step), u"en"_s);
        }
    }
}

/// The stored circles after each number of steps; none before the first.
std::vector<std::optional<QString>> circlesAfterEachStep() {
    test::ScriptedSecureStore store;
    test::ManualClock clock;
    TrustCircleService circles(store, clock);
    std::vector<std::optional<QString>> stored{std::nullopt};
    for (int step = 1; step <= mostSteps; ++step) {
        test::await(takeStep(circles, nullptr, clock, step));
        stored.push_back(store.entries.value(secure_keys::trustCircles));
    }
    return stored;
}

/// The number of steps whose circles the store holds, from `fewest` on.
std::optional<int> stepsHeld(const SecureStore::Entries& entries, int fewest) {
    static const auto expected = circlesAfterEachStep();
    const auto stored = entries.contains(secure_keys::trustCircles)
                            ? std::make_optional(entries.value(secure_keys::trustCircles))
                            : std::nullopt;
    for (int steps = fewest; steps <= mostSteps; ++steps) {
        if (expected.at(steps) == stored) {
            return steps;
        }
    }
    return std::nullopt;
}

/// Nothing, or a record that the stored seeds can sign for.
void expectIdentityWhole(const SecureStore::Entries& entries, int life) {
    if (!entries.contains(secure_keys::deviceIdentity)) {
        return;
    }
    const auto record = DeviceIdentity::fromJson(
        parseJson(entries.value(secure_keys::deviceIdentity)), Timestamp());
    ASSERT_TRUE(entries.contains(secure_keys::signingSeed) &&
                entries.contains(secure_keys::exchangeSeed))
        << "a record without its seeds in life " << life;
    const auto signingSeed = decodeBase64(entries.value(secure_keys::signingSeed));
    const auto exchangeSeed = decodeBase64(entries.value(secure_keys::exchangeSeed));
    ASSERT_TRUE(signingSeed && exchangeSeed) << "life " << life;
    EXPECT_EQ(CryptoService::signingKeyPairFromSeed(*signingSeed).publicKey.bytes,
              record.publicSigningKey)
        << "life " << life;
    EXPECT_EQ(CryptoService::exchangeKeyPairFromSeed(*exchangeSeed).publicKey.bytes,
              record.publicExchangeKey)
        << "life " << life;
}

/// In the child: goes on from the last step that the profile holds, and says each step once it is
/// durable.
TEST(InterruptedTrust, ChildChangesThemStepByStep) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    const AppFolders folders = test::profileFoldersIn(base);
    SystemKeychain keychain;
    EncryptedSecureStore store(folders.secretsPath(), keychain);
    test::ManualClock clock;
    IdentityService identity(store, clock);
    TrustCircleService circles(store, clock);
    test::await(circles.initialize());
    const auto held = stepsHeld(test::await(store.readAll()), 0);
    ASSERT_TRUE(held);
    for (int step = *held + 1;; ++step) {
        test::await(takeStep(circles, &identity, clock, step));
        test::tellParent(step);
    }
}

TEST(InterruptedTrust, AKillAnywhereLeavesTheLastWholeStepAndAWholeIdentity) {
    test::MortalChild child(u"InterruptedTrust.ChildChangesThemStepByStep"_s, profileVariable);
    child.killLifeAfterLife(
        test::ChildLives{.lives = 10, .mostFurther = 2 * stepsPerRound, .within = 20ms},
        [&](int& saved, int life) {
            const AppFolders folders = test::profileFoldersIn(child.folder());
            SystemKeychain keychain;
            EncryptedSecureStore store(folders.secretsPath(), keychain);
            const auto entries = test::await(store.readAll());
            const auto held = stepsHeld(entries, saved);
            ASSERT_TRUE(held) << "the store holds the circles of no whole step after " << saved
                              << " in life " << life;
            saved = *held;
            expectIdentityWhole(entries, life);
        });
}

} // namespace
} // namespace orvel
