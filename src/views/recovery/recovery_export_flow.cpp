#include "views/recovery/recovery_export_flow.h"

#include "l10n/display_text.h"
#include "models/projects/project.h"
#include "scripture/reference_format.h"
#include "utils/text.h"
#include "views/file_delivery/sheet_delivery_view.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/trust/names_in_text.h"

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

/// A take named by its label, else its verses, after its project's name: each keeps its own
/// direction, as one may be written right to left and the other not. Its ranges are set apart too,
/// or a right-to-left sentence would turn "3:1–2" into "2–1:3".
QString unreadableTakeName(const AppLocalizations& l10n, const UnreadableTake& unreadable) {
    const TranslationRecording& take = unreadable.take;
    QString name = shownName(take.label.value_or(QString()));
    if (isBlank(name)) {
        name = formatIndexReferences(take.indexReference, l10n.localeName()).value_or(QString());
    }
    const QString project = shownProjectName(l10n, unreadable.projectName);
    return isBlank(name) ? project
                         : isolated(project) + u" · "_s + isolated(withReferencesIsolated(name));
}

/// What a package could not hold: the projects that it left out, each as its tile names it, and the
/// takes whose audio could not be read. Each is cut to a name's length and set apart from the
/// sentence: a name that came in unchecked may run to megabytes.
QString leftOutNames(const AppLocalizations& l10n, const RecoveryPackageDelivery& ended) {
    QStringList shown;
    shown.reserve(ended.leftOut.size() + ended.unreadableTakes.size());
    for (const QString& name : ended.leftOut) {
        shown.append(isolated(shownProjectName(l10n, name)));
    }
    for (const UnreadableTake& take : ended.unreadableTakes) {
        shown.append(isolated(unreadableTakeName(l10n, take)));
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
    const bool whole = ended.leftOut.isEmpty() && ended.unreadableTakes.isEmpty();
    switch (ended.outcome) {
    case Outcome::saved:
        co_return whole
            ? l10n.backupRecoverySaved(ended.savedName)
            : l10n.backupRecoverySavedLeavingOut(ended.savedName, leftOutNames(l10n, ended));
    case Outcome::sentToApp:
        co_return whole ? l10n.backupRecoverySentToApp()
                        : l10n.backupRecoverySentToAppLeavingOut(leftOutNames(l10n, ended));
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
