/*
 * Checks when a phone is warned about low storage or little memory, and how byte counts are
 * worded. The facts come from injected functions, so a test changes the device by assigning to a
 * variable, but the service keeps what it read until invalidateCache is called.
 */
#include "services/system/device_capability_service.h"
#include "support/platform/temp_profile.h"
#include "utils/literals.h"
#include <gmock/gmock.h>

namespace orvel {
namespace {

constexpr qint64 gib = qint64(1) << 30;

TEST(DeviceCapability, TheDesktopNeverWarnsOrAsks) {
    test::TempProfile profile;
    // The reader fails the test when called, so the desktop answer must come without asking for
    // facts.
    DeviceCapabilityService service(profile.preferences(), {.readNativeFacts = [] {
                                        ADD_FAILURE();
                                        return std::nullopt;
                                    }});
    service.dismissStorage();
    EXPECT_EQ(service.evaluate(), PhoneLimitsEvaluation());
}

TEST(DeviceCapability, StorageWarnsFirstAndAgainAfterItRecovered) {
    using enum PhoneLimitsBannerKind;
    test::TempProfile profile;
    // Both limits are met here, storage by a single byte, and storage is shown first. The slow
    // banner appears once storage is dismissed.
    NativeDeviceFacts facts{.totalMemBytes = 2 * gib, .freeSpaceBytes = gib - 1};
    DeviceCapabilityService service(
        profile.preferences(),
        {.readNativeFacts = [&] { return facts; }, .detectAndroid = [] { return true; }});
    EXPECT_EQ(service.evaluate().kind, storage);
    service.dismissStorage();
    EXPECT_EQ(service.evaluate().kind, slow);
    service.dismissSlow();
    EXPECT_EQ(service.evaluate().kind, std::nullopt);

    // Both facts now lie just past their limits, yet the cached ones answer until the cache is
    // dropped.
    facts = {.totalMemBytes = 2 * gib + 1, .freeSpaceBytes = gib};
    EXPECT_TRUE(service.evaluate().isLowStorage);
    service.invalidateCache();
    // Without persisting, the evaluation only reports that the dismissal should be cleared. The
    // plain call further down clears it, which lets storage warn again.
    EXPECT_EQ(service.evaluate(DeviceCapabilityService::Persist::no),
              PhoneLimitsEvaluation{.shouldClearStorageDismiss = true});
    EXPECT_TRUE(service.dismissedStorage());
    (void)service.evaluate();

    facts = {};
    service.invalidateCache();
    EXPECT_EQ(service.evaluate(), (PhoneLimitsEvaluation{.kind = storage, .isLowStorage = true}));
}

TEST(DeviceCapability, FormatsByteCounts) {
    // The unit is chosen before rounding, so 1048575 reads 1024 KB and not 1 MB. Gigabytes keep
    // one decimal unless it is zero: 1.04 gives 1 GB and 1.25 gives 1.3 GB.
    const std::pair<qint64, QString> cases[] = {
        {1023, u"1023 B"_s},          {1536, u"2 KB"_s},          {1048575, u"1024 KB"_s},
        {1048576, u"1 MB"_s},         {gib, u"1 GB"_s},           {gib * 104 / 100, u"1 GB"_s},
        {gib * 11 / 10, u"1.1 GB"_s}, {gib * 5 / 4, u"1.3 GB"_s}, {gib * 196 / 100, u"2 GB"_s}};
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(formatPhoneLimitsBytes(bytes), text);
    }
}

} // namespace
} // namespace orvel
