#pragma once

#include <QString>

#include <optional>

namespace orvel {

/// What is known of the device. The default is the desktop's profile, which never warns.
struct DeviceProfile {
    bool isAndroid = false;
    bool is32Bit = false;
    bool isLowRam = false;
    std::optional<qint64> totalMemBytes{};
    std::optional<qint64> freeSpaceBytes{};

    bool operator==(const DeviceProfile&) const = default;
};

enum class PhoneLimitsBannerKind { storage, slow };

struct PhoneLimitsEvaluation {
    /// None shows no banner.
    std::optional<PhoneLimitsBannerKind> kind{};
    bool is32Bit = false;
    bool isLowRam = false;
    bool isLowStorage = false;
    /// The storage notice was dismissed, and storage is no longer low.
    bool shouldClearStorageDismiss = false;

    bool operator==(const PhoneLimitsEvaluation&) const = default;
};

struct DismissedNotices {
    bool slow = false;
    bool storage = false;
};

/// Low storage goes before a slow device, unless its notice was dismissed.
[[nodiscard]] PhoneLimitsEvaluation evaluatePhoneLimits(DismissedNotices dismissed,
                                                        const DeviceProfile& profile);

/// "512 B", "2 KB", "300 MB", "1.5 GB".
[[nodiscard]] QString formatPhoneLimitsBytes(qint64 bytes);

} // namespace orvel
