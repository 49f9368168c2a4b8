#include "l10n/app_localizations.h"
#include "models/assist/brief_file.h"
#include "models/content_text/html_text.h"
#include "models/formats/export_names.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/folders/app_folders.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "screens/brief/brief_reading.h"
#include "screens/brief/brief_view_screen.h"
#include "services/file_delivery/file_delivery.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/file_delivery/sheet_delivery_view.h"
#include "views/kit/overlays/snack_bar.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(briefTransfer, "orvel.brief.transfer")

/// Far above any brief; a larger file is not one.
constexpr qint64 briefFileLimitBytes = 1 << 20;

std::optional<QString> readBriefText(const QString& path) {
    try {
        return decodeUtf8(readFile(path, briefFileLimitBytes));
    } catch (const std::exception& error) {
        qCInfo(briefTransfer) << "A brief file could not be read:" << error.what();
        return std::nullopt;
    }
}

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
        const QString name =
            buildOrvelExportName({u"brief"_s}, u"json", app.clock.now(), project->name);
        const QString path = QDir(app.folders.orvelTempDirectory()).filePath(name);
        const QByteArray bytes = encodeBriefForExport(*brief).toUtf8();
        co_await offThread([path, bytes] { writeFileDurably(path, bytes); });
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
    const QString path = picked.paths.first();
    if (QFileInfo(path).suffix().toLower() != u"json") {
        app.ui.snackBars.show(l10n.briefImportInvalidMessage());
        co_return;
    }
    const std::optional<QString> text = co_await offThread([path] { return readBriefText(path); });
    if (!owner) {
        co_return;
    }
    const auto brief = text ? decodeImportedBrief(*text) : std::nullopt;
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
