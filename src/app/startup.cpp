#include "app/startup.h"

#include "app/app_scope.h"
#include "app/fresh_install.h"
#include "platform/preferences/preference_store.h"
#include "platform/secrets/secure_store.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "providers/work_in_hand.h"
#include "services/backup/restore_journal.h"
#include "services/security/bible_mode_service.h"
#include "services/security/identity_service.h"
#include "services/welcome/welcome_flow.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "views/kit/overlays/snack_bar.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logStartup, "orvel.startup")

QCoro::Task<> ignoringFailure(QCoro::Task<> step) {
    try {
        co_await step;
    } catch (const std::exception& error) {
        qCWarning(logStartup) << "Going on after a failed step:" << error.what();
    }
}

/// The welcome flow repairs a damaged record from its seeds. Without them it could never finish.
QCoro::Task<> refuseIdentityBeyondRepair(IdentityService& identities) {
    if (!identities.identity() && co_await identities.hasPersistedIdentity()) {
        co_await identities.getSigningKeyPair();
        co_await identities.getExchangeKeyPair();
    }
}

/// The welcome tells the user of a restore that was taken back, and offers it again.
QCoro::Task<> takeBackUnfinishedRestore(RestoreUndoServices app) {
    co_await undoUnfinishedRestore(app);
}

QCoro::Task<> runStep(const std::function<QCoro::Task<>()>& step) {
    if (step) {
        co_await step();
    }
}

} // namespace

Startup::Startup(const AppScope& app, SecureStore& secrets, StartupContent content)
    : _app(app), _secrets(secrets), _content(std::move(content)) {
    // Queued, as the failure may come from inside a flush that a screen awaits.
    connect(&app.state, &OrvelAppState::becameUnreadable, this, &Startup::followUnreadableStore,
            Qt::QueuedConnection);
    // The page that waited for an open recorder, or for an answer, comes once it is over.
    connect(&app.state.workInHand(), &WorkInHand::released, this, &Startup::followUnreadableStore,
            Qt::QueuedConnection);
}

QCoro::Task<> Startup::checkIdentity() {
    // The tabs that a retry shows would be taken away again if what it reads anew then failed.
    const bool retrying = _phase == StartupPhase::unreadable;
    enter(StartupPhase::checking);
    bool failed = false;
    try {
        co_await guarded(this, loadInstall());
        if (retrying) {
            co_await guarded(this, awaitBounded(_app.state.awaitInitialLoad()));
        }
    } catch (const std::exception& error) {
        qCWarning(logStartup) << "The install could not be checked:" << error.what();
        failed = true;
    }
    enter(phaseAfterCheck(failed));
    if (std::exchange(_importUndone, false)) {
        _app.ui.snackBars.show(_app.l10n().importCutShortUndone());
    }
    if (std::exchange(_emptiedStoreFound, false)) {
        qCWarning(logStartup) << "The preferences were found empty; the identity beside them stays";
        _app.ui.snackBars.show(_app.l10n().storeFoundEmptyIdentityKept());
    }
    if (std::exchange(_moveUndone, false)) {
        _app.ui.snackBars.show(_app.l10n().resourceStorageMoveCutShortUndone());
    }
}

QCoro::Task<> Startup::tellOfUnreadRecords() {
    co_await guarded(this, _app.state.initialLoadComplete());
    // A store that cannot be read at all has a page of its own.
    if (_app.state.media().hasUnreadRecords() && !_app.state.isStoreUnreadable()) {
        qCWarning(logStartup) << "Some stored records could not be read; they stay as stored";
        _app.ui.snackBars.show(_app.l10n().storeRecordsUnreadableNotice());
    }
}

QCoro::Task<> Startup::loadInstall() {
    // The identity needs only the secrets. Read beside the preferences, it is ready as they open,
    // rather than behind the stored records that they hand to the workers for decoding.
    QCoro::Task<> identity = _app.identity.initialize();
    try {
        co_await guarded(this, _app.preferences.open());
        _storeFromNewerVersion = false;
    } catch (...) {
        _storeFromNewerVersion =
            isFailureOf<PreferenceNewerVersionException>(std::current_exception());
        launch(std::move(identity));
        throw;
    }
    const QStringList keys = _app.preferences.keys();
    _app.state.retryInitialLoad();
    launch(prepareFirstScreen());
    co_await guarded(this, std::move(identity));

    co_await guarded(this, refuseIdentityBeyondRepair(_app.identity));
    // Should the identity not go, the install starts with it all the same.
    co_await guarded(this, recoverUnfinished(
                               [this] {
                                   return takeBackUnconfirmedIdentity(_app.state, _app.preferences,
                                                                      _app.identity);
                               },
                               _importUndone, "The identity of a first run cut short stays:"));
    if (isFreshInstall(keys) && !isEmptiedStore(keys)) {
        co_await guarded(this, clearSecureStorage());
    } else if (_app.identity.identity()) {
        _emptiedStoreFound = isEmptiedStore(keys);
        markCurrentInstall();
    }
    co_await guarded(this, ignoringFailure(takeBackUnfinishedRestore(
                               {.state = _app.state,
                                .folders = _app.folders,
                                .preferences = _app.preferences,
                                .identity = _app.identity,
                                .secrets = _secrets,
                                .backupStates = _app.welcome.services.recovery.backupStates,
                                .clock = _app.clock})));

    co_await guarded(this, _app.bibleMode.initialize());
    co_await guarded(this, _app.bibleMode.migrateIfNeeded());
    // The catalogue's steps need none of the stored records, so they run while those are still
    // being decoded.
    co_await guarded(this, loadContent());
    co_await guarded(this, announceIdentity());
    co_await guarded(this, awaitBounded(_app.state.awaitFirstScreenLoad()));
    _app.state.settings().setBibleModeUnlocked(_app.bibleMode.isUnlocked());
    co_await guarded(this, recoverUnfinished(_content.recoverInterruptedImports, _importUndone,
                                             "An unfinished import stays until the next start:"));
}

QCoro::Task<> Startup::recoverUnfinished(const std::function<QCoro::Task<bool>()>& recovery,
                                         bool& undone, const char* stays) {
    if (!recovery) {
        co_return;
    }
    try {
        if (co_await guarded(this, recovery())) {
            undone = true;
        }
    } catch (const std::exception& error) {
        qCWarning(logStartup) << stays << error.what();
    }
}

QCoro::Task<> Startup::loadContent() {
    co_await guarded(this, runStep(_content.loadCatalog));
    co_await guarded(this, recoverUnfinished(_content.recoverInterruptedMove, _moveUndone,
                                             "An interrupted move stays until the next start:"));
    co_await guarded(this, ignoringFailure(runStep(_content.settleInterruptedInstalls)));
    co_await guarded(this, ignoringFailure(runStep(_content.evaluatePreloadedCard)));
}

QCoro::Task<> Startup::prepareFirstScreen() {
    try {
        co_await guarded(this, _app.state.firstScreenLoadComplete());
    } catch (const std::exception&) {
        // The check itself reports records that cannot be read.
        co_return;
    }
    if (_content.prepareFirstScreen) {
        _content.prepareFirstScreen();
    }
}

bool Startup::isFreshInstall(const QStringList& preferenceKeys) const {
    // An install in use has other keys, which spares it from decoding all its projects here.
    if (hasAppLocalInstallState(preferenceKeys)) {
        return false;
    }
    return shouldDiscardSecureStorageForFreshInstall(_app.identity.identity().has_value(),
                                                     hasStoredProjects(), preferenceKeys);
}

QCoro::Task<> Startup::clearSecureStorage() {
    co_await guarded(this, ignoringFailure(_secrets.removeAll()));
    co_await guarded(this, ignoringFailure(_app.identity.clearIdentity()));
    co_await guarded(this, awaitBounded(_app.state.awaitInitialLoad()));
    _app.state.clearAllState();
}

bool Startup::hasStoredProjects() const {
    const std::optional<QStringList> ids = storedProjectIds();
    return !ids || !ids->isEmpty();
}

std::optional<QStringList> Startup::storedProjectIds() const {
    try {
        return orvel::storedProjectIds(_app.preferences.getString(storedProjectsKey));
    } catch (const PreferenceException& error) {
        qCWarning(logStartup) << "The stored projects cannot be read:" << error.what();
        return std::nullopt;
    }
}

void Startup::markCurrentInstall() {
    if (!_app.preferences.containsKey(installMarkerKey)) {
        _app.preferences.setString(installMarkerKey, _app.clock.now().toIso8601());
    }
}

QCoro::Task<> Startup::announceIdentity() {
    const std::optional<DeviceIdentity> identity = _app.identity.identity();
    if (!identity) {
        co_return;
    }
    markCurrentInstall();
    _app.state.identities().setLocalFingerprint(identity->fingerprint);
    co_await guarded(this, awaitBounded(_app.state.awaitFirstScreenLoad()));
    _app.state.identities().addKnownIdentity(identity->fingerprint, identity->displayName);
}

QCoro::Task<> Startup::awaitBounded(QCoro::Task<> load) {
    try {
        co_await std::move(load);
    } catch (const AppStateNotReadyException& error) {
        qCWarning(logStartup) << error.what();
    }
}

bool Startup::isStoreUnusable() const {
    if (!_app.preferences.isOpen() || _app.state.isStoreUnreadable()) {
        return true;
    }
    // Half a restore that could not be taken back must not pass for a set-up install.
    const auto restore = readRestoreJournal(_app.preferences);
    return restore && restore->phase == restore_phase::restoring;
}

StartupPhase Startup::phaseAfterCheck(bool failed) const {
    if (isStoreUnusable()) {
        return StartupPhase::unreadable;
    }
    if (_app.identity.identity()) {
        return StartupPhase::tabs;
    }
    // The welcome flow makes new keys, so it is only for an install known to have none.
    return failed ? StartupPhase::unreadable : StartupPhase::welcome;
}

QCoro::Task<> Startup::onOnboardingComplete() {
    co_await guarded(this, ignoringFailure(_app.identity.initialize()));
    if (_app.identity.identity()) {
        co_await guarded(this, ignoringFailure(announceIdentity()));
        _app.state.preferPopulatedActiveProject();
    }
    // The unreadable store's page may have come meanwhile, and a retry from it decides anew.
    if (_phase != StartupPhase::welcome) {
        co_return;
    }
    // Tabs over records that could not be read would show them as empty.
    if (_app.state.isStoreUnreadable()) {
        followUnreadableStore();
    } else {
        enter(StartupPhase::tabs);
    }
}

void Startup::followUnreadableStore() {
    const bool shown = _phase == StartupPhase::tabs || _phase == StartupPhase::welcome;
    if (!shown || !_app.state.isStoreUnreadable() || !_app.state.workInHand().isEmpty()) {
        return;
    }
    enter(StartupPhase::unreadable);
}

void Startup::enter(StartupPhase phase) {
    if (std::exchange(_phase, phase) != phase) {
        emit phaseChanged();
    }
}

} // namespace orvel
