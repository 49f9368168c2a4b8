/*
 * Works out what a take's card offers in two steps: takeStandingOf gathers the facts from the
 * stores, and takePermissionsFor turns them into flags without looking at the state, so the rules
 * depend on nothing but the standing passed in.
 */
#include "services/translate/take_permissions.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"

namespace orvel {

namespace {

// Empty both without an active project and for a project that has no bundle type.
std::optional<BundleType> activeBundleType(const OrvelAppState& state) {
    const Project* project = state.projects().activeProject();
    return project ? project->bundleType : std::nullopt;
}

bool isReviewOnly(std::optional<BundleType> type) {
    return type == BundleType::refine || type == BundleType::backTranslation;
}

} // namespace

TakePermissions takePermissionsFor(const TakeStanding& standing) {
    const bool backTranslation = standing.bundleType == BundleType::backTranslation;
    // Comes before ownership and coordination, so in a collection even one's own take offers at
    // most opening in refine.
    if (standing.inCollectionView) {
        return {.openInRefine = !backTranslation};
    }
    // For someone else's take in a back translation project, a user who is no coordinator gets
    // just editDetails and swipeToRefine.
    return {.remove = standing.isOwn && !backTranslation,
            .editAudio = standing.isOwn && !backTranslation,
            .editDetails = standing.isOwn || backTranslation,
            .pickWorkflow = standing.isOwn || standing.isCoordinator,
            .openInRefine = !backTranslation,
            .swipeToRefine = true,
            .copyToMine = !standing.isOwn && !isReviewOnly(standing.bundleType),
            .publish = standing.isCoordinator && !backTranslation};
}

TakeStanding takeStandingOf(const OrvelAppState& state, const TranslationRecording& take) {
    return {.isOwn = state.takes().isOwnRecording(take),
            .isCoordinator = state.projects().isCoordinator(),
            .inCollectionView = state.collections().isViewingCollection(),
            .bundleType = activeBundleType(state)};
}

bool mayAddTakes(const OrvelAppState& state) {
    return !state.collections().isViewingCollection() && !isReviewOnly(activeBundleType(state));
}

} // namespace orvel
