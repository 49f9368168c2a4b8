#include "services/welcome/welcome_flow.h"

#include "l10n/display_text.h"
#include "l10n/ui_locale.h"
#include "models/identity/fingerprint_words.h"
#include "platform/preferences/preference_store.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "services/security/bible_mode_service.h"
#include "services/security/identity_service.h"
#include "services/speech/speech_locales.h"
#include "services/speech/speech_services.h"
#include "services/speech/tts_service.h"
#include "services/system/screen_wake_service.h"
#include "services/tool_imports/apm_import_report.h"
#include "services/tool_imports/tool_import_journal.h"
#include "services/welcome/starter_download.h"
#include "services/welcome/welcome_cloud_backup.h"
#include "services/welcome/welcome_import.h"
#include "services/welcome/welcome_recovery.h"
#include "services/welcome/welcome_services.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/text.h"
#include "utils/typed_name.h"
#include "utils/uuid.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logWelcome, "orvel.welcome")

/// Lets the user see a step before it is spoken of, and keeps quiet about one they pass through.
constexpr std::chrono::milliseconds promptDelay{600};

/// Where going back from a step leads: both ways of setting up start from the setup choice.
WelcomeStep previousStep(WelcomeStep step) {
    switch (step) {
    case WelcomeStep::setup:
        return WelcomeStep::language;
    case WelcomeStep::recovery:
    case WelcomeStep::name:
        return WelcomeStep::setup;
    case WelcomeStep::project:
        return WelcomeStep::name;
    case WelcomeStep::language:
    case WelcomeStep::cloudBackup:
    case WelcomeStep::download:
        break;
    }
    return step;
}

/// English is where every install starts, and a stored code that no offered language has is
/// what a damaged preference leaves: neither was the user's choice.
bool hasChosenLanguage(const QString& stored) {
    return stored != u"en" &&
           std::ranges::any_of(orderedSupportedLanguages(),
                               [&stored](const auto& language) { return language.code == stored; });
}

/// Whether an import that was cut short still waits for its undo, which could not run at this
/// start: what it made is then still stored, and goes at a later start.
bool awaitsAnImportUndo(const PreferenceStore& preferences) {
    return std::ranges::any_of(importJournalKeys(preferences, toolImportJournalPrefix),
                               [&preferences](const QString& key) {
                                   const std::optional<ImportJournal> journal =
                                       readImportJournal(preferences, key);
                                   return journal && !journal->isApplied();
                               });
}

} // namespace

QCoro::Task<bool> takeBackUnconfirmedIdentity(OrvelAppState& state, PreferenceStore& preferences,
                                              IdentityService& identity) {
    if (!preferences.containsKey(unconfirmedIdentityKey)) {
        co_return false;
    }
    // The undo decides which projects stay, so the identity is judged only after it.
    const bool importUndone = co_await recoverInterruptedToolImports(state, preferences);
    if (awaitsAnImportUndo(preferences)) {
        qCInfo(logWelcome) << "The identity of a first run that was cut short waits for its undo";
        co_return importUndone;
    }
    co_await state.awaitInitialLoad();
    // Records that cannot be read may hold a project, so they keep the identity until a start
    // that reads them can tell.
    if (state.isStoreUnreadable()) {
        qCInfo(logWelcome)
            << "The identity of a first run that was cut short waits for its records";
        co_return importUndone;
    }
    if (state.projects().allProjectsIncludingDeleted().isEmpty()) {
        qCInfo(logWelcome) << "Taking back the identity of a first run that was cut short";
        co_await identity.clearIdentity();
    }
    preferences.remove(unconfirmedIdentityKey);
    co_return importUndone;
}

void confirmIdentity(PreferenceStore& preferences) {
    preferences.remove(unconfirmedIdentityKey);
}

WelcomeFlow::WelcomeFlow(const WelcomeServices& services, const Locale& systemLocale)
    : _services(services),
      _tts(services.speech.createTts()),
      _starter(std::make_unique<StarterDownload>(
          services.starterDownload, services.localization,
          [this](const QString& text) { launch(_tts->speak(text)); })),
      _recovery(std::make_unique<WelcomeRecovery>(
          services.recovery,
          WelcomeRecoveryInstall{.state = services.state,
                                 .preferences = services.preferences,
                                 .folders = services.folders,
                                 .identity = services.identity,
                                 .screenWake = services.screenWake,
                                 .localization = services.localization},
          *this)),
      _import(std::make_unique<WelcomeImport>(
          WelcomeImportServices{.state = services.state,
                                .preferences = services.preferences,
                                .folders = services.folders,
                                .fileDialogs = services.fileDialogs})) {
    connect(this, &WelcomeFlow::changed, _recovery.get(), &WelcomeRecovery::startWhenFree);
    connect(_import.get(), &WelcomeImport::changed, this, &WelcomeFlow::changed);
    _promptDelay.setSingleShot(true);
    _promptDelay.setInterval(promptDelay);
    connect(&_promptDelay, &QTimer::timeout, this, &WelcomeFlow::speakPrompt);

    const QString detected = uiLanguageServing(systemLocale);
    if (!hasChosenLanguage(uiLanguage()) && detected != uiLanguage()) {
        chooseLanguage(detected);
    }
}

WelcomeFlow::~WelcomeFlow() = default;

bool WelcomeFlow::isBusy() const {
    return _busy || _recovering || _import->isPicking();
}

bool WelcomeFlow::hasPreviousStep() const {
    switch (_step) {
    case WelcomeStep::setup:
    case WelcomeStep::recovery:
    case WelcomeStep::name:
    case WelcomeStep::project:
        return true;
    case WelcomeStep::cloudBackup:
        return _cloudBackup && _cloudBackup->view() == WelcomeCloudBackup::View::setup &&
               !_cloudBackup->isActivated();
    case WelcomeStep::language:
    case WelcomeStep::download:
        break;
    }
    return false;
}

bool WelcomeFlow::canGoBack() const {
    // Once ended, the flow stays as it was until the tabs replace it.
    if (_finished) {
        return false;
    }
    // The set-up that led to the cloud backup step holds the flow busy until the tabs come, so
    // only the step's own work stops its way back.
    if (_step == WelcomeStep::cloudBackup) {
        return hasPreviousStep() && !_cloudBackup->isActivating();
    }
    return !isBusy() && hasPreviousStep();
}

void WelcomeFlow::goBack() {
    if (!canGoBack()) {
        return;
    }
    launch(_tts->stop());
    if (_step == WelcomeStep::cloudBackup) {
        _cloudBackup->setView(WelcomeCloudBackup::View::choice);
        return;
    }
    if (_step == WelcomeStep::name || _step == WelcomeStep::recovery) {
        _import->clear();
    }
    enter(previousStep(_step));
}

void WelcomeFlow::speakPrompt() {
    _promptDelay.stop();
    if (_step == WelcomeStep::name) {
        launch(_tts->speak(_services.l10n().welcomeNamePromptTts()));
    } else if (_step == WelcomeStep::project) {
        launch(_tts->speak(_services.l10n().welcomeProjectPromptTts()));
    } else if (_step == WelcomeStep::cloudBackup && _cloudBackup) {
        launch(_tts->speak(_cloudBackup->view() == WelcomeCloudBackup::View::setup
                               ? _services.l10n().welcomeCloudBackupSetupPromptTts()
                               : _services.l10n().welcomeCloudBackupPromptTts()));
    }
}

const QString& WelcomeFlow::uiLanguage() const {
    return _services.state.settings().uiLanguage();
}

void WelcomeFlow::chooseLanguage(const QString& code) {
    if (!isBusy()) {
        _services.state.settings().setUiLanguage(code);
        emit changed();
    }
}

QCoro::Task<> WelcomeFlow::confirmLanguage() {
    if (isBusy()) {
        co_return;
    }
    chooseLanguage(QString(uiLanguage()));
    setBusy(true);
    if (!co_await guarded(this, _services.state.flush())) {
        setBusy(false);
        emit failed({});
        co_return;
    }
    // Without a voice the flow goes on silently.
    co_await guarded(this, _tts->initialize(ttsLocaleFor(uiLanguage())));
    setBusy(false);
    enter(WelcomeStep::setup);
}

void WelcomeFlow::goToRecoveryStep() {
    if (!_recovering && _step != WelcomeStep::recovery) {
        enter(WelcomeStep::recovery);
    }
}

void WelcomeFlow::setRecovering(bool recovering) {
    _recovering = recovering;
    emit changed();
}

void WelcomeFlow::goToNameStep() {
    if (_step != WelcomeStep::name) {
        _import->clear();
        enterNameStep();
    }
}

void WelcomeFlow::enterNameStep() {
    enter(WelcomeStep::name);
    _promptDelay.start();
}

void WelcomeFlow::continueFromName() {
    if (_import->isWaiting()) {
        launch(submitImport());
    } else {
        goToProjectStep();
    }
}

QCoro::Task<> WelcomeFlow::importRecordings() {
    if (isBusy()) {
        co_return;
    }
    const AppLocalizations& l10n = _services.l10n();
    switch (co_await guarded(this, _import->pick())) {
    case ImportPick::recognised:
        enterNameStep();
        break;
    case ImportPick::cancelled:
        break;
    case ImportPick::notOnDevice:
        emit notice(l10n.importFileNotOnDevice());
        break;
    case ImportPick::bttContainer:
        emit notice(withFileEndingsIsolated(l10n.bttContainerUseZip()));
        break;
    case ImportPick::unrecognised:
        emit notice(withFileEndingsIsolated(l10n.welcomeImportUnrecognized()));
        break;
    case ImportPick::failed:
        emit notice(l10n.avttImportFailed());
        break;
    }
}

QCoro::Task<> WelcomeFlow::submitImport() {
    if (isBusy() || !hasName() || !_import->isWaiting()) {
        co_return;
    }
    OrvelAppState& state = _services.state;
    const QString previousFingerprint = state.identities().localFingerprint();
    setBusy(true);
    _services.screenWake.hold(this, true);
    std::optional<QString> projectId;
    ToolExportImportOutcome outcome;
    std::exception_ptr failure;
    try {
        co_await guarded(this, state.awaitInitialLoad());
        _import->startProgress();
        const QString fingerprint = co_await guarded(this, establishIdentity());
        // The imported takes are this identity's.
        state.identities().setLocalFingerprint(fingerprint);
        const QString name = co_await guarded(this, _import->projectName());
        ProjectStore& projects = state.projects();
        const Timestamp now = _services.clock.now();
        projectId = newUuid();
        co_await guarded(this, _import->noteProject(*projectId));
        projects.createProject({.id = *projectId,
                                .name = name,
                                .colorIndex = projects.nextProjectColorIndex(),
                                .projectType = ProjectType::ancient,
                                .createdAt = now,
                                .updatedAt = now,
                                .creatorFingerprint = fingerprint});
        outcome = co_await guarded(this, _import->importTakes());
        if (outcome.takesImported == 0) {
            throw std::runtime_error("import produced no recordings");
        }
    } catch (const std::exception& error) {
        qCWarning(logWelcome) << "The export could not be imported:" << error.what();
        failure = std::current_exception();
    }
    if (failure) {
        co_await guarded(this, rollBackImport(failure, projectId, previousFingerprint));
        co_return;
    }
    co_await guarded(this, _import->settle());
    confirmOwnIdentity();
    _import->endProgress();
    state.takes().imports().notifyContentImported();
    // Takes that did not come in are not to be hidden by those that did.
    if (outcome.hasFailures()) {
        const AppLocalizations& l10n = _services.l10n();
        emit importPartlyFailed(
            apmImportSuccessMessage(apmImportSuccessBase(l10n, outcome).value_or(QString()),
                                    outcome.commentsSkipped, l10n));
    }
    // It stays busy until the tabs replace it, as after a new setup.
    const Project* imported = state.projects().findProject(*projectId);
    co_await guarded(
        this, advanceAfterProjectCreation(imported ? std::make_optional(*imported) : std::nullopt));
    _services.screenWake.release(this);
}

QCoro::Task<> WelcomeFlow::rollBackImport(std::exception_ptr error,
                                          std::optional<QString> projectId,
                                          QString previousFingerprint) {
    OrvelAppState& state = _services.state;
    if (projectId) {
        // The user is to be back on the setup whatever is left over.
        try {
            // A state that did not load may not know the project's takes, so only its row goes.
            if (isAppStateNotReady(error)) {
                state.discardProjectRow(*projectId);
            } else {
                state.deleteProject(*projectId);
            }
        } catch (const std::exception& removal) {
            qCWarning(logWelcome) << "The imported project could not be removed:" << removal.what();
        }
    }
    co_await guarded(this, _import->settle());
    state.identities().setLocalFingerprint(previousFingerprint);
    // Only an identity that this run made goes: a stored one signs earlier work.
    co_await guarded(this, withdrawOwnIdentity());
    setBusy(false);
    _import->clear();
    enter(WelcomeStep::setup);
    emit importFailed(error);
    _services.screenWake.release(this);
    _import->endProgress();
}

bool WelcomeFlow::hasName() const {
    return hasVisibleText(_name);
}

void WelcomeFlow::setName(const QString& name) {
    _name = truncateText(name, longestDisplayName);
    emit changed();
}

void WelcomeFlow::goToProjectStep() {
    if (hasName()) {
        enter(WelcomeStep::project);
        _promptDelay.start();
    }
}

bool WelcomeFlow::hasProjectName() const {
    return hasVisibleText(_projectName);
}

void WelcomeFlow::setProjectName(const QString& name) {
    if (!isBusy()) {
        _projectName = name;
        emit changed();
    }
}

void WelcomeFlow::setProjectType(ProjectType type) {
    if (!isBusy()) {
        _projectType = type;
        emit changed();
    }
}

QCoro::Task<> WelcomeFlow::submitProject() {
    if (isBusy() || !hasName() || !hasProjectName() || !_projectType) {
        co_return;
    }
    setBusy(true);
    _services.screenWake.hold(this, true);
    std::exception_ptr failure;
    try {
        co_await guarded(this, setUpInstall());
    } catch (const std::exception& error) {
        qCWarning(logWelcome) << "The install could not be set up:" << error.what();
        failure = std::current_exception();
    }
    if (failure) {
        co_await guarded(this, withdrawOwnIdentity());
        _services.screenWake.release(this);
        setBusy(false);
        emit failed(failure);
        co_return;
    }
    // It stays busy until the tabs replace it, so that no second project can be made meanwhile.
    // The screen stays awake through what follows at once: the check and the gathering of the
    // starter download.
    co_await guarded(this, advanceAfterProjectCreation(_createdProject));
    _services.screenWake.release(this);
}

QCoro::Task<> WelcomeFlow::advanceAfterProjectCreation(std::optional<Project> created) {
    if (created && WelcomeCloudBackup::isOffered(_services.cloudBackup, *created)) {
        _cloudBackup = std::make_unique<WelcomeCloudBackup>(
            WelcomeCloudBackupServices{.cloudBackup = _services.cloudBackup,
                                       .identity = _services.identity,
                                       .fileDelivery = _services.fileDelivery,
                                       .localization = _services.localization},
            *created);
        connect(_cloudBackup.get(), &WelcomeCloudBackup::changed, this, &WelcomeFlow::changed);
        enter(WelcomeStep::cloudBackup);
        speakPrompt();
        co_return;
    }
    co_await guarded(this, continueAfterSetupChoices());
}

void WelcomeFlow::continueAfterCloudBackup() {
    if (_step == WelcomeStep::cloudBackup && !(_cloudBackup && _cloudBackup->isActivating())) {
        launch(_tts->stop());
        launch(guarded(this, continueAfterSetupChoices()));
    }
}

QCoro::Task<> WelcomeFlow::continueAfterSetupChoices() {
    if (!_services.bibleMode.isUnlocked() || _projectType != ProjectType::ancient) {
        finishFlow();
        co_return;
    }
    _promptDelay.stop();
    // The check starts first, so that the step opens on "Checking connection…".
    auto preparing = _starter->prepare(uiLanguage());
    enter(WelcomeStep::download);
    if (!co_await guarded(this, std::move(preparing))) {
        finishFlow();
    }
}

void WelcomeFlow::showNotice(const QString& text) {
    emit notice(text);
}

void WelcomeFlow::finishFlow() {
    // The last step stays under the pointer until the tabs come, and a second press there would
    // hand the install over once more.
    if (std::exchange(_finished, true)) {
        return;
    }
    _recovery->cancelPicking();
    _promptDelay.stop();
    launch(_tts->stop());
    emit finished();
}

QCoro::Task<> WelcomeFlow::setUpInstall() {
    co_await guarded(this, _services.state.awaitInitialLoad());
    const QString fingerprint = co_await guarded(this, establishIdentity());
    co_await guarded(this, createFirstProject(fingerprint));
    co_await guarded(this, tryHiddenModeUnlock());
}

QCoro::Task<QString> WelcomeFlow::establishIdentity() {
    IdentityService& identities = _services.identity;
    const QString language = fingerprintLanguageForUiLanguage(uiLanguage());
    // New keys would disown all the work that was signed with the stored ones.
    if (!_ownsIdentity && co_await guarded(this, identities.hasPersistedIdentity())) {
        co_await guarded(this, identities.initialize());
        if (!identities.identity()) {
            co_await guarded(this, identities.repairIdentity(typedName(_name), language));
        }
        co_return identities.identity()->fingerprint;
    }

    // A project is to follow. Should the run end before, the next start takes the identity back.
    PreferenceStore& preferences = _services.preferences;
    preferences.setBool(unconfirmedIdentityKey, true);
    if (!co_await guarded(this, _services.state.flush())) {
        throw std::runtime_error("The coming identity could not be noted");
    }
    const QPointer<WelcomeFlow> self(this);
    const DeviceIdentity created =
        co_await guarded(&identities, identities.createIdentity(typedName(_name), language));
    if (self) {
        _ownsIdentity = true;
    } else {
        // No project will follow, and the next start is to be a first run again.
        co_await identities.clearIdentity();
        preferences.remove(unconfirmedIdentityKey);
    }
    co_return created.fingerprint;
}

QCoro::Task<> WelcomeFlow::createFirstProject(QString creatorFingerprint) {
    ProjectStore& projects = _services.state.projects();
    const QString id = newUuid();
    Project project{.id = id,
                    .name = typedName(_projectName),
                    .colorIndex = projects.nextProjectColorIndex(),
                    .projectType = _projectType.value_or(ProjectType::tradition),
                    .createdAt = _services.clock.now(),
                    .creatorFingerprint = creatorFingerprint};
    projects.createProject(project);
    if (!co_await guarded(this, _services.state.flush())) {
        _services.state.discardProjectRow(id);
        throw std::runtime_error("The first project could not be saved");
    }
    confirmOwnIdentity();
    _createdProject = std::move(project);
}

QCoro::Task<> WelcomeFlow::withdrawOwnIdentity() {
    if (!_ownsIdentity) {
        co_return;
    }
    try {
        co_await guarded(this, _services.identity.clearIdentity());
        _ownsIdentity = false;
        _services.preferences.remove(unconfirmedIdentityKey);
    } catch (const std::exception& error) {
        qCWarning(logWelcome) << "The unused identity could not be removed:" << error.what();
    }
}

void WelcomeFlow::confirmOwnIdentity() {
    confirmIdentity(_services.preferences);
}

QCoro::Task<> WelcomeFlow::tryHiddenModeUnlock() {
    try {
        const bool unlocked =
            co_await guarded(this, _services.bibleMode.tryUnlock(trim(_projectName)));
        _services.state.settings().setBibleModeUnlocked(unlocked);
    } catch (const std::exception& error) {
        // The identity and the project are there, which is all that the tabs need.
        qCWarning(logWelcome) << "A setting could not be stored:" << error.what();
    }
}

void WelcomeFlow::enter(WelcomeStep step) {
    _promptDelay.stop();
    _step = step;
    emit stepChanged();
}

void WelcomeFlow::setBusy(bool busy) {
    _busy = busy;
    emit changed();
}

} // namespace orvel
