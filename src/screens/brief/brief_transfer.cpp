#include "l10n/app_localizations.h"
#include "models/assist/translation_brief.h"
#include "models/content_text/html_text.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/folders/app_folders.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "screens/brief/brief_reading.h"
#include "screens/brief/brief_view_screen.h"
#include "services/assist/brief_files.h"
#include "services/file_delivery/file_delivery.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/literals.h"
#include "views/file_delivery/sheet_delivery_view.h"
#include "views/kit/overlays/snack_bar.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(briefTransfer, "orvel.brief.transfer")

} // namespace

void copyBrief(const BriefContext& app, QObject* owner) {
    const auto brief = app.state.assist().activeBrief();
    if (!brief) {
        return;
    }
    const QString text =
        htmlToPlainText(briefReadAloudHtml(*brief, app.l10n()), {.forSpeech = false});
    app.fileDelivery.shareTextOrCopy(*deliveryViewFor(app.ui, owner), text,
                                     app.l10n().briefCopiedMessage());
}

QCoro::Task<> exportBrief(BriefContext app, QPointer<QObject> owner) {
    const auto brief = app.state.assist().activeBrief();
    const Project* project = app.state.projects().activeProject();
    if (!brief || !project || !owner) {
        co_return;
    }
    try {
        const QString path = co_await writeBriefFile(*brief, project->name, app.clock.now(),
                                                     app.folders.orvelTempDirectory());
        if (!owner) {
            co_return;
        }
        const FileShareResult result = co_await guarded(
            owner, app.fileDelivery.shareOrSaveFile(deliveryViewFor(app.ui, owner), path));
        if (result.failed()) {
            app.ui.snackBars.clear();
            app.ui.snackBars.show(app.l10n().exportFailed());
        }
    } catch (const std::exception& error) {
        qCWarning(briefTransfer) << "The brief could not be exported:" << error.what();
        if (owner) {
            app.ui.snackBars.show(app.l10n().exportFailed());
        }
    }
}

QCoro::Task<> importBrief(BriefContext app, QPointer<QObject> owner) {
    const PickedFiles picked =
        co_await app.fileDialogs.pickFilesSafely(pickExtensionFilter({u"json"_s}));
    if (!owner) {
        co_return;
    }
    const AppLocalizations& l10n = app.l10n();
    if (picked.notOnDevice) {
        app.ui.snackBars.show(l10n.importFileNotOnDevice());
        co_return;
    }
    if (picked.paths.isEmpty()) {
        co_return;
    }
    const std::optional<TranslationBrief> brief = co_await readBriefFile(picked.paths.first());
    if (!owner) {
        co_return;
    }
    if (!brief) {
        app.ui.snackBars.show(l10n.briefImportInvalidMessage());
    } else if (!brief->hasMinimalContent()) {
        app.ui.snackBars.show(l10n.briefImportBelowFloorMessage());
    } else {
        app.state.assist().finalizeBriefVersion(*brief, {}, l10n.briefImportReason());
        app.ui.snackBars.show(l10n.briefImportedMessage());
    }
}

} // namespace orvel
