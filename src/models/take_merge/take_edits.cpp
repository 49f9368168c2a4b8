/*
 * Applies the local user's edits to a copy of a take and returns that copy, with the stamp of each
 * touched group moved along. Text edits and reference changes both run through the marker edit, so
 * that a change of marker structure is stamped in one place. Taking over authorship is the
 * exception: it only swaps fingerprints and leaves times and counts alone.
 */
#include "models/take_merge/take_edits.h"

#include "utils/text.h"

namespace orvel {
namespace {

using Take = TranslationRecording;
using Marker = TranslationVerseMarker;

// With `counted` false the editor and time still move while the edit count stays.
void stamp(Take& take, StampFields group, const QString& by, Timestamp at, bool counted = true) {
    const int count = take.*group.count;
    group.set(take, {at, by, counted ? nextEditCount(count) : count});
}

/// Neither the order of the markers nor their positions take part.
bool verseTextDiffers(const QList<Marker>& a, const QList<Marker>& b, QString Marker::* section) {
    // Each text is paired with its verse range and the list is sorted, so moving verse 3 from 1000
    // ms to 2000 ms gives equal lists, while a new text or range does not.
    const auto textsOf = [section](const QList<Marker>& markers) {
        std::vector<std::tuple<int, int, QString>> texts;
        for (const Marker& marker : markers) {
            texts.emplace_back(marker.verseStart, marker.lastVerse(), marker.*section);
        }
        std::ranges::sort(texts);
        return texts;
    };
    return textsOf(a) != textsOf(b);
}

} // namespace

Take withLabel(Take take, const std::optional<QString>& label, const Editor& editor) {
    // The comparison must run before the assignment below, or the label would never count as
    // changed.
    stamp(take, labelStamp, editor.fingerprint, editor.now, take.label != label);
    take.label = label;
    return take;
}

Take withMarkers(Take take, const QList<Marker>& markers, const Editor& editor) {
    if (!translationVerseMarkerStructureEqual(take.verseMarkers, markers)) {
        stamp(take, markerStamp, editor.fingerprint, editor.now.toUtc());
    }
    // Assigned even when the structure is equal, because the texts inside the markers may have
    // changed.
    take.verseMarkers = markers;
    return take;
}

Take withVerseText(const Take& take, const VerseTextEdit& edit, const Editor& editor) {
    // A `by` that is given but blank does not fall back to the editor; it leaves the writer
    // unknown.
    const Editor writer{trim(edit.by.value_or(editor.fingerprint)), edit.at.value_or(editor.now)};
    Take edited = withMarkers(take, edit.markers, writer);

    // Compares and counts from the original `take`, because `edited` already holds the new
    // markers.
    const auto credit = [&](StampFields group, QString Marker::* section) {
        const bool changed = verseTextDiffers(take.verseMarkers, edit.markers, section);
        if (changed) {
            edited.*group.count = nextEditCount(take.*group.count);
        }
        // An unknown writer still raises the count of a changed section, but the earlier name and
        // time stay.
        if (writer.fingerprint.isEmpty()) {
            return;
        }
        // A section that was worked in but left as it was gets the new name and time at the same
        // count.
        edited.*group.by = writer.fingerprint;
        edited.*group.at = writer.now;
        if (changed) {
            edited.verseMarkersUpdatedBy = writer.fingerprint;
        }
    };
    if (edit.backTranslationEdited) {
        credit(backTranslationStamp, &Marker::backTranslation);
    }
    if (edit.transcriptionEdited) {
        credit(transcriptionStamp, &Marker::transcription);
    }
    return edited;
}

Take withStatus(Take take, RecordingStatus status, std::optional<int> stage, const Editor& editor) {
    take.status = status;
    if (stage) {
        take.stage = stage;
    }
    stamp(take, statusStamp, editor.fingerprint, editor.now);
    return take;
}

Take withReference(Take take, const QString& indexReference, const Editor& editor) {
    take.indexReference = indexReference;
    stamp(take, referenceStamp, editor.fingerprint, editor.now.toUtc());
    // Runs after the reference stamp and gives the markers a stamp of their own if dropping them
    // changes their structure.
    return withMarkers(std::move(take), {}, editor);
}

Take adoptAuthorship(Take take, const QSet<QString>& fingerprints, const QString& adopter) {
    // These are member pointers, so one loop covers the author and the editor of every listed
    // stamp.
    for (QString Take::* field :
         {&Take::authorFingerprint, statusStamp.by, backTranslationStamp.by, transcriptionStamp.by,
          labelStamp.by, referenceStamp.by, markerStamp.by, exportStamp.by}) {
        if (fingerprints.contains(take.*field)) {
            take.*field = adopter;
        }
    }
    return take;
}

} // namespace orvel
