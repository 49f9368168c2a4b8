#include "soak/round.h"

#include "app/app_services.h"
#include "app/fresh_install.h"
#include "app/main_window.h"
#include "platform/audio/microphone.h"
#include "platform/secrets/encrypted_secure_store.h"
#include "platform/secrets/keychain.h"
#include "providers/projects/project_store.h"
#include "soak/audit.h"
#include "soak/translator.h"
#include "soak/watchdog.h"
#include "support/app/test_app.h"
#include "support/audio/sound.h"
#include "support/records/builders.h"

#include <QThreadPool>

#include <iostream>
#include <thread>
#include <unistd.h>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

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

/// The stores of a profile that outlives the process. A new one gets an identity and a project.
struct LastingProfile {
    explicit LastingProfile(const QString& folder)
        : folders({.profile = folder + u"/profile"_s, .systemTemporary = folder}) {
        if (!isNew) {
            return;
        }
        SensitiveAssetService assets;
        OrvelAppState state(preferences, folders, assets, clock);
        await(state.initialLoadComplete());
        IdentityService identities(secrets, clock);
        await(identities.createIdentity(u"Amina"_s, u"en"_s));
        preferences.setString(installMarkerKey, clock.now().toIso8601());
        state.projects().createProject(makeProject());
        await(state.flush());
    }

    AppFolders folders;
    bool isNew = !QFile::exists(folders.preferencesPath());
    SystemClock clock;
    PreferenceStore preferences{folders.preferencesPath()};
    SystemKeychain keychain;
    EncryptedSecureStore secrets{folders.secretsPath(), keychain};
};

struct RunningApp {
    explicit RunningApp(const QString& folder) : profile(folder) {
        await(window.open());
        services.startBackgroundWork(window);
    }
    ~RunningApp() { QThreadPool::globalInstance()->waitForDone(); }

    LastingProfile profile;
    OverheardDevices audio;
    ScriptedSpeechDevices speech;
    ScriptedFileDialogs fileDialogs;
    ScriptedDesktopShell desktop;
    ScriptedWakeLock wakeLock;
    ScriptedNetworkMonitor network;
    AppServices services{{.folders = profile.folders,
                          .clock = profile.clock,
                          .preferences = profile.preferences,
                          .secrets = profile.secrets,
                          .audio = audio,
                          .speech = speech,
                          .fileDialogs = fileDialogs,
                          .desktop = desktop,
                          .wakeLock = wakeLock,
                          .network = network}};
    MainWindow window{services};
};

QString journalPath(const QString& folder) {
    return folder + u"/journal.json"_s;
}

} // namespace

void runRound(const QString& folder, quint32 seed) {
    // The kill goes to the process group, which must hold only this process and its children.
    if (::setpgid(0, 0) != 0) {
        throw std::runtime_error("No process group could be made");
    }
    Dice dice(seed);
    Journal journal(journalPath(folder));
    // Counting steps, not time, spreads the kills alike on a slow machine and a fast one. Half of
    // them come just after a click, while its files are being written.
    int stepsLeft = dice.between(1, 8);
    const auto fuse = dice.between(0ms, dice.oneIn(2) ? 250ms : 1500ms);
    const auto onStep = [&](const char* step) {
        std::cout << "STEP " << step << std::endl;
        if (--stepsLeft == 0) {
            std::thread([&journal, fuse] {
                std::this_thread::sleep_for(fuse);
                journal.writeAndKill();
            }).detach();
        }
    };

    RunningApp app(folder);
    const UiDriver ui(app.window);
    Translator translator(app.window.context(), ui, journal, dice, onStep);
    app.audio.onSound = [&translator](qint64 lengthMs) { translator.noteSound(lengthMs); };
    if (translator.recoverTakes(true)) {
        audit(app.window.context().state, journal, false);
    }
    const Watchdog watchdog;
    for (;;) {
        translator.doSomething();
    }
}

void runLastAudit(const QString& folder) {
    Dice dice(0);
    Journal journal(journalPath(folder));
    RunningApp app(folder);
    const UiDriver ui(app.window);
    Translator(app.window.context(), ui, journal, dice, [](const char*) {}).recoverTakes(false);
    audit(app.window.context().state, journal, true);
}

} // namespace orvel::test
