/*
 * Carries out the steps that the recovery tests share: walking the welcome, waiting for the tabs,
 * entering a code and reading back what was stored as secrets.
 */
#include "welcome_recovery_fixture.h"

#include "app/main_window.h"
#include "services/security/trust_circle_service.h"
#include "support/app/test_app.h"
#include "support/waiting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace orvel {

using test::TestApp;

void openRecoveryStep(TestApp& app) {
    app->click(app.l10n().continueButton());
    app->click(app.l10n().welcomeRestoreBackupButton());
}

bool reachesTabs(const TestApp& app) {
    return test::waitUntil([&] { return app.window().phase() == StartupPhase::tabs; });
}

QList<TrustCircle> storedCircles(TestApp& app) {
    // A service of its own loads the circles from the secrets, so the answer does not rest on what
    // the running application remembers.
    TrustCircleService circles(app.secrets, app.context().clock);
    test::await(circles.initialize());
    return circles.circles();
}

void recoverWithCodeOf(EarlierInstall& earlier, TestApp& app) {
    QGuiApplication::clipboard()->setText(
        encodeRecoveryCode(test::await(earlier.identities.exportSeed())));
    app->click(app.l10n().pasteCodeHint());
    app->click(u"recovery-code-recover"_s);
}

bool secretWritten(const TestApp& app, QLatin1StringView key) {
    // A write is logged as the word "write", a space and the key.
    return app.secrets.calls.contains(u"write "_s + key);
}

} // namespace orvel
