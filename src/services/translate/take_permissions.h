#pragma once

#include "models/bundles/bundle_type.h"

#include <optional>

namespace orvel {

class OrvelAppState;
struct TranslationRecording;

/// Where the local user stands toward a take.
struct TakeStanding {
    bool isOwn = false;
    bool isCoordinator = false;
    bool inCollectionView = false;
    /// What the active project was sent here for, if it was.
    std::optional<BundleType> bundleType{};
};

/// What a take's card offers.
struct TakePermissions {
    bool remove = false;
    bool editAudio = false;
    /// Its name, its section texts and its markers.
    bool editDetails = false;
    bool pickWorkflow = false;
    bool openInRefine = false;
    bool swipeToRefine = false;
    bool copyToMine = false;
    bool publish = false;

    bool operator==(const TakePermissions&) const = default;
};

[[nodiscard]] TakePermissions takePermissionsFor(const TakeStanding& standing);
[[nodiscard]] TakeStanding takeStandingOf(const OrvelAppState& state,
                                          const TranslationRecording& take);

/// Whether takes and pictures may be added: not to a collection, nor to a project that came to be
/// reviewed or written out.
[[nodiscard]] bool mayAddTakes(const OrvelAppState& state);

} // namespace orvel
