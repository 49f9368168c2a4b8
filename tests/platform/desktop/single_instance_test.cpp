/*
 * Checks which of several launches on one profile folder becomes the first instance and what the
 * others do. A later launch hands its path to the first, which signals it, and takes over if the
 * first goes away. Several instances in one process play the parts of separate launches.
 */
#include "platform/desktop/single_instance.h"
#include "support/child_test.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace orvel {
namespace {

using test::await;
using Claim = SingleInstance::Claim;

TEST(SingleInstance, ALaterLaunchHandsOverItsPathUntilTheFirstIsGone) {
    const QTemporaryDir profile;
    auto first = std::make_unique<SingleInstance>(profile.path());
    ASSERT_EQ(await(first->claim(u"own"_s)), Claim::first);
    const QSignalSpy requests(first.get(), &SingleInstance::launchRequested);

    // Letters beyond Latin, a line break and a space at the end must all arrive unchanged.
    const QString awkward = u"/nowhere/ລາວ 100%\n.orvel "_s;
    for (const auto& path : {awkward, QString(), u"."_s}) {
        SingleInstance later(profile.path());
        EXPECT_EQ(await(later.claim(path)), Claim::handedOver);
    }
    // The empty path stays empty, while "." arrives as a full path, since it has a meaning only in
    // the folder of the launch that was given it.
    EXPECT_EQ(requests, QList<QVariantList>({{awkward}, {QString()}, {QDir::currentPath()}}));

    const QTemporaryDir otherProfile;
    SingleInstance other(otherProfile.path());
    EXPECT_EQ(await(other.claim({})), Claim::first);

    SingleInstance next(profile.path());
    // Not awaited while the first still exists: the claim is under way when its holder goes, and
    // must then win instead of waiting for an answer.
    auto claim = next.claim(awkward);
    first.reset();
    EXPECT_EQ(await(std::move(claim)), Claim::first);
}

TEST(SingleInstance, AProfileWhoseLockCannotBeOpenedIsNotTakenForOneInUse) {
    const QTemporaryDir profile;
    // Even for a user whose rights reach every file, a folder cannot be opened as the lock.
    ASSERT_TRUE(QDir(profile.path()).mkdir(u"instance.lock"_s));
    SingleInstance instance(profile.path());
    EXPECT_EQ(await(instance.claim({})), Claim::unopenable);
}

constexpr auto profileVariable = "ORVEL_TEST_PROFILE";

TEST(SingleInstance, DISABLED_HandsOverThroughALockThatMayOnlyBeRead) {
    const QString profile = qEnvironmentVariable(profileVariable);
    auto first = std::make_unique<SingleInstance>(profile);
    ASSERT_EQ(await(first->claim({})), Claim::first);
    // The lock can now be read but not written: enough to hand over to a living first instance,
    // but not to become the first once that one is gone.
    ASSERT_TRUE(QFile::setPermissions(profile + u"/instance.lock"_s, QFile::ReadOwner));
    {
        SingleInstance later(profile);
        EXPECT_EQ(await(later.claim({})), Claim::handedOver);
    }
    first.reset();
    SingleInstance later(profile);
    EXPECT_EQ(await(later.claim({})), Claim::unopenable);
}

TEST(SingleInstance, ALockThatMayNoLongerBeWrittenStillHandsOverToTheFirst) {
    // Run as a child process under an ordinary user because file rights do not hold back the
    // superuser.
    test::runChildTestAsOrdinaryUser(
        u"SingleInstance.DISABLED_HandsOverThroughALockThatMayOnlyBeRead"_s, profileVariable);
}

} // namespace
} // namespace orvel
