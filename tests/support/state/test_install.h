#pragma once

#include "providers/orvel_app_state.h"
#include "providers/packaged_data/sensitive_asset_service.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "utils/clock.h"

namespace orvel::test {

/// The real, loaded application state on a temporary profile, with a clock that stands still.
class TestInstall : public TempProfile {
public:
    enum class Comments {
        readable,
        /// One is stored, which the disk cannot read until `disk().setListsUnreadable(false)`: the
        /// state opens without it and says that it is unreadable.
        unreadable
    };

    explicit TestInstall(Comments comments = Comments::readable);
    ~TestInstall();

    [[nodiscard]] OrvelAppState& state() { return *_state; }
    [[nodiscard]] OrvelAppState* operator->() { return _state.get(); }
    [[nodiscard]] ManualClock& clock() { return _clock; }
    [[nodiscard]] SensitiveAssetService& assets() { return *_assets; }

    /// Exits and starts again. Whatever refers to the old state must be gone.
    OrvelAppState& restart();
    /// Waits until all changes are durable and the files that they freed are deleted.
    void settle();

    /// Stores the take, with a stand-in audio file in a folder of its own unless its file exists.
    TranslationRecording addTake(TranslationRecording take);
    /// Gives each key term of the project a recording of its rendering, "terms/<id>.m4a" in the
    /// support folder, that holds the term's id.
    void voiceKeyTerms(Project& project) const;
    /// Makes a packaged data file such as "assets/bsb_pericopes.json" available.
    void packageData(const QString& name, const QString& text);

private:
    void start();

    ManualClock _clock;
    std::unique_ptr<SensitiveAssetService> _assets;
    std::unique_ptr<OrvelAppState> _state;
};

/// The real, loaded application state on a profile kept in `base`, as each start of a process of
/// its own opens it again.
struct ReopenedInstall {
    explicit ReopenedInstall(const QString& base);

    ReopenedProfile profile;
    SensitiveAssetService assets;
    SystemClock clock;
    OrvelAppState state{profile.preferences, profile.folders, assets, clock};
};

} // namespace orvel::test
