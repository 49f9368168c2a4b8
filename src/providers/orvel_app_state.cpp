/*
 * Builds the stores, loads them in stages and carries out the operations that span several of
 * them. The constructor connects the stores' signals and starts `load`, which opens the
 * preferences, loads all but the comments, settles `_firstScreenLoaded`, waits until the comments
 * are wanted, loads them and settles `_loaded`. Both promises settle after a failure too, so
 * `_storeUnreadable` and `_commentsUnreadable` tell whether records are missing. A retry replaces
 * the settled promises before it loads again. Deletion and adoption change several stores inside
 * one `StoreCore::Batch`.
 */
#include "providers/orvel_app_state.h"

#include "platform/folders/app_folders.h"
#include "platform/preferences/preference_store.h"
#include "providers/assist/assist_store.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/images/image_store.h"
#include "providers/key_terms/key_term_store.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_importer.h"
#include "providers/projects/project_store.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/store/store_context.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_store.h"
#include "providers/work_in_hand.h"
#include "utils/text.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(stateLog, "orvel.state")

std::string describeWait(std::chrono::microseconds waited) {
    // Hours are written as they come, the other parts at a fixed width: a limit of 20 seconds
    // arrives as 20,000,000 microseconds and reads `0:00:20.000000`.
    const std::chrono::hh_mm_ss time(waited);
    return u"AppStateNotReadyException: timed out after %1:%2:%3.%4"_s
        .arg(QString::number(time.hours().count()), zeroPadded(time.minutes().count(), 2),
             zeroPadded(time.seconds().count(), 2), zeroPadded(time.subseconds().count(), 6))
        .toStdString();
}

/// Whether the load succeeded. One that fails stops no other.
QCoro::Task<bool> reportStartupLoadFailure(QCoro::Task<> load) {
    // The task is awaited inside the `try`, so a failure after it was suspended is caught too.
    // What is no `std::exception` still reaches the caller.
    try {
        co_await load;
        co_return true;
    } catch (const std::exception& error) {
        qCWarning(stateLog) << "While loading persisted state at startup:" << error.what();
        co_return false;
    }
}

/// Throws `AppStateNotReadyException` once `limit` has passed.
QCoro::Task<> awaitWithin(QCoro::Task<> load, std::chrono::milliseconds limit) {
    try {
        co_await withTimeout(std::move(load), limit);
    } catch (const TimeoutError&) {
        throw AppStateNotReadyException(limit);
    }
}

} // namespace

AppStateNotReadyException::AppStateNotReadyException(std::chrono::microseconds waited)
    : std::runtime_error(describeWait(waited)) {}

StoreUnreadableException::StoreUnreadableException()
    : std::runtime_error("The stored records cannot be read") {}

bool isAppStateNotReady(const std::exception_ptr& failure) {
    // An `exception_ptr` is examined by throwing it again, so it must not be null. The derived
    // type is caught first, as the handler for `std::exception` would take it too.
    try {
        std::rethrow_exception(failure);
    } catch (const AppStateNotReadyException&) {
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

/// The stores, each after those it depends on. It also answers what the stores of takes, comments
/// and images ask about the rest.
class OrvelAppState::Stores final : public StoreContext {
public:
    // Members are built in the order of their declarations below, not of this list, so
    // `identities` and `settings` exist when `projects` and `selection` take them. Moving a
    // declaration can hand a store a reference to one that is not built yet.
    Stores(PreferenceStore& preferences, const AppFolders& folders, SensitiveAssetService& assets,
           const Clock& clock, std::optional<quint32> projectColorSeed)
        : folders(folders),
          core(preferences, clock, folders.applicationSupportPathOrNull().value_or(QString())),
          projects(core, identities, projectColorSeed),
          selection(core, projects, settings, assets),
          keyTerms(core, projects, folders) {}

    AppFolders folders;
    StoreCore core;
    SettingsStore settings{core};
    IdentityStore identities{core};
    ProjectStore projects;
    ProjectImporter projectImports{core, projects, identities};
    CollectionStore collections{core, projects};
    SelectionStore selection;
    ReferenceAudioStore referenceAudio{core, projects, selection};
    KeyTermStore keyTerms;
    AssistStore assist{core, projects, settings};
    // The last three stores receive this object as their context while it is still being built.
    // They stand after the stores that the overrides below read, so those are built before them
    // and destroyed after them.
    CommentStore comments{core, *this};
    ImageStore images{core, *this};
    TakeStore takes{core, *this, comments};
    WorkInHand workInHand;

private:
    QString localFingerprint() const override { return identities.localFingerprint(); }
    QString activeProjectId() const override { return projects.activeProjectId(); }
    bool isCoordinator() const override { return projects.isCoordinator(); }
    bool showInclusiveRecordings() const override { return settings.showInclusiveRecordings(); }
    QString uiLanguage() const override { return settings.uiLanguage(); }

    QString resolveDisplayName(const QString& fingerprint) const override {
        return identities.resolveDisplayName(fingerprint);
    }

    const Project* findProject(const QString& id) const override {
        return projects.findProject(id);
    }

    std::optional<QSet<QString>> collectionScope() const override {
        if (!collections.isViewingCollection()) {
            return std::nullopt;
        }
        return collections.collectionScopeProjectIds();
    }

    std::optional<Pericope> selectedPericope() const override {
        return selection.selectedPericope();
    }

    void updateProject(const Project& project) override { projects.updateProject(project); }
};

OrvelAppState::OrvelAppState(PreferenceStore& preferences, const AppFolders& folders,
                             SensitiveAssetService& assets, const Clock& clock,
                             std::optional<quint32> projectColorSeed)
    : _stores(std::make_unique<Stores>(preferences, folders, assets, clock, projectColorSeed)) {
    // The connections are made before the load starts, because it runs at once up to its first
    // wait and its signals would otherwise find no receiver.
    connect(&core(), &StoreCore::changed, this, &OrvelAppState::changed);
    connect(&projects(), &ProjectStore::playbackInterrupted, this,
            &OrvelAppState::playbackInterrupted);
    connect(&projects(), &ProjectStore::projectChosen, &collections(),
            &CollectionStore::exitCollectionView);
    connect(&projects(), &ProjectStore::activeProjectChanged, this,
            &OrvelAppState::followActiveProject);
    connect(&selection(), &SelectionStore::selectionReplaced, this,
            [this] { takes().focus().setRefineRecording({}); });
    connect(&identities(), &IdentityStore::localFingerprintChanged, this,
            [this] { launch(followLocalFingerprint()); });
    launch(load());
}

OrvelAppState::~OrvelAppState() = default;

const AppFolders& OrvelAppState::folders() const {
    return _stores->folders;
}

const QString& OrvelAppState::supportFolder() const {
    return core().supportFolder();
}

bool OrvelAppState::isAudioReferencedWithin(const QString& folder) const {
    return core().media().isAudioReferencedWithin(folder);
}

bool OrvelAppState::mustKeepAudioFile(const QString& path) const {
    return core().media().mustKeepAudioFile(path);
}

bool OrvelAppState::mustKeepAudioWithin(const QString& folder) const {
    return core().media().mustKeepAudioWithin(folder);
}

void OrvelAppState::deleteAudioIfUnreferenced(const QStringList& paths) {
    core().deleteFilesIfUnreferenced(MediaKind::audio, paths);
}

SettingsStore& OrvelAppState::settings() const {
    return _stores->settings;
}

IdentityStore& OrvelAppState::identities() const {
    return _stores->identities;
}

ProjectStore& OrvelAppState::projects() const {
    return _stores->projects;
}

ProjectImporter& OrvelAppState::projectImports() const {
    return _stores->projectImports;
}

CollectionStore& OrvelAppState::collections() const {
    return _stores->collections;
}

SelectionStore& OrvelAppState::selection() const {
    return _stores->selection;
}

ReferenceAudioStore& OrvelAppState::referenceAudio() const {
    return _stores->referenceAudio;
}

KeyTermStore& OrvelAppState::keyTerms() const {
    return _stores->keyTerms;
}

AssistStore& OrvelAppState::assist() const {
    return _stores->assist;
}

TakeStore& OrvelAppState::takes() const {
    return _stores->takes;
}

CommentStore& OrvelAppState::comments() const {
    return _stores->comments;
}

ImageStore& OrvelAppState::images() const {
    return _stores->images;
}

WorkInHand& OrvelAppState::workInHand() const {
    return _stores->workInHand;
}

StoreCore& OrvelAppState::core() const {
    return _stores->core;
}

QCoro::Task<> OrvelAppState::initialLoadComplete() const {
    // The comments are asked for when this is called, not when its task is awaited. Without that,
    // `load` could stay at its wait for `_commentsWanted` and `_loaded` would not settle.
    startCommentLoad();
    return _loaded.task();
}

QCoro::Task<> OrvelAppState::awaitInitialLoad(std::chrono::milliseconds limit) const {
    return awaitWithin(initialLoadComplete(), limit);
}

QCoro::Task<> OrvelAppState::allRecordsRead() const {
    co_await guarded(this, initialLoadComplete());
    // `_loaded` settles after a failed load as well, so the wait alone proves nothing. The flags
    // are checked once it is over, when the load has set them.
    refuseWhileUnreadable();
}

QCoro::Task<> OrvelAppState::awaitAllRecordsRead(std::chrono::milliseconds limit) const {
    co_await guarded(this, awaitInitialLoad(limit));
    refuseWhileUnreadable();
}

void OrvelAppState::refuseWhileUnreadable() const {
    if (isStoreUnreadable()) {
        throw StoreUnreadableException();
    }
}

QCoro::Task<> OrvelAppState::firstScreenLoadComplete() const {
    return _firstScreenLoaded.task();
}

QCoro::Task<> OrvelAppState::awaitFirstScreenLoad(std::chrono::milliseconds limit) const {
    return awaitWithin(firstScreenLoadComplete(), limit);
}

void OrvelAppState::startCommentLoad() const {
    _commentsWanted.resolve();
}

void OrvelAppState::retryInitialLoad() {
    // `exchange` lowers the flag before the load starts, so a second call meanwhile does nothing,
    // and `isStoreUnreadable` is false until the new attempt fails as well.
    if (std::exchange(_commentsUnreadable, false)) {
        // The rest is in memory already.
        _loaded = {};
        launch(loadCommentsAgain());
        return;
    }
    if (std::exchange(_storeUnreadable, false)) {
        // The first screen's records are missing too, so both promises are renewed.
        // `_commentsWanted` stays as it is: comments asked for earlier are loaded without being
        // asked for again.
        _loaded = {};
        _firstScreenLoaded = {};
        launch(load());
    }
}

QCoro::Task<bool> OrvelAppState::flush(StoreCore::OpenBatches open) {
    co_await guarded(this, initialLoadComplete());
    if (_commentsUnreadable) {
        // Their edits are held until they are read, which may succeed now.
        retryInitialLoad();
        co_await guarded(this, initialLoadComplete());
    }
    const bool editsHeld = comments().holdsEdits();
    // The core's flush stands on the left of `&&`, so it runs even when held comment edits already
    // make the answer false.
    co_return co_await core().flush(open) && !editsHeld;
}

// `id` is a copy, as a caller may pass the id inside the very record that goes. Takes and images
// are removed even when no project has this id.
void OrvelAppState::deleteProject(QString id) {
    const StoreCore::Batch batch(core());
    takes().removeProjectTakes(id);
    images().removeProjectImages(id);
    // The terms must be read before the row goes. It still names the recordings here, but they are
    // judged only once the changes are durable, when it no longer does.
    if (const Project* project = projects().findProject(id)) {
        for (const auto& [termId, term] : project->keyTerms) {
            core().deleteFilesIfUnreferenced(MediaKind::audio, term.ownedAudioPaths());
        }
    }
    discardProjectRow(id);
}

void OrvelAppState::discardProjectRow(QString id) {
    if (!projects().findProject(id)) {
        return;
    }
    const StoreCore::Batch batch(core());
    // A batch can hold this write back until after the function has returned, so the lambda
    // carries its own copy of the id.
    core().save(
        [id](PreferenceStore& preferences) { CustomPassageService::clearScope(preferences, id); });
    selection().removeProjectScope(id);
    referenceAudio().removeProjectScope(id);
    projects().removeProject(id);
}

// An active project with work of its own stays, whatever its type. Otherwise, with A active and
// without work, B a resource and C with work, C becomes active. When none qualifies, the choice is
// left alone.
void OrvelAppState::preferPopulatedActiveProject() {
    if (projects().activeProject() && takes().hasOwnWork(projects().activeProjectId())) {
        return;
    }
    for (const Project& project : projects().projects()) {
        if (project.projectType != ProjectType::resource && takes().hasOwnWork(project.id)) {
            projects().setActiveProject(project.id);
            return;
        }
    }
}

StageListUpdate OrvelAppState::tryUpdateStageList(const QString& projectId,
                                                  const ProjectStageList& stages) {
    return projects().tryUpdateStageList(projectId, stages, takes().takesInProject(projectId));
}

// The three counts are added up: 2 takes, 3 comments and 1 project give 6. Without a local
// fingerprint there is no one to credit.
int OrvelAppState::adoptOrphanedContent(const QSet<QString>& fingerprints) {
    // Work is credited whole or not at all: with comments that could not be read, their authors
    // would stay behind while the takes moved on, and no offer would come again for them.
    if (identities().localFingerprint().isEmpty() || isStoreUnreadable()) {
        return 0;
    }
    const StoreCore::Batch batch(core());
    int adopted = takes().adoptOrphanedTakes(fingerprints);
    adopted += comments().adoptOrphanedComments(fingerprints);
    return adopted + projects().adoptProjects(fingerprints);
}

QHash<QString, QString> OrvelAppState::cloudBackupContentFingerprintsByProjectId() const {
    QHash<QString, QString> fingerprints;
    for (const Project& project : projects().projects()) {
        if (project.projectType != ProjectType::resource) {
            // The colon keeps different pairs of revisions apart: 1 and 11 make `1:11`, while 11
            // and 1 make `11:1`.
            fingerprints.insert(project.id, u"%1:%2"_s.arg(projects().revision(project.id))
                                                .arg(takes().contentRevision(project.id)));
        }
    }
    return fingerprints;
}

void OrvelAppState::clearAllState() {
    // Held writes are dropped first, or they could still reach the stored data later and bring
    // back what is forgotten here.
    core().cancelHeldWrites();
    projects().clear();
    collections().clear();
    identities().clear();
    takes().clear();
    comments().clear();
    images().clear();
    selection().clear();
    referenceAudio().clear();
    settings().clear();
    // The wipe erased the comments that could not be read, with the rest.
    _commentsUnreadable = false;
    emit cleared();
    core().notify(allTopics);
}

QCoro::Task<> OrvelAppState::load() {
    const bool opened =
        co_await guarded(this, reportStartupLoadFailure(core().preferences().open()));
    // Set before either promise settles, because those who waited on them read the flag next.
    _storeUnreadable = !opened;
    if (opened) {
        co_await guarded(this, loadStores());
        // The comments' rows come from the disk while the first screen is made, on a processor
        // that the window leaves free.
        launch(comments().fetchRows());
    }
    _firstScreenLoaded.resolve();
    if (opened) {
        // A whole library's comments take as long to decode as its takes, and the first screen
        // shows none of them.
        co_await guarded(this, _commentsWanted.task());
        co_await guarded(this, loadComments());
        // Now that every record is read, what an earlier run left undeleted may go.
        core().resumeDeletions();
    } else {
        emit becameUnreadable();
    }
    _loaded.resolve();
}

QCoro::Task<> OrvelAppState::loadComments() {
    _commentsUnreadable = !co_await guarded(this, reportStartupLoadFailure(comments().load()));
    if (_commentsUnreadable) {
        emit becameUnreadable();
    }
}

QCoro::Task<> OrvelAppState::loadCommentsAgain() {
    co_await guarded(this, loadComments());
    // Settles the new `_loaded` that `retryInitialLoad` put in place. `_firstScreenLoaded` is
    // still settled from the earlier load, so the first screen does not wait again.
    _loaded.resolve();
}

QCoro::Task<> OrvelAppState::sweepAfterLoad() {
    co_await guarded(this, initialLoadComplete());
    co_await guarded(this, projects().prepareToWrite(projects().activeProjectId()));
    co_await keyTerms().sweepProjectKeyTermAudioOrphans();
}

QCoro::Task<> OrvelAppState::loadStores() {
    // These come first because the stores of takes, comments and images ask, through their
    // context, for the local fingerprint and the settings.
    settings().load();
    identities().load();

    // These decode side by side, on workers.
    auto projectLoad = reportStartupLoadFailure(projects().load());
    // Calling `load` starts it, so all four are under way before the first is awaited. The array
    // keeps these three tasks until their turn.
    std::array otherLoads{reportStartupLoadFailure(takes().load()),
                          reportStartupLoadFailure(collections().load()),
                          reportStartupLoadFailure(images().load())};

    // The selection and the reference audio work on the projects, so those are awaited first,
    // while the other three loads may still be running.
    co_await guarded(this, std::move(projectLoad));
    referenceAudio().loadReferenceAudioSelection();
    co_await guarded(this, reportStartupLoadFailure(selection().load()));
    for (auto& other : otherLoads) {
        co_await guarded(this, std::move(other));
    }
}

// The fingerprint can change while the identities are still loading. The wait puts the repairs off
// until the loads of the projects and takes they work on have ended.
QCoro::Task<> OrvelAppState::followLocalFingerprint() {
    co_await guarded(this, firstScreenLoadComplete());
    projects().rememberProjectsCreatedByCurrentIdentity();
    takes().repairs().repairRestampedAuthorRecordings();
    co_await takes().repairs().repairImportedChecksums();
}

// The sweep is launched without being awaited, so a change of project is not held up by it. It
// deletes nothing while a term, draft or editor cannot be seen, which covers a change during the
// load.
void OrvelAppState::followActiveProject() {
    takes().focus().setRefineRecording({});
    takes().clearPassageProgressFlags();
    launch(keyTerms().sweepProjectKeyTermAudioOrphans());
}

} // namespace orvel
