/*
 * Writes segments and time ranges as JSON and reads them back, refusing times that no session
 * could have. The times of a segment and of its ranges pass through sessionTime() on reading,
 * which throws JsonError, so later sums and sample counts start from bounded numbers.
 */
#include "models/recording/audio_segment.h"

#include "utils/json_record.h"
#include "utils/literals.h"

namespace orvel {

using std::chrono::microseconds;

namespace {

/// A time within a session, refused when it lies outside of any.
microseconds sessionTime(microseconds time) {
    // Both limits are themselves allowed. The upper one is 3 600 000 000 000 microseconds; times
    // 48 000 in samplesIn() that makes about 1.7e17, well within 64 bits.
    if (time < microseconds::zero() || time > longestSessionTime) {
        throw JsonError("A time in the session is out of range");
    }
    return time;
}

} // namespace

Json TimeRange::toJson() const {
    return JsonWriter().set("start", start).set("end", end).take();
}

TimeRange TimeRange::fromJson(const Json& json) {
    const JsonReader fields(json);
    return {sessionTime(fields.require<microseconds>("start")),
            sessionTime(fields.require<microseconds>("end"))};
}

Json AudioSegment::toJson() const {
    return JsonWriter()
        .set("id", id)
        .set("filePath", filePath)
        .set("start", start)
        .set("duration", duration)
        .set("type", type == SegmentType::insert ? u"insert"_s : u"recording"_s)
        .set("createdAt", createdAt)
        .set("isDeleted", isDeleted)
        .set("sampleRate", sampleRate)
        .set("trimStart", trimStart)
        .set("trimEnd", trimEnd)
        .setIfNotEmpty("savedRanges", savedRanges)
        .take();
}

// Times are checked one by one, not against each other: trims that together exceed the duration
// still load, and isActive() is then false. A type other than "insert" reads as a recording.
AudioSegment AudioSegment::fromJson(const Json& json) {
    const JsonReader fields(json);
    return {
        .id = fields.require<QString>("id"),
        .filePath = fields.require<QString>("filePath"),
        .start = sessionTime(fields.get<microseconds>("start")),
        .duration = sessionTime(fields.require<microseconds>("duration")),
        .type = fields.get<QString>("type") == "insert"_L1 ? SegmentType::insert
                                                           : SegmentType::recording,
        .createdAt = fields.lenient<Timestamp>("createdAt"),
        .isDeleted = fields.get<bool>("isDeleted"),
        .sampleRate = fields.get("sampleRate", takeSampleRate),
        .trimStart = sessionTime(fields.get<microseconds>("trimStart")),
        .trimEnd = sessionTime(fields.get<microseconds>("trimEnd")),
        .savedRanges = fields.validItems<TimeRange>("savedRanges"),
    };
}

} // namespace orvel
