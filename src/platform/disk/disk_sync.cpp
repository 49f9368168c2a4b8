#include "platform/disk/disk_sync.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace orvel {

#ifdef Q_OS_WIN
bool syncFileHandle(int handle) {
    return ::_commit(handle) == 0;
}

// A folder's entries are durable once the file that they name is.
void syncFolder(const QString&) {}

// Flushing a whole volume needs an administrator's rights.
bool syncVolumeOf(const QString&) {
    return false;
}
#else
bool syncFileHandle(int handle) {
    return ::fsync(handle) == 0;
}

void syncFolder(const QString& path) {
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
}

bool syncVolumeOf(const QString& path) {
#ifdef Q_OS_LINUX
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) {
        return false;
    }
    const bool synced = ::syncfs(handle) == 0;
    ::close(handle);
    return synced;
#else
    Q_UNUSED(path);
    return false;
#endif
}
#endif

} // namespace orvel
