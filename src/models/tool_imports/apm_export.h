#pragma once

#include "utils/json_fwd.h"
#include "utils/timestamp.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// A project export of the APM recording tool, read from its JSON:API tables into one value: the
// passages in plan order with every recorded version, the stage each has reached, and the
// discussion comments on the recordings. Every value is read as text first, as the tool writes
// numbers and ids either way.

namespace orvel {

enum class ApmPassageStage { draft, refine, affirmed };

struct ApmRegion {
    double start = 0;
    double end = 0;
    QString label;

    bool operator==(const ApmRegion&) const = default;
};

struct ApmSegmentLayer {
    QString name;
    QList<ApmRegion> regions;

    bool operator==(const ApmSegmentLayer&) const = default;
};

struct ApmMedia {
    QString id;
    int version = 1;
    std::optional<QString> audioUrl;
    QString transcription;
    QList<ApmSegmentLayer> segments;
    std::optional<Timestamp> createdAt;

    bool operator==(const ApmMedia&) const = default;
};

struct ApmPassage {
    QString id;
    /// Upper case.
    QString book;
    std::optional<int> bookNumber;
    int startChapter = 0;
    int startVerse = 0;
    int endChapter = 0;
    int endVerse = 0;
    /// Empty when nothing of it would show.
    QString title;
    /// The title as earlier versions cleaned it and named the passage by, when that shows nothing
    /// but is not empty; else empty.
    QString earlierTitle;
    ApmPassageStage stage = ApmPassageStage::draft;
    /// Newest version first.
    QList<ApmMedia> media;

    bool operator==(const ApmPassage&) const = default;
};

struct ApmAnchor {
    qint64 startMs = 0;
    std::optional<qint64> endMs;

    bool operator==(const ApmAnchor&) const = default;
};

struct ApmComment {
    QString id;
    /// The recording its discussion is about.
    QString mediaFileId;
    QString text;
    /// The archive entry of a spoken comment.
    std::optional<QString> audioEntry;
    QString authorName;
    std::optional<Timestamp> createdAt;
    std::optional<ApmAnchor> anchor;

    bool operator==(const ApmComment&) const = default;
};

struct ApmExport {
    QString projectName;
    QString languageName;
    QString projectId;
    /// In plan order.
    QList<ApmPassage> passages;
    /// In time order.
    QList<ApmComment> comments;

    bool operator==(const ApmExport&) const = default;
};

/// Tables by name, such as "passages".
using ApmTables = QHash<QString, Json>;

[[nodiscard]] QList<ApmSegmentLayer> decodeApmSegments(const Json& segments);
[[nodiscard]] bool apmDoneStepComplete(const std::optional<QString>& stepComplete,
                                       const QSet<QString>& doneStepIds);
/// `trail` runs from oldest to newest.
[[nodiscard]] ApmPassageStage apmPassageStage(const QStringList& trail, bool doneStepComplete);
[[nodiscard]] std::optional<ApmAnchor> apmDiscussionAnchor(const Json& segments,
                                                           const QString& subject);
/// The archive entry an "audio-url" names: only ones inside "media/".
[[nodiscard]] std::optional<QString> apmMediaEntryName(const QString& url);
/// None when there is no passage.
[[nodiscard]] std::optional<ApmExport> parseApmExport(const ApmTables& tables);
/// The project and its language, as one name.
[[nodiscard]] QString apmProjectName(const ApmExport& apm);

/// Whether a table's decoded JSON has the shape of one: a list of rows, or an object whose "data"
/// is that list.
[[nodiscard]] bool isApmTable(const Json& table);

/// The table an entry holds, as "data/7_passages.json" holds "passages"; none for other entries.
[[nodiscard]] std::optional<QString> apmTableName(const QString& posixEntryName);

} // namespace orvel
