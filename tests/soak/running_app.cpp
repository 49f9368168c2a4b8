/*
 * Builds the profile that a soak round works on and helps to start and close the application
 * around it. The first start seeds an identity and a project, and later starts find them on disk.
 * The focus named in the environment decides whether foreign bundles or a pretended removable
 * volume are added.
 */
#include "soak/running_app.h"

#include "app/fresh_install.h"
#include "providers/projects/project_store.h"
#include "services/security/identity_service.h"
#include "soak/audit.h"
#include "soak/foreign_bundles.h"
#include "support/records/builders.h"
#include "utils/json.h"

#include <QFile>
#include <QTimer>

namespace orvel::test {

AppFolders foldersOf(const QString& folder) {
    return AppFolders({.profile = folder + u"/profile"_s, .systemTemporary = folder});
}

// The members are initialised in the order of their declaration, so the preferences file is looked
// for before the stores open and could create it.
LastingProfile::LastingProfile(const QString& folder, std::chrono::hours shift, bool staysEmpty)
    : isNew(!QFile::exists(foldersOf(folder).preferencesPath())),
      clock(shift),
      stores(foldersOf(folder)) {
    if (!isNew || staysEmpty) {
        return;
    }
    SensitiveAssetService assets;
    OrvelAppState state(stores.preferences, stores.folders, assets, clock);
    await(state.initialLoadComplete());
    IdentityService identities(stores.secrets, clock);
    const DeviceIdentity identity = await(identities.createIdentity(u"Amina"_s, u"en"_s));
    stores.preferences.setString(installMarkerKey, clock.now().toIso8601());
    // Made by this identity, so that it may be backed up.
    Project project = makeProject(translatorsProject);
    project.creatorFingerprint = identity.fingerprint;
    state.projects().createProject(project);
    await(state.flush());
    if (qEnvironmentVariable("ORVEL_SOAK_FOCUS") == u"foreign-import"_s) {
        makeForeignBundles(stores.secrets, clock, identity, folder + u"/outside"_s);
    }
}

ResourceStorageOperations storageOperationsFor(const QString& chosenFolder) {
    if (qEnvironmentVariable("ORVEL_SOAK_FOCUS") != u"move"_s) {
        return {};
    }
    // Captures the folder by value, since the lambda is called after this function has returned.
    return {.listRemovableVolumes = [chosenFolder] {
        return QList<Json>{Json{{"path", chosenFolder.toStdString()}}};
    }};
}

void closeOnceFinished(std::unique_ptr<RunningApp>& app, std::function<void()> then) {
    app->whenFinished([&app, then = std::move(then)] {
        // Queued, as the launcher ends the event loop: nothing is destroyed inside its own signal.
        QTimer::singleShot(0, [&app, then] {
            // This destroys the window, and with `onFinished` the outer lambda too, so the inner
            // one works from its own copy of `then`. The caller's pointer is held by reference and
            // must live until here.
            app.reset();
            then();
        });
    });
}

QList<QSslCertificate> authoritiesOf(const ServerAddresses& servers) {
    if (servers.authorityPath.isEmpty()) {
        return {};
    }
    return QSslCertificate::fromPath(servers.authorityPath);
}

} // namespace orvel::test
