/*
 * Picks the notice to show for a device and turns byte counts into short text. Neither function
 * keeps state, so a dismissal lasts only as long as the caller passes it in.
 */
#include "services/system/phone_limits.h"

#include "utils/literals.h"

#include <cmath>

namespace orvel {
namespace {

constexpr qint64 kibibyte = 1024;
constexpr qint64 mebibyte = 1024 * kibibyte;
constexpr qint64 gibibyte = 1024 * mebibyte;
constexpr qint64 enoughFreeBytes = gibibyte;

// Adding half a unit makes the whole-number division round to the nearest: 1536 bytes in kibibytes
// give 2048 / 1024 = 2.
QString roundedTo(qint64 unit, qint64 bytes) {
    return QString::number((bytes + unit / 2) / unit);
}

} // namespace

PhoneLimitsEvaluation evaluatePhoneLimits(DismissedNotices dismissed,
                                          const DeviceProfile& profile) {
    if (!profile.isAndroid) {
        return {};
    }
    // Unknown free space neither raises the storage notice nor clears its dismissal, and exactly
    // one gibibyte is enough.
    const auto& free = profile.freeSpaceBytes;
    const bool isLowStorage = free && *free < enoughFreeBytes;
    PhoneLimitsEvaluation evaluation{
        .is32Bit = profile.is32Bit,
        .isLowRam = profile.isLowRam,
        .isLowStorage = isLowStorage,
        .shouldClearStorageDismiss = free && !isLowStorage && dismissed.storage,
    };
    if (isLowStorage && !dismissed.storage) {
        evaluation.kind = PhoneLimitsBannerKind::storage;
    } else if ((profile.is32Bit || profile.isLowRam) && !dismissed.slow) {
        evaluation.kind = PhoneLimitsBannerKind::slow;
    }
    return evaluation;
}

QString formatPhoneLimitsBytes(qint64 bytes) {
    if (bytes < kibibyte) {
        return QString::number(bytes) + u" B"_s;
    }
    if (bytes < mebibyte) {
        return roundedTo(kibibyte, bytes) + u" KB"_s;
    }
    if (bytes < gibibyte) {
        return roundedTo(mebibyte, bytes) + u" MB"_s;
    }
    const double gibibytes = static_cast<double>(bytes) / gibibyte;
    // Drops a decimal that would print as zero: 1.96 gives "2 GB", 1.5 stays "1.5 GB".
    const bool nearlyWhole = std::abs(gibibytes - std::round(gibibytes)) < 0.05;
    return QString::number(gibibytes, 'f', nearlyWhole ? 0 : 1) + u" GB"_s;
}

} // namespace orvel
