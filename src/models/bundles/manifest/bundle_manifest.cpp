/*
 * Writes a bundle manifest as JSON, reads it back from either of two layouts, and produces the
 * bytes that a signature covers. fromJson picks the reader by version number, and both readers end
 * in the same struct, so callers need not know which layout the file had. The signed bytes come
 * from the same toJson that writes the file, which ties every change in the written fields to the
 * signatures.
 */
#include "models/bundles/manifest/bundle_manifest.h"

#include "models/bundles/manifest/canonical_json.h"
#include "utils/json_record.h"
#include "utils/literals.h"

namespace orvel {
namespace {

Timestamp timeOrUnknown(const JsonReader& in, JsonReader::Key key) {
    return in.tryGet<Timestamp>(key).value_or(unknownTimestamp);
}

std::optional<BundleAuthor> authorFrom(const Json& json) {
    return json.is_null() ? std::nullopt : std::optional(bundleAuthorFromJson(json));
}

// Drops entries that do not parse and keeps the others in order, so one bad entry does not cost
// the whole manifest. Anything but an array gives an empty list.
QList<BundleKeyTermAudio> keyTermAudioFrom(const Json& json) {
    QList<BundleKeyTermAudio> audio;
    if (json.is_array()) {
        for (const Json& item : json) {
            if (auto entry = BundleKeyTermAudio::tryParse(item)) {
                audio.append(std::move(*entry));
            }
        }
    }
    return audio;
}

// The version number is kept as read. A bundle type with an unknown code becomes a delivery, the
// same as an absent one.
BundleManifest fromV2Json(const JsonReader& in) {
    const Json& keyTerms = in.raw("projectKeyTerms");
    return {
        .version = in.get<int>("version"),
        .bundleType = bundleTypeFromCode(in.get<QString>("bundleType", u"delivery"_s))
                          .value_or(BundleType::delivery),
        .id = in.get<QString>("id"),
        .bundleVersion = in.get<QString>("bundleVersion"),
        .createdAt = timeOrUnknown(in, "createdAt"),
        .project = BundleProject::fromJson(in.has("project") ? in.raw("project") : Json::object()),
        .author = authorFrom(in.raw("author")),
        .signature = in.optional<QString>("signature"),
        .encryption = in.optional<BundleEncryption>("encryption"),
        .recordings = in.get<QList<BundleRecording>>("recordings"),
        .comments = in.get<QList<BundleComment>>("comments"),
        .customPassages = in.get<QList<CustomPassage>>("customPassages"),
        .imageReferences = in.get<QList<BundleImageReference>>("imageReferences"),
        .keyTermAudio = keyTermAudioFrom(in.raw("keyTermAudio")),
        .totalSizeBytes = in.get<qint64>("totalSizeBytes"),
        .fileCount = in.get<qint64>("fileCount"),
        .fullProjectState = in.optional<Json>("fullProjectState"),
        .projectKeyTerms = keyTerms.is_object() ? std::optional(keyTerms) : std::nullopt,
    };
}

/// The oldest layout: a flat list of takes, with the manifest's id also the project's.
BundleManifest fromV1Json(const JsonReader& in) {
    // This layout has no bundle type, so each such manifest counts as a delivery.
    BundleManifest manifest{
        .version = 1,
        .bundleType = BundleType::delivery,
        .id = in.get<QString>("id"),
        .createdAt = timeOrUnknown(in, "createdAt"),
        .project = {.id = in.get<QString>("id"), .name = in.get<QString>("name")},
        .totalSizeBytes = in.get<qint64>("totalSizeBytes"),
    };
    if (const auto name = in.optional<QString>("authorName")) {
        // Only the name is known here; the keys and the fingerprint stay empty.
        manifest.author = BundleAuthor{.displayName = *name};
    }
    for (const Json& item : jsonItems(in.array("items"))) {
        const JsonReader take(item);
        manifest.recordings.append({
            .id = take.get<QString>("id"),
            .filename = take.get<QString>("filename"),
            .durationMs = take.get<qint64>("durationMs"),
            .fileSizeBytes = take.get<qint64>("fileSizeBytes"),
            .checksum = take.get<QString>("checksum"),
            .sourceExportedEditCount = 0,
            .verseMarkersEditCount = 0,
            .btEditCount = 0,
            .txEditCount = 0,
            .statusEditCount = 0,
            .labelEditCount = 0,
            .referenceEditCount = 0,
            .termMarksEditCount = 0,
        });
    }
    // Takes are the only files this layout lists, so their number is the file count.
    manifest.fileCount = manifest.recordings.size();
    return manifest;
}

} // namespace

// An unknown creation time is left out, and timeOrUnknown restores it on reading. Other times are
// written in UTC, so the sender's time zone does not affect the text.
Json BundleManifest::toJson(bool includeSignature) const {
    return JsonWriter()
        .set("version", version)
        .set("bundleType", codeOf(bundleType))
        .set("id", id)
        .setIfNotEmpty("bundleVersion", bundleVersion)
        .setIf(!createdAt.isSameInstant(unknownTimestamp), "createdAt", createdAt.toUtc())
        .set("project", project)
        .setIf(author.has_value(), "author", author ? bundleAuthorToJson(*author) : Json())
        .setIf(includeSignature && signature.has_value(), "signature", signature)
        .setIfPresent("encryption", encryption)
        .set("recordings", recordings)
        .set("comments", comments)
        .setIfNotEmpty("customPassages", customPassages)
        .setIfNotEmpty("imageReferences", imageReferences)
        .setIfNotEmpty("keyTermAudio", keyTermAudio)
        .set("totalSizeBytes", totalSizeBytes)
        .set("fileCount", fileCount)
        .setIfPresent("fullProjectState", fullProjectState)
        .setIfPresent("projectKeyTerms", projectKeyTerms)
        .take();
}

// The signature is left out because it cannot cover itself. Adding, removing or renaming a key in
// toJson changes these bytes for manifests that carry it, and a signature made over the earlier
// bytes then no longer matches.
QByteArray BundleManifest::toCanonicalJson() const {
    return canonicalJsonBytes(toJson(false));
}

BundleManifest BundleManifest::fromJson(const Json& json) {
    const JsonReader in(json);
    // No version means the oldest layout. Version 2 and any higher number go to the newer reader,
    // so a manifest marked 3 is read as version 2 but keeps its 3.
    if (in.containsKey("version") && in.get<int>("version", 1) >= 2) {
        return fromV2Json(in);
    }
    return fromV1Json(in);
}

QString BundleManifest::toString() const {
    return u"BundleManifest(v%1, %2, id: %3, bundleVersion: %4, recordings: %5, comments: %6, "
           u"customPassages: %7)"_s.arg(version)
               .arg(codeOf(bundleType), id, bundleVersion)
               .arg(recordings.size())
               .arg(comments.size())
               .arg(customPassages.size());
}

} // namespace orvel
