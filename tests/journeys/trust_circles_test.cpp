#include "screen_reader.h"

#include "app/app_navigator.h"
#include "models/identity/fingerprint_words.h"
#include "models/identity/public_identity_code.h"
#include "services/security/secure_store_keys.h"
#include "support/app/test_app.h"
#include "support/waiting.h"
#include "utils/base64.h"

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

/// The code of one person, whose exchange key is made of `exchangeKey`.
QString codeOfPeer(const QString& name, char exchangeKey) {
    const QByteArray signing(32, 'p');
    return buildPublicIdentityTextCode({.displayName = name,
                                        .publicSigningKey = signing,
                                        .publicExchangeKey = QByteArray(32, exchangeKey),
                                        .fingerprint = deriveFingerprint(signing, u"ar"),
                                        .fingerprintLanguage = u"ar"_s});
}

/// From the share tab, opens the key exchange and enters `code` by the keyboard, up to the view
/// that asks to compare the fingerprint.
void enterCodeByKeyboard(test::TestApp& app, const QString& code) {
    const AppLocalizations& l10n = app.l10n();
    ASSERT_TRUE(tabTo(app, u"trust-circles-add"_s)) << qPrintable(focusedName());
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(l10n.trustExchangeTitle()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "own code";
    ASSERT_TRUE(tabTo(app, l10n.enterCode())) << qPrintable(focusedName());
    app->press(Qt::Key_Space);
    QWidget& field = app->find(u"trust-exchange-code-field"_s);
    ASSERT_TRUE(test::waitUntil([&] { return field.isAncestorOf(QApplication::focusWidget()); }))
        << "choosing to enter a code is choosing to type it, not " << qPrintable(focusedName());
    app->type(code);
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->waitFor(l10n.codeVerified()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "confirm";
    EXPECT_EQ(focusedName(), l10n.addToCircle()) << "the keyboard goes on at the step's action";
}

/// On the done view: ends the exchange with its "Done" button.
void finishByKeyboard(test::TestApp& app) {
    ASSERT_TRUE(app->waitFor(u"trust-exchange-complete"_s));
    EXPECT_EQ(faultsOf(app), QStringList()) << "done";
    ASSERT_TRUE(tabTo(app, app.l10n().doneButton())) << qPrintable(focusedName());
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitForGone(u"trust-exchange-complete"_s));
}

/// Presses `control` and then, in the question that it asks, "Yes".
void confirmByKeyboard(test::TestApp& app, const QString& control, const QString& question) {
    ASSERT_TRUE(tabTo(app, control)) << qPrintable(focusedName());
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(question));
    EXPECT_EQ(faultsOf(app), QStringList()) << qPrintable(question);
    ASSERT_TRUE(tabTo(app, app.l10n().yesButton())) << qPrintable(focusedName());
    app->press(Qt::Key_Space);
}

// Someone who reads the screen with a reader and uses no mouse, in a narrow window, admits a
// person to a new circle, takes the keys of their new install, and takes them out again.
TEST(TrustCircles, AreBuiltAndUndoneByTheKeyboardAloneInANarrowArabicWindow) {
    test::TestApp app({.language = u"ar"_s});
    app->resize(360, 560);
    const AppLocalizations& l10n = app.l10n();
    app.navigator().showTab(tabIndex::share);
    ASSERT_TRUE(app->waitFor(u"share-identity-card"_s));
    const QString peerName = u"بولا"_s;
    const QString peerFingerprint = deriveFingerprint(QByteArray(32, 'p'), u"ar");

    ASSERT_NO_FATAL_FAILURE(enterCodeByKeyboard(app, codeOfPeer(peerName, 'q')));
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->waitFor(u"trust-exchange-circle-name-field"_s));
    EXPECT_EQ(faultsOf(app), QStringList()) << "new circle";
    const QString circleName = u"فريق الترجمة"_s;
    app->type(circleName);
    app->press(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(finishByKeyboard(app));

    // The same person after a new install: the question starts on its cancel button.
    ASSERT_NO_FATAL_FAILURE(enterCodeByKeyboard(app, codeOfPeer(peerName, 'r')));
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->waitFor(l10n.trustCirclesReplaceKeysAction()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "replacing keys";
    EXPECT_EQ(focusedName(), l10n.cancelButton());
    ASSERT_TRUE(tabTo(app, l10n.trustCirclesReplaceKeysAction())) << qPrintable(focusedName());
    app->press(Qt::Key_Space);
    ASSERT_NO_FATAL_FAILURE(finishByKeyboard(app));
    const QString stored = app.secrets.entries.value(secure_keys::trustCircles);
    EXPECT_TRUE(stored.contains(encodeBase64(QByteArray(32, 'r'))) &&
                !stored.contains(encodeBase64(QByteArray(32, 'q'))))
        << "the keys of the new install in place of the old: " << qPrintable(stored);

    const QString remove = u"trust-member-remove-"_s + peerFingerprint;
    ASSERT_TRUE(app->waitFor(remove));
    EXPECT_EQ(faultsOf(app), QStringList()) << "the section";
    ASSERT_NO_FATAL_FAILURE(confirmByKeyboard(app, remove, l10n.trustCirclesRemoveMemberBody()));
    ASSERT_TRUE(app->waitForGone(remove));
    EXPECT_TRUE(test::waitUntil([&] { return app.snackBarText().contains(peerName); }))
        << qPrintable(app.snackBarText());

    ASSERT_NO_FATAL_FAILURE(
        confirmByKeyboard(app, l10n.deleteAction(), l10n.trustCirclesDeleteCircleBody()));
    ASSERT_TRUE(app->waitFor(u"trust-circles-empty"_s));
    EXPECT_TRUE(test::waitUntil([&] { return app.snackBarText().contains(circleName); }))
        << qPrintable(app.snackBarText());
}

} // namespace
} // namespace orvel
