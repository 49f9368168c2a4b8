/*
 * Turns a device profile into spoken sentences and offers them behind a button. The same text
 * serves twice: refresh() checks whether it is empty to decide on visibility, and speak() passes
 * it to the prompt. Visibility is worked out again whenever the profile, the language or the set
 * of voices changes.
 */
#include "screens/app_info/spoken_limits.h"

#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "screens/app_info/app_info_context.h"
#include "services/playback/playback_services.h"
#include "services/speech/speech_services.h"
#include "services/speech/spoken_prompt.h"
#include "views/kit/controls/label.h"

namespace orvel {

// Each limit is judged on its own, whatever notice was dismissed elsewhere. A 32-bit device with
// 500 MiB free and no memory limit gets the slow and storage sentences, joined by a space.
QString phoneLimitsSpokenText(const AppLocalizations& l10n, const DeviceProfile& profile) {
    constexpr qint64 lowStorageBytes = qint64(1) << 30;
    QStringList sentences;
    if (profile.is32Bit) {
        sentences << l10n.phoneLimitsSlowTts();
    }
    if (profile.isLowRam) {
        sentences << l10n.phoneLimitsMemoryTts();
    }
    // Unknown free space adds nothing, and neither does exactly 1 GiB (1073741824 bytes), since
    // the comparison is strict.
    if (profile.freeSpaceBytes && *profile.freeSpaceBytes < lowStorageBytes) {
        sentences << l10n.phoneLimitsStorageTts();
    }
    return sentences.join(u' ');
}

SpokenLimitsButton::SpokenLimitsButton(const AppInfoContext& app, Icon icon,
                                       const QString& playbackOwnerId)
    : IconButton({.icon = icon, .onTap = [this] { speak(); }}),
      _app(app),
      _prompt(std::make_unique<SpokenPrompt>(app.speech.sharedRuntimeInstance(),
                                             app.playback.coordinator(), playbackOwnerId)) {
    // Voices may turn up or disappear after construction, and the button has to follow them.
    connect(&app.speech.sharedRuntimeInstance(), &TtsService::voicesChanged, this,
            &SpokenLimitsButton::refresh);
    app.ui.onLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

// Defined here because destroying the unique_ptr needs the complete SpokenPrompt, which the header
// only declares.
SpokenLimitsButton::~SpokenLimitsButton() = default;

void SpokenLimitsButton::setProfile(const DeviceProfile& profile) {
    _profile = profile;
    refresh();
}

void SpokenLimitsButton::refresh() {
    setTooltip(_app.l10n().welcomeHearAgain());
    setShown(*this, !phoneLimitsSpokenText(_app.l10n(), _profile).isEmpty() &&
                        phoneLimitsHasVoiceFor(_app.speech.sharedRuntimeInstance(),
                                               _app.ui.localization.language()));
}

void SpokenLimitsButton::speak() {
    // Text, language, voice and rate are read at each tap, so a changed setting applies from the
    // next reading without any refresh.
    const SettingsStore& settings = _app.state.settings();
    _prompt->speak(phoneLimitsSpokenText(_app.l10n(), _profile),
                   {.uiLanguage = _app.ui.localization.language(),
                    .voiceName = settings.ttsVoiceName(),
                    .rate = settings.ttsSpeechRate()});
}

} // namespace orvel
