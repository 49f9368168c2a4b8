#pragma once

#include <QtGlobal>

#include <optional>

namespace orvel {

/// What the system reports about its memory and storage.
struct NativeDeviceFacts {
    bool isLowRamDevice = false;
    qint64 totalMemBytes = 0;
    qint64 freeSpaceBytes = 0;

    bool operator==(const NativeDeviceFacts&) const = default;
};

/// The free space is that of the user's home volume. None when the system does not say.
[[nodiscard]] std::optional<NativeDeviceFacts> readNativeDeviceFacts();

[[nodiscard]] bool isAndroid();
/// Whether this program is an Android build for 32-bit ARM or x86.
[[nodiscard]] bool is32BitAndroidAbi();

} // namespace orvel
