/*
 * Converts the records inside a bundle manifest to JSON and back: the project, takes, comments,
 * images, key-term audio, author and encryption keys. Writers leave out many values that equal
 * their default, and the matching readers put that default back, so the two sides of a record must
 * change together. Readers differ in strictness: an overlong fingerprint throws, while a bad stage
 * or key-term entry is dropped. The entryNameFor functions fix where each media file lies in the
 * bundle. Take records also lean on TranslationRecording for their edit counts and on the key-term
 * parsers for their marks.
 */
#include "models/bundles/manifest/bundle_records.h"

#include "models/identity/fingerprint_words.h"
#include "models/key_terms/edit_count.h"
#include "models/projects/project.h"
#include "models/takes/translation_recording.h"
#include "utils/enum_codes.h"
#include "utils/json_record.h"
#include "utils/literals.h"

namespace orvel {
namespace {

// These texts are part of the file format. If one were renamed, workflowStateFromCode would read
// the old text as a draft.
constexpr auto workflowCodes = enumCodes<WorkflowState>(u"draft", u"refined", u"affirmed");
constexpr auto keyTermFieldCodes = enumCodes<BundleKeyTermAudioField>(u"translation", u"remark");

/// Counts travel as a take's do: in 0 to 1,000,000, and an absent one not at all.
std::optional<int> countForJson(int count) {
    return TranslationRecording::editCountForJson(count);
}

int countFromJson(const Json& json) {
    return TranslationRecording::editCountFromJson(json);
}

// Accepts whole numbers from 1 to 9. The values 0 and 10, the text "3" and the fraction 3.0 all
// give none, without an error.
std::optional<int> stageFromJson(const Json& json) {
    if (!json.is_number_integer()) {
        return std::nullopt;
    }
    const auto stage = tryDecodeJson<int>(json);
    // An empty optional compares as less than 1, so a number that could not be decoded ends as
    // none here too.
    return stage >= 1 && stage <= 9 ? stage : std::nullopt;
}

/// Lists of texts must hold texts; a null list is empty.
OrderedMap<QString, QStringList> reactionsFromJson(const Json& json) {
    OrderedMap<QString, QStringList> reactions;
    if (json.is_null()) {
        return reactions;
    }
    for (const auto& [reaction, fingerprints] : jsonMembers(json)) {
        // A reaction with a null list keeps its key, with nobody under it.
        reactions.insert(
            QString::fromStdString(reaction),
            decodeJson<std::optional<QStringList>>(fingerprints).value_or(QStringList()));
    }
    return reactions;
}

QString lenientText(const JsonReader& in, JsonReader::Key key) {
    return in.lenient<QString>(key);
}

} // namespace

// Only the length is tested, in UTF-16 units, and a text of exactly the longest length passes;
// whether the words exist is not looked at. No reader here catches the error, so one overlong
// value fails the whole record that holds it.
QString bundleFingerprintFrom(const JsonReader& in, std::string_view key) {
    QString fingerprint = in.get<QString>(key);
    if (fingerprint.size() > longestFingerprint) {
        throw JsonError('"' + std::string(key) + "\": longer than any fingerprint");
    }
    return fingerprint;
}

QString codeOf(WorkflowState state) {
    return workflowCodes.codeOf(state);
}

// "approved" is an alias that is only read: the state is written back as "affirmed". Unknown codes
// become drafts, so a take is never taken for further along than its code shows.
WorkflowState workflowStateFromCode(QStringView code) {
    if (code == u"approved") {
        return WorkflowState::affirmed;
    }
    return workflowCodes.find(code).value_or(WorkflowState::draft);
}

// Copies only what a bundle tells about a project. Stages that are unset become none, so toJson
// leaves the key out.
BundleProject BundleProject::fromProject(const Project& project) {
    return {.id = project.id,
            .name = project.name,
            .bookCodes = project.bookCodes,
            .projectType = codeOf(project.projectType),
            .colorIndex = project.colorIndex,
            .creatorFingerprint = project.creatorFingerprint,
            .publishedRecordings = project.publishedRecordings,
            .stages = project.stages.isUnset() ? std::nullopt : std::optional(project.stages)};
}

// Values equal to the default are omitted, and fromJson supplies the same ones: a project type of
// "tradition" and a colour index of -1. Index 0 is a real value and is written.
Json BundleProject::toJson() const {
    return JsonWriter()
        .set("id", id)
        .set("name", name)
        .set("bookCodes", bookCodes)
        .setUnless("projectType", projectType, u"tradition"_s)
        .setIf(colorIndex >= 0, "colorIndex", colorIndex)
        .setIfNotEmpty("creatorFingerprint", creatorFingerprint)
        .setIfNotEmpty("publishedRecordings", publishedRecordings)
        .setIf(stages && !stages->isUnset(), "stages", stages)
        .take();
}

// The presence of the "stages" key decides between a list and none, so a list that was sent stays
// distinct from no list at all.
BundleProject BundleProject::fromJson(const Json& json) {
    const JsonReader in(json);
    return {.id = in.get<QString>("id"),
            .name = in.get<QString>("name"),
            .bookCodes = in.get<QStringList>("bookCodes"),
            .projectType = in.get<QString>("projectType", u"tradition"_s),
            .colorIndex = in.boundedInt("colorIndex", -1),
            .creatorFingerprint = bundleFingerprintFrom(in, "creatorFingerprint"),
            .publishedRecordings = in.get<OrderedMap<QString, QString>>("publishedRecordings"),
            .stages = in.containsKey("stages")
                          ? std::optional(ProjectStageList::fromJson(in.raw("stages")))
                          : std::nullopt};
}

// All five keys are written, even for empty texts.
Json BundleVerseMarker::toJson() const {
    return JsonWriter()
        .set("verseStart", verseStart)
        .set("verseEnd", verseEnd)
        .set("positionMs", positionMs)
        .set("backTranslation", backTranslation)
        .set("transcription", transcription)
        .take();
}

BundleVerseMarker BundleVerseMarker::fromJson(const Json& json) {
    const JsonReader in(json);
    return {.verseStart = in.get<int>("verseStart"),
            .verseEnd = in.get<int>("verseEnd"),
            .positionMs = in.get<qint64>("positionMs"),
            .backTranslation = in.get<QString>("backTranslation"),
            .transcription = in.get<QString>("transcription")};
}

// Take "t1" is stored as "audio/t1.m4a". Comments use the same extension in another folder, so a
// take and a comment with equal ids do not collide.
QString BundleRecording::entryNameFor(const QString& takeId) {
    return "audio/"_L1 + takeId + ".m4a"_L1;
}

// Times are written in UTC and counts go through countForJson, which can leave one out.
// countsTowardProgress appears only when false, since an absent key is read as true. The
// manifest's signature covers this output, so a field written in a new way also changes the signed
// bytes.
Json BundleRecording::toJson() const {
    return JsonWriter()
        .set("id", id)
        .setIfNotEmpty("pericopeId", pericopeId)
        .set("filename", filename)
        .set("indexReference", indexReference)
        .set("durationMs", durationMs)
        .set("fileSizeBytes", fileSizeBytes)
        .set("checksum", checksum)
        .setIfNotEmpty("sourceFileChecksum", sourceFileChecksum)
        .set("verseMarkers", verseMarkers)
        .set("workflowState", codeOf(workflowState))
        .setUnless("purpose", purpose, u"translation"_s)
        .setIfPresent("label", label)
        .setIfPresent("sourceRecordingId", sourceRecordingId)
        .setIfNotEmpty("version", version)
        .setUtc("sourceExportedAt", sourceExportedAt)
        .setIfNotEmpty("sourceExportedBy", sourceExportedBy)
        .setIfPresent("sourceExportedEditCount", countForJson(sourceExportedEditCount))
        .setUtc("verseMarkersUpdatedAt", verseMarkersUpdatedAt)
        .setIfNotEmpty("verseMarkersUpdatedBy", verseMarkersUpdatedBy)
        .setIfPresent("verseMarkersEditCount", countForJson(verseMarkersEditCount))
        .setIfNotEmpty("btUpdatedBy", btUpdatedBy)
        .setUtc("btUpdatedAt", btUpdatedAt)
        .setIfPresent("btEditCount", countForJson(btEditCount))
        .setIfNotEmpty("txUpdatedBy", txUpdatedBy)
        .setUtc("txUpdatedAt", txUpdatedAt)
        .setIfPresent("txEditCount", countForJson(txEditCount))
        .setIfNotEmpty("authorFingerprint", authorFingerprint)
        .setUtc("createdAt", createdAt)
        .setIfNotEmpty("statusChangedBy", statusChangedBy)
        .setUtc("statusChangedAt", statusChangedAt)
        .setIfPresent("statusEditCount", countForJson(statusEditCount))
        .setUtc("labelUpdatedAt", labelUpdatedAt)
        .setIfNotEmpty("labelUpdatedBy", labelUpdatedBy)
        .setIfPresent("labelEditCount", countForJson(labelEditCount))
        .setIfNotEmpty("referenceUpdatedBy", referenceUpdatedBy)
        .setUtc("referenceUpdatedAt", referenceUpdatedAt)
        .setIfPresent("referenceEditCount", countForJson(referenceEditCount))
        .setIf(!countsTowardProgress, "countsTowardProgress", false)
        .setIfPresent("stage", stage)
        .setIfNotEmpty("termMarks", termMarks)
        .setIfNotEmpty("termDenials", termDenials)
        .setUtc("termMarksUpdatedAt", termMarksUpdatedAt)
        .setIfPresent("termMarksEditCount", countForJson(termMarksEditCount))
        .take();
}

// A time that cannot be had through tryGet stays empty instead of failing the take, while each
// fingerprint goes through the length check and may throw. Counts use the same conversion as a
// stored take.
BundleRecording BundleRecording::fromJson(const Json& json) {
    const JsonReader in(json);
    const auto time = [&in](JsonReader::Key key) { return in.tryGet<Timestamp>(key); };
    const auto count = [&in](JsonReader::Key key) { return countFromJson(in.raw(key)); };
    const auto by = [&in](JsonReader::Key key) { return bundleFingerprintFrom(in, key); };
    // Marks and denials are parsed once and normalized as a pair, so both fields below must come
    // from this one result.
    const TermAnnotations terms = bundleTermAnnotations(json);
    // Only a text that is not empty reaches the parser; null, a number or "" means no time.
    const Json& termStamp = in.raw("termMarksUpdatedAt");
    // C++ requires designated initializers in the order the members are declared. That is why
    // sourceFileChecksum stands near the end here, although toJson writes it right after checksum.
    // A new member must be put at its declared place.
    return {
        .id = in.get<QString>("id"),
        .pericopeId = in.get<QString>("pericopeId"),
        .filename = in.get<QString>("filename"),
        .indexReference = in.get<QString>("indexReference"),
        .durationMs = in.get<qint64>("durationMs"),
        .fileSizeBytes = in.get<qint64>("fileSizeBytes"),
        .checksum = in.get<QString>("checksum"),
        .verseMarkers = in.get<QList<BundleVerseMarker>>("verseMarkers"),
        .workflowState = workflowStateFromCode(in.get<QString>("workflowState", u"draft"_s)),
        .purpose = in.get<QString>("purpose", u"translation"_s),
        .label = in.optional<QString>("label"),
        .sourceRecordingId = in.optional<QString>("sourceRecordingId"),
        .version = in.get<QString>("version"),
        .sourceExportedAt = time("sourceExportedAt"),
        .sourceExportedBy = by("sourceExportedBy"),
        .sourceExportedEditCount = count("sourceExportedEditCount"),
        .verseMarkersUpdatedAt = time("verseMarkersUpdatedAt"),
        .verseMarkersUpdatedBy = by("verseMarkersUpdatedBy"),
        .verseMarkersEditCount = count("verseMarkersEditCount"),
        .btUpdatedBy = by("btUpdatedBy"),
        .btUpdatedAt = time("btUpdatedAt"),
        .btEditCount = count("btEditCount"),
        .txUpdatedBy = by("txUpdatedBy"),
        .txUpdatedAt = time("txUpdatedAt"),
        .txEditCount = count("txEditCount"),
        .authorFingerprint = by("authorFingerprint"),
        .createdAt = time("createdAt"),
        .statusChangedBy = by("statusChangedBy"),
        .statusChangedAt = time("statusChangedAt"),
        .statusEditCount = count("statusEditCount"),
        .labelUpdatedAt = time("labelUpdatedAt"),
        .labelUpdatedBy = by("labelUpdatedBy"),
        .labelEditCount = count("labelEditCount"),
        .referenceUpdatedBy = by("referenceUpdatedBy"),
        .referenceUpdatedAt = time("referenceUpdatedAt"),
        .referenceEditCount = count("referenceEditCount"),
        .countsTowardProgress = in.tryGet<bool>("countsTowardProgress").value_or(true),
        .stage = stageFromJson(in.raw("stage")),
        .sourceFileChecksum = in.tryGet<QString>("sourceFileChecksum").value_or(QString()),
        .termMarks = terms.marks,
        .termDenials = terms.denials,
        .termMarksUpdatedAt =
            termStamp.is_string() && !termStamp.get_ref<const std::string&>().empty()
                ? parseTermMarksUpdatedAt(termStamp)
                : std::nullopt,
        .termMarksEditCount = count("termMarksEditCount"),
    };
}

// Image "p1" of a comment is stored as "comment_images/p1.jpg", apart from the project's image
// references.
QString BundleCommentImage::entryNameFor(const QString& imageId) {
    return "comment_images/"_L1 + imageId + ".jpg"_L1;
}

Json BundleCommentImage::toJson() const {
    return JsonWriter()
        .set("id", id)
        .set("filename", filename)
        .setIfNotEmpty("label", label)
        .take();
}

BundleCommentImage BundleCommentImage::fromJson(const Json& json) {
    const JsonReader in(json);
    return {.id = in.get<QString>("id"),
            .filename = in.get<QString>("filename"),
            .label = in.get<QString>("label")};
}

QString BundleComment::entryNameFor(const QString& commentId) {
    return "comments/"_L1 + commentId + ".m4a"_L1;
}

// The duration is written only above 0, the round only when it is not 0, and the creation time
// only when known; fromJson restores the unknown time. The reactions and the text are written even
// when empty.
Json BundleComment::toJson() const {
    return JsonWriter()
        .set("id", id)
        .set("recordingId", recordingId)
        .setIfPresent("filename", filename)
        .set("authorFingerprint", authorFingerprint)
        .setIfNotEmpty("authorName", authorName)
        .setIf(authorIsImported, "authorIsImported", true)
        .setIfPresent("audioReferenceMs", audioReferenceMs)
        .setIfPresent("audioReferenceEndMs", audioReferenceEndMs)
        .set("text", text)
        .setIfPresent("textReference", textReference)
        .setIfPresent("textReferenceVerseLabel", textReferenceVerseLabel)
        .setIfPresent("audioReferenceVerseLabel", audioReferenceVerseLabel)
        .setIf(audioDurationMs > 0, "audioDurationMs", audioDurationMs)
        .set("reactions", reactions)
        .setIf(!createdAt.isSameInstant(unknownTimestamp), "createdAt", createdAt.toUtc())
        .setIf(round != 0, "round", round)
        .setIfNotEmpty("images", images)
        .take();
}

// Only the JSON value true marks the author as imported: the text "true", the number 1 and null
// all count as false and raise no error. The creation time falls back to unknown, but an overlong
// author fingerprint throws.
BundleComment BundleComment::fromJson(const Json& json) {
    const JsonReader in(json);
    return {.id = in.get<QString>("id"),
            .recordingId = in.get<QString>("recordingId"),
            .filename = in.optional<QString>("filename"),
            .authorFingerprint = bundleFingerprintFrom(in, "authorFingerprint"),
            .authorName = in.get<QString>("authorName"),
            .authorIsImported = in.raw("authorIsImported") == Json(true),
            .audioReferenceMs = in.optional<qint64>("audioReferenceMs"),
            .audioReferenceEndMs = in.optional<qint64>("audioReferenceEndMs"),
            .text = in.get<QString>("text"),
            .textReference = in.optional<QString>("textReference"),
            .textReferenceVerseLabel = in.optional<QString>("textReferenceVerseLabel"),
            .audioReferenceVerseLabel = in.optional<QString>("audioReferenceVerseLabel"),
            .audioDurationMs = in.get<qint64>("audioDurationMs"),
            .reactions = reactionsFromJson(in.raw("reactions")),
            .createdAt = in.tryGet<Timestamp>("createdAt").value_or(unknownTimestamp),
            .round = in.boundedInt("round"),
            .images = in.get<QList<BundleCommentImage>>("images")};
}

QString BundleImageReference::entryNameFor(const QString& imageId) {
    return "image_references/"_L1 + imageId + ".jpg"_L1;
}

// The label is the one optional key; the ids and the file name are written even when empty.
Json BundleImageReference::toJson() const {
    return JsonWriter()
        .set("id", id)
        .set("referenceId", referenceId)
        .set("filename", filename)
        .setIfNotEmpty("label", label)
        .take();
}

BundleImageReference BundleImageReference::fromJson(const Json& json) {
    const JsonReader in(json);
    return {.id = in.get<QString>("id"),
            .referenceId = in.get<QString>("referenceId"),
            .filename = in.get<QString>("filename"),
            .label = in.get<QString>("label")};
}

QString codeOf(BundleKeyTermAudioField field) {
    return keyTermFieldCodes.codeOf(field);
}

// BundleKeyTermAudio holds its field as plain text, so an unknown one such as "note" survives
// reading and writing. It becomes none only when it is looked up here.
std::optional<BundleKeyTermAudioField> keyTermAudioFieldFromCode(QStringView code) {
    return keyTermFieldCodes.find(code);
}

// Term "grace" with field "remark" gives "key_terms/grace.remark.m4a", so both recordings of one
// term can lie side by side.
QString BundleKeyTermAudio::entryNameFor(const QString& termId, const QString& field) {
    return "key_terms/"_L1 + termId + u'.' + field + ".m4a"_L1;
}

Json BundleKeyTermAudio::toJson() const {
    return JsonWriter()
        .set("termId", termId)
        .set("field", field)
        .set("filename", filename)
        .setIfNotEmpty("checksum", checksum)
        .take();
}

// Returns none instead of throwing for an entry that is no object, so that the manifest reader can
// skip it and go on. The texts are read leniently for the same reason.
std::optional<BundleKeyTermAudio> BundleKeyTermAudio::tryParse(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const JsonReader in(json);
    BundleKeyTermAudio audio{.termId = lenientText(in, "termId"),
                             .field = lenientText(in, "field"),
                             .filename = lenientText(in, "filename"),
                             .checksum = lenientText(in, "checksum")};
    // Without a term or a file the entry points at nothing. An empty field or checksum is let
    // through, so users of the record must expect both.
    if (audio.termId.isEmpty() || audio.filename.isEmpty()) {
        return std::nullopt;
    }
    return audio;
}

// The exchange key is left out when empty, while the other three keys are written in any case.
Json bundleAuthorToJson(const BundleAuthor& author) {
    return JsonWriter()
        .set("displayName", author.displayName)
        .set("publicKey", author.publicKey)
        .set("fingerprint", author.fingerprint)
        .setIfNotEmpty("publicExchangeKey", author.publicExchangeKey)
        .take();
}

BundleAuthor bundleAuthorFromJson(const Json& json) {
    const JsonReader in(json);
    return {.displayName = in.get<QString>("displayName"),
            .publicKey = in.get<QString>("publicKey"),
            .fingerprint = bundleFingerprintFrom(in, "fingerprint"),
            .publicExchangeKey = in.get<QString>("publicExchangeKey")};
}

Json BundleRecipientKey::toJson() const {
    return JsonWriter().set("fingerprint", fingerprint).set("encryptedKey", encryptedKey).take();
}

BundleRecipientKey BundleRecipientKey::fromJson(const Json& json) {
    const JsonReader in(json);
    return {.fingerprint = in.get<QString>("fingerprint"),
            .encryptedKey = in.get<QString>("encryptedKey")};
}

// Compares the exact text, letter case included. If a fingerprint is listed twice, the first entry
// wins. None means that the list holds no key for this recipient.
std::optional<BundleRecipientKey>
BundleEncryption::getKeyForRecipient(QStringView fingerprint) const {
    for (const BundleRecipientKey& key : recipientKeys) {
        if (key.fingerprint == fingerprint) {
            return key;
        }
    }
    return std::nullopt;
}

Json BundleEncryption::toJson() const {
    return JsonWriter().set("algorithm", algorithm).set("recipientKeys", recipientKeys).take();
}

// An absent algorithm is read as the one in bundleEncryptionAlgorithm. Changing that constant
// would therefore also change how bundles that name no algorithm are read.
BundleEncryption BundleEncryption::fromJson(const Json& json) {
    const JsonReader in(json);
    return {.algorithm = in.get<QString>("algorithm", bundleEncryptionAlgorithm.toString()),
            .recipientKeys = in.get<QList<BundleRecipientKey>>("recipientKeys")};
}

// Takes the raw JSON of a take rather than a record, so the annotations can be had without parsing
// the rest. BundleRecording::fromJson uses it too, which gives both ways the same result.
TermAnnotations bundleTermAnnotations(const Json& take) {
    return normalizeTermAnnotations(
        {.denials = parseTakeTermDenials(jsonMember(take, "termDenials")),
         .marks = parseTakeTermMarks(jsonMember(take, "termMarks"))});
}

} // namespace orvel
