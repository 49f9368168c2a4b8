/*
 * Stores an open recording session as JSON, reads it back and tests whether it can be filed.
 * Reading insists on the folder and the segments but tolerates damage elsewhere, so a take may
 * load without its ids; that is why pendingTakeCanBeFiled() is a separate step after loading.
 */
#include "models/recording/pending_take.h"

#include "utils/json_record.h"

namespace orvel {

Json PendingTake::toJson() const {
    return JsonWriter()
        .set("sessionDirectory", sessionDirectory)
        .set("segments", segments)
        .set("verseMarkers", verseMarkers)
        .setIfPresent("termMarks", termMarks)
        .setIfPresent("termDenials", termDenials)
        .set("waveform", waveform)
        .set("pericopeId", pericopeId)
        .setIfNotEmpty("recordingId", recordingId)
        .set("projectId", projectId)
        .set("indexReference", indexReference)
        .setIfNotEmpty("editAudioBaseline", editAudioBaseline)
        .take();
}

PendingTake PendingTake::fromJson(const Json& json) {
    const JsonReader fields(json);
    PendingTake take{
        .sessionDirectory = fields.require<QString>("sessionDirectory"),
        .segments = fields.require<QList<AudioSegment>>("segments"),
        .verseMarkers = fields.validItems<TranslationVerseMarker>("verseMarkers"),
        .waveform = fields.validItems<double>("waveform"),
        .pericopeId = fields.lenient<QString>("pericopeId"),
        .recordingId = fields.lenient<QString>("recordingId"),
        .projectId = fields.lenient<QString>("projectId"),
        .indexReference = fields.lenient<QString>("indexReference"),
        .editAudioBaseline = fields.validItems<QString>("editAudioBaseline"),
    };
    // The key itself is tested because a missing one must leave the optional empty, which means
    // something else than a stored empty list. The same holds for the denials.
    if (fields.containsKey("termMarks")) {
        take.termMarks = parseTakeTermMarks(fields.raw("termMarks"));
    }
    if (fields.containsKey("termDenials")) {
        take.termDenials = parseTakeTermDenials(fields.raw("termDenials"));
    }
    return take;
}

bool pendingTakeCanBeFiled(const PendingTake& take) {
    // One of the two ids is enough: the passage for a new take, or the stored take for an edit.
    return !take.sessionDirectory.isEmpty() && !take.segments.isEmpty() &&
           !(take.pericopeId.isEmpty() && take.recordingId.isEmpty());
}

} // namespace orvel
