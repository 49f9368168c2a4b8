#include "services/content/install/content_bundle_layout.h"

#include "models/content/catalog_entry.h"
#include "models/passages/usage_restriction.h"
#include "platform/disk/disk_sync.h"
#include "services/resource_root/resource_contents.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_storage_state.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>

namespace orvel {

QString contentBundleCatalogId(const QString& publisher, const QString& languageCode,
                               qint64 bookNumber) {
    return u"%1-%2-%3"_s.arg(publisher.toLower(), languageCode, QString::number(bookNumber));
}

ContentBundleManifestKeys readContentBundleManifestKeys(const Json& manifest) {
    const JsonReader reader(manifest);
    // Trimmed as the listing reads them, so that the record listed names the folder it came from.
    return {.publisher = trim(reader.get<QString>("publisher")).toLower(),
            .languageCode = trim(reader.get<QString>("languageCode")),
            .bookNumber = parseContentBundleBookNumber(reader.raw("bookNumber")),
            .version = reader.get<QString>("version", defaultContentBundleVersion.toString()),
            .appOnly = manifestMarksAppOnly(manifest)};
}

qint64 parseContentBundleBookNumber(const Json& value) {
    if (value.is_null()) {
        return 0;
    }
    const auto number = readOutsideInteger(value, {.lowest = lowestBundleBookNumber,
                                                   .highest = highestBundleBookNumber,
                                                   .truncatesFractions = false});
    if (number) {
        return *number;
    }
    // A value that holds no number at all gives 0, as the layout has it; a number that is no book
    // would put the bundle where no reader looks for it.
    const bool holdsNumber =
        value.is_number() ||
        (value.is_string() && parseDouble(QString::fromStdString(value.get<std::string>())));
    if (holdsNumber) {
        throw JsonError("The bundle's book number is no book: " + value.dump());
    }
    return 0;
}

bool manifestMarksAppOnly(const Json& manifest) {
    const auto restriction = JsonReader::orEmpty(manifest).tryGet<QString>("usageRestriction");
    return restriction && isAppOnlyUsage(*restriction);
}

bool isUnsafeContentBundleSegment(QStringView segment) {
    return isUnsafeBundleFolderName(segment);
}

std::optional<QString> resolvedContentBundleDirectory(const QString& root, const QString& publisher,
                                                      const QString& languageCode,
                                                      qint64 bookNumber) {
    if (bookNumber < lowestBundleBookNumber || bookNumber > highestBundleBookNumber) {
        return std::nullopt;
    }
    // Trimmed as the listing reads a manifest, so that a catalogue entry, a manifest and the
    // record listed from it all name one folder.
    const QString publisherFolder = trim(publisher).toLower();
    const QString languageFolder = trim(languageCode);
    const QString book = QString::number(bookNumber);
    if (isUnsafeContentBundleSegment(publisherFolder) ||
        isUnsafeContentBundleSegment(languageFolder) || isUnsafeContentBundleSegment(book)) {
        return std::nullopt;
    }
    const QString contentRoot = QDir::cleanPath(root + u'/' + contentBundlesFolder.toString());
    const QString folder =
        QDir::cleanPath(u"%1/%2/%3/%4"_s.arg(contentRoot, publisherFolder, languageFolder, book));
    return folder.startsWith(contentRoot + u'/') ? std::optional(folder) : std::nullopt;
}

ContentFolderLinkError::ContentFolderLinkError(const QString& link)
    : FileError(link, u"A link in the content folder may lead out of it; nothing was changed"_s) {}

void requireNoLinkInContentFolder(const QString& root, const QString& folder) {
    if (const auto link = linkOnTheWay(root, folder)) {
        throw ContentFolderLinkError(*link);
    }
}

void requireRoomForContent(const QString& root, qint64 bytes) {
    if (const auto free = volumeFreeBytes(root); free && *free < bytes) {
        throw FileError(root, u"There is not enough space on the disk for %1 bytes"_s.arg(bytes));
    }
}

void deleteEmptyBundleParents(const QString& bundleFolder) {
    QString folder = QFileInfo(bundleFolder).absolutePath();
    while (QDir::cleanPath(folder).section(u'/', -1) != contentBundlesFolder &&
           QFileInfo(folder).isDir() && !QFileInfo(folder).isSymbolicLink() &&
           listFolder(folder).isEmpty()) {
        // Another deletion below the same folder may take it first, or still be emptying a bundle
        // of its own there, which then takes the folder as it leaves.
        if (!QDir(folder).rmdir(folder) && QFileInfo::exists(folder) &&
            listFolder(folder).isEmpty()) {
            throw FileError(folder, u"The empty folder could not be deleted"_s);
        }
        if (QFileInfo::exists(folder)) {
            return;
        }
        folder = QFileInfo(folder).absolutePath();
    }
}

QString bundleExtractStagingDirectory(const QString& folder) {
    return folder + u".orvel-extracting"_s;
}

QString bundleParkingDirectory(const QString& folder) {
    return folder + u".orvel-replacing"_s;
}

QString bundleRemovalDirectory(const QString& folder) {
    return folder + u".orvel-removing"_s;
}

namespace {

/// The bundle folder whose replacement or deletion left `path`, or none when it is no leftover.
std::optional<QString> leftoverTarget(const QString& path) {
    for (const QString& suffix : {bundleExtractStagingDirectory({}), bundleParkingDirectory({}),
                                  bundleRemovalDirectory({})}) {
        if (path.endsWith(suffix) && path.size() > suffix.size()) {
            return path.chopped(suffix.size());
        }
    }
    return std::nullopt;
}

} // namespace

bool isBundleLeftoverName(QStringView name) {
    return leftoverTarget(name.toString()).has_value();
}

void renameFolder(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(from.toStdU16String(), to.toStdU16String(), error);
    if (error) {
        throw FileError(from, QString::fromStdString(error.message()));
    }
}

bool clearBundleExtractLeftovers(const QString& target) {
    bool changed = false;
    if (const QString removal = bundleRemovalDirectory(target);
        QFileInfo::exists(removal) || QFileInfo(removal).isSymbolicLink()) {
        deleteTreeQuietly(removal);
        changed = true;
    }
    if (const QString staging = bundleExtractStagingDirectory(target); QFileInfo::exists(staging)) {
        deleteTreeQuietly(staging);
        changed = true;
    }
    if (const QString parked = bundleParkingDirectory(target);
        QFileInfo::exists(parked) || QFileInfo(parked).isSymbolicLink()) {
        // A link is never a parked bundle: put in place, it would lead the swap out of the tree.
        if (QFileInfo::exists(target) || QFileInfo(parked).isSymbolicLink()) {
            deleteTreeQuietly(parked);
        } else {
            renameFolder(parked, target);
        }
        changed = true;
    }
    return changed;
}

namespace {

/// A folder that cannot be listed holds nothing to settle.
QList<FolderEntry> entriesOf(const QString& folder) {
    try {
        return listFolderEntries(folder);
    } catch (const FileError&) {
        return {};
    }
}

/// The real folders directly inside, as the listing gives them; a link is never one.
QStringList childFolders(const QString& folder) {
    QStringList found;
    for (const FolderEntry& entry : entriesOf(folder)) {
        if (entry.kind == FolderEntry::Kind::folder) {
            found.append(entry.path);
        }
    }
    return found;
}

} // namespace

bool settleInterruptedBundleReplacements(const QString& root) {
    const QString contentRoot = QDir::cleanPath(root + u'/' + contentBundlesFolder.toString());
    if (linkOnTheWay(root, contentRoot)) {
        return false;
    }
    bool changed = false;
    for (const QString& publisher : childFolders(contentRoot)) {
        for (const QString& language : childFolders(publisher)) {
            QStringList targets;
            for (const FolderEntry& entry : entriesOf(language)) {
                if (const auto target = leftoverTarget(entry.path);
                    target && !targets.contains(*target)) {
                    targets.append(*target);
                }
            }
            for (const QString& target : targets) {
                try {
                    changed = clearBundleExtractLeftovers(target) || changed;
                    // A first install that never finished leaves no empty folders either.
                    if (!QFileInfo::exists(target)) {
                        deleteEmptyBundleParents(target);
                    }
                } catch (const FileError&) {
                    // Left for the next start or the next install of that bundle.
                }
            }
        }
    }
    return changed;
}

QCoro::Task<> settleInterruptedBundleInstalls(const PreferenceStore& preferences,
                                              const AppFolders& folders,
                                              ResourceStorageState& state) {
    const QString root = orvelResourceRootDirectory(preferences, folders);
    if (co_await guarded(&state,
                         offThread([root] { return settleInterruptedBundleReplacements(root); }))) {
        state.bumpContentBundlesDiskGeneration();
    }
}

void removeBundleExtractStagingIfPresent(const QString& target, ResourceStorageState& state) {
    if (clearBundleExtractLeftovers(target)) {
        state.bumpContentBundlesDiskGeneration();
    }
}

void discardBundleExtractStaging(const QString& target, const QString& staging) {
    deleteTreeQuietly(staging);
    if (QFileInfo::exists(target)) {
        return;
    }
    try {
        deleteEmptyBundleParents(target);
    } catch (const FileError&) {
        // An empty folder stays; it holds nothing.
    }
}

QCoro::Task<QString> prepareBundleExtractStaging(QString target, ResourceStorageState& state) {
    const QString staging = bundleExtractStagingDirectory(target);
    if (co_await guarded(&state, offThreadInBackground([target, staging] {
            const bool changed = clearBundleExtractLeftovers(target);
            deleteTreeQuietly(staging);
            ensureFolder(staging);
            return changed;
        }))) {
        state.bumpContentBundlesDiskGeneration();
    }
    co_return staging;
}

void deleteBundleFolder(const QString& target) {
    const QString removal = bundleRemovalDirectory(target);
    deleteTreeQuietly(removal);
    try {
        renameFolder(target, removal);
    } catch (const FileError&) {
        // Gone already: another deletion of the same bundle came first.
        if (QFileInfo::exists(target)) {
            throw;
        }
        return;
    }
    // Gone from its place on the disk before a file of it goes: a crash then leaves no half of it
    // where a bundle is looked for.
    syncFolder(QFileInfo(target).absolutePath());
    deleteTreeQuietly(removal);
}

namespace {

/// The swap itself. Runs on a worker.
void swapStagingIntoPlace(const QString& target, const QString& staging) {
    const QString parked = bundleParkingDirectory(target);
    const bool hadTarget = QFileInfo::exists(target);
    if (hadTarget) {
        deleteTreeQuietly(parked);
        renameFolder(target, parked);
    }
    try {
        renameFolder(staging, target);
    } catch (const FileError&) {
        if (hadTarget && QFileInfo::exists(parked)) {
            deleteTreeQuietly(target);
            renameFolder(parked, target);
        }
        throw;
    }
    // The new name must be on the disk before the old content goes.
    syncFolder(QFileInfo(target).absolutePath());
    deleteTreeQuietly(parked);
}

} // namespace

QCoro::Task<> commitBundleExtractStaging(QString target, QString staging,
                                         ResourceStorageState& state) {
    std::exception_ptr failure;
    try {
        co_await guarded(&state, offThreadInBackground(
                                     [target, staging] { swapStagingIntoPlace(target, staging); }));
    } catch (const Cancelled&) {
        // The folders are as the swap left them, which a later import puts right.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    state.bumpContentBundlesDiskGeneration();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace orvel
