/*
 * Turns picked files into stored JPEG pictures, one after another: each is read off the calling
 * thread, perhaps cropped, re-encoded and written under a fresh id. The journal shared by these
 * steps learns a path before its file exists and drops it again when the bytes prove to be no
 * picture. Unusable files are skipped, while a failed write ends the whole import with its
 * exception.
 */
#include "services/images/image_attachment_service.h"

#include "platform/desktop/file_dialogs.h"
#include "services/images/image_codec.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/typed_name.h"
#include "utils/uuid.h"

#include <QDir>
#include <QFileInfo>

namespace orvel {

namespace {

// A crop that throws falls back to the whole picture; an empty answer is passed on as it is.
QCoro::Task<std::optional<QByteArray>> croppedOrWhole(ImageAttachmentService::Cropper crop,
                                                      QByteArray bytes) {
    try {
        co_return co_await crop(bytes);
    } catch (const std::exception&) {
        co_return bytes;
    }
}

std::optional<ImageAsset> store(const QByteArray& bytes, const QString& label, const QString& id,
                                const QString& path) {
    // Only undecodable bytes become an empty answer. A write error passes through, so that a full
    // disk is not taken for a bad picture.
    try {
        const SanitizedImage image = sanitizeImage(bytes);
        writeFileDurably(path, image.jpeg);
        return ImageAsset{id, path, label, image.width, image.height, image.jpeg.size()};
    } catch (const ImageFormatException&) {
        return std::nullopt;
    }
}

} // namespace

ImageAttachmentService::ImageAttachmentService(FileDialogs& dialogs, AppFolders folders,
                                               PreferenceStore& preferences)
    : _dialogs(dialogs),
      _folders(std::move(folders)),
      _unsentImages(WorkJournal(preferences, unsentImageJournalKey), [this] { return folder(); }) {}

QCoro::Task<QList<ImageAsset>>
ImageAttachmentService::pickAndImport(Cropper crop, std::function<void()> onNotOnDevice,
                                      std::function<void()> onUnusable) {
    const PickedFiles picked = co_await guarded(
        this, _dialogs.pickFilesSafely({.type = PickFileType::image, .allowMultiple = true}));
    QList<ImageAsset> assets;
    if (picked.notOnDevice) {
        onNotOnDevice();
        co_return assets;
    }
    bool isAnyUnusable = false;
    for (const QString& path : picked.paths) {
        auto bytes = co_await guarded(
            this, offThread([path] { return tryReadFile(path, maxImageFileBytes); }));
        if (!bytes) {
            isAnyUnusable = true;
            continue;
        }
        // With two or more files the cropper is never called, and each is stored whole.
        if (picked.paths.size() == 1) {
            bytes = co_await guarded(this, croppedOrWhole(crop, *bytes));
        }
        // A crop that was called off leaves the picture out, as the user asked.
        if (!bytes) {
            continue;
        }
        // Only the last suffix goes: "psalm.1.png" gives "psalm.1" to `typedName`.
        const QString label = typedName(QFileInfo(path).completeBaseName());
        // If this throws, the pictures already stored are not returned, but their notes remain for
        // a later run's sweep.
        const auto asset = co_await guarded(this, sanitizeAndStore(*bytes, label));
        if (asset) {
            assets.append(*asset);
        }
        isAnyUnusable = isAnyUnusable || !asset;
    }
    if (isAnyUnusable && onUnusable) {
        onUnusable();
    }
    co_return assets;
}

QCoro::Task<std::optional<ImageAsset>> ImageAttachmentService::sanitizeAndStore(QByteArray bytes,
                                                                                QString label) {
    const QString id = newUuid();
    const QString path = QDir(folder()).filePath(id + u".jpg"_s);
    // Must finish before the write starts, or a run ending in between could leave a file without a
    // note.
    co_await guarded(this, _unsentImages.note(path));
    auto asset = co_await guarded(
        this, offThread([bytes, label, id, path] { return store(bytes, label, id, path); }));
    // Not reached when the write throws: the note then stays, since part of a file may exist.
    if (!asset) {
        _unsentImages.forget(path);
    }
    co_return asset;
}

QString ImageAttachmentService::folder() const {
    return QDir(_folders.orvelApplicationSupportDirectory()).filePath(u"comment_images"_s);
}

} // namespace orvel
