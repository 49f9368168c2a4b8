/*
 * Lays out a sheet that starts a fixed gap below the window's top, and gives the caller a task
 * that ends as it closes.
 */
#include "views/kit/overlays/immersive_sheet.h"

#include "l10n/app_localizations.h"
#include "views/kit/overlays/sheet_dismiss_header.h"

namespace orvel {

namespace {
constexpr int topMargin = 44;
}

ImmersiveSheetLayer::ImmersiveSheetLayer(const Ui& ui, const QColor& accent)
    : Sheet(ui,
            {.padding = 0,
             .spacing = 0,
             .scrolls = false,
             .hasCloseButton = true,
             .color = colors::surface},
            faded(colors::black, 0.66), {.distance = 140, .velocity = 700}) {
    dismissHeader()->setHandleColor(faded(accent, 0.6));
    dismissHeader()->setCloseText(&AppLocalizations::minimizeStep);
}

QRect ImmersiveSheetLayer::restingPlace() const {
    // The panel's bottom lies `cornerRadius` below the layer, out of sight: with a height of 800
    // it runs from 44 to 800 plus that radius.
    return rect().adjusted(0, topMargin, 0, cornerRadius);
}

QCoro::Task<> showImmersiveSheet(const Ui& ui, const QColor& accent, QWidget* content) {
    Sheet& sheet = ui.sheets.show(new ImmersiveSheetLayer(ui, accent));
    sheet.add(expanded(content));
    return sheet.closed();
}

} // namespace orvel
