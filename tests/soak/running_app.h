#pragma once

#include "app/app_services.h"
#include "app/main_window.h"
#include "app/profile_stores.h"
#include "platform/audio/microphone.h"
#include "platform/desktop/shutdown_watcher.h"
#include "soak/servers.h"
#include "soak/steward.h"
#include "support/app/test_app.h"
#include "support/audio/sound.h"
#include "support/platform/scripted_secure_store.h"
#include "support/shifted_clock.h"
#include "utils/literals.h"

#include <QSslCertificate>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <memory>

namespace orvel::test {

/// The system's devices, with an ear on what the microphone delivers.
class OverheardDevices final : public AudioDevices {
public:
    std::function<void(qint64 lengthMs)> onSound;

    std::unique_ptr<AudioPlayer> createPlayer() override { return _system.createPlayer(); }
    std::unique_ptr<Microphone> createMicrophone() override {
        auto microphone = _system.createMicrophone();
        QObject::connect(microphone.get(), &Microphone::samplesCaptured, microphone.get(),
                         [this](const Sound& sound) { onSound(lengthOf(sound).count()); });
        return microphone;
    }

private:
    SystemAudioDevices _system;
};

/// The folders of the soak profile in `folder`.
[[nodiscard]] AppFolders foldersOf(const QString& folder);

/// The stores of a profile that outlives the process. A new one gets an identity and a project.
struct LastingProfile {
    LastingProfile(const QString& folder, std::chrono::hours shift, bool staysEmpty);

    /// Whether the profile had no preferences before its stores opened it.
    bool isNew;
    ShiftedClock clock;
    ProfileStores stores;
};

/// A desktop offers to move content into a chosen folder only once content lies there, so the
/// window of a move focus is told of that folder as a removable volume as well: it then offers
/// moves both ways, out of the application's own folder and back.
[[nodiscard]] ResourceStorageOperations storageOperationsFor(const QString& chosenFolder);

/// The authority that signed the servers' certificates, if there are servers. An empty path would
/// read every certificate below the working folder.
[[nodiscard]] QList<QSslCertificate> authoritiesOf(const ServerAddresses& servers);

struct RunningApp {
    RunningApp(const QString& folder, const ServerAddresses& servers, std::chrono::hours shift,
               bool staysEmpty = false)
        : profile(folder, shift, staysEmpty),
          servers(servers),
          chosenFolder(folder + u"/chosen"_s) {
        QObject::connect(&shutdown, &ShutdownWatcher::shutdownRequested, &window,
                         &MainWindow::closeForShutdown);
        QObject::connect(&window, &MainWindow::finished, &window, [this] {
            hasFinished = true;
            if (onFinished) {
                onFinished();
            }
        });
        await(window.open());
        services.startBackgroundWork(window);
    }
    ~RunningApp() { QThreadPool::globalInstance()->waitForDone(); }

    /// Runs `then` once the window has asked to end, which it may have done while it opened.
    void whenFinished(std::function<void()> then) {
        onFinished = std::move(then);
        if (hasFinished) {
            onFinished();
        }
    }

    [[nodiscard]] StewardPlaces places(const QString& folder) const {
        return {.internalRoot = profile.stores.folders.orvelApplicationSupportDirectory(),
                .chosenFolder = chosenFolder,
                .outside = folder + u"/outside"_s,
                .contentFolder = servers.contentFolder};
    }

    // First, as in the application, so that it still shields the stores while they close.
    ShutdownWatcher shutdown;
    LastingProfile profile;
    ServerAddresses servers;
    QString chosenFolder;
    OverheardDevices audio;
    ScriptedSpeechDevices speech;
    ScriptedFileDialogs fileDialogs;
    ScriptedDesktopShell desktop;
    ScriptedWakeLock wakeLock;
    ScriptedNetworkMonitor network;
    AppServices services{{.folders = profile.stores.folders,
                          .clock = profile.clock,
                          .preferences = profile.stores.preferences,
                          .secrets = profile.stores.secrets,
                          .audio = audio,
                          .speech = speech,
                          .fileDialogs = fileDialogs,
                          .desktop = desktop,
                          .wakeLock = wakeLock,
                          .network = network,
                          .catalogHost = servers.catalogueHost,
                          .cloudBackup = ManagedCloudBackupCloudConfig::fromSettings(
                              servers.backendUrl, {}, servers.anonKey),
                          .extraAuthorities = authoritiesOf(servers),
                          .resourceStorageOperations = storageOperationsFor(chosenFolder)}};
    MainWindow window{services};
    bool hasFinished = false;
    std::function<void()> onFinished;
};

/// Once the window has finished, closes the application as its launcher does, which folds the
/// logs of its stores into their files, and then runs `then`, which ends the process.
void closeOnceFinished(std::unique_ptr<RunningApp>& app, std::function<void()> then);
} // namespace orvel::test
