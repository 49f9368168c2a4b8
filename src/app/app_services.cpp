#include "app/app_services.h"

#include "providers/settings/settings_store.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/system/handoff_staging.h"
#include "utils/async.h"

namespace orvel {

AppServices::AppServices(AppPlatform platform) : _platform(std::move(platform)) {
    followSettings();
    QObject::connect(&_state, &OrvelAppState::playbackInterrupted, &_playback.coordinator(),
                     [this] { _playback.coordinator().interruptActiveOwner(); });
}

void AppServices::followSettings() {
    const auto applyLanguage = [this] {
        _localization.setLanguage(_state.settings().uiLanguage());
    };
    QObject::connect(&_state.settings(), &SettingsStore::uiLanguageChanged, &_localization,
                     applyLanguage);
    QObject::connect(&_state, &OrvelAppState::changed, &_localization, [=](Topics topics) {
        if (topics.testFlag(Topic::settings)) {
            applyLanguage();
        }
    });
}

void AppServices::startBackgroundWork() {
    launch(sweepStaleBackupExportsAtStartup(_platform.folders, _platform.clock));
    launch(sweepStaleHandoffStagingAtStartup(_platform.folders, _platform.clock));
    _connectivity.initialize();
}

} // namespace orvel
