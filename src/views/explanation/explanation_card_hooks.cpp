/*
 * Builds the functions through which an explanation card asks about and steers its reading aloud,
 * changes the voice, opens the focus view and pins, by passing them on to the player, the voice
 * picker, the audio store or the caller's function. Lookups answer at once, while reading actions
 * are launched as tasks that the card does not wait for.
 */
#include "views/explanation/explanation_card_hooks.h"

#include "providers/orvel_app_state.h"
#include "providers/selection/reference_audio_store.h"
#include "services/reference_playback/understand_playback_controller.h"
#include "utils/async.h"
#include "views/speech/voice_picker.h"

namespace orvel {

ExplanationCardHooks explanationCardHooks(UnderstandPlaybackController& player, const Ui& ui,
                                          TtsService& tts, OrvelAppState& state,
                                          std::function<void(const QString&)> onOpenFocus) {
    // The lambdas hold `player`, `tts` and `state` by reference, so these must outlive the hooks;
    // `ui` is copied. The speed change is returned and not launched, so that a caller can wait for
    // it before it starts the sentence again.
    return {
        .lookups = {.readAloud =
                        [&player](const QString& key, const QString& text) {
                            return player.reading().viewState(key, text);
                        },
                    .isLiveReadAloud =
                        [&player](const QString& key, const QString& text) {
                            return player.reading().isLive(key, text);
                        },
                    .hasVoice =
                        [&player](const QString& locale) {
                            return player.audioPossible(false, locale);
                        }},
        .onToggleReadAloud =
            [&player](const InlineText& text) { launch(player.reading().toggle(text)); },
        .onReadFromSentence =
            [&player](const InlineText& text, int sentence) {
                launch(player.reading().speakFromSentence(text, sentence));
            },
        .onBeforeReadAloud = [&player] { launch(player.focus().prepareSharedTtsResourceSwitch()); },
        .onCycleSpeechRate = [&player] { return player.speeds().cycleSpeech(); },
        .onChangeVoice =
            [ui, &tts, &state](Callback onChosen) {
                showTtsVoicePicker(ui, tts, state.settings(), {.onChanged = std::move(onChosen)});
            },
        .onOpenFocus = std::move(onOpenFocus),
        .onTogglePin =
            [&state](const ReferenceAudio& reference) {
                state.referenceAudio().togglePinReferenceAudio(reference);
            }};
}

} // namespace orvel
