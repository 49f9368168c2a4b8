/*
 * Builds a device profile from the probes, has it judged against the stored dismissals, and keeps
 * those dismissals in the preferences. The profile is probed once and then reused, so evaluate()
 * sees the same memory and free space until invalidateCache() is called.
 */
#include "services/system/device_capability_service.h"

#include "platform/preferences/preference_store.h"
#include "utils/literals.h"

namespace orvel {
namespace {

constexpr auto dismissedSlowKey = "dismissed_slow_phone_notice"_L1;
constexpr auto dismissedStorageKey = "dismissed_storage_notice"_L1;
// 2147483648 bytes; shifting a plain 32-bit int this far would not fit.
constexpr qint64 lowMemoryBytes = qint64(2) << 30;

} // namespace

DeviceCapabilityService::DeviceCapabilityService(PreferenceStore& preferences, DeviceProbes probes)
    : _preferences(preferences), _probes(std::move(probes)) {}

DeviceProfile DeviceCapabilityService::loadProfile() {
    // Checked before the cache, so invalidateCache() has no effect on a fixed profile.
    if (_probes.fixedProfile) {
        return *_probes.fixedProfile;
    }
    if (!_cachedProfile) {
        _cachedProfile = probe();
    }
    return *_cachedProfile;
}

void DeviceCapabilityService::invalidateCache() {
    _cachedProfile.reset();
}

PhoneLimitsEvaluation DeviceCapabilityService::evaluate(Persist persist) {
    const auto evaluation = evaluatePhoneLimits(
        {.slow = dismissedSlow(), .storage = dismissedStorage()}, loadProfile());
    // The evaluation returned was made before the clearing and still rests on the old dismissal.
    if (persist == Persist::yes && evaluation.shouldClearStorageDismiss) {
        clearStorageDismiss();
    }
    return evaluation;
}

bool DeviceCapabilityService::dismissedSlow() const {
    return _preferences.getBool(dismissedSlowKey).value_or(false);
}

bool DeviceCapabilityService::dismissedStorage() const {
    return _preferences.getBool(dismissedStorageKey).value_or(false);
}

void DeviceCapabilityService::dismissSlow() {
    _preferences.setBool(dismissedSlowKey, true);
}

void DeviceCapabilityService::dismissStorage() {
    _preferences.setBool(dismissedStorageKey, true);
}

void DeviceCapabilityService::clearStorageDismiss() {
    _preferences.remove(dismissedStorageKey);
}

DeviceProfile DeviceCapabilityService::probe() const {
    if (!_probes.detectAndroid()) {
        return {};
    }
    DeviceProfile profile{.isAndroid = true, .is32Bit = _probes.detect32Bit()};
    if (const auto facts = _probes.readNativeFacts()) {
        // A total of 0 stays unset; stored, it would pass the comparison below and mark the device
        // as low on memory.
        if (facts->totalMemBytes >= 1) {
            profile.totalMemBytes = facts->totalMemBytes;
        }
        // Exactly 2 GiB counts as low; above that only isLowRamDevice does.
        profile.isLowRam = facts->isLowRamDevice ||
                           (profile.totalMemBytes && *profile.totalMemBytes <= lowMemoryBytes);
        profile.freeSpaceBytes = facts->freeSpaceBytes;
    }
    return profile;
}

} // namespace orvel
