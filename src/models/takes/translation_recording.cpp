#include "models/takes/translation_recording.h"

#include "utils/clock_label.h"
#include "utils/json_parser.h"
#include "utils/json_record.h"

namespace orvel {
namespace {

Waveform readWaveform(const JsonReader& in) {
    auto samples = in.optional<QList<double>>("waveformSamples");
    return samples ? Waveform(std::move(*samples)) : Waveform();
}

std::optional<int> readStage(const JsonReader& in) {
    const auto stage = in.tryGet<int>("stage");
    return stage >= 1 && stage <= maxStageCount ? stage : std::nullopt;
}

TranslationRecording readTake(const JsonReader& in, VerseMarkerList markers) {
    TermAnnotations terms = normalizeTermAnnotations({
        .denials = parseTakeTermDenials(in.raw("termDenials")),
        .marks = parseTakeTermMarks(in.raw("termMarks")),
    });
    return {
        .id = in.require<QString>("id"),
        .projectId = in.get<QString>("projectId"),
        .pericopeId = in.require<QString>("pericopeId"),
        .filePath = in.require<QString>("filePath"),
        .durationMs = in.require<qint64>("durationMs"),
        .fileSizeBytes = in.get<qint64>("fileSizeBytes"),
        .createdAt = in.require<Timestamp>("createdAt"),
        .label = in.optional<QString>("label"),
        .orderIndex = in.get<int>("orderIndex"),
        .indexReference = in.get<QString>("indexReference"),
        .waveformSamples = readWaveform(in),
        .waveformEnvelopeKnown = in.lenient<bool>("waveformEnvelopeKnown"),
        .verseMarkers = std::move(markers),
        .deletedAt = in.optional<Timestamp>("deletedAt"),
        .checksum = in.get<QString>("checksum"),
        .sourceFileChecksum = in.lenient<QString>("sourceFileChecksum"),
        .sourceRecordingId = in.optional<QString>("sourceRecordingId"),
        .authorFingerprint = in.get<QString>("authorFingerprint"),
        .purpose = recordingPurposeFromCode(in.get<QString>("purpose")),
        .status = recordingStatusFromCode(in.get<QString>("status")),
        .statusChangedBy = in.get<QString>("statusChangedBy"),
        .statusChangedAt = in.optional<Timestamp>("statusChangedAt"),
        .statusEditCount = TranslationRecording::editCountFromJson(in.raw("statusEditCount")),
        .btUpdatedBy = in.get<QString>("btUpdatedBy"),
        .btUpdatedAt = in.optional<Timestamp>("btUpdatedAt"),
        .btEditCount = TranslationRecording::editCountFromJson(in.raw("btEditCount")),
        .txUpdatedBy = in.get<QString>("txUpdatedBy"),
        .txUpdatedAt = in.optional<Timestamp>("txUpdatedAt"),
        .txEditCount = TranslationRecording::editCountFromJson(in.raw("txEditCount")),
        .labelUpdatedAt = in.optional<Timestamp>("labelUpdatedAt"),
        .labelUpdatedBy = in.get<QString>("labelUpdatedBy"),
        .labelEditCount = TranslationRecording::editCountFromJson(in.raw("labelEditCount")),
        .referenceUpdatedBy = in.get<QString>("referenceUpdatedBy"),
        .referenceUpdatedAt = in.optional<Timestamp>("referenceUpdatedAt"),
        .referenceEditCount = TranslationRecording::editCountFromJson(in.raw("referenceEditCount")),
        .verseMarkersUpdatedAt = in.optional<Timestamp>("verseMarkersUpdatedAt"),
        .verseMarkersUpdatedBy = in.get<QString>("verseMarkersUpdatedBy"),
        .verseMarkersEditCount =
            TranslationRecording::editCountFromJson(in.raw("verseMarkersEditCount")),
        .sourceExportedAt = in.optional<Timestamp>("sourceExportedAt"),
        .sourceExportedBy = in.get<QString>("sourceExportedBy"),
        .sourceExportedEditCount =
            TranslationRecording::editCountFromJson(in.raw("sourceExportedEditCount")),
        .stage = readStage(in),
        .countsTowardProgress = in.lenient<bool>("countsTowardProgress", true),
        .termMarks = std::move(terms.marks),
        .termDenials = std::move(terms.denials),
        .termMarksUpdatedAt = parseTermMarksUpdatedAt(in.raw("termMarksUpdatedAt")),
        .termMarksEditCount = TranslationRecording::editCountFromJson(in.raw("termMarksEditCount")),
    };
}

} // namespace

int TranslationRecording::editCountFromJson(const Json& json) {
    return json.is_null() ? absentEditCount : legalEditCount(tryDecodeJson<int>(json).value_or(0));
}

std::optional<int> TranslationRecording::editCountForJson(int count) {
    return count == absentEditCount ? std::nullopt : std::optional(legalEditCount(count));
}

QString TranslationRecording::durationFormatted() const {
    return formatAudioPositionMs(durationMs);
}

bool TranslationRecording::hasBackTranslation() const {
    return verseMarkers.anyHasText(&TranslationVerseMarker::backTranslation);
}

bool TranslationRecording::hasTranscription() const {
    return verseMarkers.anyHasText(&TranslationVerseMarker::transcription);
}

void TranslationRecording::replaceWaveform(Waveform samples) {
    if (!samples.isNull() && !samples.isSameAs(waveformSamples)) {
        waveformSamples = std::move(samples);
        waveformEnvelopeKnown = false;
    }
}

// The order of the keys is part of the format: encoded takes are compared and fingerprinted.
Json TranslationRecording::toJson() const {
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
    TranslationRecording bare = *this;
    bare.waveformSamples = {};
    return bare.toJson();
}

TranslationRecording TranslationRecording::fromJson(const Json& json) {
    const JsonReader in(json);
    return readTake(in, in.get<QList<TranslationVerseMarker>>("verseMarkers"));
}

TranslationRecording TranslationRecording::fromStored(QByteArray stored) {
    const auto [json, markers] = parseJsonWithout(stored, "verseMarkers");
    const JsonReader in(json);
    checkStoredVerseMarkers(markers);
    if (markers.empty()) {
        return readTake(in, {});
    }
    const qsizetype from = markers.data() - stored.constData();
    const auto size = std::ssize(markers);
    return readTake(in, VerseMarkerList::fromStoredRecord(std::move(stored), from, size));
}

} // namespace orvel
