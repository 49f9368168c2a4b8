/*
 * Reads takes from JSON, writes them back, and derives the names, numbers and flags that depend on
 * their fields. Both ways of reading, from a parsed tree and from stored text, end in one
 * template, so they share the rules for each field and differ in how they bring the verse markers.
 * The writer leaves out many values that equal their default, and the reader puts the same
 * defaults back, so the two must change together. Edit counts pass through helpers that keep a
 * missing count apart from 0.
 */
#include "models/takes/translation_recording.h"

#include "utils/clock_label.h"
#include "utils/json_record.h"
#include "utils/json_text_reader.h"
#include "utils/text.h"

#include <algorithm>
#include <limits>

namespace orvel {
namespace {

// Each reads a record from its tree or straight from its stored text, by the same rules.

template <typename In>
Waveform readWaveform(const In& in) {
    // Without samples the waveform is a default one, for which toJson writes no key.
    auto samples = in.template optional<QList<double>>("waveformSamples");
    return samples ? Waveform(std::move(*samples)) : Waveform();
}

// An empty optional compares as less than any number, so a missing or unreadable stage fails the
// first test and needs no check of its own. With maxStageCount at 9, a stored 1 or 9 is kept,
// while 0 and 10 give no stage instead of an error.
template <typename In>
std::optional<int> readStage(const In& in) {
    const auto stage = in.template tryGet<int>("stage");
    return stage >= 1 && stage <= maxStageCount ? stage : std::nullopt;
}

/// As `TranslationRecording::editCountFromJson` of the value, without a tree of it.
template <typename In>
int readEditCount(const In& in, std::string_view key) {
    // The key is looked for first, because a missing count and an unreadable one differ: the first
    // is absent, the second counts as 0.
    return in.has(key) ? legalEditCount(in.template tryGet<int>(key).value_or(0)) : absentEditCount;
}

// The markers come ready-made, because the caller decides whether they are decoded now or kept as
// stored text. Without `texts`, each repeated text is read as a string of its own.
template <typename In>
TranslationRecording readTake(const In& in, VerseMarkerList markers, TextPool* texts = nullptr) {
    // Thousands of takes name the same few projects, passages and people.
    const auto repeated = [&in, texts](std::string_view key) {
        // Both branches are compiled for both readers, so a reader type needs `getShared` even if
        // it is never given a pool.
        return texts ? in.getShared(key, *texts) : in.template get<QString>(key);
    };
    // Marks and denials are normalised together, so this must happen before the take is built. The
    // two lists are then moved out of `terms` separately.
    TermAnnotations terms = normalizeTermAnnotations({
        .denials = parseTakeTermDenials(in.raw("termDenials")),
        .marks = parseTakeTermMarks(in.raw("termMarks")),
    });
    // C++ wants these in the order in which the struct declares its fields. A new field that is to
    // be stored needs its key here and in toJson, or it is lost when the take is written and read
    // again.
    return {
        .id = in.template require<QString>("id"),
        .projectId = repeated("projectId"),
        .pericopeId = in.template require<QString>("pericopeId"),
        .filePath = in.template require<QString>("filePath"),
        .durationMs = in.template require<qint64>("durationMs"),
        .fileSizeBytes = in.template get<qint64>("fileSizeBytes"),
        .createdAt = in.template require<Timestamp>("createdAt"),
        .label = in.template optional<QString>("label"),
        .orderIndex = in.boundedInt("orderIndex"),
        .indexReference = repeated("indexReference"),
        .waveformSamples = readWaveform(in),
        .waveformEnvelopeKnown = in.template lenient<bool>("waveformEnvelopeKnown"),
        .verseMarkers = std::move(markers),
        .deletedAt = in.template optional<Timestamp>("deletedAt"),
        .checksum = in.template get<QString>("checksum"),
        .sourceFileChecksum = in.template lenient<QString>("sourceFileChecksum"),
        .sourceRecordingId = in.template optional<QString>("sourceRecordingId"),
        .authorFingerprint = repeated("authorFingerprint"),
        .purpose = recordingPurposeFromCode(in.template get<QString>("purpose")),
        .status = recordingStatusFromCode(in.template get<QString>("status")),
        .statusChangedBy = repeated("statusChangedBy"),
        .statusChangedAt = in.template optional<Timestamp>("statusChangedAt"),
        .statusEditCount = readEditCount(in, "statusEditCount"),
        .btUpdatedBy = repeated("btUpdatedBy"),
        .btUpdatedAt = in.template optional<Timestamp>("btUpdatedAt"),
        .btEditCount = readEditCount(in, "btEditCount"),
        .txUpdatedBy = repeated("txUpdatedBy"),
        .txUpdatedAt = in.template optional<Timestamp>("txUpdatedAt"),
        .txEditCount = readEditCount(in, "txEditCount"),
        .labelUpdatedAt = in.template optional<Timestamp>("labelUpdatedAt"),
        .labelUpdatedBy = repeated("labelUpdatedBy"),
        .labelEditCount = readEditCount(in, "labelEditCount"),
        .referenceUpdatedBy = repeated("referenceUpdatedBy"),
        .referenceUpdatedAt = in.template optional<Timestamp>("referenceUpdatedAt"),
        .referenceEditCount = readEditCount(in, "referenceEditCount"),
        .verseMarkersUpdatedAt = in.template optional<Timestamp>("verseMarkersUpdatedAt"),
        .verseMarkersUpdatedBy = repeated("verseMarkersUpdatedBy"),
        .verseMarkersEditCount = readEditCount(in, "verseMarkersEditCount"),
        .sourceExportedAt = in.template optional<Timestamp>("sourceExportedAt"),
        .sourceExportedBy = repeated("sourceExportedBy"),
        .sourceExportedEditCount = readEditCount(in, "sourceExportedEditCount"),
        .stage = readStage(in),
        .countsTowardProgress = in.template lenient<bool>("countsTowardProgress", true),
        .termMarks = std::move(terms.marks),
        .termDenials = std::move(terms.denials),
        .termMarksUpdatedAt = parseTermMarksUpdatedAt(in.raw("termMarksUpdatedAt")),
        .termMarksEditCount = readEditCount(in, "termMarksEditCount"),
    };
}

} // namespace

// A value that does not decode as an int becomes 0 before legalEditCount sees it, so the text
// "abc" gives 0, while null gives the absent count.
int TranslationRecording::editCountFromJson(const Json& json) {
    return json.is_null() ? absentEditCount : legalEditCount(tryDecodeJson<int>(json).value_or(0));
}

// The absent count is sorted out before legalEditCount, so its marker value is not written as a
// number. A real 0 is passed on as a value, which keeps it apart from a missing key when the take
// is read back.
std::optional<int> TranslationRecording::editCountForJson(int count) {
    return count == absentEditCount ? std::nullopt : std::optional(legalEditCount(count));
}

QString TranslationRecording::durationFormatted() const {
    return formatAudioPositionMs(durationMs);
}

int TranslationRecording::numberWhenMade() const {
    // The largest int is returned as it is, since adding 1 to it would overflow, which is
    // undefined for a signed number. Otherwise 0 gives 1, 4 gives 5, and -3 is first raised to 0
    // and gives 1.
    return orderIndex == std::numeric_limits<int>::max() ? orderIndex : std::max(orderIndex, 0) + 1;
}

// The member pointer tells the list which text to look for, and lets it answer from the stored
// form without decoding the markers.
bool TranslationRecording::hasBackTranslation() const {
    return verseMarkers.anyHasText(&TranslationVerseMarker::backTranslation);
}

bool TranslationRecording::hasTranscription() const {
    return verseMarkers.anyHasText(&TranslationVerseMarker::transcription);
}

void TranslationRecording::replaceWaveform(Waveform samples) {
    // The same samples again leave the flag alone, so a measured envelope stays known. Other
    // samples clear it, so a caller that has measured the new ones must set the flag after this
    // call, not before.
    if (!samples.isNull() && !samples.isSameAs(waveformSamples)) {
        waveformSamples = std::move(samples);
        waveformEnvelopeKnown = false;
    }
}

// The order of the keys is part of the format: encoded takes are compared and fingerprinted.
Json TranslationRecording::toJson() const {
    // The defaults left out here must match those in readTake: false for "waveformEnvelopeKnown",
    // true for "countsTowardProgress", translation for the purpose and draft for the status. If
    // one side changed alone, takes stored without the key would come back with another value.
    return JsonWriter()
        .set("id", id)
        .setIfNotEmpty("projectId", projectId)
        .set("pericopeId", pericopeId)
        .set("filePath", filePath)
        .set("durationMs", durationMs)
        .set("fileSizeBytes", fileSizeBytes)
        .setUtc("createdAt", createdAt)
        .set("label", label)
        .set("orderIndex", orderIndex)
        .setIfNotEmpty("indexReference", indexReference)
        .setIf(!waveformSamples.isNull(), "waveformSamples", waveformSamples.samples())
        .setUnless("waveformEnvelopeKnown", waveformEnvelopeKnown, false)
        .setIfNotEmpty("verseMarkers", verseMarkers.list())
        .setIfPresent("deletedAt", deletedAt)
        .setIfNotEmpty("checksum", checksum)
        .setIfNotEmpty("sourceFileChecksum", sourceFileChecksum)
        .setIfPresent("sourceRecordingId", sourceRecordingId)
        .setIfNotEmpty("authorFingerprint", authorFingerprint)
        .setIf(isSource(), "purpose", codeOf(purpose))
        .setIf(status != RecordingStatus::draft, "status", codeOf(status))
        .setIfNotEmpty("statusChangedBy", statusChangedBy)
        .setIfPresent("statusChangedAt", statusChangedAt)
        .setIfPresent("statusEditCount", editCountForJson(statusEditCount))
        .setIfNotEmpty("btUpdatedBy", btUpdatedBy)
        .setIfPresent("btUpdatedAt", btUpdatedAt)
        .setIfPresent("btEditCount", editCountForJson(btEditCount))
        .setIfNotEmpty("txUpdatedBy", txUpdatedBy)
        .setIfPresent("txUpdatedAt", txUpdatedAt)
        .setIfPresent("txEditCount", editCountForJson(txEditCount))
        .setIfPresent("labelUpdatedAt", labelUpdatedAt)
        .setIfNotEmpty("labelUpdatedBy", labelUpdatedBy)
        .setIfPresent("labelEditCount", editCountForJson(labelEditCount))
        .setIfNotEmpty("referenceUpdatedBy", referenceUpdatedBy)
        .setUtc("referenceUpdatedAt", referenceUpdatedAt)
        .setIfPresent("referenceEditCount", editCountForJson(referenceEditCount))
        .setUtc("verseMarkersUpdatedAt", verseMarkersUpdatedAt)
        .setIfNotEmpty("verseMarkersUpdatedBy", verseMarkersUpdatedBy)
        .setIfPresent("verseMarkersEditCount", editCountForJson(verseMarkersEditCount))
        .setUtc("sourceExportedAt", sourceExportedAt)
        .setIfNotEmpty("sourceExportedBy", sourceExportedBy)
        .setIfPresent("sourceExportedEditCount", editCountForJson(sourceExportedEditCount))
        .setIfPresent("stage", stage)
        .setUnless("countsTowardProgress", countsTowardProgress, true)
        .setIfNotEmpty("termMarks", termMarks)
        .setIfNotEmpty("termDenials", termDenials)
        .setUtc("termMarksUpdatedAt", termMarksUpdatedAt)
        .setIfPresent("termMarksEditCount", editCountForJson(termMarksEditCount))
        .take();
}

Json TranslationRecording::toJsonWithoutWaveform() const {
    // Works on a copy, so this take keeps its samples. Only the samples go:
    // "waveformEnvelopeKnown" is still written if it was set.
    TranslationRecording bare = *this;
    bare.waveformSamples = {};
    return bare.toJson();
}

TranslationRecording TranslationRecording::fromJson(const Json& json) {
    const JsonReader in(json);
    // The markers are decoded at once, as an argument, and so before readTake reads any other
    // field. fromStored keeps the same order by checking its markers first.
    return readTake(in, in.template get<QList<TranslationVerseMarker>>("verseMarkers"));
}

TranslationRecording TranslationRecording::fromStored(QByteArray stored, TextPool* texts) {
    // Declared before the reader, which reports the markers to it while going over the text, so
    // the check must already exist and must outlive the reader.
    StoredVerseMarkerCheck markerCheck;
    const JsonTextReader in(stored, markerCheck.followed());
    const std::string_view markers = in.text("verseMarkers");
    // Comes after the reader is built, when each marker has been seen, and before any field is
    // read. Only here does a fault noted in a marker become an error.
    markerCheck.finish(markers);
    // Without markers there is no stretch of text to point at, and the offset below could not be
    // worked out from an empty view.
    if (markers.empty()) {
        return readTake(in, {}, texts);
    }
    // The list wants an offset into the record, not a pointer: markers that begin 120 bytes after
    // the start give 120. It must be taken before `stored` is moved away in the return below,
    // after which constData() would no longer give that start.
    const qsizetype from = markers.data() - stored.constData();
    const auto size = std::ssize(markers);
    // The list takes over the whole record, not just the markers' part, and keeps it to decode
    // from later. Moving a QByteArray hands over its buffer without copying the bytes.
    return readTake(in, VerseMarkerList::fromStoredRecord(std::move(stored), from, size), texts);
}

// The label is returned as stored, including any white space around it. Use shownTakeName for a
// name that is to be drawn.
std::optional<QString> ownTakeName(const TranslationRecording& take) {
    return take.label && !isBlank(*take.label) ? take.label : std::nullopt;
}

// The name is cut before it is cleaned, so that the cleaning too runs over a short text. The test
// for visible text comes last, because cleaning may leave nothing to show. A missing label goes
// the same way as an empty one.
std::optional<QString> shownTakeName(const std::optional<QString>& label) {
    // A name of megabytes would be laid out on every card, chip and title that shows the take.
    QString name = printableName(cutWithEllipsis(label.value_or(QString()), longestShownTakeName));
    return hasVisibleText(name) ? std::optional(std::move(name)) : std::nullopt;
}

std::optional<QString> shownTakeName(const TranslationRecording& take) {
    return shownTakeName(take.label);
}

} // namespace orvel
