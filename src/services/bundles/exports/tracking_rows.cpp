/*
 * Turns recordings into the rows of two spreadsheets: one row per take, and one row per chapter of
 * each book that the takes touch. Both work in two steps. `trackingSource` and `chapterSource`
 * first copy what is needed out of the application's stores, and `buildTrackingRows` and
 * `buildChapterProgressRows` then work from that copy alone, without going back to the stores. The
 * overloads at the end join the two steps for callers that hold the state. `ChapterStages` adds
 * the stage to chapter rows, and it depends on the takes that `chapterSource` gathered for staged
 * projects.
 */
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

/// Rounds halves away from zero, for a small positive denominator and any numerator.
qint64 roundedQuotient(qint64 numerator, qint64 denominator) {
    // Integer division cuts towards zero and leaves the remainder with the numerator's sign. For
    // 1500 / 1000 that is 1 and 500; twice 500 is not below 1000, so the result is 2, while 1499
    // gives 1. The denominator must not be zero.
    const qint64 quotient = numerator / denominator;
    const qint64 remainder = numerator % denominator;
    if (2 * (remainder < 0 ? -remainder : remainder) < denominator) {
        return quotient;
    }
    // The sign is taken from the numerator, as the quotient may be 0: -600 / 1000 gives 0 with
    // remainder -600, and must become -1.
    return numerator < 0 ? quotient - 1 : quotient + 1;
}

using ProjectFacts = TrackingSource::ProjectFacts;
using Projects = QHash<QString, ProjectFacts>;

/// Every project, as the rows need it.
Projects projectFactsOf(const OrvelAppState& state) {
    // Deleted projects are kept, marked as not live, so that a take left behind by one can still
    // show its project's name.
    Projects projects;
    for (const Project& project : state.projects().allProjectsIncludingDeleted()) {
        projects.insert(
            project.id,
            {.name = project.name, .stages = project.stages, .live = !project.isDeleted()});
    }
    return projects;
}

/// A live project, or none.
const ProjectFacts* liveProject(const Projects& projects, const QString& id) {
    // The pointer leads into `projects` and holds only while that hash is left unchanged.
    const auto found = projects.constFind(id);
    return found != projects.cend() && found->live ? &*found : nullptr;
}

/// Those of the take's own project while it is live, else those of the active project.
ProjectStageList stagesOf(const Projects& projects, const QString& activeId,
                          const TranslationRecording& take) {
    // A take with no project id, an unknown one or that of a deleted project gets no project of
    // its own here, and falls through to the active one.
    const ProjectFacts* own =
        take.projectId.isEmpty() ? nullptr : liveProject(projects, take.projectId);
    const auto active = projects.constFind(activeId);
    const ProjectFacts* project =
        own ? own : (activeId.isEmpty() || active == projects.cend() ? nullptr : &*active);
    // With no project to go by, an empty default list.
    return project ? project->stages : ProjectStageList();
}

// The project name and the stages may come from different projects: the name is that of the take's
// own project even when deleted, while the stages then come from the active one. An empty or
// unknown project id leaves the name empty.
TrackingRow trackingRow(const TrackingSource& source, const TranslationRecording& take,
                        const QString& passage, const QString& reference) {
    const ProjectStageList stages = stagesOf(source.projects, source.activeProjectId, take);
    // Number and name are both taken from this one `stages` list, so the two columns agree; with
    // no stage to show, both cells stay empty.
    const std::optional<int> stage = displayedStageNumber(stages, take.stage);
    return {.projectName =
                take.projectId.isEmpty() ? QString() : source.projects.value(take.projectId).name,
            .passage = passage,
            .reference = reference,
            .status = codeOf(take.status),
            .created = take.createdAt.toLocal().toIso8601(),
            .lastUpdated = take.statusChangedAt.value_or(take.createdAt).toLocal().toIso8601(),
            .commentCount = source.commentCounts.value(take.id),
            .durationSeconds = roundedQuotient(take.durationMs, 1000),
            .label = take.label.value_or(QString()),
            .recordingId = take.id,
            .stage = stage,
            .stageName = stage ? spreadsheetStageName(stages, *stage) : QString()};
}

/// The lowest stage that the passages touching the chapter have reached, in projects with stages.
class ChapterStages {
public:
    // Keeps a reference to `source` and pointers to its takes, so the source must outlive this
    // object and its list of takes must not change. A take whose reference spans several books is
    // entered under each of them; pieces that cannot be parsed are left out.
    explicit ChapterStages(const ChapterSource& source) : _source(source) {
        // Each take's ranges are read once, and looked for only in their books.
        for (const auto& take : source.takes) {
            for (const auto& piece : splitIndexReferences(take.indexReference)) {
                if (const auto range = parseIndexRange(piece)) {
                    _rangesByBook[range->book()].append({&take, *range});
                }
            }
        }
    }

    // Gives none when no passage with a stage touches the chapter. Passages at stages 3 and 2 give
    // 2.
    std::optional<int> stageOf(IndexRange chapter) {
        const QString& activeId = _source.activeProjectId;
        std::optional<int> lowest;
        // Several takes of one passage, or several ranges of one take, ask for its stage only once
        // per chapter.
        QSet<std::pair<QString, QString>> seen;
        for (const auto& [take, range] : _rangesByBook[chapter.book()]) {
            const QString projectId = take->projectId.isEmpty() ? activeId : take->projectId;
            if (projectId.isEmpty() || !range.overlaps(chapter)) {
                // Tested before the passage is marked as seen. Otherwise a range elsewhere in the
                // book would hide another range of the same passage that does touch this chapter.
                continue;
            }
            // The project belongs to the key because the same passage may have reached different
            // stages in different projects.
            const std::pair key(projectId, take->pericopeId);
            if (seen.contains(key)) {
                continue;
            }
            seen.insert(key);
            // A passage without a stage is passed over and does not pull the chapter down.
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
        // Deleted and unknown projects are treated like those without stages.
        const ProjectFacts* project = liveProject(_source.projects, projectId);
        if (!project || project->stages.mode == StageListMode::none) {
            return std::nullopt;
        }
        // The project's takes are grouped by passage on first use and kept, since the same project
        // is asked about again for many passages and chapters.
        auto found = _takesByPassage.find(projectId);
        if (found == _takesByPassage.end()) {
            QHash<QString, QList<TranslationRecording>> byPassage;
            // These are the project's takes from `projectTakes`, not the list that the chapter
            // rows are counted from. A project that `chapterSource` did not gather gives an empty
            // list here.
            for (const auto& take : _source.projectTakes.value(projectId)) {
                if (countsInCoverage(take)) {
                    byPassage[take.pericopeId].append(take);
                }
            }
            found = _takesByPassage.emplace(projectId, std::move(byPassage)).first;
        }
        const auto takes = found->second.constFind(pericopeId);
        // Also the case where the passage has takes but none of them counts.
        if (takes == found->second.cend()) {
            return std::nullopt;
        }
        return passageStageReachedOrOne(*takes);
    }

    const ChapterSource& _source;
    // By book number, so that a chapter is compared only with ranges of its own book.
    std::map<int, QList<TakeRange>> _rangesByBook;
    /// Of each project asked for: its takes that count, by passage.
    std::map<QString, QHash<QString, QList<TranslationRecording>>> _takesByPassage;
};

// A fully covered chapter shows the lowest status among its recordings, or draft when there is
// none to name; the other two states have codes of their own.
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

TrackingSource trackingSource(const OrvelAppState& state, const QList<Pericope>& passages,
                              const QSet<QString>& projectIds, const TrackingRowOptions& options) {
    TrackingSource source{.projects = projectFactsOf(state),
                          .activeProjectId = state.projects().activeProjectId()};
    const CommentStore& comments = state.comments();
    // Sizes are looked up now, while the comment store is at hand. Counting a take twice merely
    // writes the same entry again.
    const auto count = [&](const QList<TranslationRecording>& takes) {
        for (const auto& take : takes) {
            source.commentCounts.insert(take.id, comments.threadSize(take.id));
        }
    };
    source.passages.reserve(passages.size());
    // The rows list a take once, under the first passage that has it.
    QList<TakeList> takesOfPassages =
        state.takes().firstRecordingsForPericopesInProjects(passages, projectIds);
    for (qsizetype place = 0; place < passages.size(); ++place) {
        const Pericope& passage = passages.at(place);
        // Relies on the lists standing in the order of `passages`, one for each. The list is moved
        // out, so each place may be read only once.
        QList<TranslationRecording> takes = std::move(takesOfPassages[place]);
        // Without a set of statuses every take stays. Filtering comes before counting, so dropped
        // takes are not looked up in the comment store here.
        if (options.statuses) {
            takes.removeIf([&options](const TranslationRecording& take) {
                return !options.statuses->contains(take.status);
            });
        }
        count(takes);
        source.passages.append({.pericope = passage, .takes = std::move(takes)});
    }
    // This is the whole scope, takes of the listed passages included; `buildTrackingRows` leaves
    // out those it has already written.
    if (options.includeUnmatchedScope) {
        source.unmatched = state.takes().recordingsForProjects(projectIds);
        count(source.unmatched);
    }
    return source;
}

ChapterSource chapterSource(const OrvelAppState& state, const QString& projectName,
                            const QSet<QString>& projectIds) {
    ChapterSource source{.projects = projectFactsOf(state),
                         .activeProjectId = state.projects().activeProjectId(),
                         .uiLanguage = state.settings().uiLanguage(),
                         .projectName = projectName,
                         .takes = state.takes().recordingsForProjects(projectIds)};
    // `as_const` keeps the loop from detaching the shared list, which would copy it.
    for (const auto& take : std::as_const(source.takes)) {
        // The same rule as in `ChapterStages::stageOf`: a take without a project belongs to the
        // active one. The two must agree, or stages would be asked for under a project whose takes
        // were never gathered.
        const QString projectId =
            take.projectId.isEmpty() ? source.activeProjectId : take.projectId;
        const ProjectFacts* project = liveProject(source.projects, projectId);
        // Only live projects with stages are worth gathering, and the `contains` test fetches each
        // of them once, however many takes it has.
        if (project && project->stages.mode != StageListMode::none &&
            !source.projectTakes.contains(projectId)) {
            source.projectTakes.insert(projectId, state.takes().takesInProject(projectId));
        }
    }
    return source;
}

QList<TrackingRow> buildTrackingRows(const TrackingSource& source) {
    QList<TrackingRow> rows;
    // Shared by both loops, so a take gets a single row, and the passages come first: a take found
    // there keeps its passage's title.
    QSet<QString> written;
    for (const auto& [passage, takes] : source.passages) {
        // Trimming removes the stray space when the book or the reference is empty.
        const QString reference = (passage.book + u' ' + passage.reference).trimmed();
        const QString title = passage.title.isEmpty() ? reference : passage.title;
        for (const auto& take : takes) {
            if (written.contains(take.id)) {
                continue;
            }
            written.insert(take.id);
            rows.append(trackingRow(source, take, title, reference));
        }
    }
    for (const auto& take : source.unmatched) {
        if (written.contains(take.id)) {
            continue;
        }
        written.insert(take.id);
        // No passage is known here, so the raw reference, or failing that the passage id, fills
        // both columns.
        const QString reference =
            take.indexReference.isEmpty() ? take.pericopeId : take.indexReference;
        rows.append(trackingRow(source, take, reference, reference));
    }
    return rows;
}

QList<ChapterProgressRow> buildChapterProgressRows(const ChapterSource& source) {
    // An ordered map, so the rows come out in ascending book number.
    std::map<int, QList<ScopedRange>> rangesByBook;
    for (const auto& range : scopedRanges(source.takes)) {
        rangesByBook[range.range.book()].append(range);
    }
    // Made once for all books, so that what it has grouped serves every chapter.
    ChapterStages stages(source);
    QList<ChapterProgressRow> rows;
    for (const auto& [book, ranges] : rangesByBook) {
        const QString bookName = localizedBookName(book, source.uiLanguage);
        // A book that any take touches is listed in full: its untouched chapters appear too, as
        // not started.
        for (int chapter = 1; chapter <= staticChapterCount(book); ++chapter) {
            const int verses = staticVerseCount(book, chapter);
            // Without verses the range below would end before it begins.
            if (verses == 0) {
                continue;
            }
            // The keys of a chapter's verses follow one another, so a chapter of 22 verses runs
            // from `first` to `first + 21`.
            const int first = VerseAddress{book, chapter, 1}.key();
            const IndexRange chapterRange{first, first + verses - 1};
            const PassageCoverage coverage =
                passageCoverageFromRanges(chapterRange.indexReference(), ranges);
            // A range that crosses from one chapter into the next is counted in both.
            const auto overlapping = std::ranges::count_if(ranges, [&](const ScopedRange& range) {
                return range.range.overlaps(chapterRange);
            });
            // The percentage is rounded to a whole number: 7 of 16 verses is 700 / 16 = 43.75,
            // shown as 44. A total of zero is caught first, as `roundedQuotient` would divide by
            // it.
            rows.append({.projectName = source.projectName,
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

// Gathers and builds in one go, on the calling thread. To build the rows elsewhere, call
// `trackingSource` where the state lives and pass on its result.
QList<TrackingRow> buildTrackingRows(const OrvelAppState& state, const QList<Pericope>& passages,
                                     const QSet<QString>& projectIds,
                                     const TrackingRowOptions& options) {
    return buildTrackingRows(trackingSource(state, passages, projectIds, options));
}

// The chapter counterpart, joining `chapterSource` and its builder in the same way.
QList<ChapterProgressRow> buildChapterProgressRows(const OrvelAppState& state,
                                                   const QString& projectName,
                                                   const QSet<QString>& projectIds) {
    return buildChapterProgressRows(chapterSource(state, projectName, projectIds));
}

} // namespace orvel
