/*
 * Takes the profile or its preference file away from a running application for a while and then
 * gives it back. strike() starts a detached thread that waits, calls takeAway(), waits again and
 * calls heal(); healAfter() does only the last part, for trouble that was already there at the
 * start. Copies of the object share the flag _isStruck, which keeps strikes from overlapping.
 * heal() goes by what lies on the disk, so it needs no memory of which trouble was made.
 */
#include "soak/disk_trouble.h"

#include "utils/literals.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <iostream>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace orvel::test {
namespace {

// Built from the folder, not asked of the profile's folders, which would make the profile's folder
// again while it is away.
QString profileIn(const QString& folder) {
    return folder + u"/profile"_s;
}

QString awayIn(const QString& folder) {
    return folder + u"/profile-away"_s;
}

QString preferencesIn(const QString& folder) {
    return profileIn(folder) + u"/preferences.sqlite"_s;
}

QString preferencesAwayIn(const QString& folder) {
    return preferencesIn(folder) + u".away"_s;
}

QStringList preferenceFilesIn(const QString& folder) {
    // The write-ahead log is included because SQLite in that mode writes changes there first.
    return {preferencesIn(folder), preferencesIn(folder) + u"-wal"_s};
}

/// Sets or clears the flag that stops every write to the file, through handles opened before as
/// well, as a disk that turns read-only after an error does; a user's rights stop no root. The
/// log's index, which SQLite maps into memory, is left alone.
void setImmutable(const QString& path, bool isImmutable) {
    // Opened for reading only, since an immutable file cannot be opened for writing and the flag
    // could then not be cleared. A symbolic link is refused.
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW);
    // A file that is not there, such as a log not yet made, is passed over without a message.
    if (file < 0) {
        return;
    }
    int flags = 0;
    if (::ioctl(file, FS_IOC_GETFLAGS, &flags) == 0) {
        // Starts from the flags just read, so the file's other attributes are kept.
        flags = isImmutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        if (::ioctl(file, FS_IOC_SETFLAGS, &flags) != 0) {
            std::cout << "FAULT the rights of " << qUtf8Printable(path) << " could not be changed"
                      << std::endl;
        }
    }
    ::close(file);
}

bool isImmutable(const QString& path) {
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW);
    if (file < 0) {
        return false;
    }
    int flags = 0;
    // A file system that does not know these flags counts as not immutable.
    const bool is = ::ioctl(file, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL) != 0;
    ::close(file);
    return is;
}

QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator found(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        files.append(QDir(folder).relativeFilePath(found.next()));
    }
    return files;
}

} // namespace

std::optional<DiskTrouble::Kind> DiskTrouble::forFocus(const QString& focus) {
    if (focus == u"profile-away"_s) {
        return Kind::profileAway;
    }
    if (focus == u"unwritable-preferences"_s) {
        return Kind::unwritablePreferences;
    }
    // Other names mean a round without disk trouble.
    return std::nullopt;
}

DiskTrouble::DiskTrouble(QString folder, Kind kind) : _folder(std::move(folder)), _kind(kind) {}

void DiskTrouble::strike(std::chrono::milliseconds delay, std::chrono::milliseconds lasting,
                         bool isFolderInPlace) {
    // Sets the flag and reads its old value in one step, so of two strikes at once only one goes
    // ahead. The flag is cleared after the healing.
    if (_isStruck->exchange(true)) {
        return;
    }
    // A copy, since the round may end while the trouble lasts.
    std::thread([trouble = *this, delay, lasting, isFolderInPlace] {
        std::this_thread::sleep_for(delay);
        trouble.takeAway(isFolderInPlace);
        std::this_thread::sleep_for(lasting);
        heal(trouble._folder);
        std::cout << "TROUBLE given back after " << lasting.count() << " ms" << std::endl;
        *trouble._isStruck = false;
    }).detach();
}

void DiskTrouble::healAfter(std::chrono::milliseconds delay) {
    *_isStruck = true;
    std::cout << "TROUBLE left at the start, for " << delay.count() << " ms" << std::endl;
    // Takes copies of the folder and the shared flag instead of `this`, so the thread may outlive
    // the object.
    std::thread([folder = _folder, isStruck = _isStruck, delay] {
        std::this_thread::sleep_for(delay);
        heal(folder);
        *isStruck = false;
    }).detach();
}

void DiskTrouble::takeAway(bool isFolderInPlace) const {
    // isFolderInPlace has no effect for this kind; it only chooses between the two forms of
    // trouble with the preferences.
    if (_kind == Kind::profileAway) {
        std::cout << "TROUBLE the profile's folder went away" << std::endl;
        if (!QFile::rename(profileIn(_folder), awayIn(_folder))) {
            std::cout << "FAULT the profile's folder could not be taken away" << std::endl;
        }
    } else if (isFolderInPlace) {
        std::cout << "TROUBLE a folder lies where the preference file was" << std::endl;
        // The file has to move first to free its name for the folder. If that fails, no folder is
        // made.
        if (!QFile::rename(preferencesIn(_folder), preferencesAwayIn(_folder)) ||
            !QDir().mkdir(preferencesIn(_folder))) {
            std::cout << "FAULT the preference file could not be replaced by a folder" << std::endl;
        }
    } else {
        std::cout << "TROUBLE the preference file may not be written" << std::endl;
        for (const QString& path : preferenceFilesIn(_folder)) {
            setImmutable(path, true);
        }
    }
}

void DiskTrouble::heal(const QString& folder) {
    const QString away = awayIn(folder);
    if (QFileInfo::exists(away)) {
        const QString profile = profileIn(folder);
        // QFile::rename does not overwrite, so a folder made in the meantime must be out of the
        // way before the real one can return.
        if (QFileInfo::exists(profile)) {
            // The window made the folder again while the real one was away; what it put there is
            // kept for a reader of the logs, and is no part of the profile when it comes back.
            const QString anew =
                folder + u"/profile-made-anew-%1"_s.arg(QDateTime::currentMSecsSinceEpoch());
            std::cout << "MADE ANEW the profile's folder while it was away, with: "
                      << qUtf8Printable(filesBelow(profile).join(u", "_s)) << std::endl;
            if (!QFile::rename(profile, anew)) {
                std::cout << "FAULT the folder made anew could not be moved aside" << std::endl;
            }
        }
        if (!QFile::rename(away, profile)) {
            std::cout << "FAULT the profile's folder could not be given back" << std::endl;
        }
    }
    const QString preferences = preferencesIn(folder);
    if (QFileInfo(preferences).isDir()) {
        if (!QDir(preferences).removeRecursively()) {
            std::cout << "FAULT the folder in the preference file's place could not be removed"
                      << std::endl;
        }
    }
    if (QFileInfo::exists(preferencesAwayIn(folder)) &&
        !QFile::rename(preferencesAwayIn(folder), preferences)) {
        std::cout << "FAULT the preference file could not be given back" << std::endl;
    }
    // Comes last, because the files are looked up by their usual paths, which hold them again only
    // after the renames above. Clearing a flag that was not set changes nothing.
    for (const QString& path : preferenceFilesIn(folder)) {
        setImmutable(path, false);
    }
}

bool DiskTrouble::isUnwritableAlone(const QString& folder) {
    // True only when neither the profile nor the preference file is moved away and at least one of
    // the two files is immutable.
    return !QFileInfo::exists(awayIn(folder)) && !QFileInfo::exists(preferencesAwayIn(folder)) &&
           std::ranges::any_of(preferenceFilesIn(folder), isImmutable);
}

} // namespace orvel::test
