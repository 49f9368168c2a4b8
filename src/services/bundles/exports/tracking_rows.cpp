#include "services/bundles/exports/tracking_rows.h"

#include "models/coverage/passage_coverage.h"
#include "models/projects/stage_labels.h"
#include "models/projects/stage_rules.h"
#include "providers/comments/comment_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "scripture/book_names.h"
#include "scripture/versification.h"
#include "utils/literals.h"

#include <map>

namespace orvel {
namespace {

/// Rounds halves away from zero.
qint64 roundedQuotient(qint64 numerator, qint64 denominator) {
    const qint64 half = denominator / 2;
    return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

TrackingRow trackingRow(const OrvelAppState& state, const TranslationRecording& take,
                        const QString& passage, const QString& reference) {
    const ProjectStageList stages = state.projects().stagesFor(take);
    const std::optional<int> stage = displayedStageNumber(stages, take.stage);
    return {.projectName = state.projects().resolveProjectName(take.projectId),
            .passage = passage,
            .reference = reference,
            .status = codeOf(take.status),
            .created = take.createdAt.toLocal().toIso8601(),
            .lastUpdated = take.statusChangedAt.value_or(take.createdAt).toLocal().toIso8601(),
            .commentCount = state.comments().refineCommentsFor(take.id).size(),
            .durationSeconds = roundedQuotient(take.durationMs, 1000),
            .label = take.label.value_or(QString()),
            .recordingId = take.id,
            .stage = stage,
            .stageName = stage ? spreadsheetStageName(stages, *stage) : QString()};
}

/// The lowest stage that the passages touching the chapter have reached, in projects with stages.
class ChapterStages {
public:
    ChapterStages(const OrvelAppState& state, const QList<TranslationRecording>& takes)
        : _state(state) {
        // Each take's ranges are read once, and looked for only in their books.
        for (const auto& take : takes) {
            for (const auto& piece : splitIndexReferences(take.indexReference)) {
                if (const auto range = parseIndexRange(piece)) {
                    _rangesByBook[range->book()].append({&take, *range});
                }
            }
        }
    }

    std::optional<int> stageOf(IndexRange chapter) {
        const QString& activeId = _state.projects().activeProjectId();
        std::optional<int> lowest;
        QSet<std::pair<QString, QString>> seen;
        for (const auto& [take, range] : _rangesByBook[chapter.book()]) {
            const QString projectId = take->projectId.isEmpty() ? activeId : take->projectId;
            if (projectId.isEmpty() || !range.overlaps(chapter)) {
                continue;
            }
            const std::pair key(projectId, take->pericopeId);
            if (seen.contains(key)) {
                continue;
            }
            seen.insert(key);
            if (const auto stage = passageStage(projectId, take->pericopeId)) {
                lowest = lowest ? std::min(*lowest, *stage) : *stage;
            }
        }
        return lowest;
    }

private:
    struct TakeRange {
        const TranslationRecording* take = nullptr;
        IndexRange range;
    };

    /// The stage that a passage of a staged project has reached, asked once per passage.
    std::optional<int> passageStage(const QString& projectId, const QString& pericopeId) {
        const Project* project = _state.projects().projectById(projectId);
        if (!project || project->stages.mode == StageListMode::none) {
            return std::nullopt;
        }
        auto found = _takesByPassage.find(projectId);
        if (found == _takesByPassage.end()) {
            QHash<QString, QList<TranslationRecording>> byPassage;
            for (auto& take : _state.takes().takesInProject(projectId)) {
                if (countsInCoverage(take)) {
                    byPassage[take.pericopeId].append(std::move(take));
                }
            }
            found = _takesByPassage.emplace(projectId, std::move(byPassage)).first;
        }
        const auto takes = found->second.constFind(pericopeId);
        if (takes == found->second.cend()) {
            return std::nullopt;
        }
        return passageStageReachedOrOne(*takes);
    }

    const OrvelAppState& _state;
    std::map<int, QList<TakeRange>> _rangesByBook;
    /// Of each project asked for: its takes that count, by passage.
    std::map<QString, QHash<QString, QList<TranslationRecording>>> _takesByPassage;
};

QString chapterStatus(const PassageCoverage& coverage) {
    switch (coverage.state) {
    case CoverageState::done:
        return codeOf(coverage.lowestStatus().value_or(RecordingStatus::draft));
    case CoverageState::partial:
        return u"partial"_s;
    case CoverageState::none:
        return u"not_started"_s;
    }
    Q_UNREACHABLE();
}

} // namespace

QList<TrackingRow> buildTrackingRows(const OrvelAppState& state, const QList<Pericope>& passages,
                                     const QSet<QString>& projectIds,
                                     const TrackingRowOptions& options) {
    QList<TrackingRow> rows;
    QSet<QString> written;
    for (const auto& passage : passages) {
        const QString reference = (passage.book + u' ' + passage.reference).trimmed();
        const QString title = passage.title.isEmpty() ? reference : passage.title;
        for (const auto& take :
             state.takes().recordingsForPericopeInProjects(passage, projectIds)) {
            if ((options.statuses && !options.statuses->contains(take.status)) ||
                written.contains(take.id)) {
                continue;
            }
            written.insert(take.id);
            rows.append(trackingRow(state, take, title, reference));
        }
    }
    if (options.includeUnmatchedScope) {
        for (const auto& take : state.takes().recordingsForProjects(projectIds)) {
            if (written.contains(take.id)) {
                continue;
            }
            written.insert(take.id);
            const QString reference =
                take.indexReference.isEmpty() ? take.pericopeId : take.indexReference;
            rows.append(trackingRow(state, take, reference, reference));
        }
    }
    return rows;
}

QList<ChapterProgressRow> buildChapterProgressRows(const OrvelAppState& state,
                                                   const QString& projectName,
                                                   const QSet<QString>& projectIds) {
    const QList<TranslationRecording> takes = state.takes().recordingsForProjects(projectIds);
    std::map<int, QList<ScopedRange>> rangesByBook;
    for (const auto& range : scopedRanges(takes)) {
        rangesByBook[range.range.book()].append(range);
    }
    ChapterStages stages(state, takes);
    const QString& language = state.settings().uiLanguage();
    QList<ChapterProgressRow> rows;
    for (const auto& [book, ranges] : rangesByBook) {
        const QString bookName = localizedBookName(book, language);
        for (int chapter = 1; chapter <= staticChapterCount(book); ++chapter) {
            const int verses = staticVerseCount(book, chapter);
            if (verses == 0) {
                continue;
            }
            const int first = VerseAddress{book, chapter, 1}.key();
            const IndexRange chapterRange{first, first + verses - 1};
            const PassageCoverage coverage =
                passageCoverageFromRanges(chapterRange.indexReference(), ranges);
            const auto overlapping = std::ranges::count_if(ranges, [&](const ScopedRange& range) {
                return range.range.overlaps(chapterRange);
            });
            rows.append({.projectName = projectName,
                         .book = bookName,
                         .chapter = chapter,
                         .totalVerses = coverage.totalVerses,
                         .coveredVerses = coverage.coveredVerses,
                         .percent = coverage.totalVerses == 0
                                        ? 0
                                        : int(roundedQuotient(qint64(coverage.coveredVerses) * 100,
                                                              coverage.totalVerses)),
                         .status = chapterStatus(coverage),
                         .recordingCount = int(overlapping),
                         .stage = stages.stageOf(chapterRange)});
        }
    }
    return rows;
}

} // namespace orvel
