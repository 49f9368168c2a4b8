/*
 * Merges a stored take with an incoming one, either as copies of one source recording or as two
 * takes with one id. Both paths first merge the content groups and then the status, and deal with
 * the audio and its export stamp apart, since that stamp must speak of the audio that is kept. The
 * source id path chooses between replacing and keeping the audio, and also reports whether the
 * result is worth telling the user. The functions work on copies, so the caller has to store what
 * they return.
 */
#include "models/take_merge/take_merge.h"

#include "models/take_merge/field_merge.h"
#include "models/take_merge/take_matching.h"

namespace orvel {
namespace {

using Take = TranslationRecording;

// Two empty checksums are unknown audio, not equal audio.
bool haveSameChecksum(const Take& a, const Take& b) {
    return !a.checksum.isEmpty() && a.checksum == b.checksum;
}

bool isOwnTakeSentByItsAuthor(const Take& local, const Take& incoming, const QString& fingerprint) {
    return isOwnTake(local, fingerprint) && isAuthoredBy(incoming, fingerprint);
}

// The export stamps decide where both takes have one.
bool localIsNewer(const Take& local, const Take& incoming) {
    // The creation times count only when at least one export time is missing, and equal times do
    // not make the local take newer.
    return !(local.sourceExportedAt && incoming.sourceExportedAt) &&
           local.createdAt > incoming.createdAt;
}

/// Every group but the status and the export stamp.
Take withMergedContent(Take take, const Take& incoming, MergeMode mode) {
    mergeLabel(take, incoming);
    mergeReference(take, incoming);
    mergeVerseText(take, incoming, mode);
    mergeTermMarks(take, incoming, mode);
    // Once either copy is left out of the progress, the merged take is too.
    take.countsTowardProgress &= incoming.countsTowardProgress;
    return take;
}

bool countDiffers(StampFields group, const Take& local, const Take& merged) {
    // Both counts are made legal first, so that merely correcting an out-of-range stored count
    // does not look like an edit.
    return legalEditCount(local.*group.count) != legalEditCount(merged.*group.count);
}

bool timeOrCountDiffers(StampFields group, const Take& local, const Take& merged) {
    return local.*group.at != merged.*group.at || countDiffers(group, local, merged);
}

// A time that moved while all else stayed is not worth a write.
bool contentDiffers(const Take& local, const Take& merged) {
    // Compares the editor and the count but leaves out the time, which may move alone.
    const auto creditDiffers = [&](StampFields group) {
        return local.*group.by != merged.*group.by || countDiffers(group, local, merged);
    };
    return local.label != merged.label || local.indexReference != merged.indexReference ||
           local.verseMarkers != merged.verseMarkers || local.termMarks != merged.termMarks ||
           local.termDenials != merged.termDenials ||
           local.termMarksUpdatedAt != merged.termMarksUpdatedAt ||
           legalEditCount(local.termMarksEditCount) != merged.termMarksEditCount ||
           std::ranges::any_of(std::array{labelStamp, referenceStamp, markerStamp,
                                          backTranslationStamp, transcriptionStamp},
                               creditDiffers);
}

bool statusDiffers(const Take& local, const Take& merged) {
    return local.status != merged.status || local.stage != merged.stage ||
           local.statusChangedBy != merged.statusChangedBy ||
           timeOrCountDiffers(statusStamp, local, merged);
}

SourceIdMerge replaceAudio(const Take& local, const Take& incoming, const QString& fingerprint) {
    // The content is merged before the audio fields are taken over, starting from the local take,
    // so whatever is not set here or by the merge helpers keeps its local value.
    Take take = withAuthorAdoptedMarkers(withMergedContent(local, incoming, MergeMode::replace),
                                         fingerprint);
    mergeStatus(take, incoming, MergeMode::replace);
    mergeExport(take, incoming);
    take.filePath = incoming.filePath;
    take.durationMs = incoming.durationMs;
    take.fileSizeBytes = incoming.fileSizeBytes;
    take.checksum = incoming.checksum;
    take.replaceWaveform(incoming.waveformSamples);
    // The flag describes the samples, so without samples it is false whatever the sender says.
    take.waveformEnvelopeKnown =
        !incoming.waveformSamples.isNull() && incoming.waveformEnvelopeKnown;
    take.purpose = incoming.purpose;
    take.deletedAt.reset();
    // Someone else's take keeps its stored creation time even when its audio is replaced.
    if (isOwnTake(local, fingerprint)) {
        take.createdAt = incoming.createdAt;
    }
    // For someone else's take the audio can be replaced although the local creation time is later,
    // if an export time is missing; the last value is then false. One's own take gets here only
    // when it is not newer.
    return {take, take != local, !localIsNewer(local, incoming)};
}

/// `carriesExport` says whether the incoming export stamp speaks of the audio that is kept.
SourceIdMerge keepAudio(const Take& local, const Take& incoming, const QString& fingerprint,
                        bool carriesExport) {
    // `content` is held apart from `merged` so that the effect of adopting the markers can be told
    // from what the incoming take brought.
    const bool isOwn = isOwnTake(local, fingerprint);
    const Take content = withMergedContent(local, incoming, MergeMode::keep);
    Take merged = withAuthorAdoptedMarkers(content, fingerprint);
    if (carriesExport) {
        mergeExport(merged, incoming);
    }
    // For one's own take an export stamp with an unchanged count is no new export, so its time and
    // editor go back to the local ones.
    if (isOwn && !countDiffers(exportStamp, local, merged)) {
        exportStamp.set(merged, exportStamp.of(local));
    }
    // Adopting the markers is no news in itself, and neither is a credit that it takes back.
    const bool contentChanged = contentDiffers(local, content) && contentDiffers(local, merged);
    // Changes here are stored even when the content is the same, but for someone else's take they
    // are not reported as an update.
    const bool bookkeepingChanged = timeOrCountDiffers(exportStamp, local, merged) ||
                                    local.countsTowardProgress != merged.countsTowardProgress;

    // When nothing here holds, the merged copy is dropped and the status is merged into the plain
    // local take. That keeps times that moved alone from being written.
    const bool takesMerged = contentChanged || bookkeepingChanged || (!isOwn && local.isDeleted());
    Take take = takesMerged ? merged : local;
    mergeStatus(take, incoming, MergeMode::keep);
    // Clearing the mark on a deleted take is a change by itself: `local.isDeleted()` below makes
    // it count as an update, so the restored take is the one returned.
    take.deletedAt.reset();

    const bool countsAsUpdate = contentChanged || statusDiffers(local, take) || local.isDeleted() ||
                                (isOwn && bookkeepingChanged);
    // Without an update or a bookkeeping change the untouched local take goes back, so the caller
    // gets exactly what it had.
    return {countsAsUpdate || bookkeepingChanged ? take : local, countsAsUpdate};
}

} // namespace

// Differing checksums do not settle it for one's own take sent back by oneself. With an empty
// local checksum and a known incoming one, for example, the file itself has to be looked at.
bool mergeNeedsLocalFileTest(const Take& local, const Take& incoming,
                             const QString& localFingerprint) {
    return isOwnTakeSentByItsAuthor(local, incoming, localFingerprint) &&
           !incoming.checksum.isEmpty() && !haveSameChecksum(local, incoming);
}

SourceIdMerge mergeTakeBySourceId(const Take& local, const Take& incoming,
                                  const QString& localFingerprint, AudioFileFacts files) {
    // Audio that never arrived must not take the place of audio that is here.
    const bool offersNewAudio = !haveSameChecksum(local, incoming) && files.incomingFileExists &&
                                !incomingAudioIsStale(local, incoming);
    if (!isOwnTake(local, localFingerprint)) {
        // If the file is there but its audio is stale, the export stamp is still merged. If the
        // file is missing, the stamp is merged only when the checksums show that it speaks of the
        // stored audio.
        const bool carriesExport = files.incomingFileExists || haveSameChecksum(local, incoming);
        return offersNewAudio ? replaceAudio(local, incoming, localFingerprint)
                              : keepAudio(local, incoming, localFingerprint, carriesExport);
    }
    // From here on the local take is one's own or counts as such, so audio from another author can
    // add content but never replace the recording.
    const bool byMe = isAuthoredBy(incoming, localFingerprint);
    // The file test stands in where the checksums differ or one is empty, so that the same audio
    // is not taken for a new recording.
    const bool sameAudio = haveSameChecksum(local, incoming) || files.localFileHoldsIncomingAudio;
    // With no export times, a local take made at 10:00 gives way to one's own new audio from
    // 11:00, but not to audio from 09:00.
    if (byMe && !sameAudio && offersNewAudio && !localIsNewer(local, incoming)) {
        return replaceAudio(local, incoming, localFingerprint);
    }
    // The export stamp is carried over only if one made the incoming take oneself and its audio is
    // the one kept here.
    return keepAudio(local, incoming, localFingerprint, byMe && sameAudio);
}

Take mergeTakeById(const Take& local, const Take& incoming, const QString& localFingerprint,
                   bool useIncomingFile) {
    // Content is merged in keep mode but the status in replace mode, and `deletedAt` is not
    // cleared here, unlike in the merge by source id.
    Take take = withAuthorAdoptedMarkers(withMergedContent(local, incoming, MergeMode::keep),
                                         localFingerprint);
    mergeStatus(take, incoming, MergeMode::replace);
    // The stored passage wins; the incoming one only fills a gap.
    if (take.pericopeId.isEmpty()) {
        take.pericopeId = incoming.pericopeId;
    }
    // The checksum and the size describe a file: each is the kept file's, or unknown, since the
    // next merge trusts the checksum to tell whether its audio differs. No merge tells audio apart
    // by its length, so where the kept file's is unknown, the other file's stands in.
    if (useIncomingFile) {
        // Both are taken even when empty or zero, because the old values would describe the file
        // that was lost.
        take.checksum = incoming.checksum;
        take.fileSizeBytes = incoming.fileSizeBytes;
        // A length below 1 ms means unknown. With the incoming file in use, a local 4000 and an
        // incoming 0 stay at 4000.
        if (incoming.durationMs >= 1) {
            take.durationMs = incoming.durationMs;
        }
    }
    // This also applies when the local file is kept: a local 0 and an incoming 5000 give 5000.
    if (take.durationMs < 1) {
        take.durationMs = incoming.durationMs;
    }
    // Starts from the local stamp rather than a merged one, so the incoming export is credited
    // only when its file is used.
    EditStamp exported = exportStamp.of(local).withLegalCount();
    if (useIncomingFile) {
        take.filePath = incoming.filePath;
        exported = creditedStamp(exported, exportStamp.of(incoming).withLegalCount());
    }
    exportStamp.set(take, exported);
    return take;
}

} // namespace orvel
