#include "services/file_delivery/file_delivery.h"

#include "platform/desktop/desktop_shell.h"
#include "platform/desktop/file_dialogs.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/file_delivery/export_names.h"
#include "services/security/exported_file_registry.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcDelivery, "orvel.delivery")

void announce(DeliveryView& view, const FileShareResult& result, bool confirmSave) {
    if (!view.isShown()) {
        return;
    }
    if (result.failed()) {
        view.showNotice(DeliveryNotice::failed);
    } else if (result.status == ShareSheetStatus::dismissed) {
        view.showNotice(DeliveryNotice::cancelled);
    } else if (confirmSave) {
        view.showNotice(DeliveryNotice::saved);
    }
}

/// How a copy through a working file ended.
struct CopyOutcome {
    /// Whether the copy took the target's place, also when making that durable failed.
    bool placed = false;
    std::exception_ptr failure;
};

/// Makes `working` a new, empty file, readable by others only as far as `source` is: a recovery
/// package, which holds the identity's seeds, stays its owner's alone wherever it is saved. Its
/// rights are set before a byte goes in, since a reader who opened it while it was open to them
/// would keep it. The owner keeps what the folder gives, so that the copy can be replaced and
/// deleted.
void createClosedAsSource(const QString& source, QFile& working) {
    constexpr QFile::Permissions ownRights =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    ensureFolder(QFileInfo(working.fileName()).absolutePath());
    // New only: a link put in its place since the test of the name is not followed.
    if (!working.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFile::permissions(source) | ownRights)) {
        throw FileError(working.fileName(), working.errorString());
    }
}

/// Fills the file that `createClosedAsSource` made through the handle it opened: opened again by
/// its name, the file could be a link, or one that someone else put in its place and holds open.
void copyInto(const QString& source, QFile& working) {
    qint64 copied = 0;
    readFileInChunks(source, [&working, &copied](QByteArrayView chunk) {
        if (working.write(chunk.data(), chunk.size()) != chunk.size()) {
            throw FileError(working.fileName(), working.errorString());
        }
        copied += chunk.size();
    });
    // A full disk can end a write early without any error, and the copy would keep the stump.
    if (!working.flush() || working.size() != copied) {
        throw FileError(working.fileName(), working.errorString());
    }
    working.close();
    if (working.error() != QFileDevice::NoError) {
        throw FileError(working.fileName(), working.errorString());
    }
}

/// Copies under a working name that the emergency delete knows, which a kill may leave, then puts
/// the whole copy in the place of whatever was at `target`.
CopyOutcome copyThroughWorkingFile(const QString& source, const QString& target) {
    const QString working = exportWorkingPath(target);
    // Whatever holds the working name is not this copy's: writing would go through a link, and
    // failing would delete what is there.
    if (isPathTaken(working)) {
        return {.failure = std::make_exception_ptr(
                    FileError(working, u"Something else holds the working name"_s))};
    }
    QFile file(working);
    try {
        createClosedAsSource(source, file);
    } catch (const std::exception&) {
        return {.failure = std::current_exception()};
    }
    bool written = false;
    try {
        copyInto(source, file);
        written = true;
        moveFileDurably(working, target);
        return {};
    } catch (const std::exception&) {
        // Once renamed, the working file is the target.
        const bool placed = written && !QFileInfo::exists(working);
        file.close();
        deleteFileQuietly(working);
        return {.placed = placed, .failure = std::current_exception()};
    }
}

} // namespace

FileDelivery::FileDelivery(FileDialogs& dialogs, DesktopShell& desktop,
                           ExportedFileRegistry& registry, AppFolders folders)
    : _dialogs(dialogs), _desktop(desktop), _registry(registry), _folders(std::move(folders)) {}

QCoro::Task<FileShareResult> FileDelivery::shareOrSaveFile(std::shared_ptr<DeliveryView> view,
                                                           QString path, DeliveryOptions options) {
    if (!QFileInfo(path).isFile() || !view->isShown()) {
        co_return FileShareResult();
    }
    const QString fileName = effectiveExportFileName(path, options.fileName);
    const auto destination = co_await guarded(this, view->pickDestination());
    if (!view->isShown()) {
        co_return FileShareResult();
    }

    FileShareResult result{.status = ShareSheetStatus::dismissed};
    bool confirmSave = options.confirmPlainSave;
    if (destination == ExportDestination::saveToDevice) {
        result = co_await saveChosenExport(path, fileName);
        confirmSave = confirmSave && !path.endsWith(".html"_L1, Qt::CaseInsensitive);
    } else if (destination == ExportDestination::sendToApp) {
        const auto folder = _folders.downloadsDirectory().value_or(_folders.documentsDirectory());
        result = co_await copyToDesktopDownloads(path, folder, fileName, options.overwriteSameName);
    }
    announce(*view, result, confirmSave);
    co_return result;
}

TextShareResult FileDelivery::shareTextOrCopy(DeliveryView& view, const QString& text,
                                              const QString& copiedMessage) {
    return copyText(view, text, copiedMessage, &DesktopShell::copyToClipboard);
}

TextShareResult FileDelivery::shareSecretOrCopy(DeliveryView& view, const QString& text,
                                                const QString& copiedMessage) {
    return copyText(view, text, copiedMessage, &DesktopShell::copySecretToClipboard);
}

TextShareResult FileDelivery::copyText(DeliveryView& view, const QString& text,
                                       const QString& copiedMessage,
                                       void (DesktopShell::*copy)(const QString&)) {
    if (text.isEmpty()) {
        return TextShareResult::skipped;
    }
    (_desktop.*copy)(text);
    if (view.isShown()) {
        view.showMessage(copiedMessage);
    }
    return TextShareResult::copied;
}

QCoro::Task<std::optional<DeviceSaveOutcome>>
FileDelivery::saveFileToDeviceLocationOutcome(QString source, QString requestedName) {
    if (!QFileInfo(source).isFile()) {
        co_return std::nullopt;
    }
    const auto target = co_await guarded(
        this, _dialogs.pickSaveTarget(effectiveExportFileName(source, requestedName)));
    if (!target) {
        co_return std::nullopt;
    }
    co_await copyAndRecordExportedFile(source, *target);
    _desktop.reveal(*target);
    co_return DeviceSaveOutcome{*target};
}

QCoro::Task<FileShareResult> FileDelivery::copyToDesktopDownloads(QString source, QString folder,
                                                                  QString fileName,
                                                                  bool overwrite) {
    const auto chooseTarget = [folder, overwrite,
                               name = effectiveExportFileName(source, fileName)] {
        ensureFolder(folder);
        return overwrite ? QDir::cleanPath(folder + u'/' + name) : uniqueExportPath(folder, name);
    };
    // Two copies at once would choose the same free name.
    const auto turn = co_await guarded(this, _downloadCopies.next());
    try {
        const QString target = co_await guarded(this, offThread(chooseTarget));
        co_await copyAndRecordExportedFile(source, target);
        _desktop.reveal(target);
        co_return FileShareResult{.savedPath = target};
    } catch (const NoFreeNameException& error) {
        qCWarning(lcDelivery) << error.what();
        co_return FileShareResult{.hadError = true};
    }
}

QCoro::Task<QString> FileDelivery::copyAndRecordExportedFile(QString source, QString target) {
    // Two copies to one target would write one working file.
    const auto turn = co_await guarded(this, _copies.next());
    // Recorded before it is written: a copy that a kill left unrecorded would outlive an emergency
    // delete, while a recorded path that was never written is simply passed over.
    std::optional<RecordedExport> recorded =
        co_await guarded(this, _registry.recordWritten(target));
    const CopyOutcome copy = co_await guarded(this, offThreadInBackground([source, target] {
                                                  return copyThroughWorkingFile(source, target);
                                              }));
    if (copy.failure) {
        // What is at the target then is what was there before, which may be a file that the user
        // chose to replace: no emergency delete may take that.
        if (recorded && !copy.placed) {
            co_await guarded(this, _registry.forget(std::move(*recorded)));
        }
        std::rethrow_exception(copy.failure);
    }
    co_return target;
}

QCoro::Task<> FileDelivery::sweepCutShortCopies(Timestamp runStart) {
    const QStringList exported = co_await guarded(this, _registry.load());
    try {
        co_await guarded(this, offThread([exported, runStart] {
                             for (const QString& path : exported) {
                                 const QFileInfo working(exportWorkingPath(path));
                                 if (working.isFile() && !working.isSymLink() &&
                                     !isChangedSince(working, runStart)) {
                                     deleteFileQuietly(working.absoluteFilePath());
                                 }
                             }
                         }));
    } catch (const std::exception& error) {
        qCDebug(lcDelivery) << "The sweep of cut-short copies ended early:" << error.what();
    }
}

QCoro::Task<FileShareResult> FileDelivery::saveChosenExport(QString path, QString fileName) {
    try {
        if (const auto saved = co_await saveFileToDeviceLocationOutcome(path, fileName)) {
            co_return FileShareResult{.savedPath = saved->savedPath};
        }
        co_return FileShareResult{.status = ShareSheetStatus::dismissed};
    } catch (const std::exception& error) {
        qCWarning(lcDelivery) << "Could not save an export:" << error.what();
        co_return FileShareResult{.hadError = true};
    }
}

} // namespace orvel
