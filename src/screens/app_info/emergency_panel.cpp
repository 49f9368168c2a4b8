#include "screens/app_info/emergency_panel.h"

#include "screens/app_info/app_info_context.h"
#include "screens/app_info/emergency_ring.h"
#include "services/playback/playback_services.h"
#include "services/security/emergency_wipe.h"
#include "utils/async.h"
#include "views/context/app_lifecycle.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel {
namespace {

/// Whether the identity is gone. Once begun, it runs to its end whatever becomes of the sheet.
QCoro::Task<bool> destroyEverything(AppInfoContext app) {
    const bool identityGone = co_await wipeEverything({.state = app.state,
                                                       .playback = app.playback.coordinator(),
                                                       .emergencyDelete = app.emergencyDelete,
                                                       .identity = app.identity});
    if (identityGone) {
        // A code copied here would otherwise pass to the desktop's clipboard as the process ends.
        forgetCopiedText();
        emit app.lifecycle.terminationRequired();
    }
    co_return identityGone;
}

} // namespace

EmergencyPanel::EmergencyPanel(const AppInfoContext& app)
    : Surface({.color = faded(colors::errorContainer, 0.3),
               .radius = 16,
               .border = faded(colors::error, 0.4)}),
      _app(app),
      _ring(new EmergencyRing) {
    // A reader hears what the ring does and how, not the heading of the box it stands in.
    _ring->setAccessibleName(app.l10n().appInfoEmergencyHoldToDelete());
    setLayout(column({.padding = 16, .spacing = 12, .align = Align::Center},
                     {row({.spacing = 8}, {iconView(Icon::WarningAmberRounded, 20, colors::error),
                                           label(app.l10n().appInfoEmergencyLabel(),
                                                 type::titleSmall.bold().colored(colors::error))}),
                      _ring}));

    // The confirmation is named after the box whose ring asked for it.
    connect(_ring, &EmergencyRing::heldToTheEnd, this, [this] {
        LayerStack::actFor(*_ring, _app.l10n().appInfoEmergencyLabel(),
                           [this] { launch(confirmAndDestroy()); });
    });
    // Ending halfway would leave some of the data behind.
    app.lifecycle.onExitRequest(this, [this] {
        return _ring->state() == EmergencyRing::State::deleting ? ExitAnswer::cancel
                                                                : ExitAnswer::exit;
    });
}

QCoro::Task<> EmergencyPanel::confirmAndDestroy() {
    const auto answer = co_await guarded(this, showFinalConfirmation());
    if (answer != true || _ring->state() == EmergencyRing::State::deleting) {
        co_return;
    }
    _ring->setState(EmergencyRing::State::deleting);
    emit deletingChanged(true);
    if (!co_await guarded(this, destroyEverything(_app))) {
        _ring->setState(EmergencyRing::State::failed);
        emit deletingChanged(false);
    }
}

QCoro::Task<std::optional<bool>> EmergencyPanel::showFinalConfirmation() {
    Sheet& dialog = _app.ui.sheets.openDialog({.radius = 16});
    auto* keep = new Button({.icon = Icon::Shield,
                             .color = colors::green,
                             .contentColor = colors::white,
                             .height = 80,
                             .iconSize = 40,
                             .radius = 16,
                             .fullWidth = true,
                             .tooltip = _app.l10n().cancelButton(),
                             .onTap = [&dialog] { dialog.finish(false); }});
    auto* destroy = new IconButton({.icon = Icon::DeleteForever,
                                    .tooltip = _app.l10n().deleteAction(),
                                    .kind = ButtonKind::Filled,
                                    .color = faded(colors::red, 0.12),
                                    .contentColor = colors::red,
                                    .iconSize = 20,
                                    .size = 44,
                                    .onTap = [&dialog] { dialog.finish(true); }});
    // Off the middle, where the ring is: one more click on the same spot must not confirm.
    dialog.add(column({gap(24), keep, gap(48), aligned(Align::End, destroy)}));
    return dialog.result<bool>();
}

} // namespace orvel
