/*
 * Gathers memory and home-volume figures through sysconf and QStorageInfo, giving both or none,
 * and tells Android builds apart at run time.
 */
#include "platform/desktop/device_facts.h"

#include <QDir>
#include <QOperatingSystemVersion>
#include <QStorageInfo>

#include <unistd.h>

namespace orvel {

std::optional<NativeDeviceFacts> readNativeDeviceFacts() {
    const QStorageInfo volume(QDir::homePath());
    const qint64 pages = ::sysconf(_SC_PHYS_PAGES);
    if (pages < 0 || !volume.isValid() || volume.bytesAvailable() < 0) {
        return std::nullopt;
    }
    // The count is already a qint64, so 4194304 pages of 4096 bytes give 17179869184 without
    // overflow.
    return NativeDeviceFacts{.totalMemBytes = pages * ::sysconf(_SC_PAGESIZE),
                             .freeSpaceBytes = volume.bytesAvailable()};
}

bool isAndroid() {
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Android;
}

bool is32BitAndroidAbi() {
    return isAndroid() && QSysInfo::WordSize == 32;
}

} // namespace orvel
