#pragma once

#include "utils/files.h"
#include "utils/json_fwd.h"
#include "utils/task.h"

#include <QString>

#include <optional>

// Installed bundles are plain folders: content_bundles/PUBLISHER/LANGUAGE/BOOK under the resource
// root, each with "manifest.json" at its top. A bundle is replaced by writing the new folder beside
// it and swapping the two by renames, so that a crash leaves the old folder, the new one, or the
// old one under its parking name, which the next import of that bundle puts right.

namespace orvel {

class AppFolders;
class PreferenceStore;
class ResourceStorageState;

/// PUBLISHER-LANGUAGE-BOOK with the publisher lower-cased: the key under which the installed
/// ledger records the bundle of that folder.
[[nodiscard]] QString contentBundleCatalogId(const QString& publisher, const QString& languageCode,
                                             qint64 bookNumber);

/// The manifest's keys that decide where a bundle goes and how it is recorded.
struct ContentBundleManifestKeys {
    /// Trimmed and lower-cased.
    QString publisher;
    /// Trimmed.
    QString languageCode;
    qint64 bookNumber = 0;
    QString version;
    bool appOnly = false;

    [[nodiscard]] QString catalogId() const {
        return contentBundleCatalogId(publisher, languageCode, bookNumber);
    }
};

inline constexpr QStringView defaultContentBundleVersion = u"1.0.0";
/// Far beyond any real manifest, which is held in memory. What reads installed bundles takes every
/// manifest that an install took.
inline constexpr qint64 maxContentBundleManifestBytes = 4 * 1024 * 1024;

/// Throws `JsonError` when the manifest is no object, its publisher, language code or version is
/// not text, or its book number is none.
[[nodiscard]] ContentBundleManifestKeys readContentBundleManifestKeys(const Json& manifest);
/// An integer, or a text holding one, from `lowestBundleBookNumber` to `highestBundleBookNumber`; 0
/// when missing or when the value holds no number at all. Throws `JsonError` for any other number,
/// which would put the bundle in a folder of no book.
[[nodiscard]] qint64 parseContentBundleBookNumber(const Json& value);
/// Whether the manifest keeps its content inside the application.
[[nodiscard]] bool manifestMarksAppOnly(const Json& manifest);

/// Empty, ".", "..", or holding "/", "\" or ":". Nothing is trimmed first.
[[nodiscard]] bool isUnsafeContentBundleSegment(QStringView segment);

/// The bundle's folder, named by the trimmed publisher, lower-cased, and the trimmed language
/// code; none when a segment is unsafe, the book number names no book, or the folder would leave
/// the tree.
[[nodiscard]] std::optional<QString> resolvedContentBundleDirectory(const QString& root,
                                                                    const QString& publisher,
                                                                    const QString& languageCode,
                                                                    qint64 bookNumber);

/// A folder of content that would be reached through a link, which may lead out of the resource
/// root.
class ContentFolderLinkError : public FileError {
public:
    explicit ContentFolderLinkError(const QString& link);
};

/// Throws `ContentFolderLinkError` when anything on the way from the resource root down to
/// `folder`, the folder itself included, is a link: what is written, moved or deleted there must
/// stay inside the root. Blocks.
void requireNoLinkInContentFolder(const QString& root, const QString& folder);

/// Throws a `FileError` that reads as a full disk when the volume of `root` is known to have less
/// room than `bytes`. Blocks.
void requireRoomForContent(const QString& root, qint64 bytes);

/// Deletes the folders above a bundle folder that hold nothing, up to the content root. Throws
/// `FileError` when an empty one cannot be deleted. Blocks.
void deleteEmptyBundleParents(const QString& bundleFolder);

/// Where the new content of `folder` is written first.
[[nodiscard]] QString bundleExtractStagingDirectory(const QString& folder);
/// Where the old content of `folder` waits while the new one moves in.
[[nodiscard]] QString bundleParkingDirectory(const QString& folder);
/// Where a bundle that is being deleted goes first, so that no half of it is ever at its place.
[[nodiscard]] QString bundleRemovalDirectory(const QString& folder);
/// Whether a book folder's name is that of a folder above, which holds no bundle of its own.
[[nodiscard]] bool isBundleLeftoverName(QStringView name);

/// Moves the bundle in `target` out of its place in one rename, then deletes it. Throws `FileError`
/// when it cannot be moved, and then the bundle is whole; what a failed or interrupted deletion
/// leaves after the move goes with the next settling. Blocks.
void deleteBundleFolder(const QString& target);

/// Puts right what an interrupted replacement of `target` left, and says whether anything changed.
/// Blocks: a leftover folder may be large.
[[nodiscard]] bool clearBundleExtractLeftovers(const QString& target);
/// The same, raising the disk generation when something changed.
void removeBundleExtractStagingIfPresent(const QString& target, ResourceStorageState& state);

/// Deletes what an install into `target` wrote to `staging` before it failed; a bundle that was not
/// there before leaves no empty folders either. Never throws, so that the failure that ended the
/// install is the one reported. Blocks.
void discardBundleExtractStaging(const QString& target, const QString& staging);

/// Puts right what an interrupted replacement of `target` left and makes its staging folder afresh,
/// on a worker. Throws `FileError`. When `state` is gone by the time the worker is done, this
/// throws `Cancelled`.
[[nodiscard]] QCoro::Task<QString> prepareBundleExtractStaging(QString target,
                                                               ResourceStorageState& state);

/// Swaps a finished staging folder into the target's place. Throws `FileError`, and then the old
/// folder is back at the target. Raises the disk generation however it ends, unless `state` is gone
/// by then: the swap still runs to its end on the worker, and this throws `Cancelled`.
[[nodiscard]] QCoro::Task<> commitBundleExtractStaging(QString target, QString staging,
                                                       ResourceStorageState& state);

/// Puts right what every replacement or deletion that a crash cut short left below the root's
/// content folder: a staging folder goes, a parked one goes back in place or goes when the new one
/// is there, a bundle moved out for deletion goes. So an install or a deletion is applied whole or
/// not at all across a crash. Links are not followed. Blocks, and
/// says whether anything changed.
[[nodiscard]] bool settleInterruptedBundleReplacements(const QString& root);

/// The same for the current resource root, on a worker, raising the disk generation when
/// something changed. Throws `FolderException` when the root cannot be found.
[[nodiscard]] QCoro::Task<> settleInterruptedBundleInstalls(const PreferenceStore& preferences,
                                                            const AppFolders& folders,
                                                            ResourceStorageState& state);

/// Renames a folder, replacing nothing. Throws `FileError`.
void renameFolder(const QString& from, const QString& to);

} // namespace orvel
