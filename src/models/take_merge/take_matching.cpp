/*
 * Answers whose a take is and picks the stored take that an incoming one belongs to. The ownership
 * tests differ on unknown fingerprints: one treats them as no match, the other as one's own, and
 * the matching relies on both. Where candidates rank equal, age and then id decide, so the order
 * of the list does not matter for takes with different ids.
 */
#include "models/take_merge/take_matching.h"

#include "utils/json.h"

namespace orvel {
namespace {

using Take = TranslationRecording;

auto ageOf(const Take* take) {
    return std::pair(take->createdAt.microsecondsSinceEpoch(), take->id);
}

// Someone else's recording that was made from one's own take is a take of its own.
bool isForeignCopyOf(const Take& candidate, const Take& incoming, const QString& localFingerprint) {
    // While the local identity is unknown, the candidate's author stands in for it. If that is
    // empty too, isAuthoredBy() is false and only an equal id keeps a translation among the
    // candidates.
    const QString& me = localFingerprint.isEmpty() ? candidate.authorFingerprint : localFingerprint;
    return isOwnTake(candidate, localFingerprint) && !candidate.isSource() &&
           !isAuthoredBy(incoming, me) && candidate.id != incoming.id;
}

} // namespace

bool isAuthoredBy(const Take& take, const QString& fingerprint) {
    return !fingerprint.isEmpty() && take.authorFingerprint == fingerprint;
}

bool isOwnTake(const Take& take, const QString& localFingerprint) {
    return take.authorFingerprint.isEmpty() || localFingerprint.isEmpty() ||
           take.authorFingerprint == localFingerprint;
}

bool belongsToProjectId(const Take& take, const QString& projectId) {
    return projectId.isEmpty() || take.projectId.isEmpty() || take.projectId == projectId;
}

bool isLiveOwnTranslation(const Take& take, const QString& projectId,
                          const QString& localFingerprint) {
    return !take.isDeleted() && !take.isSource() && isAuthoredBy(take, localFingerprint) &&
           belongsToProjectId(take, projectId);
}

bool isOrphanCandidate(const Take& take) {
    return !take.isDeleted() && take.checksum.isEmpty() && !take.sourceRecordingId;
}

const Take* oldestTake(TakeCandidates takes) {
    return takes.empty() ? nullptr : *std::ranges::min_element(takes, {}, ageOf);
}

const Take* bestSourceIdMatch(TakeCandidates sameSource, const Take& incoming,
                              const QString& localFingerprint) {
    std::vector<const Take*> candidates(sameSource.begin(), sameSource.end());
    std::erase_if(candidates, [&](const Take* take) {
        return isForeignCopyOf(*take, incoming, localFingerprint);
    });
    if (candidates.empty()) {
        return nullptr;
    }
    // False sorts before true, so an equal id wins over an equal author, and that over age. A
    // younger take with the incoming id therefore beats an older one by the same author.
    const Take* best = *std::ranges::min_element(candidates, {}, [&incoming](const Take* take) {
        return std::tuple(take->id != incoming.id, !isAuthoredBy(*take, incoming.authorFingerprint),
                          ageOf(take));
    });

    const auto isOwnTranslation = [&](const Take* take) {
        return isLiveOwnTranslation(*take, incoming.projectId, localFingerprint);
    };
    // The search below is only for a translation whose checksum can be compared, and is not needed
    // when the best match is already a live translation of one's own.
    if (incoming.isSource() || incoming.checksum.isEmpty() || isOwnTranslation(best)) {
        return best;
    }
    std::vector<const Take*> ownWithSameAudio;
    // Searches the full list again, because one's own takes may have been dropped above as the
    // origin of a foreign copy. The same audio shows that the incoming take is no new recording,
    // so it goes to the own take.
    std::ranges::copy_if(sameSource, std::back_inserter(ownWithSameAudio), [&](const Take* take) {
        return isOwnTranslation(take) && take->checksum == incoming.checksum;
    });
    return ownWithSameAudio.empty() ? best : oldestTake(ownWithSameAudio);
}

bool isBetterDuplicate(const FiledTake& a, const FiledTake& b) {
    // The smallest rank is kept: a live row before a deleted one, then the newest, whose negated
    // time is smallest, then the row filed under the take's own passage. The last three entries
    // only make the choice independent of the order of the rows.
    const auto rank = [](const FiledTake& row) {
        const Take& take = row.take;
        return std::tuple(take.isDeleted(), -take.createdAt.microsecondsSinceEpoch(),
                          take.pericopeId != row.passageId, row.passageId, take.filePath,
                          toJsonText(take.toJsonWithoutWaveform()));
    };
    return rank(a) < rank(b);
}

} // namespace orvel
