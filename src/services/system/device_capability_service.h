#pragma once

#include "platform/desktop/device_facts.h"
#include "services/system/phone_limits.h"

#include <functional>

namespace orvel {

class PreferenceStore;

/// Where a device profile comes from.
struct DeviceProbes {
    std::function<std::optional<NativeDeviceFacts>()> readNativeFacts = readNativeDeviceFacts;
    std::function<bool()> detectAndroid = isAndroid;
    std::function<bool()> detect32Bit = is32BitAndroidAbi;
    /// Replaces every load.
    std::optional<DeviceProfile> fixedProfile{};
};

/// Decides whether to warn about a slow device or low storage, and remembers what the user has
/// dismissed. Whatever reads the preferences may throw `PreferenceException`.
class DeviceCapabilityService {
public:
    enum class Persist : bool { no, yes };

    explicit DeviceCapabilityService(PreferenceStore& preferences, DeviceProbes probes = {});

    [[nodiscard]] DeviceProfile loadProfile();
    void invalidateCache();

    /// When persisting, forgets a storage dismissal once storage is no longer low, so that the next
    /// shortage warns again.
    [[nodiscard]] PhoneLimitsEvaluation evaluate(Persist persist = Persist::yes);

    [[nodiscard]] bool dismissedSlow() const;
    [[nodiscard]] bool dismissedStorage() const;
    void dismissSlow();
    void dismissStorage();
    void clearStorageDismiss();

private:
    [[nodiscard]] DeviceProfile probe() const;

    PreferenceStore& _preferences;
    DeviceProbes _probes;
    std::optional<DeviceProfile> _cachedProfile;
};

} // namespace orvel
