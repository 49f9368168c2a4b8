#include "screen_reader.h"

#include "app/app_navigator.h"
#include "models/identity/fingerprint_words.h"
#include "models/identity/public_identity_code.h"
#include "services/security/identity_service.h"
#include "support/app/test_app.h"
#include "support/waiting.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace orvel {
namespace {

/// Tabs on until the focus is on `name`, at most once round a screen of controls.
bool tabTo(test::TestApp& app, const QString& name) {
    constexpr int mostSteps = 40;
    for (int step = 0; step < mostSteps; ++step) {
        if (QWidget* focused = QApplication::focusWidget();
            focused && (focused->objectName() == name || accessibleNameOf(focused) == name)) {
            return true;
        }
        app->press(Qt::Key_Tab);
    }
    return false;
}

QString codeOfPeer(const QString& name) {
    const QByteArray signing(32, 'p');
    return buildPublicIdentityTextCode({.displayName = name,
                                        .publicSigningKey = signing,
                                        .publicExchangeKey = QByteArray(32, 'q'),
                                        .fingerprint = deriveFingerprint(signing, u"ar"),
                                        .fingerprintLanguage = u"ar"_s});
}

// Someone who reads the screen with a reader and uses no mouse, in a narrow window, admits a
// person to a new circle and takes them out again.
TEST(TrustCircles, AreBuiltAndUndoneByTheKeyboardAloneInANarrowArabicWindow) {
    test::TestApp app({.language = u"ar"_s});
    app->resize(360, 560);
    const AppLocalizations& l10n = app.l10n();
    app.navigator().showTab(tabIndex::share);
    ASSERT_TRUE(app->waitFor(u"share-identity-card"_s));
    const QString peerName = u"بولا"_s;
    const QString peerFingerprint = deriveFingerprint(QByteArray(32, 'p'), u"ar");

    ASSERT_TRUE(tabTo(app, u"trust-circles-add"_s)) << qPrintable(focusedName());
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(l10n.trustExchangeTitle()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "own code";
    ASSERT_TRUE(tabTo(app, l10n.enterCode())) << qPrintable(focusedName());
    app->press(Qt::Key_Space);
    QWidget& field = app->find(u"trust-exchange-code-field"_s);
    ASSERT_TRUE(test::waitUntil([&] { return field.isAncestorOf(QApplication::focusWidget()); }))
        << "choosing to enter a code is choosing to type it, not " << qPrintable(focusedName());
    app->type(codeOfPeer(peerName));
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->waitFor(l10n.codeVerified()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "confirm";
    EXPECT_EQ(focusedName(), l10n.addToCircle()) << "the keyboard goes on at the step's action";
    app->press(Qt::Key_Return);

    ASSERT_TRUE(app->waitFor(u"trust-exchange-circle-name-field"_s));
    EXPECT_EQ(faultsOf(app), QStringList()) << "new circle";
    app->type(u"فريق الترجمة"_s);
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->waitFor(u"trust-exchange-complete"_s));
    EXPECT_EQ(faultsOf(app), QStringList()) << "done";
    ASSERT_TRUE(tabTo(app, l10n.doneButton())) << qPrintable(focusedName());
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitForGone(u"trust-exchange-complete"_s));

    const QString remove = u"trust-member-remove-"_s + peerFingerprint;
    ASSERT_TRUE(app->waitFor(remove));
    EXPECT_EQ(faultsOf(app), QStringList()) << "the section";
    ASSERT_TRUE(tabTo(app, remove)) << qPrintable(focusedName());
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(l10n.trustCirclesRemoveMemberBody()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "removal";
    ASSERT_TRUE(tabTo(app, l10n.yesButton())) << qPrintable(focusedName());
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitForGone(remove));
    EXPECT_TRUE(test::waitUntil([&] { return app.snackBarText().contains(peerName); }))
        << qPrintable(app.snackBarText());
}

} // namespace
} // namespace orvel
