/*
 * Turns playback and microphone troubles into snack bars of one form, shown on request or from the
 * speech service's failure signals.
 */
#include "views/speech/playback_notices.h"

#include "l10n/display_text.h"
#include "services/recording/recording_failure.h"
#include "services/speech/speech_services.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel {
namespace {

constexpr std::chrono::seconds noticeDuration{6};

void showPlaybackNotice(const Ui& ui, const QString& text) {
    // Clearing has to come first, or it would take away the new notice as well.
    ui.snackBars.clear();
    ui.snackBars.show(SnackBar{.text = text, .duration = noticeDuration});
}

} // namespace

void showAudioUnavailableMessage(const Ui& ui, const QString& language) {
    showPlaybackNotice(ui, ui.l10n().audioUnavailableOffline(contentLanguageEndonym(language)));
}

void showVoiceMissingMessage(const Ui& ui) {
    showPlaybackNotice(ui, ui.l10n().ttsVoiceUnavailable());
}

// The snack bars are the context of both connections, which end when they or the service are
// destroyed. Each call connects anew, so a second call for the same service would handle each
// failure twice.
void reportSpeechFailures(const Ui& ui, const SpeechServices& speech) {
    QObject::connect(&speech, &SpeechServices::speechFailed, &ui.snackBars,
                     [ui] { showPlaybackNotice(ui, ui.l10n().mediaPlayFailed()); });
    QObject::connect(&speech, &SpeechServices::microphoneFailed, &ui.snackBars,
                     [ui](const SpeechRecognitionError& error) {
                         showPlaybackNotice(ui, recordingFailedMessage(
                                                    ui.l10n(), {error.message, error.microphone}));
                     });
}

} // namespace orvel
