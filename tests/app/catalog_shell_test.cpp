/*
 * Checks what the running application makes of a fetched catalogue and of removable cards that
 * carry content. The catalogue tests serve `_catalog` from a local server, change it between
 * launches or clock steps, and watch the update banner, the badge and the number of requests. The
 * card tests list folders as volumes through a callback, restart so that the launch looks at them,
 * and check the offer, the message and the stored preferences. One more test starts the
 * application over damaged catalogue records.
 */
#include "app/main_window.h"
#include "platform/preferences/preference_store.h"
#include "providers/packaged_data/sensitive_asset_format.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "services/content/catalog/catalog_service.h"
#include "support/app/test_app.h"
#include "support/manual_clock.h"
#include "support/network/scripted_https_server.h"
#include "support/records/builders.h"
#include "utils/files.h"
#include "views/content_entry/get_content_entry_button.h"
#include "views/context/app_lifecycle.h"
#include "views/kit/controls/label.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::ReceivedRequest;
using test::ScriptedHttpsServer;
using test::ScriptedResponse;

// `bundles` is put in as raw JSON: an empty string gives an empty list, and several entries need
// the commas between them. All three arguments are replaced in one pass, so a "%2" inside one of
// them would be left alone.
QByteArray catalogWith(const QString& bundles, const QString& release, const QString& url) {
    return u"{\"bundles\": [%1], \"appReleases\": {\"windows\": {\"latestVersion\": \"%2\", "
           u"\"url\": \"%3\"}}}"_s.arg(bundles, release, url)
               .toUtf8();
}

QString entry(const QString& id) {
    return u"{\"id\": \"%1\", \"publisher\": \"pub\", \"version\": \"1\", "
           u"\"projectTypes\": [\"tradition\"]}"_s.arg(id);
}

// The server's handler reads `_catalog` at each request, so assigning a new value changes the next
// response without a new server. `_catalog` is declared first and so exists before the server
// does.
class CatalogShellTest : public testing::Test {
protected:
    // Releases are compared with this version: 1.1.0 brings the banner, 1.0.0 does not. The
    // version belongs to the whole process, so the destructor clears it for the tests that follow.
    CatalogShellTest() { QCoreApplication::setApplicationVersion(u"1.0.0"_s); }
    ~CatalogShellTest() override { QCoreApplication::setApplicationVersion({}); }

    QByteArray _catalog = catalogWith(entry(u"a"_s), u"1.1.0"_s, u"https://example.org/get"_s);
    ScriptedHttpsServer _server{
        [this](const ReceivedRequest&) { return ScriptedResponse{.body = _catalog}; }};
    QString host() const { return u"127.0.0.1:%1"_s.arg(_server.port()); }
};

TEST_F(CatalogShellTest, OffersANewerReleaseUntilItIsDismissed) {
    test::TestApp app({.catalogHost = host()});
    ASSERT_TRUE(app->waitFor(u"appUpdateBanner"_s));
    app->click(app.l10n().updateButton());
    EXPECT_EQ(app.desktop.opened, QStringList{u"https://example.org/get"_s});
    // Opening the address does not count as dismissing the offer.
    EXPECT_TRUE(app->shows(u"appUpdateBanner"_s));

    app->click(u"appUpdateBannerDismiss"_s);
    EXPECT_TRUE(app->waitForGone(u"appUpdateBanner"_s));
    app.restart();
    // The second request shows that the restarted application fetched again, so the banner stays
    // away because 1.1.0 was dismissed and not because no catalogue came.
    ASSERT_TRUE(test::waitUntil([&] { return _server.requests().size() == 2; }));
    app->settle();
    EXPECT_FALSE(app->shows(u"appUpdateBanner"_s));

    // A later release is offered again.
    _catalog = catalogWith(entry(u"a"_s), u"1.2.0"_s, u"https://example.org/get"_s);
    app.restart();
    EXPECT_TRUE(app->waitFor(u"appUpdateBanner"_s));
}

TEST_F(CatalogShellTest, SaysWholeThatANewReleaseIsOutInANarrowWindow) {
    // French words it at the greatest length.
    test::TestApp app({.language = u"fr"_s, .catalogHost = host()});
    app->resize(360, 640);
    ASSERT_TRUE(app->waitFor(u"appUpdateBanner"_s));
    // The cast gives null if the message is shown by anything but a Label, and the assertion then
    // stops the test before the pointer is used.
    const auto* message =
        dynamic_cast<const Label*>(&app->find(app.l10n().appUpdateBannerMessage()));
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->isElided());
}

TEST_F(CatalogShellTest, HandsTheSystemOnlyAWebAddress) {
    // Version 2.0 is later than 1.0.0, so the banner still shows. Its address has the file scheme,
    // and the button must then pass nothing to the desktop.
    _catalog = catalogWith({}, u"2.0"_s, u"file:///etc/passwd"_s);
    test::TestApp app({.catalogHost = host()});
    ASSERT_TRUE(app->waitFor(u"appUpdateBanner"_s));
    app->click(u"appUpdateBannerOpen"_s);
    EXPECT_TRUE(app.desktop.opened.isEmpty());
}

TEST_F(CatalogShellTest, CountsNewContentAndFetchesAgainAfterTwoHours) {
    test::ManualClock clock;
    test::TestApp app({.clock = &clock, .catalogHost = host()});
    ASSERT_TRUE(test::waitUntil([&] { return _server.requests().size() == 1; }));
    app->settle();
    // What the first catalogue holds is not new.
    EXPECT_EQ(app.state().settings().catalogUpdateCount(), 0);
    // A reader hears the painted badge with the button that wears it.
    const auto badgeHeard = [&app] {
        auto& button = app->find<GetContentEntryButton>();
        return QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Description);
    };
    EXPECT_EQ(badgeHeard(), QString());

    // Bundle "b" is the only news here. The release equals the running version, so the second
    // fetch brings no banner.
    _catalog = catalogWith(entry(u"a"_s) + u","_s + entry(u"b"_s), u"1.0.0"_s, {});
    // At 1 h 59 min after the first fetch, becoming active again asks for nothing and the request
    // count stays 1.
    clock.advance(2h - 1min);
    emit app.context().lifecycle.resumed();
    app->settle();
    EXPECT_EQ(_server.requests().size(), 1);

    // Exactly two hours is already enough: the count of requests goes to 2, and of "a" and "b"
    // only the second is counted as new.
    clock.advance(1min);
    emit app.context().lifecycle.resumed();
    ASSERT_TRUE(test::waitUntil([&] { return app.state().settings().catalogUpdateCount() == 1; }));
    EXPECT_EQ(_server.requests().size(), 2);
    EXPECT_EQ(badgeHeard(), app.l10n().getContentNewBadge());
    EXPECT_FALSE(app->shows(u"appUpdateBanner"_s));
}

TEST(CatalogAtStartup, NeverHidesTheIdentity) {
    test::TestApp app;
    // Cut-off JSON, a bare number and a file of plain text where an encrypted one belongs: with
    // all three in place the restart still has to reach the tabs.
    app.context().preferences.setString(u"catalog_installed_bundles"_s, u"{\"a\": 3"_s);
    app.context().preferences.setInt(u"catalog_dismissed_bundles"_s, 7);
    writeFileDurably(app.profile.supportPath(u"catalog_cache.enc"_s), "not a catalogue");
    app.restart();
    EXPECT_EQ(app.window().phase(), StartupPhase::tabs);
    // The bundle folders are looked at once the first screen is painted, on a worker.
    EXPECT_TRUE(test::waitUntil([&] { return app.context().catalog.isInitialized(); }));
}

/// A card with the bundle "pub-eng-1", which the catalogue's copy names.
QString prepareCard(test::TestApp& app, const QString& name) {
    // The catalogue's copy goes into the profile and the manifest onto the card. The two agree on
    // the id, which joins publisher, language and book number, and on version 1. The launch finds
    // them at the next restart.
    writeFileDurably(app.profile.supportPath(u"catalog_cache.enc"_s),
                     encryptSensitiveAsset(uR"({"bundles": [{"id": "pub-eng-1", "version": "1",
                         "publisher": "pub", "languageCode": "eng", "bookNumber": 1}]})"_s));
    const QString card = app.profile.outsidePath(name);
    const QString folder = card + u"/orvel_resources/content_bundles/pub/eng/1"_s;
    test::makeFile(folder + u"/manifest.json"_s,
                   R"({"publisher": "pub", "languageCode": "eng", "bookNumber": 1,
                       "version": "1"})");
    test::makeFile(folder + u"/book.json"_s, "{}");
    // The card's root, not the resource folder within it: this is the path that a volume reports
    // and that adoption stores.
    return card;
}

Json volume(const QString& path, const QString& label) {
    return {{"path", path.toStdString()}, {"label", label.toStdString()}, {"writable", true}};
}

TEST(PreloadedCardsInTheShell, AdoptsOneCardAtLaunchAndSaysSo) {
    // Declared before `app`, because the callback holds a reference to it. It is empty at the
    // first launch, and is filled only afterwards since preparing a card needs the application's
    // profile.
    QList<Json> volumes;
    test::TestApp app({.removableVolumes = [&volumes] { return volumes; }});
    const QString card = prepareCard(app, u"Kit"_s);
    volumes = {volume(card, u"Kit"_s)};
    app.restart();
    // Read without a click or a wait: a single card is adopted within the launch itself.
    EXPECT_EQ(app.takeSnackBars(), QStringList{app.l10n().preloadedCardInform(u"Kit"_s)});
    EXPECT_EQ(app.context().preferences.getString(u"resource_root_path"_s), card);
    EXPECT_EQ(app.context().catalog.installedBundles().value(u"pub-eng-1"_s), "1");
}

TEST(PreloadedCardsInTheShell, AsksAboutTwoCardsAndRemembersANo) {
    QList<Json> volumes;
    test::TestApp app({.removableVolumes = [&volumes] { return volumes; }});
    volumes = {volume(prepareCard(app, u"Kit"_s), u"Kit"_s),
               volume(prepareCard(app, u"Spare"_s), u"Spare"_s)};
    app.restart();
    ASSERT_TRUE(app->waitFor(app.l10n().preloadedCardOfferBodyMultiple()));
    app->click(app.l10n().preloadedCardOfferDismiss());
    // The refusal is recorded some time after the click, so it is waited for before the absence of
    // a chosen root is checked.
    ASSERT_TRUE(test::waitUntil(
        [&] { return app.context().preferences.containsKey(u"declined_resource_card_uuids"_s); }));
    EXPECT_FALSE(app.context().preferences.containsKey(u"resource_root_path"_s));
}

TEST(PreloadedCardsInTheShell, SaysWhyACardTakenOutAfterAYesIsNotUsed) {
    QList<Json> volumes;
    test::TestApp app({.removableVolumes = [&volumes] { return volumes; }});
    const QString kit = prepareCard(app, u"Kit"_s);
    volumes = {volume(kit, u"Kit"_s), volume(prepareCard(app, u"Spare"_s), u"Spare"_s)};
    app.restart();
    ASSERT_TRUE(app->waitFor(app.l10n().preloadedCardOfferBodyMultiple()));
    // The folder goes while the question is open, so the yes is given for a card that was there
    // when offered and is missing when it is to be used.
    ASSERT_TRUE(QDir(kit).removeRecursively());
    app->click(app.l10n().preloadedCardOfferConfirm());
    ASSERT_TRUE(test::waitUntil([&] { return !app.snackBarText().isEmpty(); }));
    EXPECT_EQ(app.takeSnackBars(), QStringList{app.l10n().resourceStorageAbsentCause()});
    EXPECT_FALSE(app.context().preferences.containsKey(u"resource_root_path"_s));
    // A yes is no decline: the card is offered again once it is back.
    EXPECT_FALSE(app.context().preferences.containsKey(u"declined_resource_card_uuids"_s));
}

TEST(PreloadedCardsInTheShell, ALookAtTheCardsThatOutlivesTheWindowEndsQuietly) {
    test::TestApp app;
    // The look waits for the disk when the window goes away, and ends without touching it.
    emit app.context().lifecycle.resumed();
    app.restart();
    // The new window gets a look of its own, to show that the one cut short does not get in its
    // way.
    emit app.context().lifecycle.resumed();
    app->settle();
    EXPECT_TRUE(app->shows(app.l10n().navChoose()));
}

TEST(PreloadedCardsInTheShell, AreOfferedBeforeOrphanedWorkAndAWaitingFile) {
    QList<Json> volumes;
    test::TestApp app({.removableVolumes = [&volumes] { return volumes; }});
    TranslationRecording take = test::makeTake();
    // A take by an author other than the local identity counts as orphaned work, which the
    // application offers to adopt.
    take.authorFingerprint = u"Old-Lost-Words"_s;
    app.addTake(take);
    volumes = {volume(prepareCard(app, u"Kit"_s), u"Kit"_s),
               volume(prepareCard(app, u"Spare"_s), u"Spare"_s)};
    // The check stops at unreadable secrets, and a file arrives meanwhile.
    app.stop();
    app.secrets.unreadable = true;
    app.start();
    app.window().openFile(u"/in/work.orvel"_s);
    // Workers and queued events finish while the secrets are still unreadable, so a prompt that
    // could jump the queue has had its chance before the retry.
    QThreadPool::globalInstance()->waitForDone();
    app->settle();
    app.secrets.unreadable = false;
    app->click(app.l10n().retryButton());

    ASSERT_TRUE(app->waitFor(app.l10n().preloadedCardOfferBodyMultiple()));
    // Both the adoption offer and the import would have time to appear here if they did not wait
    // for the card's answer.
    app->settle();
    EXPECT_FALSE(app->shows(app.l10n().adoptWorkTitle()));
    EXPECT_FALSE(app->shows(app.l10n().importFailed()));
    // Share is the tab that an import visits, so not being there shows that the file is still held
    // back.
    EXPECT_NE(app.state().settings().currentTabIndex(), tabIndex::share);

    // One answer releases both things that were waiting: the adoption offer and the file.
    app->click(app.l10n().preloadedCardOfferDismiss());
    ASSERT_TRUE(app->waitFor(app.l10n().adoptWorkTitle()));
    // The file is handed on once the card is answered; this build has no stage that imports it.
    EXPECT_TRUE(app->waitFor(app.l10n().importFailed()));
    app->click(app.l10n().adoptWorkConfirm());
    // Adopting the work leaves no author without an identity, so the list of orphaned fingerprints
    // becomes empty.
    EXPECT_TRUE(test::waitUntil(
        [&] { return app.state().takes().orphanedAuthorFingerprints().isEmpty(); }));
    EXPECT_TRUE(app.context().preferences.containsKey(u"declined_resource_card_uuids"_s));
}

} // namespace
} // namespace orvel
