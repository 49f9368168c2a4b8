#pragma once

#include "app/app_navigator.h"
#include "app/app_scope.h"
#include "app/app_services.h"
#include "platform/audio/audio_devices.h"
#include "platform/desktop/desktop_shell.h"
#include "platform/desktop/network_monitor.h"
#include "platform/desktop/wake_lock.h"
#include "platform/preferences/preference_store.h"
#include "platform/secrets/encrypted_secure_store.h"
#include "platform/secrets/keychain.h"
#include "platform/speech/speech_devices.h"
#include "utils/clock.h"
#include "views/file_dialogs/system_file_dialogs.h"
#include "views/kit/kit_window.h"

#include <QEvent>
#include <QObject>

#include <memory>

namespace orvel::bench {

/// The application's services and tabs on the profile in `folders`, as the main window makes them.
struct InstalledApp {
    AppFolders folders;
    SystemClock clock{};
    PreferenceStore preferences{folders.preferencesPath()};
    SystemKeychain keychain{};
    EncryptedSecureStore secrets{folders.secretsPath(), keychain};
    SystemAudioDevices audio{};
    SystemSpeechDevices speech{audio};
    SystemFileDialogs fileDialogs{folders};
    SystemDesktopShell desktop{};
    SystemWakeLock wakeLock{[this] { return services.localization()->screenWakeReason(); }};
    SystemNetworkMonitor network{};
    AppServices services{{folders, clock, preferences, secrets, audio, speech, fileDialogs, desktop,
                          wakeLock, network}};
    std::unique_ptr<KitWindow> window = std::make_unique<KitWindow>(services.localization());
    // As in the main window: the scope keeps a reference to the navigator made after it.
    AppScope app{window->ui(), navigator, services};
    AppNavigator navigator{app};

    ~InstalledApp() { window.reset(); }
};

/// Counts how often the widgets it watches are painted.
struct PaintCounter : QObject {
    int count = 0;

    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace orvel::bench
