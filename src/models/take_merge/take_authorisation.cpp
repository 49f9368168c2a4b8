/*
 * Compares a received take with the stored one and returns the received one with refused edits
 * overwritten by local values, so that a later merge finds nothing new in them. A take with no
 * signer, with no known local author, or signed by that author passes unchanged. Otherwise each
 * value goes through the filter together with its stamp, and the audio fields go through it as one
 * block.
 */
#include "models/take_merge/take_authorisation.h"

#include "models/take_merge/edit_stamp.h"

namespace orvel {
namespace {

using Take = TranslationRecording;

/// Puts back, group by group, what someone other than the author changed.
class EditFilter {
public:
    // Whether the author edited the received markers is settled here, so a later put-back of the
    // marker stamp cannot change the answer that filterTextCredit() uses.
    EditFilter(const Take& local, Take& incoming, bool acceptsAuthorsEdits)
        : _local(local),
          _incoming(incoming),
          _acceptsAuthorsEdits(acceptsAuthorsEdits),
          _markersAreTheAuthors(incoming.verseMarkersUpdatedBy == local.authorFingerprint) {}

    template <typename Value>
    void filter(Value Take::* value, StampFields group) {
        const EditStamp ours = group.of(_local);
        const EditStamp theirs = group.of(_incoming);
        // A received stamp that names no editor is no difference in itself: with equal value, time
        // and count the group is left alone.
        const bool differs = _local.*value != _incoming.*value || ours.at != theirs.at ||
                             ours.count != theirs.count ||
                             (!theirs.by.isEmpty() && ours.by != theirs.by);
        if (differs && !isAllowed(group)) {
            _incoming.*value = _local.*value;
            group.set(_incoming, ours);
        }
    }

    // An author who has taken over a helper's markers thereby vouches for the helper's texts.
    void filterTextCredit(StampFields group) {
        // Only the stamp goes back here, since the texts themselves sit in the markers and were
        // handled with them.
        if (!isAllowed(group) && !(_acceptsAuthorsEdits && _markersAreTheAuthors)) {
            group.set(_incoming, group.of(_local));
        }
    }

    // Leaving the checksum out must not be a way around the rule.
    void filterAudio() {
        // Without a local checksum there is nothing to compare with, so the received audio fields
        // stay. An empty received checksum differs from a known local one and goes on to the rule.
        if (_local.checksum.isEmpty() || _local.checksum == _incoming.checksum ||
            isAllowed(exportStamp)) {
            return;
        }
        _incoming.filePath = _local.filePath;
        _incoming.checksum = _local.checksum;
        _incoming.durationMs = _local.durationMs;
        _incoming.fileSizeBytes = _local.fileSizeBytes;
        _incoming.replaceWaveform(_local.waveformSamples);
        _incoming.waveformEnvelopeKnown = _local.waveformEnvelopeKnown;
        exportStamp.set(_incoming, exportStamp.of(_local));
    }

private:
    // An edit without a named editor passes as the author's, but nothing passes unless the sender
    // may pass on authors' edits.
    [[nodiscard]] bool isAllowed(StampFields group) const {
        const QString& editor = _incoming.*group.by;
        return _acceptsAuthorsEdits && (editor.isEmpty() || editor == _local.authorFingerprint);
    }

    const Take& _local;
    Take& _incoming;
    bool _acceptsAuthorsEdits;
    bool _markersAreTheAuthors;
};

} // namespace

Take withoutUnauthorizedTakeEdits(const Take& local, Take incoming, const TakeSender& sender) {
    if (sender.signerFingerprint.isEmpty() || local.authorFingerprint.isEmpty() ||
        sender.signerFingerprint == local.authorFingerprint) {
        return incoming;
    }
    EditFilter edits(local, incoming, sender.acceptPerTakeAuthors);
    edits.filter(&Take::label, labelStamp);
    edits.filter(&Take::indexReference, referenceStamp);
    // An unset bundle type also differs from backTranslation, so it is filtered in full.
    if (sender.bundleType != BundleType::backTranslation) {
        edits.filter(&Take::verseMarkers, markerStamp);
        edits.filterTextCredit(backTranslationStamp);
        edits.filterTextCredit(transcriptionStamp);
    }
    edits.filterAudio();
    return incoming;
}

} // namespace orvel
