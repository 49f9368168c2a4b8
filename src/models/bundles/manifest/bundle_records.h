#pragma once

#include "models/bundles/bundle_author.h"
#include "models/key_terms/take_term_mark.h"
#include "models/projects/project_stage_list.h"
#include "utils/json_fwd.h"
#include "utils/ordered_map.h"
#include "utils/timestamp.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <string_view>

// The entries of a sharing bundle's manifest. Readers throw `JsonError` for a value of the wrong
// type, except where a lenient reading is documented; texts and lists that the JSON lacks read as
// empty.

namespace orvel {

class JsonReader;
struct Project;

/// How far a take in a bundle has come. The codes are those of a take's status.
enum class WorkflowState { draft, refined, affirmed };

[[nodiscard]] QString codeOf(WorkflowState state);
/// "approved" is an older name of affirmed; anything unknown is a draft.
[[nodiscard]] WorkflowState workflowStateFromCode(QStringView code);

/// The project that a bundle belongs to.
struct BundleProject {
    QString id;
    QString name;
    QStringList bookCodes;
    QString projectType = QStringLiteral("tradition");
    /// -1 when not known.
    int colorIndex = -1;
    QString creatorFingerprint;
    OrderedMap<QString, QString> publishedRecordings;
    /// None when the sender never chose a stage list.
    std::optional<ProjectStageList> stages;

    [[nodiscard]] static BundleProject fromProject(const Project& project);

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static BundleProject fromJson(const Json& json);

    bool operator==(const BundleProject&) const = default;
};

struct BundleVerseMarker {
    int verseStart = 0;
    int verseEnd = 0;
    qint64 positionMs = 0;
    QString backTranslation;
    QString transcription;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static BundleVerseMarker fromJson(const Json& json);

    bool operator==(const BundleVerseMarker&) const = default;
};

/// One take in a bundle. Edit counts are -1 when absent; fields ending in "By" hold fingerprints.
struct BundleRecording {
    QString id;
    QString pericopeId;
    /// The audio's entry in the archive.
    QString filename;
    QString indexReference;
    qint64 durationMs = 0;
    qint64 fileSizeBytes = 0;
    /// Lower-case hexadecimal SHA-256 of the audio.
    QString checksum;
    QList<BundleVerseMarker> verseMarkers;
    WorkflowState workflowState = WorkflowState::draft;
    QString purpose = QStringLiteral("translation");
    std::optional<QString> label;
    std::optional<QString> sourceRecordingId;
    QString version;
    std::optional<Timestamp> sourceExportedAt;
    QString sourceExportedBy;
    int sourceExportedEditCount = -1;
    std::optional<Timestamp> verseMarkersUpdatedAt;
    QString verseMarkersUpdatedBy;
    int verseMarkersEditCount = -1;
    QString btUpdatedBy;
    std::optional<Timestamp> btUpdatedAt;
    int btEditCount = -1;
    QString txUpdatedBy;
    std::optional<Timestamp> txUpdatedAt;
    int txEditCount = -1;
    QString authorFingerprint;
    std::optional<Timestamp> createdAt;
    QString statusChangedBy;
    std::optional<Timestamp> statusChangedAt;
    int statusEditCount = -1;
    std::optional<Timestamp> labelUpdatedAt;
    QString labelUpdatedBy;
    int labelEditCount = -1;
    QString referenceUpdatedBy;
    std::optional<Timestamp> referenceUpdatedAt;
    int referenceEditCount = -1;
    bool countsTowardProgress = true;
    /// 1 to 9.
    std::optional<int> stage;
    QString sourceFileChecksum;
    QList<TakeTermMark> termMarks;
    QList<TakeTermDenial> termDenials;
    std::optional<Timestamp> termMarksUpdatedAt;
    int termMarksEditCount = -1;

    /// The entry name of a take's audio.
    [[nodiscard]] static QString entryNameFor(const QString& takeId);

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static BundleRecording fromJson(const Json& json);

    bool operator==(const BundleRecording&) const = default;
};

struct BundleCommentImage {
    QString id;
    QString filename;
    QString label;

    [[nodiscard]] static QString entryNameFor(const QString& imageId);

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static BundleCommentImage fromJson(const Json& json);

    bool operator==(const BundleCommentImage&) const = default;
};

struct BundleComment {
    QString id;
    /// The take it belongs to.
    QString recordingId;
    /// The voice note's entry in the archive.
    std::optional<QString> filename;
    QString authorFingerprint;
    QString authorName;
    bool authorIsImported = false;
    std::optional<qint64> audioReferenceMs;
    std::optional<qint64> audioReferenceEndMs;
    QString text;
    std::optional<QString> textReference;
    std::optional<QString> textReferenceVerseLabel;
    std::optional<QString> audioReferenceVerseLabel;
    qint64 audioDurationMs = 0;
    /// Reaction to the fingerprints that gave it.
    OrderedMap<QString, QStringList> reactions;
    Timestamp createdAt = unknownTimestamp;
    int round = 0;
    QList<BundleCommentImage> images;

    [[nodiscard]] static QString entryNameFor(const QString& commentId);

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static BundleComment fromJson(const Json& json);

    bool operator==(const BundleComment&) const = default;
};

/// An image that the sender attached to a reference item.
struct BundleImageReference {
    /// The image's id.
    QString id;
    QString referenceId;
    QString filename;
    QString label;

    [[nodiscard]] static QString entryNameFor(const QString& imageId);

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static BundleImageReference fromJson(const Json& json);

    bool operator==(const BundleImageReference&) const = default;
};

/// The key-term fields whose audio every version knows. Retained fields travel by their own code.
enum class BundleKeyTermAudioField { translation, remark };

[[nodiscard]] QString codeOf(BundleKeyTermAudioField field);
[[nodiscard]] std::optional<BundleKeyTermAudioField> keyTermAudioFieldFromCode(QStringView code);

struct BundleKeyTermAudio {
    QString termId;
    /// "translation", "remark" or the code of a retained field.
    QString field;
    QString filename;
    /// May be empty.
    QString checksum;

    [[nodiscard]] static QString entryNameFor(const QString& termId, const QString& field);

    [[nodiscard]] Json toJson() const;
    /// Lenient: none without a term id and a file name.
    [[nodiscard]] static std::optional<BundleKeyTermAudio> tryParse(const Json& json);

    bool operator==(const BundleKeyTermAudio&) const = default;
};

[[nodiscard]] Json bundleAuthorToJson(const BundleAuthor& author);
[[nodiscard]] BundleAuthor bundleAuthorFromJson(const Json& json);

/// The fingerprint under `key` of a record, empty where there is none. Throws `JsonError` for a
/// text longer than any fingerprint, which is none and would only cost every screen that shows
/// or compares it.
[[nodiscard]] QString bundleFingerprintFrom(const JsonReader& in, std::string_view key);

/// A recipient's copy of a bundle's data key.
struct BundleRecipientKey {
    QString fingerprint;
    /// Base64 of nonce, wrapped key and tag.
    QString encryptedKey;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static BundleRecipientKey fromJson(const Json& json);

    bool operator==(const BundleRecipientKey&) const = default;
};

inline constexpr QStringView bundleEncryptionAlgorithm = u"AES-256-GCM";

struct BundleEncryption {
    QString algorithm = bundleEncryptionAlgorithm.toString();
    QList<BundleRecipientKey> recipientKeys;

    /// By exact fingerprint.
    [[nodiscard]] std::optional<BundleRecipientKey>
    getKeyForRecipient(QStringView fingerprint) const;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static BundleEncryption fromJson(const Json& json);

    bool operator==(const BundleEncryption&) const = default;
};

/// The marks and denials of a take in a bundle or in the store, normalised.
[[nodiscard]] TermAnnotations bundleTermAnnotations(const Json& take);

} // namespace orvel
