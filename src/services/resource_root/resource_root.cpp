/*
 * Works out which folder is the resource root from the stored choice, and checks or prepares that
 * folder on disk. Stored text passes through `configuredResourceRootPath` first, then `rootInside`
 * appends the fixed folder name, and the internal folder stands in only when no usable choice is
 * left. Nothing is kept between calls, so a changed preference counts from the next call. The disk
 * helpers turn a `FileError` into false or ignore it.
 */
#include "services/resource_root/resource_root.h"

#include "platform/folders/app_folders.h"
#include "platform/preferences/preference_exception.h"
#include "platform/preferences/preference_store.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QDir>

namespace orvel {
namespace {

QString rootInside(const QString& parent) {
    return QDir(parent).filePath(u"orvel_resources"_s);
}

} // namespace

std::optional<QString> configuredResourceRootPath(const QString& text) {
    // Tested on the raw text, since `cleanPath` would resolve "/card/../data" to "/data" and hide
    // the step up. A plain name holding two dots, such as "/my..files", is refused as well.
    if (text.contains(QChar::Null) || text.contains(u"..")) {
        return std::nullopt;
    }
    const QString path = QDir::cleanPath(trim(text));
    // A colon belongs to a drive only. Qt takes a leading one for an absolute resource path.
    const bool hasStrayColon = path.startsWith(u':') || path.section(u'/', 1).contains(u':');
    // "/card /" would be stored as "/card ", which reads back as another folder.
    const bool readsBackOtherwise = trim(path) != path;
    return QDir::isAbsolutePath(path) && !hasStrayColon && !readsBackOtherwise ? std::optional(path)
                                                                               : std::nullopt;
}

std::optional<QString> configuredResourceRootParent(const PreferenceStore& preferences) {
    try {
        // An absent choice becomes empty text, which is not absolute and so ends as none.
        return configuredResourceRootPath(
            preferences.getString(resourceRootPathKey.toString()).value_or(QString()));
    } catch (const PreferenceException&) {
        // A stored path that cannot be read counts as none.
        return std::nullopt;
    }
}

std::optional<QString> configuredResourceRoot(const PreferenceStore& preferences) {
    const auto parent = configuredResourceRootParent(preferences);
    return parent ? std::optional(rootInside(*parent)) : std::nullopt;
}

bool canBeAResourceRoot(const QString& path, const QString& internalRoot) {
    if (path.isEmpty()) {
        return false;
    }
    // Takes the path apart and builds it again: "/card/orvel_resources" gives "/card" and then the
    // same text, so it passes. "/card//orvel_resources" fails, as the comparison is by exact text.
    const auto parent = configuredResourceRootPath(QFileInfo(path).path());
    return path == internalRoot || (parent && rootInside(*parent) == path);
}

QString orvelResourceRootDirectory(const PreferenceStore& preferences, const AppFolders& folders) {
    const auto root = configuredResourceRoot(preferences);
    return root ? *root : folders.orvelApplicationSupportDirectory();
}

void ensureResourceRootNomedia(const QString& root) {
    const QString marker = QDir(root).filePath(u".nomedia"_s);
    if (!QFileInfo(root).isDir() || QFileInfo::exists(marker)) {
        return;
    }
    try {
        writeFileDurably(marker, QByteArrayView());
    } catch (const FileError&) {
        // A root without the marker is still a valid root.
    }
}

namespace {

// `parent` is the chosen folder; without one, the folder that holds `root` must exist instead.
// False also when the folder cannot be made, whereas a missing marker does not count.
bool makeRootForWrite(const QString& root, const std::optional<QString>& parent) {
    // Making the root would put it on whatever now stands where the card was, or make a new
    // profile where the one that went away stood.
    if (!QFileInfo(parent.value_or(QFileInfo(root).absolutePath())).isDir()) {
        return false;
    }
    try {
        ensureFolder(root);
    } catch (const FileError&) {
        return false;
    }
    ensureResourceRootNomedia(root);
    return true;
}

} // namespace

QCoro::Task<bool> ensureResourceRootForWrite(const QString& root,
                                             const PreferenceStore& preferences) {
    // The lambda holds its own copies of both paths, so the worker never touches the preference
    // store.
    return offThreadInBackground([root, parent = configuredResourceRootParent(preferences)] {
        return makeRootForWrite(root, parent);
    });
}

bool probeResourceStorageParentWritable(const QString& parent, const Clock& clock) {
    const auto folder = configuredResourceRootPath(parent);
    if (!folder || !QFileInfo(*folder).isDir()) {
        return false;
    }
    // The time in the name keeps probes made at different moments apart.
    const QString probe = rootInside(*folder) + u"/.write_probe_"_s +
                          QString::number(clock.now().microsecondsSinceEpoch());
    try {
        writeFileDurably(probe, QByteArrayView());
    } catch (const FileError&) {
        return false;
    }
    // A probe that was written but cannot be deleted also answers false.
    return QFile::remove(probe);
}

bool folderIsReachable(const QString& path) {
    if (!QFileInfo(path).isDir()) {
        return false;
    }
    try {
        // A folder can exist and still refuse to be read, which only listing it shows.
        std::ignore = listFolder(path);
        return true;
    } catch (const FileError&) {
        return false;
    }
}

bool resourceRootIsReachable(const QString& root) {
    const auto folder = configuredResourceRootPath(root);
    return folder && folderIsReachable(*folder);
}

} // namespace orvel
