/*
 * Lets a file delivery talk to the user through the app's own overlays. A delivery holds the
 * result as a plain DeliveryView; the choice of destination comes back as a task that a tap on one
 * of two buttons completes, and outcomes become localized messages that all go through
 * showMessage. The view keeps no state between calls beyond its Ui and a weak pointer to its
 * owner.
 */
#include "views/file_delivery/sheet_delivery_view.h"

#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel {
namespace {

class SheetDeliveryView final : public DeliveryView {
public:
    SheetDeliveryView(const Ui& ui, QObject* owner) : _ui(ui), _owner(owner) {}

    // Turns false by itself once the owner is destroyed, since QPointer then reads null; a null
    // owner counts as not shown from the start.
    [[nodiscard]] bool isShown() const override { return !_owner.isNull(); }

    [[nodiscard]] QCoro::Task<std::optional<ExportDestination>> pickDestination() override {
        const AppLocalizations& l10n = _ui.l10n();
        Sheet& sheet = _ui.sheets.open({.title = l10n.exportDestinationTitle()});
        const auto offer = [&sheet](ExportDestination destination, const QString& text, Icon icon,
                                    ButtonKind kind) {
            // A tap comes after this method has returned, so `destination` is captured by value,
            // while `sheet` refers to the opened Sheet itself and not to a local.
            auto* button =
                sheet.add<Button>({.text = text,
                                   .icon = icon,
                                   .kind = kind,
                                   .height = 56,
                                   .iconSize = 24,
                                   .fullWidth = true,
                                   .onTap = [&sheet, destination] { sheet.finish(destination); }});
            // Enter takes the filled choice, as it does the filled button of any sheet.
            if (kind == ButtonKind::Filled) {
                sheet.setPrimaryAction(button);
            }
        };
        offer(ExportDestination::saveToDevice, l10n.exportDestinationSaveButton(), Icon::SaveAlt,
              ButtonKind::Filled);
        offer(ExportDestination::sendToApp, l10n.exportDestinationSendButton(), Icon::Share,
              ButtonKind::Outlined);
        // Not a coroutine: the sheet is open with both buttons before the caller awaits anything.
        // The type named here has to match what the taps pass to `finish`.
        return sheet.result<ExportDestination>();
    }

    void showNotice(DeliveryNotice notice) override {
        // Without a default case, compilers can warn when a new notice has no message here.
        switch (notice) {
        case DeliveryNotice::cancelled:
            return showMessage(_ui.l10n().exportDeliveryCancelled());
        case DeliveryNotice::saved:
            return showMessage(_ui.l10n().savedFileReady());
        case DeliveryNotice::failed:
            return showMessage(_ui.l10n().exportFailed());
        }
    }

    void showMessage(const QString& message) override { _ui.snackBars.show(message); }

private:
    Ui _ui;
    // Watches the owner without keeping it alive, as the shared view may outlast it.
    QPointer<QObject> _owner;
};

} // namespace

std::shared_ptr<DeliveryView> deliveryViewFor(const Ui& ui, QObject* owner) {
    return std::make_shared<SheetDeliveryView>(ui, owner);
}

} // namespace orvel
