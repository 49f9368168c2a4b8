#pragma once

#include "models/passages/pericope.h"
#include "models/takes/recording_status.h"

#include <QList>
#include <QSet>

#include <optional>

namespace orvel {

class OrvelAppState;

/// One take, as the "Recordings" sheet lists it.
struct TrackingRow {
    QString projectName;
    QString passage;
    QString reference;
    /// "draft", "refined" or "affirmed".
    QString status;
    /// Local ISO-8601 times without a zone.
    QString created;
    QString lastUpdated;
    qint64 commentCount = 0;
    qint64 durationSeconds = 0;
    QString label;
    QString recordingId;
    std::optional<int> stage;
    QString stageName;

    bool operator==(const TrackingRow&) const = default;
};

/// One chapter, as the "Chapter progress" sheet lists it.
struct ChapterProgressRow {
    QString projectName;
    QString book;
    int chapter = 0;
    int totalVerses = 0;
    int coveredVerses = 0;
    /// 0 to 100.
    int percent = 0;
    /// A status code, "partial" or "not_started".
    QString status;
    int recordingCount = 0;
    std::optional<int> stage;

    bool operator==(const ChapterProgressRow&) const = default;
};

struct TrackingRowOptions {
    /// Only takes of these statuses are listed under the passages; none lists all.
    std::optional<QSet<RecordingStatus>> statuses{};
    /// Then also every other take of the projects, whatever its status.
    bool includeUnmatchedScope = false;
};

/// A row for each take of the projects under the passages, in their order, each take once.
[[nodiscard]] QList<TrackingRow> buildTrackingRows(const OrvelAppState& state,
                                                   const QList<Pericope>& passages,
                                                   const QSet<QString>& projectIds,
                                                   const TrackingRowOptions& options = {});

/// A row for every chapter of every book in which the projects have takes.
[[nodiscard]] QList<ChapterProgressRow> buildChapterProgressRows(const OrvelAppState& state,
                                                                 const QString& projectName,
                                                                 const QSet<QString>& projectIds);

} // namespace orvel
