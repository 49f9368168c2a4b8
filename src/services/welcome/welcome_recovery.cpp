#include "services/welcome/welcome_recovery.h"

#include "l10n/app_localizations.h"
#include "l10n/localization.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/folders/app_folders.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/store/media_index.h"
#include "providers/store/store_core.h"
#include "services/backup/recovery_collaborator_snapshot.h"
#include "services/backup/recovery_package_service.h"
#include "services/backup/restore_journal.h"
#include "services/bundles/apply/bundle_import_apply_service.h"
#include "services/security/identity_service.h"
#include "services/security/trust_circle_service.h"
#include "services/system/extract_cleanup.h"
#include "services/system/screen_wake_service.h"
#include "services/welcome/welcome_flow.h"
#include "utils/async.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcRecovery, "orvel.welcome.recovery")

/// Lets go of the screen for `holder` at the end of the scope, unless the service went first.
auto releasingWake(ScreenWakeService& wake, const QObject* holder) {
    return qScopeGuard([wake = QPointer(&wake), holder] {
        if (wake) {
            wake->release(holder);
        }
    });
}

/// Whether two paths name the same package, however each was written.
bool isSamePackage(const QString& one, const QString& other) {
    return QFileInfo(one) == QFileInfo(other);
}

} // namespace

/// What one recovery changed, so that a failure knows what to take back.
struct WelcomeRecovery::Attempt {
    QString previousFingerprint;
    /// Known once projects may come: every project that is not among them came with the attempt.
    std::optional<QSet<QString>> previousProjects;
    bool identityImported = false;
    /// The restore journal was written, or is being written.
    bool noted = false;
    /// A project came back whole, so the recovery stands.
    bool committed = false;
    QStringList appliedProjects;
};

WelcomeRecovery::WelcomeRecovery(WelcomeRecoveryServices services, WelcomeRecoveryInstall install,
                                 WelcomeRecoveryHost& host)
    : _services(std::move(services)),
      _install(install),
      _host(host),
      _packages(_services.makePackages()),
      _apply(_services.makeApply()),
      _circles(_services.makeCircles()) {}

WelcomeRecovery::~WelcomeRecovery() = default;

void WelcomeRecovery::setRecovering(bool recovering) {
    if (_recovering != recovering) {
        _recovering = recovering;
        emit changed();
        _host.setRecovering(recovering);
    }
}

void WelcomeRecovery::offerRestoreTakenBack() {
    const auto journal = readRestoreJournal(_install.preferences);
    if (!journal || journal->phase != restore_phase::undone) {
        return;
    }
    clearRestoreJournal(_install.preferences);
    _host.goToRecoveryStep();
    _host.showNotice(_install.localization.l10n().welcomeRecoverTakenBack());
    if (QFileInfo::exists(journal->packagePath)) {
        handOver(journal->packagePath, 0);
    }
}

void WelcomeRecovery::handOver(const QString& path, int requestId) {
    if (path.isEmpty() || requestId == _handledRequestId) {
        return;
    }
    _handledRequestId = requestId;
    _handedOver = path;
    // After the present event, and only once nothing else is being set up: a recovery that ran
    // beside the creation of an identity would race it.
    QTimer::singleShot(0, this, [this] { startWhenFree(); });
}

void WelcomeRecovery::startWhenFree() {
    if (_handedOver && _pickers == 0 && !_host.isBusy() && !_host.hasFinished()) {
        startHandedOver();
    }
}

std::optional<QString> WelcomeRecovery::takeWaitingPackage() {
    std::optional<QString> waiting = std::exchange(_handedOver, std::nullopt);
    if (waiting && _recovered && isSamePackage(*waiting, *_recovered)) {
        return std::nullopt;
    }
    return waiting;
}

void WelcomeRecovery::cancelPicking() {
    if (_pickers > 0) {
        _services.fileDialogs.cancel();
    }
}

void WelcomeRecovery::startHandedOver() {
    const QString path = *std::exchange(_handedOver, std::nullopt);
    launch(recoverFromBackup(path));
}

QCoro::Task<> WelcomeRecovery::recoverFromBackup(QString path) {
    if (_recovering || !_prompts || _host.hasFinished()) {
        co_return;
    }
    auto attempt = std::make_shared<Attempt>(
        Attempt{.previousFingerprint = _install.state.identities().localFingerprint()});
    std::exception_ptr failure;
    try {
        if (path.isEmpty()) {
            std::optional<QString> picked = co_await guarded(this, pickPackage());
            if (!picked) {
                co_return;
            }
            path = *std::move(picked);
        }
        // Two questions at once would cover each other, and the one below would be left without
        // a recovery to answer once the one on top is answered: over the tabs, should that one
        // end the first run.
        if (_offered && isSamePackage(*_offered, path)) {
            co_return;
        }
        _prompts->withdrawQuestion();
        const int offer = ++_offers;
        _offered = path;
        const auto endOffer = qScopeGuard([self = QPointer(this), offer] {
            if (self && self->_offers == offer) {
                self->_offered.reset();
            }
        });
        RecoveryPackageContents contents = co_await guarded(this, _packages->inspectPackage(path));
        // A question that came after the end of the first run would stay over the tabs, with no
        // recovery left to answer it.
        if (offer != _offers || _host.hasFinished()) {
            co_return;
        }
        const auto chosen = co_await guarded(this, _prompts->chooseProjects(contents.index));
        if (!chosen || chosen->isEmpty() || offer != _offers) {
            co_return;
        }
        // Answered: the package may be offered again, should this recovery fail.
        _offered.reset();
        co_await guarded(this, recoverPackage(path, *chosen, std::move(contents), attempt));
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await guarded(this, fail(failure, attempt));
    }
}

QCoro::Task<std::optional<QString>> WelcomeRecovery::pickPackage() {
    // A package handed over meanwhile waits: the picker stays open beside the window, and would be
    // left over the tabs by a recovery that the package's question started.
    ++_pickers;
    auto endPicking = qScopeGuard([self = QPointer(this)] {
        if (self) {
            --self->_pickers;
        }
    });
    const PickedFiles picked = co_await guarded(this, _services.fileDialogs.pickFilesSafely({}));
    endPicking.dismiss();
    --_pickers;
    if (!picked.notOnDevice && picked.paths.size() == 1) {
        // The user's own choice came later, and takes the place of the package.
        _handedOver.reset();
    }
    startWhenFree();
    if (picked.notOnDevice) {
        _prompts->showFileNotOnDevice();
    }
    if (picked.notOnDevice || picked.paths.size() != 1) {
        co_return std::nullopt;
    }
    co_return picked.paths.first();
}

QCoro::Task<> WelcomeRecovery::recoverPackage(QString path, QStringList chosen,
                                              RecoveryPackageContents contents,
                                              std::shared_ptr<Attempt> attempt) {
    // A package handed over while the user answered another question asks its own, and the
    // sheet answered last may find the other recovery running: that one stands.
    if (_recovering) {
        co_return;
    }
    setRecovering(true);
    _install.screenWake.hold(this, true);
    // Also when the screen went meanwhile, as the service knows it only by address.
    const auto release = releasingWake(_install.screenWake, this);
    OrvelAppState& state = _install.state;
    co_await guarded(this, state.awaitInitialLoad());
    attempt->previousProjects.emplace();
    for (const Project& project : state.projects().allProjectsIncludingDeleted()) {
        attempt->previousProjects->insert(project.id);
    }
    IdentityService& identities = _install.identity;
    co_await guarded(this, identities.initialize());
    const DeviceIdentity identity = identities.previewIdentityFromPayload(contents.payload);
    const ExchangeKeyPair exchange =
        IdentityService::previewExchangeKeyPairFromPayload(contents.payload);

    co_await guarded(this, noteRestore(path, chosen, identity.fingerprint, attempt));
    co_await guarded(this, identities.importSeed(contents.payload));
    attempt->identityImported = true;
    // The user's own, which a start is not to take back for want of a project: should the
    // restore not end, its note takes the identity back instead.
    confirmIdentity(_install.preferences);
    state.identities().setLocalFingerprint(identity.fingerprint);

    const RecoveryPackageImportResult imported =
        co_await guarded(this, _packages->importSelectedProjects(
                                   path, chosen, exchange, identity, [&state](const QString& file) {
                                       return state.media().isAudioFileReferenced(file) ||
                                              state.media().isImageFileReferenced(file);
                                   }));
    const std::exception_ptr failure =
        co_await guarded(this, applyProjects(imported.extracts, identity, attempt));
    co_await guarded(this, restorePeople(path, exchange, identity));
    state.identities().addKnownIdentity(identity.fingerprint, identity.displayName);
    try {
        restoreRecoveredCloudBackupStates(imported, identity.fingerprint,
                                          failure ? attempt->appliedProjects : chosen,
                                          _services.backupStates);
    } catch (const std::exception& error) {
        qCWarning(lcRecovery) << "The backup states were not restored:" << error.what();
    }
    co_await guarded(this, completeRestore());
    if (failure) {
        qCWarning(lcRecovery) << "A project did not come back; those before it did";
        _prompts->showRecoveryFailure(failure, true);
    }
    _recovered = path;
    _host.finishFlow();
}

QCoro::Task<> WelcomeRecovery::noteRestore(QString path, QStringList chosen, QString fingerprint,
                                           std::shared_ptr<Attempt> attempt) {
    RestoreJournal journal{.phase = QString(restore_phase::restoring),
                           .packagePath = path,
                           .fingerprint = fingerprint};
    const QString base = recoveredImportsFolder(_install.folders);
    QSet<QString> noted;
    QStringList folders;
    for (const QString& id : chosen) {
        if (!attempt->previousProjects->contains(id) && !noted.contains(id)) {
            noted.insert(id);
            journal.projectIds.append(id);
        }
        try {
            folders.append(resolveRecoveredImportDir(base, id));
        } catch (const RecoveryPackageException&) {
            // The import refuses such an id before it writes anything.
        }
    }
    // One look at the disk for them all: a package may list tens of thousands of projects.
    journal.folders = co_await guarded(this, extractDirsWithoutFiles(std::move(folders)));
    co_await guarded(this, _circles->initialize());
    journal.hadTrustCircles = !_circles->circles().isEmpty();
    // Nothing changes before the note is on the disk: a crash must find it.
    attempt->noted = true;
    if (!co_await guarded(this, writeRestoreJournal(_install.preferences, journal))) {
        throw SaveException("The restore could not be noted");
    }
}

QCoro::Task<std::exception_ptr>
WelcomeRecovery::applyProjects(QList<RecoveredImportExtract> extracts, DeviceIdentity identity,
                               std::shared_ptr<Attempt> attempt) {
    if (extracts.isEmpty()) {
        attempt->committed = true;
    }
    std::exception_ptr failure;
    try {
        co_await guarded(this, applyRecoveredImportResults(
                                   [this, identity, attempt](BundleImportResult result) {
                                       return applyOne(std::move(result), identity, attempt);
                                   },
                                   std::move(extracts)));
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure && !attempt->committed) {
        // The folders that no apply took over go with the failure.
        std::rethrow_exception(failure);
    }
    co_return failure;
}

QCoro::Task<> WelcomeRecovery::completeRestore() {
    // Queued behind everything that the restore wrote, the note leaves the disk only after it.
    clearRestoreJournal(_install.preferences);
    if (!co_await guarded(this, _install.state.flush())) {
        qCWarning(lcRecovery) << "The restore is not durable yet; it is saved once the disk allows";
    }
}

QCoro::Task<> WelcomeRecovery::applyOne(BundleImportResult result, DeviceIdentity identity,
                                        std::shared_ptr<Attempt> attempt) {
    const QString project = result.manifest.project.id;
    co_await guarded(this, _apply->applyImportResult(std::move(result), identity));
    attempt->committed = true;
    attempt->appliedProjects.append(project);
}

QCoro::Task<> WelcomeRecovery::restorePeople(QString path, ExchangeKeyPair exchange,
                                             DeviceIdentity identity) {
    // The people are a help, never a reason for the recovery to fail.
    try {
        const auto snapshot =
            co_await guarded(this, _packages->readCollaboratorSnapshot(path, exchange, identity));
        IdentityStore& names = _install.state.identities();
        SettingsStore& settings = _install.state.settings();
        co_await guarded(
            this,
            applyCollaboratorRestore(
                *_circles, snapshot,
                {.mergeKnownIdentities =
                     [&names](const auto& map) { names.mergeKnownIdentities(map); },
                 .setRePairPeopleAfterBackup =
                     [&settings](bool value) { settings.setRePairPeopleAfterBackup(value); }}));
    } catch (const std::exception& error) {
        qCWarning(lcRecovery) << "The trust circles were not restored:" << error.what();
    }
}

QCoro::Task<> WelcomeRecovery::recoverFromCode() {
    if (_recovering || !_prompts || _host.hasFinished()) {
        co_return;
    }
    const auto payload = co_await guarded(this, _prompts->askForRecoveryCode());
    if (!payload || _recovering) {
        co_return;
    }
    auto attempt = std::make_shared<Attempt>(
        Attempt{.previousFingerprint = _install.state.identities().localFingerprint()});
    std::exception_ptr failure;
    try {
        setRecovering(true);
        _install.screenWake.hold(this, true);
        // Also when the screen went meanwhile, as above.
        const auto release = releasingWake(_install.screenWake, this);
        OrvelAppState& state = _install.state;
        co_await guarded(this, state.awaitInitialLoad());
        co_await guarded(this, _install.identity.initialize());
        const DeviceIdentity identity =
            co_await guarded(this, _install.identity.importSeed(*payload));
        attempt->identityImported = true;
        state.identities().setLocalFingerprint(identity.fingerprint);
        state.identities().addKnownIdentity(identity.fingerprint, identity.displayName);
        // It comes with no project, and a start that found the note of a cut-short first run
        // would take it back.
        confirmIdentity(_install.preferences);
        if (!co_await guarded(this, state.flush())) {
            throw SaveException("The recovered identity could not be kept");
        }
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await guarded(this, fail(failure, attempt));
        co_return;
    }
    _host.finishFlow();
}

QCoro::Task<> WelcomeRecovery::fail(std::exception_ptr error, std::shared_ptr<Attempt> attempt) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& reason) {
        qCWarning(lcRecovery) << "The recovery failed:" << reason.what();
    }
    OrvelAppState& state = _install.state;
    // What the failed attempt brought goes with it: a project half applied, then the identity.
    if (attempt->previousProjects) {
        const QList<Project> projects = state.projects().allProjectsIncludingDeleted();
        for (const Project& project : projects) {
            if (!attempt->previousProjects->contains(project.id)) {
                state.deleteProject(project.id);
            }
        }
    }
    state.identities().setLocalFingerprint(attempt->previousFingerprint);
    bool takenBack = true;
    if (attempt->identityImported) {
        try {
            co_await guarded(this, _install.identity.clearIdentity());
        } catch (const std::exception& reason) {
            qCWarning(lcRecovery) << "The recovered identity could not be removed:"
                                  << reason.what();
            takenBack = false;
        }
    }
    // Only once all is taken back: otherwise the next start does it.
    if (attempt->noted && takenBack) {
        clearRestoreJournal(_install.preferences);
    }
    if (_prompts) {
        _prompts->showRecoveryFailure(error, false);
    }
    setRecovering(false);
}

} // namespace orvel
