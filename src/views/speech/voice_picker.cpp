/*
 * Builds a sheet with a row for the system voice and one for each voice of the service. A tap
 * applies the choice, stores its name, closes the sheet and then tells the caller.
 */
#include "views/speech/voice_picker.h"

#include "providers/settings/settings_store.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/overlays/sheet.h"

namespace orvel {

void showTtsVoicePicker(const Ui& ui, TtsService& tts, SettingsStore& settings,
                        const VoicePickerOptions& options) {
    const QList<TtsVoice> voices = tts.voices();
    if (voices.isEmpty()) {
        return;
    }
    Sheet& sheet = ui.sheets.open({.padding = {8, options.hasHandle ? 0 : 16, 8, 16},
                                   .spacing = 0,
                                   .hasHandle = options.hasHandle});
    // The sheet shows no title, but a reader is told what the list is for.
    sheet.setAccessibleName(ui.l10n().ttsChangeVoice());
    // The rows' handlers hold a reference to the service, so the sheet must not outlast it.
    QObject::connect(&tts, &QObject::destroyed, &sheet, [&sheet] { sheet.dismiss(); });

    const auto addRow = [&](ListRowOptions look, const std::optional<TtsVoice>& voice) {
        look.decoration.radius = 12;
        // With no voice selected, the empty optional matches the system row.
        look.selected = voice == tts.selectedVoice();
        // `voice` and `onChanged` are copied because a tap comes after this function has returned.
        look.onTap = [&tts, &settings, &sheet, voice, onChanged = options.onChanged] {
            launch(tts.setVoice(voice));
            // An empty name stores the choice of the system voice.
            settings.setTtsVoiceName(voice ? voice->name : QString());
            sheet.dismiss();
            if (onChanged) {
                onChanged();
            }
        };
        sheet.add<ListRow>(std::move(look));
    };
    addRow({.title = ui.l10n().systemVoice(), .icon = Icon::SettingsVoice}, std::nullopt);
    for (const TtsVoice& voice : voices) {
        addRow(
            {.title = voice.displayName(), .subtitle = voice.locale, .icon = Icon::RecordVoiceOver},
            voice);
    }
}

} // namespace orvel
