#pragma once

#include "models/comments/image_asset.h"
#include "platform/folders/app_folders.h"
#include "services/images/unsent_image_journal.h"
#include "utils/task.h"

#include <QObject>

#include <functional>
#include <optional>

namespace orvel {

class FileDialogs;
class PreferenceStore;

/// Lets the user pick pictures, cleans them, and stores them as files. Recording them under a
/// passage or a comment is the caller's part; until then, the journal of unsent pictures names
/// each file, from before it is written, so that a kill leaves none that nothing names.
class ImageAttachmentService : public QObject {
public:
    /// Answers the bytes to use, or none to leave the picture out.
    using Cropper = std::function<QCoro::Task<std::optional<QByteArray>>(QByteArray)>;

    ImageAttachmentService(FileDialogs& dialogs, AppFolders folders, PreferenceStore& preferences);

    /// `crop` is offered when exactly one file was picked. Files that hold no picture, or that
    /// cannot be read, are skipped, and `onUnusable` then runs once. Throws `FileError` or
    /// `FolderException` when a picture cannot be written.
    [[nodiscard]] QCoro::Task<QList<ImageAsset>>
    pickAndImport(Cropper crop, std::function<void()> onNotOnDevice,
                  std::function<void()> onUnusable = {});
    /// None for bytes that are no usable picture.
    [[nodiscard]] QCoro::Task<std::optional<ImageAsset>> sanitizeAndStore(QByteArray bytes,
                                                                          QString label);
    /// Where the pictures are stored.
    [[nodiscard]] QString folder() const;
    [[nodiscard]] UnsentImageJournal& unsentImages() { return _unsentImages; }

private:
    FileDialogs& _dialogs;
    AppFolders _folders;
    UnsentImageJournal _unsentImages;
};

} // namespace orvel
