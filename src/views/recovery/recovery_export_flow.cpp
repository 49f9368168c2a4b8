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

/// A take by its label, else its verses. Its ranges are set apart, or a right-to-left sentence
/// would turn "3:1–2" into "2–1:3".
QString takeName(const AppLocalizations& l10n, const TranslationRecording& take) {
    const QString label = shownName(take.label.value_or(QString()));
    const QString name =
        isBlank(label)
            ? formatIndexReferences(take.indexReference, l10n.localeName()).value_or(QString())
            : label;
    return isBlank(name) ? QString() : withReferencesIsolated(name);
}

/// A key term's recording by the heading that its sheet gives it.
QString termFieldName(const AppLocalizations& l10n, UnreadableMedia::TermField field) {
    switch (field) {
    case UnreadableMedia::TermField::rendering:
        return l10n.projectKeyTermTranslationSection();
    case UnreadableMedia::TermField::remark:
        return l10n.projectKeyTermRemarkSection();
    case UnreadableMedia::TermField::other:
        break;
    }
    return {};
}

/// A file left out, named after its project's name and the take or key term it belongs to, by the
/// names that the screens give a voice comment, a picture without a label and a term's recordings.
/// Each part keeps its own direction, as one may be written right to left and the other not.
QString unreadableMediaName(const AppLocalizations& l10n, const UnreadableMedia& unreadable) {
    QStringList parts = {shownProjectName(l10n, unreadable.projectName)};
    if (unreadable.take) {
        parts.append(takeName(l10n, *unreadable.take));
    }
    switch (unreadable.kind) {
    case UnreadableMedia::Kind::take:
        break;
    case UnreadableMedia::Kind::voiceNote:
        parts.append(u"\U0001F3A4 "_s + l10n.voiceMessage());
        break;
    case UnreadableMedia::Kind::picture: {
        const QString label = shownName(unreadable.label);
        parts.append(isBlank(label) ? l10n.imageLabel() : label);
        break;
    }
    case UnreadableMedia::Kind::keyTermRecording:
        parts.append(shownName(unreadable.label));
        parts.append(termFieldName(l10n, unreadable.termField));
        break;
    }
    parts.removeIf([](const QString& part) { return isBlank(part); });
    if (parts.size() == 1) {
        return parts.front();
    }
    for (QString& part : parts) {
        part = isolated(part);
    }
    return parts.join(u" · "_s);
}

/// What a package could not hold: the projects that it left out, each as its tile names it, and the
/// takes, voice notes, pictures and term recordings whose files could not be read. Each is cut to a
/// name's length and set apart from the sentence: a name that came in unchecked may run to
/// megabytes.
QString leftOutNames(const AppLocalizations& l10n, const RecoveryPackageDelivery& ended) {
    QStringList shown;
    shown.reserve(ended.leftOut.size() + ended.unreadable.size());
    for (const QString& name : ended.leftOut) {
        shown.append(isolated(shownProjectName(l10n, name)));
    }
    for (const UnreadableMedia& media : ended.unreadable) {
        shown.append(isolated(unreadableMediaName(l10n, media)));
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
    const bool whole = ended.leftOut.isEmpty() && ended.unreadable.isEmpty();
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
