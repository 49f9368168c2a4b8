#pragma once

#include "services/content/install/bundle_adoption.h"
#include "services/content/migration/resource_storage_location.h"

#include <optional>

namespace orvel {

class CatalogService;

/// A memory card or drive whose "orvel_resources" folder holds bundles that the catalogue knows.
struct PreloadedCardCandidate {
    /// Normalised.
    QString path;
    QString label;
    std::optional<QString> uuid;
    /// Empty for a card offered for its free space.
    QList<AdoptableBundle> bundles;

    bool operator==(const PreloadedCardCandidate&) const = default;
};

/// Why the user must choose before a card is used.
enum class PreloadedCardForkReason { internalResourcesPresent, conflictingBundles, multipleCards };

/// At most one of the flags is set, and then there is a candidate.
struct PreloadedCardEvaluation {
    std::optional<PreloadedCardCandidate> candidate;
    std::optional<PreloadedCardForkReason> forkReason;
    bool shouldOfferFork = false;
    bool shouldAutoAdopt = false;

    bool operator==(const PreloadedCardEvaluation&) const = default;
};

enum class PreloadedCardForkOfferOutcome { adopted, declined };

/// Decides whether a connected card should become the resource root: at once when exactly one
/// qualifies and nothing on the device would be hidden or contradicted, after asking otherwise.
/// Declined cards are not offered again. Cards are only those that the storage service lists as
/// removable; a desktop lists none.
class PreloadedResourceCardService {
public:
    /// `catalog` may be null; then no card qualifies.
    PreloadedResourceCardService(PreferenceStore& preferences,
                                 ResourceStorageLocationService& storage, CatalogService* catalog);

    /// Wants the catalogue's stored state loaded; when one card qualifies, it also waits for the
    /// catalogue to have looked at the bundle folders.
    [[nodiscard]] QCoro::Task<PreloadedCardEvaluation> evaluateForLaunch();
    /// Makes the card the resource root. Throws what `selectPath` throws, before any change.
    [[nodiscard]] QCoro::Task<> adoptCandidate(PreloadedCardCandidate candidate,
                                               CatalogService* catalog);
    void rememberDeclined(const PreloadedCardCandidate& candidate);
    [[nodiscard]] QCoro::Task<PreloadedCardForkOfferOutcome>
    completePreloadedCardForkOffer(PreloadedCardCandidate candidate, CatalogService* catalog,
                                   bool accepted);
    /// A writable card with at least `neededBytes` free, declined or not.
    [[nodiscard]] QCoro::Task<std::optional<PreloadedCardCandidate>>
    lowSpaceCardOffer(qint64 neededBytes);
    [[nodiscard]] QCoro::Task<bool> currentRootHasSpace(qint64 neededBytes) const;

private:
    [[nodiscard]] QCoro::Task<QList<PreloadedCardCandidate>>
    qualifyingCandidates(ResourceStorageSnapshot snapshot, QString internalRoot);
    [[nodiscard]] std::optional<PreloadedCardForkReason>
    forkReason(const PreloadedCardCandidate& candidate, bool internalRootHoldsContent) const;
    [[nodiscard]] QStringList declinedKeys() const;

    PreferenceStore& _preferences;
    ResourceStorageLocationService& _storage;
    CatalogService* _catalog;
};

/// The key under which a declined card is remembered; none for a card without id or path.
[[nodiscard]] std::optional<QString> preloadedCardDeclineKey(const PreloadedCardCandidate& card);

} // namespace orvel
