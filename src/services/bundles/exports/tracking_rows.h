#pragma once

#include "models/passages/pericope.h"
#include "models/projects/project_stage_list.h"
#include "models/takes/recording_status.h"
#include "models/takes/translation_recording.h"

#include <QHash>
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

/// What the rows of a workbook are made from: copies of the state, taken on the window's thread,
/// from which a worker makes the rows.
struct TrackingSource {
    /// What the rows say of a project.
    struct ProjectFacts {
        QString name;
        ProjectStageList stages;
        /// Not in the bin.
        bool live = false;
    };
    /// A passage with the takes that its rows list, in their order.
    struct Passage {
        Pericope pericope;
        QList<TranslationRecording> takes;
    };

    /// Every project, those in the bin too.
    QHash<QString, ProjectFacts> projects;
    QString activeProjectId;
    /// The number of comments on each take.
    QHash<QString, qint64> commentCounts;
    QList<Passage> passages;
    /// The takes of the projects, when every other take is listed after those of the passages.
    QList<TranslationRecording> unmatched;
};

/// The same for the chapters' workbook.
struct ChapterSource {
    QHash<QString, TrackingSource::ProjectFacts> projects;
    QString activeProjectId;
    QString uiLanguage;
    QString projectName;
    /// The takes of the projects.
    QList<TranslationRecording> takes;
    /// Of the live projects with stages that those takes belong to: all their takes.
    QHash<QString, QList<TranslationRecording>> projectTakes;
};

[[nodiscard]] TrackingSource trackingSource(const OrvelAppState& state,
                                            const QList<Pericope>& passages,
                                            const QSet<QString>& projectIds,
                                            const TrackingRowOptions& options = {});
[[nodiscard]] ChapterSource chapterSource(const OrvelAppState& state, const QString& projectName,
                                          const QSet<QString>& projectIds);

/// A row for each take of the projects under the passages, in their order, each take once. Safe
/// on any thread.
[[nodiscard]] QList<TrackingRow> buildTrackingRows(const TrackingSource& source);
/// A row for every chapter of every book in which the projects have takes. Safe on any thread.
[[nodiscard]] QList<ChapterProgressRow> buildChapterProgressRows(const ChapterSource& source);

/// The same, at once, from the state.
[[nodiscard]] QList<TrackingRow> buildTrackingRows(const OrvelAppState& state,
                                                   const QList<Pericope>& passages,
                                                   const QSet<QString>& projectIds,
                                                   const TrackingRowOptions& options = {});
[[nodiscard]] QList<ChapterProgressRow> buildChapterProgressRows(const OrvelAppState& state,
                                                                 const QString& projectName,
                                                                 const QSet<QString>& projectIds);

} // namespace orvel
