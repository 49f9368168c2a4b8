/*
 * Keeps the passages of every division for the active project or viewed collection, and reloads
 * them when the scope or the interface language changes. `follow` hears each change of the state:
 * it marks what depends on takes as stale, and starts a reload where needed. `load` gathers the
 * scripture lists from the workers, and `finishLoad` adds the custom and then the project list, in
 * that order because the second takes names and part counts from the first. Later changes of takes
 * reach the project list through `catchUp`, and the recent recordings when they are next asked
 * for.
 */
#include "services/passages/passage_catalog.h"

#include "l10n/app_localizations.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "services/passages/division_passage_service.h"
#include "services/passages/division_passages.h"
#include "utils/async.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(catalogLog, "orvel.passages.catalog")

using Selection = SelectionStore::Selection;

constexpr DivisionType scriptureDivisions[] = {DivisionType::fia, DivisionType::bsb,
                                               DivisionType::chapter, DivisionType::ewe};

// A viewed collection goes before the active project, whatever the type of that project.
bool showsScripture(const OrvelAppState& state) {
    const Collection* collection = state.collections().viewedCollection();
    return (collection ? collection->projectType : state.projects().activeProjectType()) ==
           ProjectType::ancient;
}

/// Of the passages with one reference, that of the project whose id sorts first stands for all.
QList<CustomPassage> mergedCustomPassages(PreferenceStore& preferences, QStringList projectIds) {
    // Sorted because `insertIfAbsent` keeps the first passage it meets for a key. If projects "a"
    // and "b" both have a passage with the same index reference, the one of "a" stays, in whatever
    // order the ids came.
    projectIds.sort();
    OrderedMap<QString, CustomPassage> merged;
    for (const QString& projectId : std::as_const(projectIds)) {
        CustomPassageService service(preferences);
        service.load(projectId);
        for (const CustomPassage& passage : service.passages()) {
            // Passages without an index reference are told apart by id; under the empty reference
            // they would all fall together.
            merged.insertIfAbsent(
                passage.indexReference.isEmpty() ? passage.id : passage.indexReference, passage);
        }
    }
    QList<CustomPassage> passages = merged.values();
    std::ranges::sort(passages, {}, [](const CustomPassage& passage) {
        // False sorts before true, so passages with an index reference come first, ordered by it,
        // and the others follow by id.
        return std::tuple(passage.indexReference.isEmpty(), passage.indexReference, passage.id);
    });
    return passages;
}

} // namespace

PassageCatalog::PassageCatalog(OrvelAppState& state, PreferenceStore& preferences,
                               DivisionPassageService& divisionPassages)
    : _state(state),
      _preferences(preferences),
      _divisionPassages(divisionPassages),
      _customPassages(preferences),
      _scope(currentScope()) {
    connect(&state, &OrvelAppState::changed, this, &PassageCatalog::follow);
    // Nobody hears of this catalogue yet, so lists that are made already, as the start makes
    // those of the first screen, are taken in at once: a screen made with it then shows them in
    // its first picture rather than its loading.
    startLoad();
    launch(load(false));
}

// Reads takes and packaged lists from `_lists`, not from the stores, so the answer is no fresher
// than those lists. While a load is under way they are empty, and the facts then tell of no takes
// and no packaged division.
DivisionFacts PassageCatalog::facts() const {
    const Project* project = _state.projects().activeProject();
    const bool isCollection = _state.collections().isViewingCollection();
    DivisionFacts facts{
        .isScripture = isScripture(),
        .isCollection = isCollection,
        .isBackTranslation =
            !isCollection && project && project->bundleType == BundleType::backTranslation,
        .mayManageCustomPassages = !project || _state.projects().isCoordinatorOf(project),
        .hasTakes = !passagesOf(DivisionType::project).isEmpty(),
    };
    for (const auto& [division, passages] : _lists) {
        if (isPackagedDivision(division) && !passages.isEmpty()) {
            facts.packaged.insert(division);
        }
    }
    return facts;
}

QList<Pericope> PassageCatalog::passagesOf(DivisionType division) const {
    const auto list = _lists.find(division);
    return list == _lists.end() ? QList<Pericope>() : list->second;
}

// Built when first asked for and kept until `_recent` is reset, which has to happen whenever
// takes, project names, own passages or the language change.
const RecentRows& PassageCatalog::recentRecordings() const {
    if (!_recent) {
        RecentRows::ProjectName projectName;
        // Project names are resolved for a collection, whose rows can come from several projects.
        if (!_scope.collectionId.isEmpty()) {
            projectName = std::bind_front(&ProjectStore::resolveProjectName, &_state.projects());
        }
        QList<RecentRecording> rows = _state.takes().recentRecordings();
        const OwnPassageNames names = ownPassageNames();
        for (RecentRecording& row : rows) {
            names.name(row.pericope);
        }
        _recent.emplace(std::move(rows), projectName);
    }
    return *_recent;
}

// One service is shared by all callers and turned to the project asked for, so a reference from an
// earlier call follows it to that project too.
CustomPassageService& PassageCatalog::customPassagesOf(const QString& projectId) const {
    _customPassages.load(projectId);
    return _customPassages;
}

// Tells of the loading state and the emptied lists before the new load begins.
void PassageCatalog::reload() {
    startLoad();
    emit changed();
    launch(load(true));
}

void PassageCatalog::startLoad() {
    // Held for the whole load, and compared in `follow` to notice that the interface language has
    // changed.
    _language = _state.settings().uiLanguage();
    _status = Status::loading;
    _lists.clear();
    _recent.reset();
}

void PassageCatalog::refreshCustomPassages(std::optional<QList<Pericope>> edited) {
    takeEditedCustomPassages(std::move(edited));
    emit changed();
}

void PassageCatalog::takeEditedCustomPassages(std::optional<QList<Pericope>> edited) {
    if (edited) {
        _lists[DivisionType::custom] = std::move(*edited);
    } else {
        readCustomPassages();
    }
    // The project list shows names and part counts of the custom passages, so it is out of date
    // even though no take has changed.
    _projectListIsStale = true;
    _recent.reset();
}

void PassageCatalog::catchUp() {
    // During a load the lists are empty, and a division would be left merely because its passages
    // are not there yet.
    if (_status != Status::loaded) {
        return;
    }
    if (_projectListIsStale && needsFreshProjectList()) {
        readProjectPassages();
    }
    leaveUnavailableDivision();
}

// Whatever is part of this value starts a full reload when it differs. The import count is in it
// so that imported content is read even though project and collection stay the same.
PassageCatalog::Scope PassageCatalog::currentScope() const {
    const Collection* collection = _state.collections().viewedCollection();
    return {.projectId = _state.projects().activeProjectId(),
            .projectType = _state.projects().activeProjectType(),
            .collectionId = collection ? collection->id : QString(),
            .collectionProjectIds = _state.collections().collectionScopeProjectIds(),
            .contentImportCount = _state.takes().imports().contentImportCount()};
}

bool PassageCatalog::isScripture() const {
    return showsScripture(_state);
}

// Starts the lists that a later load will ask for under the same language, so that it finds them
// made or on their way.
void PassageCatalog::prepareDivisions(const OrvelAppState& state,
                                      DivisionPassageService& divisionPassages) {
    if (showsScripture(state)) {
        for (const DivisionType division : scriptureDivisions) {
            divisionPassages.prepare(division, state.settings().uiLanguage());
        }
    }
}

void PassageCatalog::follow(Topics topics) {
    // Marked before the scope is compared, and not read here: `catchUp` reads the list if it is
    // needed.
    if (topics & (Topic::takes | Topic::identities)) {
        _projectListIsStale = true;
    }
    if (topics & (Topic::takes | Topic::identities | Topic::projects)) {
        _recent.reset();
    }
    // Comes before the language, since a reload takes up the new language as well; when both
    // change, one reload serves for both.
    if (Scope scope = currentScope(); scope != _scope) {
        _scope = std::move(scope);
        reload();
        emit scopeChanged();
    } else if (_language != _state.settings().uiLanguage()) {
        reload();
        emit relocalized();
    } else if (topics.testFlag(Topic::activeProject) && _status == Status::loaded) {
        // Choosing the active project again makes the state forget the flags.
        restampProgressFlags();
    }
}

QCoro::Task<> PassageCatalog::load(bool heard) {
    // Lets the newest load win. If load 1 is waiting for its lists when a reload starts load 2,
    // the counter stands at 2, and load 1 finds that its own number differs and leaves without
    // touching the lists.
    const int generation = ++_generation;
    try {
        // The notification that started this load must reach everyone before it changes anything.
        if (heard) {
            co_await guarded(this, delay({}));
        }
        co_await guarded(this, _state.awaitFirstScreenLoad());
        // All divisions are started here and awaited one by one below, so the workers need not
        // wait for each other.
        auto loads = isScripture() ? startScriptureDivisions() : DivisionLoads();
        // Read while the workers make the divisions: in a whole Bible it takes them as long.
        _projectListIsStale = false;
        // The revision is noted with the passages, so that `finishLoad` can tell whether they are
        // still true.
        TakesRead takes{.revision = _state.takes().revision(),
                        .passages = _state.takes().pericopesWithRecordings()};
        // Gathered apart from `_lists`, which must not receive anything from a load that has been
        // overtaken.
        std::map<DivisionType, QList<Pericope>> lists;
        for (auto& [division, load] : loads) {
            lists[division] = co_await guarded(this, std::move(load));
        }
        if (generation != _generation) {
            co_return;
        }
        // Replaces the whole map, so it has to come before `finishLoad` adds the custom and
        // project lists.
        _lists = std::move(lists);
        finishLoad(std::move(takes));
    } catch (const std::exception& error) {
        qCWarning(catalogLog) << "Could not load the passages:" << error.what();
        // The failure of an overtaken load says nothing about the newer one, whose status stays.
        if (generation == _generation) {
            _status = Status::failed;
        }
    }
    emit changed();
}

PassageCatalog::DivisionLoads PassageCatalog::startScriptureDivisions() {
    DivisionLoads loads;
    for (const DivisionType division : scriptureDivisions) {
        loads.emplace(division, _divisionPassages.load(division, _language));
    }
    return loads;
}

void PassageCatalog::finishLoad(TakesRead takes) {
    // A take may have changed while the divisions were made, before anyone heard of it.
    const bool takesChanged = _projectListIsStale || _state.takes().revision() != takes.revision;
    const auto batch = _state.batch();
    restampProgressFlags();
    // Must come before the project list, which draws on these rows.
    readCustomPassages();
    if (takesChanged) {
        readProjectPassages();
    } else {
        fileProjectPassages(std::move(takes.passages));
    }
    SelectionStore& selection = _state.selection();
    // Both lists have to be in place by now, as `facts` finds out from the project list whether
    // there are takes.
    selection.setDivisionType(divisionAfterLoad(selection.divisionType(), facts()),
                              Selection::keep);
    leaveUnavailableDivision();
    // Set last, so that `catchUp` does nothing while the steps above are still changing the
    // selection and the takes.
    _status = Status::loaded;
}

// One project's passages keep the order in which they are stored; those of a collection are merged
// and sorted by reference.
QList<CustomPassage> PassageCatalog::storedCustomPassages() const {
    return _scope.collectionId.isEmpty()
               ? customPassagesOf(_scope.projectId).passages()
               : mergedCustomPassages(_preferences, _scope.collectionProjectIds.values());
}

// Brings the flags held by the takes into line with the stored custom passages, which are the
// source of truth for them.
void PassageCatalog::restampProgressFlags() {
    const auto batch = _state.batch();
    for (const CustomPassage& passage : storedCustomPassages()) {
        _state.takes().restampCountsTowardProgress(passage.id, passage.countsTowardProgress);
    }
}

void PassageCatalog::readCustomPassages() {
    QList<Pericope> rows;
    for (const CustomPassage& passage : storedCustomPassages()) {
        rows.append(passage.toPericope(_language));
    }
    _lists[DivisionType::custom] = rows;
}

bool PassageCatalog::needsFreshProjectList() const {
    // The other divisions only ask whether there are takes, which any one passage can tell.
    const QList<Pericope> known = passagesOf(DivisionType::project);
    // An empty list has to be read, since a first take may have arrived. Otherwise its first
    // passage serves as the sample: while that one has recordings, another division can do with
    // the stale list, and the mark stays set until Project is shown. The test for emptiness must
    // precede `front`.
    return _state.selection().divisionType() == DivisionType::project || known.isEmpty() ||
           _state.takes().recordingsForPericope(known.front()).isEmpty();
}

void PassageCatalog::readProjectPassages() {
    _projectListIsStale = false;
    fileProjectPassages(_state.takes().pericopesWithRecordings());
}

// Names are filled in before part counts, and both are matched by passage id against the custom
// list as it stands now.
void PassageCatalog::fileProjectPassages(QList<Pericope> passagesOfTakes) {
    const OwnPassageNames names = ownPassageNames();
    for (Pericope& passage : passagesOfTakes) {
        names.name(passage);
    }
    _lists[DivisionType::project] =
        pericopesWithPartCounts(std::move(passagesOfTakes), passagesOf(DivisionType::custom));
}

OwnPassageNames PassageCatalog::ownPassageNames() const {
    // The fallback title must be in the language of the loaded lists, because `OwnPassageNames`
    // recognizes an untitled passage by comparing with it.
    return {passagesOf(DivisionType::custom),
            l10nForUiLanguage(_language).customPassageFallbackTitle()};
}

void PassageCatalog::leaveUnavailableDivision() {
    SelectionStore& selection = _state.selection();
    // Relies on lists that are complete, so it is called after a load or from `catchUp`. The
    // selected passage is dropped where the change asks for it, as when a back translation is
    // moved to Project.
    if (const auto change = forcedDivisionChange(selection.divisionType(), facts())) {
        selection.setDivisionType(change->division,
                                  change->clearsSelection ? Selection::clear : Selection::keep);
    }
}

} // namespace orvel
