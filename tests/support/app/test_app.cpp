#include "support/app/test_app.h"

#include "app/app_navigator.h"
#include "app/app_services.h"
#include "app/fresh_install.h"
#include "app/main_window.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "services/content/migration/resource_storage_location.h"
#include "support/audio/sound.h"
#include "support/network/test_authority.h"
#include "support/records/builders.h"
#include "support/ui/snack_bar_log.h"
#include "utils/async.h"
#include "utils/crypto/curve25519.h"
#include "utils/files.h"
#include "views/kit/overlays/page.h"
#include "views/kit/overlays/snack_bar.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

namespace orvel::test {
namespace {

// The options keep a pointer to this clock when a test gives none, so it must outlive the apps.
const SystemClock systemClock;
const QString localName = u"Amina"_s;
const QString localFingerprintLanguage = u"en"_s;

// The seeds are the same on each call, so importing them gives the same keys in each run.
RecoveryPayload fixedSeeds(const QString& name, const QString& fingerprintLanguage) {
    return {.signingSeed = QByteArray(curve25519KeyBytes, '\x11'),
            .exchangeSeed = QByteArray(curve25519KeyBytes, '\x22'),
            .displayName = name,
            .fingerprintLanguage = fingerprintLanguage};
}

// The number is a parameter because a coroutine copies its parameters into its own frame; the
// captures of a coroutine lambda would die with the lambda.
QCoro::Task<std::optional<qint64>> reportFreeBytes(qint64 bytes) {
    co_return bytes;
}

} // namespace

struct TestApp::RealSound {
    SystemAudioDevices audio;
    SystemSpeechDevices speech{audio};
};

// Members are built in this order and destroyed in reverse: the window needs the services for its
// whole life, and the bar log needs the window. The flag comes first because the window's signal
// may write to it as long as the window lives.
struct TestApp::Running {
    explicit Running(AppPlatform platform) : services(std::move(platform)) {
        QObject::connect(&window, &MainWindow::finished, &window, [this] { ended = true; });
    }

    bool ended = false;
    AppServices services;
    MainWindow window{services};
    SnackBarLog shownBars{window.context().ui.snackBars};
    std::optional<UiDriver> driver;
};

TestApp::TestApp(TestAppOptions options)
    : profile(options.profileBase),
      _options(std::move(options)),
      _realSound(_options.realSound ? std::make_unique<RealSound>() : nullptr) {
    if (!_options.profileBase.isEmpty()) {
        secrets.keepIn(QDir(_options.profileBase).filePath(u"secrets.json"_s));
    }
    // Must be settled before the install is prepared, which already reads the clock through this
    // pointer.
    if (!_options.clock) {
        _options.clock = &systemClock;
    }
    prepareInstall();
    start();
}

TestApp::~TestApp() {
    // Released first, so that work held up by a stalled disk can end; otherwise the wait for the
    // pool below might never return.
    profile.disk().setStalled(false);
    _running.reset();
    QThreadPool::globalInstance()->waitForDone();
    drainEvents();
}

// Works on its own state, which is gone before the application starts, so both never hold the
// preferences at once. An empty install gets the language at most, and no identity or marker.
void TestApp::prepareInstall() {
    SensitiveAssetService assets;
    OrvelAppState state(profile.preferences(), profile.folders(), assets, *_options.clock);
    await(state.initialLoadComplete());
    if (_options.language != state.settings().uiLanguage()) {
        state.settings().setUiLanguage(_options.language);
    }
    if (_options.install != Install::empty) {
        IdentityService identities(secrets, *_options.clock);
        const DeviceIdentity identity =
            _options.fixedIdentity
                ? await(identities.importSeed(fixedSeeds(localName, localFingerprintLanguage)))
                : await(identities.createIdentity(localName, localFingerprintLanguage));
        profile.preferences().setString(installMarkerKey, recordTime().toIso8601());
        state.identities().setLocalFingerprint(identity.fingerprint);
    }
    if (_options.install == Install::withProject) {
        Project project = makeProject();
        // Read back from the state, so the local fingerprint must have been set above.
        project.creatorFingerprint = state.identities().localFingerprint();
        state.projects().createProject(project);
    }
    // The start reads these preferences next, so the changes must be written before this state
    // goes.
    await(state.flush());
}

ResourceStorageOperations TestApp::storageOperations() const {
    ResourceStorageOperations operations{.listRemovableVolumes = _options.removableVolumes};
    if (_options.freeBytes) {
        // Each path gets the same answer: with 1000 given, every folder reports 1000 free bytes.
        // Without the option the reader is left as it was.
        operations.readFreeBytes = [bytes = *_options.freeBytes](const QString&) {
            return reportFreeBytes(bytes);
        };
    }
    return operations;
}

// The platform refers to members of this object, so they must outlive the run. The casts give both
// branches of each choice one type. The test authority is trusted only when a catalog host is set
// or the options ask for it.
void TestApp::start() {
    _running = std::make_unique<Running>(AppPlatform{
        .folders = profile.folders(),
        .clock = *_options.clock,
        .preferences = profile.preferences(),
        .secrets = secrets,
        .audio = _realSound ? static_cast<AudioDevices&>(_realSound->audio) : audio,
        .speech = _realSound ? static_cast<SpeechDevices&>(_realSound->speech) : speech,
        .fileDialogs = fileDialogs,
        .desktop = desktop,
        .wakeLock = wakeLock,
        .network = network,
        .deviceProbes = {.fixedProfile = _options.deviceProfile},
        .unlockDigests = _options.unlockDigests,
        .packagedDataRoot = profile.outsidePath(u"bundle"_s),
        .catalogHost = _options.catalogHost,
        .cloudBackup = _options.cloudBackup.value_or(ManagedCloudBackupCloudConfig{}),
        .extraAuthorities = _options.catalogHost.isEmpty() && !_options.trustsTestServers
                                ? QList<QSslCertificate>()
                                : QList{TestAuthority::shared().certificate()},
        .resourceStorageOperations = storageOperations(),
        .projectColorSeed = _options.projectColorSeed,
    });
    if (_options.opensWindow) {
        await(window().open());
        _running->driver.emplace(window());
    }
    _running->services.startBackgroundWork(window());
    if (!waitUntil([this] { return window().phase() != StartupPhase::checking; })) {
        throw std::runtime_error("The start-up check never ended");
    }
    // Without an opened window there is no first frame to wait for, and no driver to settle.
    if (!_running->driver) {
        drainEvents();
        return;
    }
    // The other tabs are made once the first one is painted. An unreadable store shows no tabs.
    if (window().phase() != StartupPhase::unreadable &&
        !waitUntil([this] { return window().hasShownFirstFrame(); })) {
        throw std::runtime_error("The window never showed its first screen");
    }
    driver().settle();
}

void TestApp::stop() {
    _running.reset();
    // As the process's end would: a restart must not meet the last run's copies half made.
    endLongWork();
    QThreadPool::globalInstance()->waitForDone();
    drainEvents();
    // Closed last, because pool work and queued events may still use the preferences until the
    // lines above have finished.
    profile.closePreferences();
}

void TestApp::restart() {
    stop();
    start();
}

// Valid only while a run exists whose options opened the window; otherwise the driver is empty.
const UiDriver* TestApp::operator->() const {
    return &*_running->driver;
}

const AppScope& TestApp::context() const {
    return window().context();
}

AppNavigator& TestApp::navigator() const {
    return window().navigator();
}

MainWindow& TestApp::window() const {
    return _running->window;
}

QString TestApp::snackBarText() const {
    return context().ui.snackBars.currentText();
}

QStringList TestApp::takeSnackBars() const {
    return _running->shownBars.take();
}

// The view gets a page of its own, pushed over the current one, with the bar hidden so that
// nothing else shows on it.
void TestApp::showAlone(QWidget* view) const {
    Page& page = context().ui.pages.push(new Page(context().ui));
    page.appBar().hide();
    page.body().add(expanded(view));
    driver().settle();
}

// A take whose file exists keeps it. Otherwise a 440 Hz tone as long as the take is written: id
// "a" with 2000 ms gives two seconds in recordings/a/take.m4a. Path and author may thus change, so
// tests should go on with the returned take.
TranslationRecording TestApp::addTake(TranslationRecording take) {
    if (!QFileInfo::exists(take.filePath)) {
        const QString folder = profile.supportPath(u"recordings/"_s + take.id);
        ensureFolder(folder);
        take.filePath = folder + u"/take.m4a"_s;
        writeAudioFile(take.filePath, tone(440, std::chrono::milliseconds(take.durationMs)));
    }
    if (take.authorFingerprint.isEmpty()) {
        take.authorFingerprint = state().identities().localFingerprint();
    }
    state().takes().addRecording(take);
    return take;
}

void TestApp::save() const {
    if (!await(state().flush())) {
        throw std::runtime_error("The changes could not be saved");
    }
}

// Only asks: the run has ended once the window reports that it has finished, which may come later.
void TestApp::requestClose() const {
    window().close();
}

// The flag belongs to the current run, so it is false again after a restart.
bool TestApp::hasEnded() const {
    return _running->ended;
}

} // namespace orvel::test
