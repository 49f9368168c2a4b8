/*
 * Pictures how an identity and its projects come back from a recovery package, and how an identity
 * is shown as a QR code. A helper makes the package with the real identity and package services,
 * but on a clock, secret store and profile of its own, so that the application being pictured
 * knows nothing of that identity beforehand. One walk hands the package to the file picker of an
 * empty install, another opens it in a window that has an identity already. The walks register
 * themselves as their scene objects are constructed, and the steps inside a walk build on the
 * screen the step before has left.
 */
#include "app/main_window.h"
#include "providers/settings/settings_store.h"
#include "screenshots/scene.h"
#include "services/backup/recovery_package_service.h"
#include "services/security/identity_service.h"
#include "support/manual_clock.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/crypto/curve25519.h"
#include "views/recovery/recovery_qr_sheets.h"

namespace orvel::test {
namespace {

/// A package that another install made of two projects, in the language of the pictures.
QString earlierPackage(TempProfile& profile, bool arabic) {
    // Nothing but the path leaves this function. The services are local and are done with once the
    // last await returns, while `profile` belongs to the caller and has to outlive any use of the
    // path.
    ManualClock clock;
    ScriptedSecureStore secrets;
    IdentityService identities(secrets, clock);
    // Fixed seeds, so that the package names the same identity in every run.
    const DeviceIdentity identity = await(identities.importSeed({
        .signingSeed = QByteArray(curve25519KeyBytes, 'r'),
        .exchangeSeed = QByteArray(curve25519KeyBytes, 's'),
        .displayName = arabic ? u"أمينة يوسف"_s : u"Amina Yusuf"_s,
        .fingerprintLanguage = arabic ? u"ar"_s : u"en"_s,
    }));
    // The key pairs and the seed are read back from the service after the import, so that they
    // belong to the identity named beside them.
    RecoveryPackageExportRequest request{.exchangeKeyPair = await(identities.getExchangeKeyPair()),
                                         .identity = identity,
                                         .payload = await(identities.exportSeed()),
                                         .signingKeyPair = await(identities.getSigningKeyPair())};
    const std::pair<QString, QString> projects[] = {
        {u"mark"_s, arabic ? u"إنجيل مرقس"_s : u"Gospel of Mark"_s},
        {u"ruth"_s, arabic ? u"سفر راعوث"_s : u"Ruth with the youth group"_s}};
    for (const auto& [id, name] : projects) {
        Project project = makeProject(id);
        project.name = name;
        // Mark carries the identity's own fingerprint and Ruth a different one, so the package
        // holds a project the identity created and one it did not.
        project.creatorFingerprint = id == u"mark" ? identity.fingerprint : u"someone-else"_s;
        request.projects.append({.project = project});
    }
    RecoveryPackageService packages(profile.folders(), clock);
    return await(packages.exportPackage(request));
}

const Scene recovery("recovery",
                     [](TestApp& app, const Shoot& shoot) {
                         const AppLocalizations& l10n = app.l10n();
                         const bool arabic = app.state().settings().uiLanguage() == u"ar";
                         app->click(l10n.continueButton());
                         std::ignore = app->find(l10n.welcomeRestoreBackupButton());
                         shoot(u"welcome-setup"_s);
                         app->click(l10n.welcomeRestoreBackupButton());
                         std::ignore = app->find(l10n.welcomeRecoverButton());
                         shoot(u"welcome-recovery"_s);

                         // Declared in the walk itself, not in a block around the click, so that
                         // the other install's profile is still there while the package is read.
                         TempProfile elsewhere;
                         // The picker's answer has to be in place before the click that asks for
                         // it. The outer list holds answers and the inner one the files of an
                         // answer, here a single file.
                         app.fileDialogs.filesToPick = {{earlierPackage(elsewhere, arabic)}};
                         app->click(l10n.welcomeRecoverButton());
                         std::ignore = app->waitFor(l10n.welcomeRecoverSelectProjects());
                         app->settle();
                         shoot(u"welcome-recovery-projects"_s);
                         // Returns to the step that offers both ways to recover, since the QR
                         // button is pressed from there.
                         app->goBack();
                         app->settle();

                         app->click(l10n.welcomeRecoverQrButton());
                         std::ignore = app->waitFor(l10n.recoveryQrImportTitle());
                         app->settle();
                         shoot(u"welcome-recovery-code"_s);
                         // Three letters have neither the prefix nor the length of a code, so
                         // pressing recover brings up the refusal.
                         app->fill(app->find(u"recovery-code-field"_s), u"abc"_s);
                         app->click(u"recovery-code-recover"_s);
                         app->settle();
                         shoot(u"welcome-recovery-code-invalid"_s);
                         // A code as long as a real one, typed rather than pasted.
                         const QString code =
                             u"orvel-recovery:"_s +
                             QString::fromLatin1(QByteArray(96, 'r').toBase64(
                                 QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
                         // The 96 bytes become 96 / 3 * 4 = 128 characters without padding, and
                         // the 15 of the prefix make 143. The code is pictured as typed and never
                         // submitted, so it need not decode to a real package.
                         app->fill(app->find(u"recovery-code-field"_s), code);
                         app->settle();
                         shoot(u"welcome-recovery-code-typed"_s);
                     },
                     {.install = Install::empty});

const Scene recoveryQr("recovery-qr", [](TestApp& app, const Shoot& shoot) {
    const AppScope& context = app.context();
    // The sheet's result is held and awaited after goBack has closed it. Awaiting it here would
    // keep the walk from reaching its picture, as the sheet stays open until it is dismissed.
    auto sheet = showRecoveryQr({.ui = context.ui, .delivery = context.translate.fileDelivery},
                                context.identity, &app.window());
    std::ignore = app->waitFor(app.l10n().recoveryQrTitle());
    app->settle();
    shoot(u"recovery-qr"_s);
    app->goBack();
    await(std::move(sheet));
});

// Leaves out Install::empty, unlike the welcome walk, because the notice pictured here is for an
// install that already has an identity.
const Scene shareRecovery("share-recovery", [](TestApp& app, const Shoot& shoot) {
    TempProfile elsewhere;
    const bool arabic = app.state().settings().uiLanguage() == u"ar";
    app.window().openFile(earlierPackage(elsewhere, arabic));
    std::ignore = app->waitFor(app.l10n().backupRecoveryAlreadyHasIdentityTitle());
    app->settle();
    shoot(u"share-recovery-identity"_s);
});

} // namespace
} // namespace orvel::test
