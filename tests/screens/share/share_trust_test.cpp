#include "share_screen_fixture.h"

#include "l10n/display_text.h"
#include "models/identity/public_identity_code.h"
#include "providers/settings/settings_store.h"
#include "screens/share/action_card.h"
#include "services/security/identity_service.h"
#include "services/security/secure_store_keys.h"
#include "services/security/trust_circle_service.h"
#include "support/platform/scripted_secure_store.h"
#include "support/waiting.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/surface.h"

#include <gmock/gmock.h>

namespace orvel::test {
namespace {

/// `peer` as the key exchange adds it.
TrustMember publicMemberOf(const TestApp& app, const DeviceIdentity& peer) {
    return *parsePublicIdentityCode(buildPublicIdentityTextCode(peer), app.context().clock.now());
}

/// The identity of another install, as its owner made it there.
DeviceIdentity peerIdentity(const TestApp& app, const QString& name, const QString& language) {
    ScriptedSecureStore peerSecrets;
    IdentityService peers(peerSecrets, app.context().clock);
    return await(peers.createIdentity(name, language));
}

/// Stores the circle `name` of this install with `members` in it, for the Share tab to read when
/// it is first shown.
void storeCircle(TestApp& app, const QString& name, const QList<TrustMember>& members) {
    TrustCircleService circles(app.secrets, app.context().clock);
    await(circles.initialize());
    const TrustCircle circle = await(circles.createCircle(name, app.context().identity.identity()));
    for (const TrustMember& member : members) {
        await(circles.addMember(circle.id, member));
    }
}

/// Makes Amina's identity, stores a circle `circle` that holds the peer `peerName`, who writes in
/// `language`, and shows the Share tab; gives the peer.
DeviceIdentity showCircleWithAPeer(TestApp& app, const QString& peerName, const QString& language,
                                   const QString& circle) {
    std::ignore = await(app.context().identity.createIdentity(u"Amina"_s, u"en"_s));
    const DeviceIdentity peer = peerIdentity(app, peerName, language);
    storeCircle(app, circle, {publicMemberOf(app, peer)});
    app.navigator().showTab(tabIndex::share);
    return peer;
}

TEST_F(ShareScreenTest, ShowsTheWholeFingerprintInANarrowWindow) {
    app->resize(360, 560);
    const QString fingerprint = app.context().identity.identity()->fingerprint;
    const auto* shown = dynamic_cast<const Label*>(&app->find(fingerprint));
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isElided()) << fingerprint.toStdString();
}

// The install's own name may have come with a recovery code or package made anywhere: it
// shows as a peer's name does, on one line and unturned by the overrides of direction it holds.
TEST(ShareScreenTrust, ShowsTheRecoveredIdentitysNameAsItWasTyped) {
    TestApp app;
    std::ignore = await(app.context().identity.createIdentity(u"\u202Eevil\nname"_s, u"en"_s));
    app.navigator().showTab(tabIndex::share);
    ASSERT_TRUE(app->waitFor(u"share-identity-card"_s));
    EXPECT_TRUE(app->shows(u"evil name"_s));
    EXPECT_FALSE(app->shows(u"\u202Eevil\nname"_s));
}

// A locked store hides who is in the circles; it must not be taken for their having no one.
TEST(ShareScreenTrust, SaysSoWhenTheCirclesCannotBeRead) {
    TestApp app;
    std::ignore = await(app.context().identity.createIdentity(u"Amina"_s, u"en"_s));
    app.secrets.failingCalls = {u"read "_s + secure_keys::trustCircles};
    app.navigator().showTab(tabIndex::share);
    ASSERT_TRUE(app->waitFor(u"trust-circles-unreadable"_s));
    EXPECT_FALSE(app->shows(app.l10n().trustCirclesEmptyTitle()));
}

// The snack bar that tells of a removal names the person and the circle apart from its sentence,
// whose direction a name in another script would otherwise take over.
TEST(ShareScreenTrust, TellsOfARemovalWithTheNameSetApartFromTheSentence) {
    TestApp app;
    const DeviceIdentity peer = showCircleWithAPeer(app, u"بولا"_s, u"ar"_s, u"فريق"_s);
    app->click(u"trust-member-remove-"_s + peer.fingerprint);
    app->click(app.l10n().yesButton());
    EXPECT_TRUE(waitUntil([&] {
        return app.snackBarText() == app.l10n().trustCirclesMemberRemoved(isolated(u"بولا"_s));
    })) << app.snackBarText().toStdString();
    app->click(app.l10n().deleteAction());
    app->click(app.l10n().yesButton());
    EXPECT_TRUE(waitUntil([&] {
        return app.snackBarText() == app.l10n().trustCirclesCircleDeleted(isolated(u"فريق"_s));
    })) << app.snackBarText().toStdString();
}

// A change that the secure store refuses is told as such, and the circle stays as the store holds
// it: no word of a change that did not happen follows.
TEST(ShareScreenTrust, AChangeTheStoreRefusesSaysSoAndLeavesTheCircle) {
    TestApp app;
    const DeviceIdentity peer = showCircleWithAPeer(app, u"Bola"_s, u"en"_s, u"Team"_s);
    ASSERT_TRUE(app->waitFor(u"trust-member-remove-"_s + peer.fingerprint));
    app.secrets.failingCalls = {u"write "_s + secure_keys::trustCircles};
    const QString failed = app.l10n().trustCirclesChangeFailed();

    app->click(u"trust-member-remove-"_s + peer.fingerprint);
    app->click(app.l10n().yesButton());
    ASSERT_TRUE(waitUntil([&] { return app.snackBarText() == failed; }));
    app->settle();
    EXPECT_EQ(app.takeSnackBars(), QStringList{failed});
    EXPECT_TRUE(app->tryFind(u"trust-member-"_s + peer.fingerprint));

    app->click(app.l10n().deleteAction());
    app->click(app.l10n().yesButton());
    ASSERT_TRUE(waitUntil([&] { return app.snackBarText() == failed; }));
    app->settle();
    EXPECT_EQ(app.takeSnackBars(), QStringList{failed});
    EXPECT_TRUE(app->tryFind(u"trust-member-"_s + peer.fingerprint));
}

Surface* shareStatusBar(TestApp& app) {
    return dynamic_cast<Surface*>(app->tryFind(u"share-status-bar"_s));
}

/// Exports the passage's take, encrypted for a circle of which one member has no keys, and waits
/// for the status bar to tell whom it could not reach.
bool exportToAMemberWithoutKeys(TestApp& app) {
    std::ignore = await(app.context().identity.createIdentity(u"Amina"_s, u"en"_s));
    const TranslationRecording take = app.addTake(makeTakeWithVerses());
    app.state().selection().selectPericope(makePericope(take.pericopeId, take.indexReference));
    const DeviceIdentity peer = peerIdentity(app, u"Bola"_s, u"en"_s);
    const TrustMember keyless{.displayName = u"Chidi"_s, .fingerprint = u"Otter-Kite-Plum"_s};
    storeCircle(app, u"Team"_s, {publicMemberOf(app, peer), keyless});
    app.navigator().showTab(tabIndex::share);
    app->click(u"share-export"_s);
    app->click(u"share-bundle-type-0"_s);
    app->click(app.l10n().securityEncrypted());
    app.fileDialogs.saveTargets.append(app.profile.outsidePath(u"review.orvel"_s));
    app->click(app.l10n().exportNRecordings(1));
    app->click(app.l10n().exportDestinationSaveButton());
    const QString unreached =
        app.l10n().trustCirclesMemberUnusableKeys(isolated(keyless.displayName));
    return waitUntil([&] {
        const Surface* bar = shareStatusBar(app);
        return bar && bar->findChild<Label*>()->text() == unreached;
    });
}

// An encrypted export tells in the status bar whom it could not reach, until the bar's next
// status: an import's, which takes it away with its own.
TEST(ShareScreenTrust, AnImportTakesAwayTheWordOfWhomAnExportCouldNotReach) {
    TestApp app;
    ASSERT_TRUE(exportToAMemberWithoutKeys(app));

    app.context().ui.snackBars.clear();
    const auto importAvailable = [&] {
        return static_cast<ActionCard&>(app->find(u"share-import"_s)).isAvailable();
    };
    ASSERT_TRUE(waitUntil(importAvailable));
    const QString notes = makeFile(app.profile.outsidePath(u"notes.txt"_s), "notes");
    app.fileDialogs.filesToPick.append({notes});
    app->click(u"share-import"_s);
    ASSERT_TRUE(waitUntil(
        [&] { return app.snackBarText() == withFileEndingsIsolated(app.l10n().notAOrvelFile()); }));
    EXPECT_TRUE(waitUntil(importAvailable));
    EXPECT_FALSE(shareStatusBar(app));
}

TEST(ShareScreenTrust, TheStatusOfAWideWindowKeepsToTheColumnOfTheCards) {
    TestApp app;
    ASSERT_TRUE(exportToAMemberWithoutKeys(app));
    app->resize(1280, 800);
    app->settle();
    const QWidget& window = *app->find(u"share-export"_s).window();
    const auto placeOf = [&](const QWidget& widget) {
        return QRect(widget.mapTo(&window, QPoint()), widget.size());
    };
    const QRect status = placeOf(*shareStatusBar(app));
    EXPECT_EQ(status.left(), placeOf(app->find(u"share-export"_s)).left());
    EXPECT_EQ(status.right(), placeOf(app->find(u"share-starter"_s)).right());
}

} // namespace
} // namespace orvel::test
