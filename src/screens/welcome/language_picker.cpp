/*
 * Opens a sheet with one row for each supported interface language, marks the current one and, on
 * a tap, stores the new choice in the settings. The button in the same code opens that sheet and
 * keeps its own tooltip in the current language.
 */
#include "screens/welcome/language_picker.h"

#include "models/identity/fingerprint_words.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "views/context/view_context.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/sheet.h"

namespace orvel {

void showLanguagePickerSheet(const ViewContext& app) {
    SettingsStore& settings = app.state.settings();
    Sheet& sheet = app.ui.sheets.open({.padding = {0, 0, 0, 16}, .spacing = 0, .maxHeight = 0.6});
    // The list is a temporary that lives until the loop ends, while a tap comes later: each
    // callback therefore takes its own copy of the code and refers only to the settings and the
    // sheet.
    for (const FingerprintLanguage& language : orderedSupportedLanguages()) {
        const bool isCurrent = language.code == settings.uiLanguage();
        auto* choice =
            sheet.add<ListRow>({.title = language.nativeName,
                                .icon = isCurrent ? Icon::CheckCircle : Icon::RadioButtonUnchecked,
                                .iconColor = isCurrent ? colors::primary : colors::outline,
                                .titleStyle = isCurrent ? type::bodyLarge.bold() : type::bodyLarge,
                                .padding = {24, 8},
                                .onTap = [&settings, &sheet, code = language.code] {
                                    sheet.dismiss();
                                    settings.setUiLanguage(code);
                                }});
        choice->setSelectedState(isCurrent);
        // The queued call is bound to the row, so Qt drops it if the row is destroyed before it
        // runs.
        if (isCurrent) {
            // Queued, since the sheet has no size until it shows.
            QMetaObject::invokeMethod(
                choice, [&sheet, choice] { sheet.scroller()->reveal(*choice, 0.5, {}); },
                Qt::QueuedConnection);
            startFocusAt(*choice);
        }
    }
    letArrowsMoveFocus(*sheet.scroller()->widget());
}

// The tap callback keeps a reference to the context, which must outlive the button.
LanguagePickerButton::LanguagePickerButton(const ViewContext& app)
    : IconButton({.icon = Icon::Language, .onTap = [&app] { showLanguagePickerSheet(app); }}) {
    app.ui.onLanguage(
        this, [this](const AppLocalizations& l10n) { setTooltip(l10n.changeLanguageTooltip()); });
}

} // namespace orvel
