#pragma once

#include "platform/folders/app_folders.h"
#include "services/file_delivery/delivery_view.h"
#include "utils/timestamp.h"
#include "utils/turn_queue.h"

#include <QObject>

#include <memory>

namespace orvel {

class DesktopShell;
class ExportedFileRegistry;
class FileDialogs;

enum class ShareSheetStatus { success, dismissed, unavailable };

/// The outcome of one delivery. With nothing set, it is a failure.
struct FileShareResult {
    std::optional<QString> savedPath{};
    /// `dismissed` when the user cancelled.
    std::optional<ShareSheetStatus> status{};
    bool hadError = false;

    [[nodiscard]] bool failed() const { return hadError || (!savedPath && !status); }

    bool operator==(const FileShareResult&) const = default;
};

struct DeviceSaveOutcome {
    QString savedPath;
};

enum class TextShareResult { shared, copied, skipped };

struct DeliveryOptions {
    /// The name to deliver under; by default the file's own.
    QString fileName{};
    /// False for a caller that confirms the save itself.
    bool confirmPlainSave = true;
    /// Whether a copy in Downloads replaces a file of its name, instead of taking a new name.
    bool overwriteSameName = false;
};

/// The one step through which produced files leave the application. A desktop has no share sheet,
/// so sending to another application is a copy in Downloads, shown in the file manager. Every copy
/// is recorded for the emergency delete; the produced file stays the caller's.
class FileDelivery : public QObject {
public:
    FileDelivery(FileDialogs& dialogs, DesktopShell& desktop, ExportedFileRegistry& registry,
                 AppFolders folders);

    /// Asks where the file should go, delivers it and tells the user. Throws `FileError` when the
    /// copy in Downloads cannot be written.
    [[nodiscard]] QCoro::Task<FileShareResult>
    shareOrSaveFile(std::shared_ptr<DeliveryView> view, QString path, DeliveryOptions options = {});

    TextShareResult shareTextOrCopy(DeliveryView& view, const QString& text,
                                    const QString& copiedMessage);
    /// The same for a secret, which the clipboard is told is one.
    TextShareResult shareSecretOrCopy(DeliveryView& view, const QString& text,
                                      const QString& copiedMessage);

    /// Saves through the save dialog. None when that is cancelled or there is no source file.
    [[nodiscard]] QCoro::Task<std::optional<DeviceSaveOutcome>>
    saveFileToDeviceLocationOutcome(QString source, QString requestedName = {});
    [[nodiscard]] QCoro::Task<FileShareResult>
    copyToDesktopDownloads(QString source, QString folder, QString fileName, bool overwrite);
    /// Records the target for the emergency delete, then copies, replacing what is there. Gives
    /// the target back; when the copy fails, forgets the target again unless it was recorded
    /// before, and throws `FileError`.
    [[nodiscard]] QCoro::Task<QString> copyAndRecordExportedFile(QString source, QString target);

    /// Deletes the working files that copies cut short by a kill or a crash left beside the
    /// recorded exports: those that nothing wrote since `runStart`, the moment this run began, as
    /// a copy of this run may be at work already. Never fails.
    [[nodiscard]] QCoro::Task<> sweepCutShortCopies(Timestamp runStart);

private:
    QCoro::Task<FileShareResult> saveChosenExport(QString path, QString fileName);
    TextShareResult copyText(DeliveryView& view, const QString& text, const QString& copiedMessage,
                             void (DesktopShell::*copy)(const QString&));

    FileDialogs& _dialogs;
    DesktopShell& _desktop;
    ExportedFileRegistry& _registry;
    AppFolders _folders;
    TurnQueue _downloadCopies;
    TurnQueue _copies;
};

} // namespace orvel
