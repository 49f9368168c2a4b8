/*
 * Matches removable volumes against the catalogue and settles whether to adopt one as the resource
 * root, ask the user, or leave things alone. evaluateForLaunch takes a storage snapshot, filters
 * it through qualifyingCandidates and judges a lone survivor with forkReason; its verdict can then
 * be carried out by adoptCandidate or completePreloadedCardForkOffer. Preferences are the shared
 * state: keys written by rememberDeclined hide a card from later evaluations, and adoption clears
 * the flag that would end an evaluation early. lowSpaceCardOffer and currentRootHasSpace judge by
 * free space, without the catalogue or the declined list.
 */
#include "services/content/catalog/preloaded_resource_cards.h"

#include "platform/preferences/preference_store.h"
#include "services/content/catalog/catalog_ledger.h"
#include "services/content/catalog/catalog_service.h"
#include "services/resource_root/resource_contents.h"
#include "services/resource_root/resource_migration_journal.h"
#include "services/resource_root/resource_root.h"
#include "utils/async.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QDir>
#include <QSet>

namespace orvel {
namespace {

const QString declinedKey = u"declined_resource_card_uuids"_s;
const QString installedKey = u"catalog_installed_bundles"_s;

// Paths are compared as plain strings here, so both sides must pass through this first: "
// /mnt/card/ " and "/mnt/card" both give "/mnt/card".
QString normalizedPath(const QString& path) {
    return QDir::cleanPath(trim(path));
}

QString contentRootOf(const QString& cardPath) {
    return QDir(cardPath).filePath(u"orvel_resources"_s);
}

// A failed read gives the same result as an unset key, so callers need no handling of their own.
std::optional<QString> storedText(const PreferenceStore& preferences, const QString& key) {
    try {
        return preferences.getString(key);
    } catch (const PreferenceException&) {
        return std::nullopt;
    }
}

/// The installed ledger as the catalogue keeps it; unreadable counts as empty.
QHash<QString, QString> installedLedger(const PreferenceStore& preferences) {
    const auto text = storedText(preferences, installedKey);
    return text ? parseCatalogLedger(*text).value_or(QHash<QString, QString>())
                : QHash<QString, QString>();
}

/// The internal root: the first internal candidate's, else the first candidate's.
QString resolvedInternalRoot(const ResourceStorageSnapshot& snapshot) {
    for (const ResourceStorageCandidate& candidate : snapshot.candidates) {
        if (candidate.kind == ResourceStorageKind::internal) {
            return normalizedPath(candidate.path);
        }
    }
    // With no internal candidate, the first one stands in even if it is removable;
    // qualifyingCandidates then passes over that card as the root itself.
    return snapshot.candidates.isEmpty() ? QString()
                                         : normalizedPath(snapshot.candidates.first().path);
}

bool isUsableCard(const ResourceStorageCandidate& candidate) {
    return candidate.kind == ResourceStorageKind::removable && !candidate.absent &&
           candidate.writable;
}

} // namespace

// The id wins over the path, so a declined card stays declined when it is mounted elsewhere. A
// blank id counts as none. For example, id " AB12 " gives "AB12", while no id and path "/mnt/sd/"
// give "path:/mnt/sd"; the prefix keeps the two forms apart. Stored lists hold these strings, so a
// changed form would no longer match cards declined earlier.
std::optional<QString> preloadedCardDeclineKey(const PreloadedCardCandidate& card) {
    if (card.uuid) {
        if (QString uuid = trim(*card.uuid); !uuid.isEmpty()) {
            return uuid;
        }
    }
    if (!trim(card.path).isEmpty()) {
        return u"path:"_s + normalizedPath(card.path);
    }
    return std::nullopt;
}

PreloadedResourceCardService::PreloadedResourceCardService(PreferenceStore& preferences,
                                                           ResourceStorageLocationService& storage,
                                                           CatalogService* catalog)
    : _preferences(preferences), _storage(storage), _catalog(catalog) {}

// Missing text, text that does not parse and JSON other than an array all read as no declined
// cards; items that are not strings are skipped one by one.
QStringList PreloadedResourceCardService::declinedKeys() const {
    const auto text = storedText(_preferences, declinedKey);
    const auto json = text ? tryParseJson(QStringView(*text)) : std::nullopt;
    QStringList keys;
    if (json && json->is_array()) {
        for (const Json& item : *json) {
            if (item.is_string()) {
                keys.append(item.get<QString>());
            }
        }
    }
    return keys;
}

QCoro::Task<PreloadedCardEvaluation> PreloadedResourceCardService::evaluateForLaunch() {
    bool preferInternal = false;
    try {
        preferInternal =
            _preferences.getBool(preferInternalResourceRootKey.toString()).value_or(false);
    } catch (const PreferenceException&) {
        // A value that cannot be read does not prefer the internal root.
    }
    if (preferInternal) {
        co_return PreloadedCardEvaluation{};
    }
    const auto configured = configuredResourceRootParent(_preferences);
    const ResourceStorageSnapshot snapshot = co_await _storage.loadSnapshotForSpaceCheck();
    const QString internalRoot = resolvedInternalRoot(snapshot);
    QList<PreloadedCardCandidate> candidates =
        co_await qualifyingCandidates(snapshot, internalRoot);
    // Taken out before the cards are counted, so that a card under the journal's protection
    // neither gets offered nor turns a single other card into a choice between several.
    candidates.removeIf([this](const PreloadedCardCandidate& candidate) {
        return resourceMigrationJournalProtectsContentRoot(_preferences,
                                                           contentRootOf(candidate.path));
    });
    if (candidates.isEmpty()) {
        co_return PreloadedCardEvaluation{};
    }
    // The resource root is already on one of these cards, so nothing is offered, even when other
    // cards qualify too. This has to come before the count below, which would otherwise ask.
    if (configured && std::any_of(candidates.cbegin(), candidates.cend(),
                                  [&configured](const PreloadedCardCandidate& candidate) {
                                      return normalizedPath(candidate.path) ==
                                             normalizedPath(*configured);
                                  })) {
        co_return PreloadedCardEvaluation{};
    }
    // The first card in snapshot order stands for them all. Neither the internal content nor the
    // installed ledger is looked at in this case.
    if (candidates.size() > 1) {
        co_return PreloadedCardEvaluation{.candidate = candidates.first(),
                                          .forkReason = PreloadedCardForkReason::multipleCards,
                                          .shouldOfferFork = true};
    }
    // A reference into the local list, used after the waits below, so the list must not change
    // from here on.
    const PreloadedCardCandidate& only = candidates.first();
    // The folder check runs away from this thread and takes its own copy of the path.
    const bool internalHoldsContent =
        co_await offThread([internalRoot] { return resourceTreesHaveContentSync(internalRoot); });
    // The ledger that the card is held against names the bundles found in the folders, which the
    // start may not have looked at yet.
    if (_catalog && !internalHoldsContent) {
        try {
            co_await _catalog->initialize();
        } catch (const std::exception&) {
            // The ledger as stored is then the best there is.
        }
    }
    if (const auto reason = forkReason(only, internalHoldsContent)) {
        co_return PreloadedCardEvaluation{
            .candidate = only, .forkReason = reason, .shouldOfferFork = true};
    }
    co_return PreloadedCardEvaluation{.candidate = only, .shouldAutoAdopt = true};
}

// The arguments are taken by value because the coroutine still reads them after each wait in its
// loop.
QCoro::Task<QList<PreloadedCardCandidate>>
PreloadedResourceCardService::qualifyingCandidates(ResourceStorageSnapshot snapshot,
                                                   QString internalRoot) {
    const QStringList declined = declinedKeys();
    QSet<QString> knownIds;
    if (_catalog) {
        for (const CatalogEntry& entry : _catalog->visibleEntries()) {
            knownIds.insert(entry.id);
        }
    }
    QList<PreloadedCardCandidate> qualifying;
    for (const ResourceStorageCandidate& volume : snapshot.candidates) {
        if (!isUsableCard(volume) || normalizedPath(volume.path) == internalRoot) {
            continue;
        }
        PreloadedCardCandidate card{.path = normalizedPath(volume.path),
                                    .label = volume.label,
                                    .uuid = volume.uuid,
                                    .bundles = {}};
        const auto key = preloadedCardDeclineKey(card);
        // A card without a key cannot have been remembered as declined, so it goes on.
        if (key && declined.contains(*key)) {
            continue;
        }
        // Declared outside the try so that a failed search leaves it empty and the card drops out
        // below, while the remaining volumes are still searched.
        QList<AdoptableBundle> bundles;
        try {
            bundles = co_await findAdoptableBundles(contentRootOf(card.path));
        } catch (const std::exception&) {
            // An unreadable card holds no bundles.
        }
        for (const AdoptableBundle& bundle : bundles) {
            // Bundles that the catalogue does not show are left off, so forkReason compares known
            // ones only.
            if (knownIds.contains(bundle.id)) {
                card.bundles.append(bundle);
            }
        }
        if (!card.bundles.isEmpty()) {
            qualifying.append(card);
        }
    }
    co_return qualifying;
}

// A card agrees when it holds every installed bundle at its installed version; extra bundles on it
// do no harm. With a:1 and b:2 installed, a card with a:1, b:2 and c:5 gives no reason, one with
// a:2 conflicts in the first loop, and one with only a:1 conflicts in the second because b is
// missing. An empty ledger agrees with any card.
std::optional<PreloadedCardForkReason>
PreloadedResourceCardService::forkReason(const PreloadedCardCandidate& candidate,
                                         bool internalRootHoldsContent) const {
    if (internalRootHoldsContent) {
        return PreloadedCardForkReason::internalResourcesPresent;
    }
    const QHash<QString, QString> installed = installedLedger(_preferences);
    QSet<QString> onCard;
    for (const AdoptableBundle& bundle : candidate.bundles) {
        onCard.insert(bundle.id);
        if (installed.contains(bundle.id) && installed.value(bundle.id) != bundle.version) {
            return PreloadedCardForkReason::conflictingBundles;
        }
    }
    for (auto id = installed.keyBegin(); id != installed.keyEnd(); ++id) {
        if (!onCard.contains(*id)) {
            return PreloadedCardForkReason::conflictingBundles;
        }
    }
    return std::nullopt;
}

QCoro::Task<> PreloadedResourceCardService::adoptCandidate(PreloadedCardCandidate candidate,
                                                           CatalogService* catalog) {
    co_await _storage.selectPath(candidate.path);
    // Set only after selectPath has succeeded. Left true, the flag would make evaluateForLaunch
    // return before it looks at any card.
    _preferences.setBool(preferInternalResourceRootKey.toString(), false);
    if (!catalog) {
        co_return;
    }
    if (catalog->hasStoredState()) {
        co_await catalog->reloadLocalState();
    } else {
        co_await catalog->adoptResourceContent();
    }
}

// A card without a key is not remembered, and a key already in the list is not written twice.
void PreloadedResourceCardService::rememberDeclined(const PreloadedCardCandidate& candidate) {
    const auto key = preloadedCardDeclineKey(candidate);
    QStringList keys = declinedKeys();
    if (!key || keys.contains(*key)) {
        return;
    }
    keys.append(*key);
    _preferences.setString(declinedKey, toJsonText(Json(keys)));
}

QCoro::Task<PreloadedCardForkOfferOutcome>
PreloadedResourceCardService::completePreloadedCardForkOffer(PreloadedCardCandidate candidate,
                                                             CatalogService* catalog,
                                                             bool accepted) {
    if (!accepted) {
        rememberDeclined(candidate);
        co_return PreloadedCardForkOfferOutcome::declined;
    }
    co_await adoptCandidate(candidate, catalog);
    // adoptCandidate adopts the content itself only when the catalogue had no stored state; this
    // call covers the case where it merely reloaded that state.
    if (catalog) {
        co_await catalog->adoptResourceContent();
    }
    co_return PreloadedCardForkOfferOutcome::adopted;
}

// Gives the first card that fits, not the roomiest, and passes over the configured one and those
// whose free space is unknown. For 500 needed bytes and cards with 300, unknown, 800 and 900 free,
// the third is offered.
QCoro::Task<std::optional<PreloadedCardCandidate>>
PreloadedResourceCardService::lowSpaceCardOffer(qint64 neededBytes) {
    if (neededBytes < 1) {
        co_return std::nullopt;
    }
    const auto configured = configuredResourceRootParent(_preferences);
    const ResourceStorageSnapshot snapshot = co_await _storage.loadSnapshotForSpaceCheck();
    for (const ResourceStorageCandidate& volume : snapshot.candidates) {
        if (isUsableCard(volume) &&
            (!configured || normalizedPath(volume.path) != normalizedPath(*configured)) &&
            volume.freeBytes && *volume.freeBytes >= neededBytes) {
            co_return PreloadedCardCandidate{.path = normalizedPath(volume.path),
                                             .label = volume.label,
                                             .uuid = volume.uuid,
                                             .bundles = {}};
        }
    }
    co_return std::nullopt;
}

QCoro::Task<bool> PreloadedResourceCardService::currentRootHasSpace(qint64 neededBytes) const {
    if (neededBytes < 1) {
        co_return true;
    }
    const auto free = co_await _storage.activeRootFreeBytes();
    // Unknown free space counts as enough here, the opposite of lowSpaceCardOffer, so a root that
    // cannot be measured is not reported as full.
    co_return !free || *free >= neededBytes;
}

} // namespace orvel
