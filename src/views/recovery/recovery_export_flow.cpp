#include "views/recovery/recovery_export_flow.h"

#include "l10n/display_text.h"
#include "models/projects/project.h"
#include "views/file_delivery/sheet_delivery_view.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel {
namespace {

/// The sheet's own view of a delivery, which says nothing when the user closes the question: the
/// sheet simply stays as it was.
class QuietCancelView final : public DeliveryView {
public:
    explicit QuietCancelView(std::shared_ptr<DeliveryView> view) : _view(std::move(view)) {}

    [[nodiscard]] bool isShown() const override { return _view->isShown(); }
    [[nodiscard]] QCoro::Task<std::optional<ExportDestination>> pickDestination() override {
        return _view->pickDestination();
    }
    void showNotice(DeliveryNotice notice) override {
        if (notice != DeliveryNotice::cancelled) {
            _view->showNotice(notice);
        }
    }
    void showMessage(const QString& message) override { _view->showMessage(message); }

private:
    std::shared_ptr<DeliveryView> _view;
};

/// The projects that a package left out, each as its tile names it and cut to a name's length, set
/// apart from the sentence: a name that came in unchecked may run to megabytes.
QString leftOutNames(const AppLocalizations& l10n, const QStringList& names) {
    QStringList shown;
    shown.reserve(names.size());
    for (const QString& name : names) {
        shown.append(isolated(shownProjectName(l10n, name)));
    }
    return shown.join(l10n.listSeparator());
}

} // namespace

QCoro::Task<std::optional<QString>>
exportRecoveryPackage(Ui ui, RecoveryExport recoveryExport,
                      ManagedCloudBackupStateService::States states, QPointer<QWidget> sheet,
                      std::function<void(bool exporting)> setExporting) {
    using Outcome = RecoveryPackageDelivery::Outcome;
    const AppLocalizations& l10n = ui.l10n();
    if (!recoveryExport.hasIdentity()) {
        ui.snackBars.show(l10n.backupRecoveryNoIdentity());
        co_return std::nullopt;
    }
    setExporting(true);
    const RecoveryPackageDelivery ended = co_await recoveryExport.deliver(
        std::move(states), std::make_shared<QuietCancelView>(deliveryViewFor(ui, sheet)));
    switch (ended.outcome) {
    case Outcome::saved:
        co_return ended.leftOut.isEmpty() ? l10n.backupRecoverySaved(ended.savedName)
                                          : l10n.backupRecoverySavedLeavingOut(
                                                ended.savedName, leftOutNames(l10n, ended.leftOut));
    case Outcome::sentToApp:
        co_return ended.leftOut.isEmpty()
            ? l10n.backupRecoverySentToApp()
            : l10n.backupRecoverySentToAppLeavingOut(leftOutNames(l10n, ended.leftOut));
    case Outcome::noIdentity:
        setExporting(false);
        ui.snackBars.show(l10n.backupRecoveryNoIdentity());
        co_return std::nullopt;
    case Outcome::viewClosed:
        co_return std::nullopt;
    case Outcome::failed:
    case Outcome::notDelivered:
    case Outcome::dismissed:
        break;
    }
    if (sheet) {
        setExporting(false);
        if (ended.outcome == Outcome::notDelivered) {
            ui.snackBars.clear();
        }
        if (ended.outcome != Outcome::dismissed) {
            ui.snackBars.show(l10n.backupRecoveryFailed());
        }
    }
    co_return std::nullopt;
}

} // namespace orvel
