/*
 * Brings a helper's verse texts over to the author's own take when the two copies have different
 * audio. differentAudioOwnTake picks the take that should receive them, and withHelperText merges
 * them into a copy of it, returning nothing when the merge made no relevant change. The inputs are
 * left unmodified.
 */
#include "models/take_merge/helper_text.h"

#include "models/take_merge/field_merge.h"
#include "models/take_merge/verse_marker_merge.h"

namespace orvel {

const TranslationRecording* differentAudioOwnTake(TakeCandidates sameSource,
                                                  const TranslationRecording& incoming,
                                                  const TranslationRecording& matched,
                                                  const QString& localFingerprint) {
    if (incoming.isSource() || incoming.checksum.isEmpty() ||
        isAuthoredBy(incoming, localFingerprint)) {
        return nullptr;
    }
    std::vector<const TranslationRecording*> others;
    for (const TranslationRecording* take : sameSource) {
        // Candidates must be live translations of one's own for the same project and passage, with
        // a checksum to compare.
        if (!isLiveOwnTranslation(*take, incoming.projectId, localFingerprint) ||
            take->pericopeId != incoming.pericopeId || take->checksum.isEmpty()) {
            continue;
        }
        if (take->checksum == incoming.checksum) {
            // A take with the very same audio, matched included, ends the search, even if others
            // were already collected.
            return nullptr;
        }
        if (take->id != matched.id) {
            others.push_back(take);
        }
    }
    return oldestTake(others);
}

std::optional<TranslationRecording> withHelperText(const TranslationRecording& own,
                                                   const TranslationRecording& incoming,
                                                   const QString& localFingerprint) {
    TranslationRecording take = own;
    // Keep mode, because the own audio stays and its positions must not be replaced wholesale.
    mergeVerseText(take, incoming, MergeMode::keep);
    // The helper's markers may win by their count, but they were placed on the old audio: a verse
    // that the author has marked on the new audio since is not the helper's to drop, nor its text.
    take.verseMarkers = mergeVerseMarkers(take.verseMarkers, own.verseMarkers, {});
    // Runs after both merges, so that it sees the final set of markers beside the own ones and the
    // own duration.
    take.verseMarkers =
        withoutForeignMarkerTiming(take.verseMarkers, own.verseMarkers, own.durationMs);

    const auto creditChanged = [&](StampFields group) {
        // The merge stores corrected counts, so the own stamp is corrected too; otherwise a mere
        // correction would pass for a change.
        return group.of(take) != group.of(own).withLegalCount();
    };
    // The editor of the markers is not compared, so a new name there does not by itself produce a
    // result.
    const bool changed = take.verseMarkers != own.verseMarkers ||
                         creditChanged(backTranslationStamp) || creditChanged(transcriptionStamp) ||
                         take.verseMarkersUpdatedAt != own.verseMarkersUpdatedAt ||
                         take.verseMarkersEditCount != legalEditCount(own.verseMarkersEditCount);
    if (!changed) {
        return std::nullopt;
    }
    // Adoption comes after the comparison and needs the merged editors to see that someone else
    // has worked on the take.
    return withAuthorAdoptedMarkers(std::move(take), localFingerprint);
}

} // namespace orvel
