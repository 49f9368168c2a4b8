#pragma once

#include "models/bundles/bundle_type.h"
#include "models/bundles/manifest/bundle_records.h"
#include "models/passages/custom_passage.h"
#include "utils/json.h"

namespace orvel {

/// The table of contents of a sharing bundle: whose project it is, who made it, and which takes,
/// comments, images and key-term recordings it carries. Version 2 is written; version 1 is read.
struct BundleManifest {
    static constexpr int currentVersion = 2;

    int version = currentVersion;
    BundleType bundleType = BundleType::delivery;
    QString id;
    QString bundleVersion;
    Timestamp createdAt = unknownTimestamp;
    BundleProject project;
    std::optional<BundleAuthor> author;
    /// Base64 Ed25519 signature over the canonical form of the rest.
    std::optional<QString> signature;
    std::optional<BundleEncryption> encryption;
    QList<BundleRecording> recordings;
    QList<BundleComment> comments;
    QList<CustomPassage> customPassages;
    QList<BundleImageReference> imageReferences;
    QList<BundleKeyTermAudio> keyTermAudio;
    /// Of every media file listed, without the encryption overhead.
    qint64 totalSizeBytes = 0;
    qint64 fileCount = 0;
    /// The whole project record, in its own form.
    std::optional<Json> fullProjectState;
    /// Key-term id to the term's own form.
    std::optional<Json> projectKeyTerms;

    [[nodiscard]] bool isSigned() const { return signature && !signature->isEmpty(); }

    [[nodiscard]] Json toJson(bool includeSignature = true) const;
    /// The text that a signature covers.
    [[nodiscard]] QByteArray toCanonicalJson() const;
    /// Throws `JsonError` for a value of the wrong type.
    [[nodiscard]] static BundleManifest fromJson(const Json& json);

    /// For logs.
    [[nodiscard]] QString toString() const;

    /// Manifests are one bundle when their ids are.
    bool operator==(const BundleManifest& other) const { return id == other.id; }
};

} // namespace orvel
