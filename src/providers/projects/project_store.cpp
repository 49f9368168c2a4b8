/*
 * Keeps the projects in memory, soft-deleted ones included, and writes a changed one to its stored
 * row. `load` fills the list from the rows and then settles what was put or removed while they
 * were read. An edit makes a changed copy and hands it to `put`, which writes the row, counts a
 * revision, updates the list and notifies. One id marks the active project; `activate` saves it
 * and starts a worker on the texts of its large members, so that a later save finds them made.
 * Pointers handed out lead into the list and hold only until it changes.
 */
#include "providers/projects/project_store.h"

#include "models/key_terms/key_term_audio_path.h"
#include "models/projects/project_palette.h"
#include "models/projects/stage_rules.h"
#include "models/takes/translation_recording.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/stage_list_counts.h"
#include "providers/store/store_core.h"
#include "providers/store/stored_value.h"
#include "utils/async.h"
#include "utils/json.h"
#include "utils/json_parser.h"
#include "utils/literals.h"

#include <numeric>

namespace orvel {
namespace {

const auto activeProjectKey = u"active_project_id"_s;

struct LoadedProject {
    Project project;
    /// Made when its key term audio is stored in an older form, for the row to be written anew
    /// without encoding a large glossary on the window's thread.
    std::optional<ProjectRowEncoder::LargeTexts> rewrite;
};

/// A glossary whose recordings are all stored in today's form is left in its stored text, to be
/// decoded when first read: a whole Bible's holds more than a thousand terms, and the first screen
/// reads none of them.
LoadedProject loadedProject(const QByteArray& row, const QString& support) {
    const auto [document, terms] = parseJsonWithout(row, "keyTerms");
    if (!terms.empty() && storedKeyTermAudioNeedsMigration(terms, support)) {
        const Project stored = Project::fromJson(parseJson(row));
        LoadedProject loaded{.project = projectWithResolvedKeyTermAudio(stored, support)};
        // Asked of the terms as they were read, since those in `loaded.project` already have their
        // paths resolved. When the answer is no, the project is used as resolved and its row stays
        // as stored.
        if (keyTermAudioNeedsMigration(stored.keyTerms, support)) {
            loaded.rewrite = ProjectRowEncoder::largeTextsOf(loaded.project, support);
        }
        return loaded;
    }
    Project project = Project::fromJson(document);
    if (!terms.empty()) {
        // `terms` is a view into the bytes of `row`, so the difference of the two pointers is the
        // place of the glossary in it: a view that begins 120 bytes in gives 120. A copy of the
        // text would make this offset meaningless.
        project.keyTerms = KeyTermMap::fromStoredRecord(row, terms.data() - row.constData(),
                                                        std::ssize(terms), support);
    }
    return {.project = std::move(project)};
}

} // namespace

// A given `colorSeed` makes the run of colour choices repeatable; without one the seed is random.
ProjectStore::ProjectStore(StoreCore& core, const IdentityStore& identities,
                           std::optional<quint32> colorSeed)
    : _core(core),
      _identities(identities),
      _rows(core, u"projects"_s),
      _encoder(core.supportFolder()),
      _localIds(core),
      _colorChoice(colorSeed.value_or(QRandomGenerator::global()->generate())) {
    _core.media().addAudioSource([this] {
        QStringList paths;
        // Walks the whole list, soft-deleted projects included, as `restoreProject` can bring
        // those back with their terms.
        for (const Project& project : std::as_const(_projects)) {
            for (const auto& [id, term] : project.keyTerms) {
                paths += term.ownedAudioPaths();
            }
        }
        return paths;
    });
}

QCoro::Task<> ProjectStore::load() {
    _localIds.load();

    // Captures a copy of the support folder and not the store, so that decoding a row depends on
    // nothing that may change while the rows are read.
    const auto decode = [support = _core.supportFolder()](const PreferenceRow& row) {
        LoadedProject loaded = loadedProject(row.json, support);
        // An empty id means "no project" to every choice, so such a record could only be shown as
        // a choice that leaves the user without one. Its row stays as it is stored.
        if (loaded.project.id.isEmpty()) {
            throw JsonError("A project without an id");
        }
        return std::make_optional(std::move(loaded));
    };
    QList<Project> outdated;
    QSet<QString> superseding;
    // Looked up for every stored row: a search of the list for each would take minutes, with the
    // window frozen, for a list of some ten thousand projects.
    QSet<QString> ids;
    const auto accept = [this, &outdated, &superseding, &ids](LoadedProject loaded,
                                                              const QString&) {
        // The list holds each id once, so a project made or removed while the rows were read
        // shows in the count.
        if (ids.size() != _projects.size()) {
            ids = projectIds();
        }
        // The project in the list was put during the read and is newer than its row, so the row's
        // version is dropped and the id noted for the write below.
        if (ids.contains(loaded.project.id)) {
            superseding.insert(loaded.project.id);
            return std::optional<QString>();
        }
        ids.insert(loaded.project.id);
        if (loaded.rewrite) {
            outdated.append(loaded.project);
            // With these texts adopted, the write at the end finds the large members unchanged and
            // encodes just the small rest of the record.
            _encoder.adopt(loaded.project.id, std::move(*loaded.rewrite));
        }
        // The id comes from the new entry in the list, as `loaded.project` has been moved from by
        // then.
        return std::make_optional(_projects.emplaceBack(std::move(loaded.project)).id);
    };
    co_await guarded(this, _rows.loadStored(decode, accept));

    // Without a stored choice, one made during the read stands. An id that no project has gives
    // way to the first in the list, or to none when the list is empty.
    _activeId = storedValue<QString>(_core, activeProjectKey).value_or(_activeId);
    if (hasActiveProject() && !activeProject()) {
        _activeId = _projects.isEmpty() ? QString() : _projects.constFirst().id;
    }
    // A project put while the rows were read has a row of its own; the stored row of the same id
    // must go, or it would win at the next start.
    for (const Project& project : std::as_const(_projects)) {
        if (superseding.contains(project.id)) {
            // Uses `write` because `put` would find the project equal to the one in the list and
            // store nothing.
            write(project);
        }
    }
    if (isFullyRead()) {
        for (const Project& project : std::as_const(outdated)) {
            write(project);
        }
        // Waits for a full read, since the id of a project whose row is still unread would look
        // gone here and lose its mark as created on this install.
        _localIds.forgetIf([ids = projectIds()](const QString& id) { return !ids.contains(id); });
    }
    _core.notify(Topic::projects | Topic::activeProject | Topic::keyTerms | Topic::assist);
}

// Sends no notice, and leaves `_revisions` as it is, so that a project put again under an old id
// gets a higher number instead of starting over.
void ProjectStore::clear() {
    _rows.clear();
    _encoder.clear();
    _localIds.clear();
    _projects.clear();
    _activeId.clear();
}

QList<Project> ProjectStore::projects() const {
    QList<Project> live = _projects;
    live.removeIf([](const Project& project) { return project.isDeleted(); });
    return live;
}

const Project* ProjectStore::projectById(const QString& id) const {
    const Project* project = findProject(id);
    return project && !project->isDeleted() ? project : nullptr;
}

QSet<QString> ProjectStore::projectIds() const {
    QSet<QString> ids;
    ids.reserve(_projects.size());
    for (const Project& project : _projects) {
        ids.insert(project.id);
    }
    return ids;
}

// Finds soft-deleted projects too, which is how `restoreProject` and `resolveProjectName` reach
// them; `projectById` hides them.
const Project* ProjectStore::findProject(const QString& id) const {
    const auto found = std::ranges::find(_projects, id, &Project::id);
    return found != _projects.end() ? &*found : nullptr;
}

QString ProjectStore::resolveProjectName(const QString& id) const {
    const Project* project = id.isEmpty() ? nullptr : findProject(id);
    return project ? project->name : QString();
}

// A take without a project, or whose project is unknown or deleted, goes by the stages of the
// active project; with none active the list is a default one.
ProjectStageList ProjectStore::stagesFor(const TranslationRecording& take) const {
    const Project* own = take.projectId.isEmpty() ? nullptr : projectById(take.projectId);
    const Project* project = own ? own : activeProject();
    return project ? project->stages : ProjectStageList();
}

bool ProjectStore::hasAnyAncientProject() const {
    return std::ranges::any_of(_projects, [](const Project& project) {
        return !project.isDeleted() && project.projectType == ProjectType::ancient;
    });
}

const Project* ProjectStore::activeProject() const {
    return hasActiveProject() ? findProject(_activeId) : nullptr;
}

ProjectType ProjectStore::activeProjectType() const {
    const Project* project = activeProject();
    return project ? project->projectType : ProjectType::tradition;
}

bool ProjectStore::isActiveProjectOwner() const {
    const Project* project = activeProject();
    return project && _identities.isLocal(project->creatorFingerprint);
}

// More lenient than `isActiveProjectOwner`: a project without a creator, or an install without a
// fingerprint of its own, also passes. Null does not.
bool ProjectStore::isCoordinatorOf(const Project* project) const {
    return project &&
           (project->creatorFingerprint.isEmpty() || _identities.localFingerprint().isEmpty() ||
            _identities.isLocal(project->creatorFingerprint));
}

// A project of another creator that came as `BundleType::refine` is refused, while one without a
// bundle type or with `sync` may be edited whoever made it.
bool ProjectStore::mayEditAuthoredProject(const Project* project) const {
    return project && (!project->bundleType || project->bundleType == BundleType::sync ||
                       _identities.isLocal(project->creatorFingerprint));
}

int ProjectStore::nextProjectColorIndex(int preferred) const {
    QList<int> palette(projectPaletteSize);
    std::iota(palette.begin(), palette.end(), 0);

    QList<int> unused = palette;
    for (const Project& project : projects()) {
        // An index outside the palette counts as colour 0, and a colour used twice is removed
        // once. Deleted projects free theirs. If projects hold 0 and 2, a preferred 2 is passed
        // over and one of the others drawn; a preferred -1 matches nothing, so it leads to a draw
        // as well.
        unused.removeOne(palette.value(project.colorIndex, 0));
    }
    if (unused.contains(preferred)) {
        return preferred;
    }
    const QList<int>& choices = unused.isEmpty() ? palette : unused;
    return choices.at(_colorChoice.bounded(choices.size()));
}

void ProjectStore::setActiveProject(const QString& id) {
    const StoreCore::Batch batch(_core);
    emit projectChosen();
    if (id != _activeId) {
        // Emitted before the switch, so that listeners still find the project whose playback is to
        // stop as the active one.
        emit playbackInterrupted();
        activate(id);
    }
}

void ProjectStore::createProject(Project project) {
    const StoreCore::Batch batch(_core);
    emit projectChosen();
    if (hasActiveProject() && project.id != _activeId) {
        emit playbackInterrupted();
    }
    project.stageListHighWater = mergedStageListHighWater(project);
    // Comes before `activate`, whose listeners and preparation look the project up in the list.
    put(project, Topic::projects);
    _localIds.remember(project.id);
    activate(project.id);
}

void ProjectStore::updateProject(Project project, Topics topics) {
    const Project* stored = findProject(project.id);
    if (!stored) {
        return;
    }
    project.stageListHighWater = mergedStageListHighWater(project, stored);
    // A caller that passes no topics gets none added, even when the glossary has changed.
    if (topics && project.keyTerms != stored->keyTerms) {
        topics |= Topic::keyTerms;
    }
    put(project, topics);
}

void ProjectStore::softDeleteProject(const QString& id) {
    if (const Project* stored = findProject(id)) {
        const StoreCore::Batch batch(_core);
        Project project = *stored;
        project.deletedAt = _core.clock().now();
        put(project, Topic::projects);
        // Must follow the `put`: the next project is chosen among those not marked deleted, and
        // without the mark this one could be chosen again.
        leaveIfActive(project.id);
    }
}

void ProjectStore::restoreProject(const QString& id) {
    if (const Project* stored = findProject(id)) {
        Project project = *stored;
        project.deletedAt.reset();
        put(project, Topic::projects);
    }
}

StageListUpdate ProjectStore::tryUpdateStageList(const QString& projectId,
                                                 const ProjectStageList& stages,
                                                 const QList<TranslationRecording>& takes) {
    const Project* stored = findProject(projectId);
    // An unknown id is denied here too, because null has no coordinator; the code below relies on
    // `stored` being set.
    if (!isCoordinatorOf(stored)) {
        return {.denied = true};
    }
    Project project = *stored;
    project.stages = stages.normalized();
    // The same content ends without a new edit count or time, so saving an unchanged list does not
    // pass for an edit.
    if (project.stages.sameContent(stored->stages)) {
        return {};
    }
    const auto proposedCount = project.stages.mode == StageListMode::none
                                   ? std::nullopt
                                   : std::make_optional(project.stages.effectiveCount());
    if (const auto stage = stageBlockingShrink(proposedCount, takes)) {
        return {.blockingStage = stage};
    }
    project.updatedAt = _core.clock().nowUtc();
    // Counts on from the stored project. The list and the project's high water take the same
    // number, and both carry the same time.
    project.stageListHighWater = nextStageListEditCount(*stored);
    project.stages.updatedAt = project.updatedAt;
    project.stages.editCount = project.stageListHighWater;
    put(project, Topic::projects);
    return {};
}

void ProjectStore::putProject(const Project& project) {
    put(project, Topic::projects | Topic::keyTerms | Topic::assist);
}

void ProjectStore::removeProject(const QString& id) {
    const StoreCore::Batch batch(_core);
    // `id` may live in the record that is about to go.
    const QString removedId = id; // NOLINT(performance-unnecessary-copy-initialization)
    _projects.removeIf([&removedId](const Project& project) { return project.id == removedId; });
    _rows.remove({removedId});
    // Frees texts that may be megabytes. A worker still making some finds the project gone
    // afterwards and drops them.
    _encoder.forget(removedId);
    _localIds.forget(removedId);
    leaveIfActive(removedId);
    _core.notify(Topic::projects);
}

void ProjectStore::activateIfNoneIs(const QString& id) {
    if (!hasActiveProject()) {
        activate(id);
    }
}

void ProjectStore::rememberProjectsCreatedByCurrentIdentity() {
    const StoreCore::Batch batch(_core);
    for (const Project& project : std::as_const(_projects)) {
        if (_identities.isLocal(project.creatorFingerprint)) {
            _localIds.remember(project.id);
        }
    }
}

int ProjectStore::adoptProjects(const QSet<QString>& fingerprints) {
    const StoreCore::Batch batch(_core);
    int adopted = 0;
    // Walks a copy, as `put` writes to `_projects` during the loop. The fingerprint alone is not
    // enough: if three projects match but two were created here, those two are adopted and the
    // third keeps its creator.
    for (Project project : QList(_projects)) {
        if (!project.creatorFingerprint.isEmpty() &&
            fingerprints.contains(project.creatorFingerprint) &&
            locallyCreatedProjectIds().contains(project.id)) {
            project.creatorFingerprint = _identities.localFingerprint();
            put(project, Topic::projects);
            ++adopted;
        }
    }
    return adopted;
}

void ProjectStore::activate(const QString& id) {
    const StoreCore::Batch batch(_core);
    // Set before the signal, so that listeners who ask for the active project get the new one. An
    // empty id stands for none, and the preparation below then ends at once.
    _activeId = id;
    saveValue(_core, activeProjectKey, _activeId);
    emit activeProjectChanged();
    _core.notify(Topic::activeProject | Topic::keyTerms | Topic::assist | Topic::referenceAudio);
    launch(prepareToWrite(_activeId));
}

QCoro::Task<> ProjectStore::prepareToWrite(QString id) {
    const Project* project = findProject(id);
    if (!project || _encoder.holds(id)) {
        co_return;
    }
    // The worker gets its own copy of the project, since the one in the list may change or go
    // while it runs. `id` is taken by value for the same reason.
    ProjectRowEncoder::LargeTexts texts = co_await guarded(
        this, offThreadInBackground([project = *project, support = _core.supportFolder()] {
            return ProjectRowEncoder::largeTextsOf(project, support);
        }));
    // The project may have gone, or the store been cleared, while the worker ran.
    if (findProject(id)) {
        _encoder.adopt(id, std::move(texts));
    }
}

QCoro::Task<> ProjectStore::prepareKeyTermsToWrite(QString id, QList<ProjectKeyTerm> terms) {
    // First the texts of what the project already holds, then those of the new terms: for 50 terms
    // added to 1000, the save can then join ready entries instead of encoding the 1000 on the
    // window's thread.
    co_await guarded(this, prepareToWrite(id));
    ProjectRowEncoder::TermTexts texts = co_await guarded(
        this, offThreadInBackground([terms = std::move(terms), support = _core.supportFolder()] {
            return ProjectRowEncoder::termTextsOf(terms, support);
        }));
    if (findProject(id)) {
        _encoder.adoptTerms(id, std::move(texts));
    }
}

void ProjectStore::leaveIfActive(const QString& id) {
    if (id != _activeId) {
        return;
    }
    // Takes the first in list order: with a resource project, a deleted one and a tradition
    // project, the third becomes active. With no candidate the active id becomes empty.
    const auto next = std::ranges::find_if(std::as_const(_projects), [](const Project& project) {
        return !project.isDeleted() && project.projectType != ProjectType::resource;
    });
    emit playbackInterrupted();
    activate(next != _projects.cend() ? next->id : QString());
}

void ProjectStore::put(const Project& project, Topics topics) {
    const auto stored = std::ranges::find(_projects, project.id, &Project::id);
    // An equal project causes no write, no new revision and no notice, so callers may put without
    // comparing first.
    if (stored != _projects.end() && *stored == project) {
        return;
    }
    write(project);
    // Goes up with each real change, so an equal number later tells that the project was not
    // changed through here in between.
    ++_revisions[project.id];
    if (stored != _projects.end()) {
        *stored = project;
    } else {
        _projects.append(project);
    }
    _core.notify(topics);
}

// Touches the row and the encoder's kept texts alone; the list, the revision and the notice are
// left to the caller.
void ProjectStore::write(const Project& project) {
    _rows.putEncoded({project.id}, _encoder.encode(project));
}

} // namespace orvel
