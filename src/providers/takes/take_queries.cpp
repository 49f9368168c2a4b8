/*
 * Answers questions about takes from lists of pointers into the table, and copies the takes once a
 * list has been narrowed down. A typical query asks the table for candidates by passage, project
 * or source id, drops those that fail a test, and sorts by creation time where the table's order
 * will not do. The context supplies the rest: the active project, the selected passage, the
 * collection being viewed, and whether the user coordinates. The pointers hold until the table
 * next changes, so the public answers are values.
 */
#include "providers/takes/take_queries.h"

#include "models/projects/project.h"
#include "models/projects/stage_rules.h"
#include "models/take_merge/take_edits.h"
#include "models/take_merge/take_matching.h"
#include "providers/store/store_context.h"
#include "providers/takes/passages_of_takes.h"

#include <algorithm>

namespace orvel {
namespace {

using Take = TranslationRecording;

// Filters the list it was given without changing the order of what remains, which the queries in
// store order rely on.
template <typename Test>
TakeTable::Takes admitted(TakeTable::Takes takes, Test admits) {
    std::erase_if(takes, [&admits](const Take* take) { return !admits(*take); });
    return takes;
}

TakeList copiesOf(const TakeTable::Takes& takes) {
    TakeList copies;
    copies.reserve(std::ssize(takes));
    for (const Take* take : takes) {
        copies.append(*take);
    }
    return copies;
}

template <typename Test>
TakeList select(TakeTable::Takes takes, Test admits) {
    return copiesOf(admitted(std::move(takes), admits));
}

// The sort is stable, so takes created at the same moment keep the order they had in the table.
TakeTable::Takes oldestFirst(TakeTable::Takes takes) {
    std::ranges::stable_sort(takes, {}, [](const Take* take) { return take->createdAt; });
    return takes;
}

bool isLiveTranslation(const Take& take) {
    return !take.isDeleted() && !take.isSource();
}

} // namespace

TakeQueries::TakeQueries(StoreCore& core, const StoreContext& context)
    : _context(context), _table(core) {}

std::optional<Take> TakeQueries::recordingById(const QString& takeId) const {
    const Take* take = _table.find(takeId);
    return take ? std::make_optional(*take) : std::nullopt;
}

// The project id has to be equal: a take without a project is found here with an empty id, not
// with that of the active project.
bool TakeQueries::hasRecordingId(const QString& takeId, const QString& projectId) const {
    const Take* take = _table.find(takeId);
    return take && take->projectId == projectId;
}

bool TakeQueries::isOwnRecording(const Take& take) const {
    return isOwnTake(take, _context.localFingerprint());
}

TakeList TakeQueries::recordingsFor(const QString& pericopeId) const {
    return select(_table.filedUnder(pericopeId), [this](const Take& take) {
        return isLiveTranslation(take) && belongsToActiveProject(take);
    });
}

TakeList TakeQueries::recordingsForPericope(const Pericope& pericope) const {
    // A collection replaces the active project altogether. A scope that is present but empty gives
    // an empty list and does not fall back to the active project.
    if (const auto scope = _context.collectionScope()) {
        return recordingsForPericopeInProjects(pericope, *scope);
    }
    return select(covering(pericope), [this](const Take& take) {
        return isLiveTranslation(take) && belongsToActiveProject(take);
    });
}

// Looks at the active project even while a collection is being viewed, so the answer can differ
// from whether `recordingsForPericope` is empty.
bool TakeQueries::hasRecordingsCovering(const Pericope& pericope) const {
    return std::ranges::any_of(covering(pericope), [this](const Take* take) {
        return isLiveTranslation(*take) && belongsToActiveProject(*take);
    });
}

TakeList TakeQueries::recordingsForPericopeInProjects(const Pericope& pericope,
                                                      const QSet<QString>& projectIds) const {
    // Without this, a coordinator who asks for no projects would still get the takes that have
    // none, since `isInProjects` admits those by role.
    if (projectIds.isEmpty()) {
        return {};
    }
    // `covering` has sorted already when the passage has a reference; sorting here gives the same
    // order to one without.
    return select(oldestFirst(covering(pericope)),
                  [&](const Take& take) { return isInProjects(take, projectIds); });
}

QList<TakeList>
TakeQueries::firstRecordingsForPericopesInProjects(const QList<Pericope>& pericopes,
                                                   const QSet<QString>& projectIds) const {
    // Sized up front, so that each passage's list stands at its own index and stays empty when the
    // passage brings nothing new.
    QList<TakeList> lists(pericopes.size());
    if (projectIds.isEmpty()) {
        return lists;
    }
    QSet<const Take*> listed;
    // An earlier passage of the same reference listed every take of those verses already, so
    // only the takes filed under this one may be new.
    QSet<QString> listedReferences;
    for (qsizetype place = 0; place < pericopes.size(); ++place) {
        const Pericope& pericope = pericopes.at(place);
        const QString& reference = pericope.indexReference;
        // If passages A and B both have reference R, A goes through `covering`, and B then needs
        // just the takes filed under B. An empty reference does not count as seen, so passages
        // without one are each looked up in full.
        TakeTable::Takes covered = !reference.isEmpty() && listedReferences.contains(reference)
                                       ? _table.filedUnder(pericope.id)
                                       : covering(pericope);
        listedReferences.insert(reference);
        // Dropping takes before the stable sort leaves the others in the order that it gives.
        const TakeTable::Takes takes =
            oldestFirst(admitted(std::move(covered), [&](const Take& take) {
                return !listed.contains(&take) && isInProjects(take, projectIds);
            }));
        for (const Take* take : takes) {
            listed.insert(take);
        }
        lists[place] = copiesOf(takes);
    }
    return lists;
}

bool TakeQueries::isInProjects(const Take& take, const QSet<QString>& projectIds) const {
    // The role alone decides about a take without a project; the given ids are not consulted for
    // it, even if the empty id is among them.
    return isLiveTranslation(take) &&
           (take.projectId.isEmpty() ? _context.isCoordinator()
                                     : projectIds.contains(take.projectId));
}

TakeList TakeQueries::currentRecordings() const {
    const auto pericope = _context.selectedPericope();
    return pericope ? recordingsForPericope(*pericope) : TakeList();
}

TakeList TakeQueries::allRecordings() const {
    const auto pericope = _context.selectedPericope();
    if (!pericope || _context.collectionScope()) {
        return currentRecordings();
    }
    return select(covering(*pericope), [this](const Take& take) {
        return !take.isSource() && belongsToActiveProject(take);
    });
}

TakeList TakeQueries::affirmedSourcesForCurrentPericope() const {
    return select(oldestFirst(sourcesOfSelectedPassage()), [](const Take& take) {
        return !take.isDeleted() && take.status == RecordingStatus::affirmed;
    });
}

TakeList TakeQueries::deletedSourcesForCurrentPericope() const {
    return select(sourcesOfSelectedPassage(), [](const Take& take) { return take.isDeleted(); });
}

std::optional<Take> TakeQueries::preferredRefineRecordingForCurrentPericope() const {
    const TakeList takes = currentRecordings();
    if (takes.isEmpty()) {
        return std::nullopt;
    }
    // With takes 1, 2 and 3, of which 2 and 3 are refined, this gives take 2; with none refined it
    // gives take 1.
    const auto refined = std::ranges::find(takes, RecordingStatus::refined, &Take::status);
    return refined == takes.end() ? takes.first() : *refined;
}

int TakeQueries::takeNumber(const Take& take) const {
    // Places when made drift apart once a take is deleted or another comes from elsewhere, so
    // the list's own count is what every screen shows.
    const TakeList takes = currentRecordings();
    // A take found at index 1 is number 2. One that the list lacks, such as a deleted take, falls
    // back to the number from when it was made.
    const auto listed = std::ranges::find(takes, take.id, &Take::id);
    return listed == takes.end() ? take.numberWhenMade()
                                 : static_cast<int>(listed - takes.begin()) + 1;
}

TakeList TakeQueries::allProjectRecordings() const {
    return recordingsForProjectId(_context.activeProjectId(), {.includeSource = false});
}

TakeList TakeQueries::recordingsForProjectId(const QString& projectId,
                                             ProjectTakeFilter filter) const {
    // The empty id in the set brings in the takes without a project for any user, unlike
    // `projectScope`, which adds it for coordinators.
    const auto takes = projectId.isEmpty() ? _table.all() : _table.inProjects({projectId, {}});
    return select(oldestFirst(takes), [filter](const Take& take) {
        return (filter.includeDeleted || !take.isDeleted()) &&
               (filter.includeSource || !take.isSource());
    });
}

TakeList TakeQueries::recordingsForProjects(const QSet<QString>& projectIds) const {
    return copiesOf(liveTakesInProjects(projectIds));
}

TakeList TakeQueries::recordingsInBookForProjects(int book, const QSet<QString>& projectIds) const {
    const QSet<QString> inScope = projectScope(projectIds);
    return select(_table.inBook(book), [&inScope](const Take& take) {
        return isLiveTranslation(take) && inScope.contains(take.projectId);
    });
}

TakeTable::Takes TakeQueries::liveTakesInProjects(const QSet<QString>& projectIds) const {
    return admitted(_table.inProjects(projectScope(projectIds)), isLiveTranslation);
}

QSet<QString> TakeQueries::projectScope(const QSet<QString>& projectIds) const {
    QSet<QString> inScope = projectIds;
    // An empty set is left empty, so that asking for no projects gives no takes to a coordinator
    // either.
    if (!projectIds.isEmpty() && _context.isCoordinator()) {
        inScope.insert({});
    }
    return inScope;
}

TakeList TakeQueries::takesInProject(const QString& projectId) const {
    QSet<QString> inScope{projectId};
    // Takes without a project are counted with the active one. With P active, asking for P lists
    // them too, while asking for Q lists those of Q alone.
    if (projectId == _context.activeProjectId()) {
        inScope.insert({});
    }
    return copiesOf(_table.inProjects(inScope));
}

QList<Pericope> TakeQueries::pericopesWithRecordings() const {
    return passagesOfTakes(takesOfPassageViews(), _context.uiLanguage());
}

QList<RecentRecording> TakeQueries::recentRecordings() const {
    return recentRecordingsOf(takesOfPassageViews(), _context.uiLanguage());
}

int TakeQueries::recordingCountForProject(const QString& projectId) const {
    return static_cast<int>(_table.countInProject(projectId));
}

bool TakeQueries::hasOwnWork(const QString& projectId) const {
    // An empty id is refused first, as the table would take it to mean the takes without a
    // project. The author plays no part: any live translation take in the project is enough.
    return !projectId.isEmpty() &&
           std::ranges::any_of(_table.inProjects({projectId}),
                               [](const Take* take) { return isLiveTranslation(*take); });
}

std::optional<int> TakeQueries::stageForNewTake(const QString& pericopeId,
                                                const QString& projectId) const {
    const Project* project = projectId.isEmpty() ? nullptr : _context.findProject(projectId);
    if (!project) {
        return std::nullopt;
    }
    const bool isActive = projectId == _context.activeProjectId();
    // Deleted and source takes are not dropped here, so the stage rules get to see them too. Takes
    // without a project join in when the project is the active one.
    const TakeList takes = select(_table.withPericopeId(pericopeId), [&](const Take& take) {
        return take.projectId == projectId || (isActive && take.projectId.isEmpty());
    });
    return initialStageForNewTake(project->stages, takes);
}

QStringList TakeQueries::orphanedAuthorFingerprints() const {
    QStringList authors;
    for (const Take* take : _table.all()) {
        // `isOwnRecording` is also true while the local identity is unknown, so no author is
        // reported until there is one to compare with.
        if (isOrphanCandidate(*take) && !isOwnRecording(*take)) {
            authors.append(take->authorFingerprint);
        }
    }
    authors.removeDuplicates();
    return authors;
}

std::optional<Take> TakeQueries::findRecordingBySourceId(const QString& sourceRecordingId) const {
    // Several takes can share a source id; the oldest one answers for it, whereas an import picks
    // its match by its own rules.
    const Take* oldest = oldestTake(_table.withSourceId(sourceRecordingId));
    return oldest ? std::make_optional(*oldest) : std::nullopt;
}

ImportCoverage TakeQueries::importCoverageForSourceIds(const QStringList& sourceIds) const {
    ImportCoverage coverage;
    for (const QString& sourceId : sourceIds) {
        const auto take = findRecordingBySourceId(sourceId);
        // The loop goes on after a miss, so the projects of later ids are still gathered. If s1
        // and s3 are in project P and s2 is missing, the result is not all present, with P listed
        // once. A take whose project cannot be found counts as present but adds no project.
        if (!take) {
            coverage.allPresent = false;
        } else if (!coverage.projectIds.contains(take->projectId) &&
                   _context.findProject(take->projectId)) {
            coverage.projectIds.append(take->projectId);
        }
    }
    return coverage;
}

quint64 TakeQueries::contentRevision(const QString& projectId) const {
    // Takes without a project show up in the lists of projects, so their changes must count as
    // well: revisions 12 for the project and 15 for the takes without one give 15.
    return std::max(_table.projectRevision(projectId), _table.projectRevision({}));
}

bool TakeQueries::belongsToActiveProject(const Take& take) const {
    return belongsToProjectId(take, _context.activeProjectId());
}

TakeTable::Takes TakeQueries::covering(const Pericope& pericope) const {
    const auto takes =
        _table.covering(pericope.id, pericope.indexReference,
                        {.asSingleRange = true, .byOverlap = _context.showInclusiveRecordings()});
    // Without a reference the takes stay in store order, so a caller that needs them by age has to
    // sort them itself.
    return pericope.indexReference.isEmpty() ? takes : oldestFirst(takes);
}

TakeTable::Takes TakeQueries::sourcesOfSelectedPassage() const {
    const auto pericope = _context.selectedPericope();
    if (!pericope) {
        return {};
    }
    // Both live and deleted sources are returned, in the table's order. The callers pick by
    // deletion, and the affirmed list does its own sorting.
    auto takes = _table.covering(pericope->id, pericope->indexReference,
                                 {.byOverlap = _context.showInclusiveRecordings()});
    std::erase_if(takes, [this](const Take* take) {
        return !take->isSource() ||
               !(belongsToActiveProject(*take) || isSharedAncientResourceSource(*take));
    });
    return takes;
}

TakeTable::Takes TakeQueries::takesOfPassageViews() const {
    // The first scope that exists wins: the collection, then the active project, then the whole
    // table. In the first two cases `projectScope` adds the takes without a project for a
    // coordinator; the last has to test for that itself.
    if (const auto scope = _context.collectionScope()) {
        return liveTakesInProjects(*scope);
    }
    if (const QString active = _context.activeProjectId(); !active.isEmpty()) {
        return liveTakesInProjects({active});
    }
    return admitted(_table.all(), [isCoordinator = _context.isCoordinator()](const Take& take) {
        return isLiveTranslation(take) && (isCoordinator || !take.projectId.isEmpty());
    });
}

bool TakeQueries::isSharedAncientResourceSource(const Take& take) const {
    const auto hasType = [this](const QString& projectId, ProjectType type) {
        const Project* project = _context.findProject(projectId);
        return project && project->projectType == type;
    };
    // Works in one direction: an active ancient project sees the sources of resource projects, but
    // not the other way round. A project that cannot be found has no type, so the answer is then
    // false.
    return hasType(_context.activeProjectId(), ProjectType::ancient) &&
           hasType(take.projectId, ProjectType::resource);
}

} // namespace orvel
