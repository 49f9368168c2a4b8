/*
 * Lays out a profile's folders under one root, a temporary directory or a given base, and runs a
 * preference store there over a scripted disk. Closing swaps both store and disk for new ones on
 * the same path, not yet opened. Reopening is that step followed by a blocking open, and the
 * constructor takes the same route.
 */
#include "support/platform/temp_profile.h"

#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>

namespace orvel::test {

TempProfile::TempProfile() : TempProfile(QString()) {}

// Relies on the members' order of declaration: the root is taken from the temporary directory, and
// the folders from the root.
TempProfile::TempProfile(const QString& base)
    : _temporary(base.isEmpty() ? std::make_optional<QTemporaryDir>() : std::nullopt),
      _root(_temporary ? _temporary->path() : base),
      _folders(profileFoldersIn(_root)) {
    reopenPreferences();
}

TempProfile::~TempProfile() {
    // Ends a stall before the members are destroyed in reverse order: the store, then this hold on
    // its disk, and the temporary directory last.
    _disk->setStalled(false);
}

PreferenceStore& TempProfile::reopenPreferences() {
    closePreferences().openBlocking();
    return *_preferences;
}

PreferenceStore& TempProfile::closePreferences() {
    // There is no disk yet when the constructor comes through here.
    if (_disk) {
        _disk->setStalled(false);
        _disk->setListsStalled(false);
    }
    // The old store goes before the new one is made, so that two never work on the same file.
    _preferences.reset();
    _disk = std::make_shared<ScriptedDisk>(_folders.preferencesPath(), _listsReadLate);
    _preferences = std::make_unique<PreferenceStore>(_disk, 20ms);
    return *_preferences;
}

QString TempProfile::supportPath(const QString& relativePath) const {
    return QDir(_folders.orvelApplicationSupportDirectory()).filePath(relativePath);
}

QString TempProfile::outsidePath(const QString& relativePath) const {
    return QDir(QDir(_root).filePath(u"outside"_s)).filePath(relativePath);
}

AppFolders profileFoldersIn(const QString& base) {
    const QDir folder(base);
    return AppFolders({.profile = folder.filePath(u"profile"_s),
                       .systemTemporary = folder.filePath(u"tmp"_s),
                       .documents = folder.filePath(u"Documents"_s),
                       .downloads = folder.filePath(u"Downloads"_s)});
}

ReopenedProfile::ReopenedProfile(const QString& base)
    : folders(profileFoldersIn(base)), preferences(folders.preferencesPath()) {
    preferences.openBlocking();
}

QString makeFile(const QString& path, const QByteArray& bytes) {
    ensureFolder(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw FileError(path, file.errorString());
    }
    return path;
}

} // namespace orvel::test
