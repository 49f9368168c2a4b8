#pragma once

#include "app/app_scope.h"
#include "providers/orvel_app_state.h"
#include "services/backup/backend/cloud_config.h"
#include "services/system/phone_limits.h"
#include "support/audio/scripted_audio_devices.h"
#include "support/platform/scripted_desktop.h"
#include "support/platform/scripted_file_dialogs.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"
#include "support/speech/scripted_speech_devices.h"
#include "support/ui/ui_driver.h"
#include "utils/json.h"
#include "utils/literals.h"

namespace orvel {
class AppNavigator;
class MainWindow;
struct TranslationRecording;
} // namespace orvel

namespace orvel::test {

enum class Install {
    /// A first run.
    empty,
    /// Has an identity named "Amina", and no project.
    withIdentity,
    /// Also has the active project "project-1".
    withProject,
};

struct TestAppOptions {
    Install install = Install::withProject;
    QString language = u"en"_s;
    /// The computer's speakers, microphone and speech, for a test on the virtual desktop.
    bool realSound = false;
    /// The system's when null.
    const Clock* clock = nullptr;
    std::optional<DeviceProfile> deviceProfile{};
    QStringList unlockDigests{};
    /// The catalogue's host. None fetches nothing.
    QString catalogHost{};
    /// The backend of cloud backup; none leaves it unconfigured.
    std::optional<ManagedCloudBackupCloudConfig> cloudBackup{};
    /// Whether the application trusts the tests' own servers; always with a catalogue host.
    bool trustsTestServers = false;
    /// The removable volumes that the system reports, as the storage service reads them.
    std::function<QList<Json>()> removableVolumes{};
    /// The free bytes that the storage service reads of every place; the disk's own when none.
    std::optional<qint64> freeBytes{};
    /// False keeps the window hidden, as a window started minimised would be, until the test
    /// opens it; such a test uses no driver.
    bool opensWindow = true;
    /// Makes the local identity from the same seeds each time, so that its fingerprint and the
    /// codes that carry its keys never change; else from new random ones.
    bool fixedIdentity = false;
    /// Makes the colours that new projects get the same each time; random when none.
    std::optional<quint32> projectColorSeed{};
    /// The folder that keeps the profile and its secrets, so that a process of its own finds them
    /// again, as after a kill; a temporary one when empty.
    QString profileBase{};
};

/// The whole application, with its real services, window and FFmpeg, on a temporary profile.
///
///     TestApp app;
///     app->click(app.l10n().infoTooltip());
class TestApp {
public:
    /// Starts it.
    explicit TestApp(TestAppOptions options = {});
    ~TestApp();

    // What lasts across restarts.
    TempProfile profile;
    ScriptedSecureStore secrets;
    ScriptedAudioDevices audio;
    ScriptedSpeechDevices speech;
    ScriptedFileDialogs fileDialogs;
    ScriptedDesktopShell desktop;
    ScriptedWakeLock wakeLock;
    ScriptedNetworkMonitor network;

    /// Uses the window as a person would.
    [[nodiscard]] const UiDriver* operator->() const;
    [[nodiscard]] const UiDriver& driver() const { return *operator->(); }
    [[nodiscard]] const AppScope& context() const;
    [[nodiscard]] OrvelAppState& state() const { return context().state; }
    [[nodiscard]] AppNavigator& navigator() const;
    [[nodiscard]] const AppLocalizations& l10n() const { return context().l10n(); }
    [[nodiscard]] MainWindow& window() const;
    [[nodiscard]] QString snackBarText() const;
    /// The snack bars shown since the start or the last take, in order, each taken off the window:
    /// also those that showed and went while the start or a long step ran.
    [[nodiscard]] QStringList takeSnackBars() const;

    /// Shows `view` over the tabs, as a page without an app bar, to test it by itself.
    template <typename T>
    T& show(T* view) {
        showAlone(view);
        return *view;
    }

    /// Stores the take as the local identity's, with a tone as its audio unless its file exists.
    TranslationRecording addTake(TranslationRecording take);
    /// Waits until every change is durable.
    void save() const;

    /// Does what the window's close button does.
    void requestClose() const;
    /// Whether the process would have ended by now.
    [[nodiscard]] bool hasEnded() const;

    /// Takes the application away without asking it. The preference store is then a new one, which
    /// is not yet open.
    void stop();
    /// Returns once the start-up check is over and, with the window open, what it called for is
    /// painted.
    void start();
    void restart();

private:
    struct RealSound;
    struct Running;

    void prepareInstall();
    [[nodiscard]] ResourceStorageOperations storageOperations() const;
    void showAlone(QWidget* view) const;

    TestAppOptions _options;
    std::unique_ptr<RealSound> _realSound;
    std::unique_ptr<Running> _running;
};

} // namespace orvel::test
