/*
 * Carries out the exports of the Share tab: bundles, recording zips, texts, starters and resource
 * packs. An export checks that none of its kind is running, gathers what goes in from the app
 * state or the catalogue, lets a service write the file and then has that file delivered. The
 * first four share _running and the run numbers: beginRun opens a run, and releaseIfCurrent or
 * failIfCurrent closes it by the number it gave. Resource packs have flags of their own but show
 * their progress in the same _statusText.
 */
#include "services/share/share_exports.h"

#include "l10n/display_text.h"
#include "l10n/localization.h"
#include "models/identity/trust_recipients.h"
#include "providers/comments/comment_store.h"
#include "providers/images/image_store.h"
#include "providers/orvel_app_state.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/takes/take_store.h"
#include "services/bundles/bundle_exception.h"
#include "services/bundles/bundle_service.h"
#include "services/bundles/exports/project_text_export_service.h"
#include "services/bundles/exports/recordings_zip_export_service.h"
#include "services/bundles/starter/starter_bundle_service.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/embedded_audio_migration.h"
#include "services/content/end_user_terms.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content/packs/resource_pack_export.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/file_delivery/export_names.h"
#include "services/security/identity_service.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcShareExports, "orvel.share.exports")

QList<CustomPassage> liveCustomPassages(PreferenceStore& preferences, const QString& projectId) {
    // startExport passes an empty id when no project is active.
    if (projectId.isEmpty()) {
        return {};
    }
    CustomPassageService service(preferences);
    service.load(projectId);
    QList<CustomPassage> live;
    for (const CustomPassage& passage : service.passages()) {
        // Deleted passages can still be in the loaded list, marked by deletedAt; without this test
        // they would go out with the export.
        if (!passage.deletedAt) {
            live.append(passage);
        }
    }
    return live;
}

// Maps take ids to audio paths. A take without a path, or whose file is gone from the disk, gets
// no entry, so the result can be smaller than the list: four takes with one file missing give
// three entries. The take itself still goes into the bundle, and runBundleExport counts these
// entries for its success message.
QHash<QString, QString> audioFilesOf(const QList<TranslationRecording>& takes) {
    QHash<QString, QString> files;
    for (const TranslationRecording& take : takes) {
        if (!take.filePath.isEmpty() && QFileInfo(take.filePath).isFile()) {
            files.insert(take.id, take.filePath);
        }
    }
    return files;
}

// Follows the order of the takes. Comments on takes outside the list stay out, so callers pass the
// takes that really go.
QList<RefineComment> commentsOf(const CommentStore& comments,
                                const QList<TranslationRecording>& takes) {
    QList<RefineComment> all;
    for (const TranslationRecording& take : takes) {
        all += comments.refineCommentsFor(take.id);
    }
    return all;
}

/// The pictures that go with the takes: all of the project's, or those of the takes' passages.
QList<UserImageReference>
scopedImageReferencesForExport(bool allPassages, const QStringList& selectedPassageReferences,
                               const QList<TranslationRecording>& takes,
                               const QList<UserImageReference>& projectImages) {
    // A full export keeps pictures of passages that have no take at all.
    if (allPassages) {
        return projectImages;
    }
    QSet<QString> references;
    for (const TranslationRecording& take : takes) {
        for (const QString& reference :
             passageImageReferenceIds(take.indexReference, take.pericopeId)) {
            references.insert(reference);
        }
    }
    // The selected passage counts only when the takes name no passage. With takes of A and B while
    // C is selected, the pictures of A and B go; with no takes, those of C go.
    if (references.isEmpty()) {
        references =
            QSet<QString>(selectedPassageReferences.cbegin(), selectedPassageReferences.cend());
    }
    QList<UserImageReference> scoped;
    for (const UserImageReference& image : projectImages) {
        if (references.contains(image.referenceId)) {
            scoped.append(image);
        }
    }
    return scoped;
}

/// The take as a bundle of the type carries it, or none: a delivery or resources bundle only
/// affirmed takes, the latter as sources, and a contribution only the sender's own. A refine
/// project's reply carries every take it was sent.
std::optional<TranslationRecording> takeForBundle(TranslationRecording take, BundleType type,
                                                  bool refineProject, bool own) {
    // Comes before the type is looked at, so in a refine project neither the affirmed nor the
    // own-work limit applies.
    if (refineProject) {
        return take;
    }
    const bool affirmed = take.status == RecordingStatus::affirmed;
    // ExportTakeRule sets the same affirmed and own-work limits for the options, so a change to a
    // case here belongs there too. Otherwise the options would offer takes that the bundle then
    // leaves out, or the reverse.
    switch (type) {
    case BundleType::resources:
        if (!affirmed) {
            return std::nullopt;
        }
        // Changes the parameter's own copy; the take that the caller holds keeps its purpose.
        take.purpose = RecordingPurpose::source;
        return take;
    case BundleType::delivery:
        return affirmed ? std::optional(take) : std::nullopt;
    case BundleType::contribute:
        return own ? std::optional(take) : std::nullopt;
    case BundleType::refine:
    case BundleType::backTranslation:
    case BundleType::sync:
        // These three types carry the take as it is, affirmed or not and whoever recorded it.
        break;
    }
    return take;
}

// Several takes of one passage count once, and takes without a passage id are left out, so the
// result may be empty even when takes were exported.
QSet<QString> passagesOf(const QList<TranslationRecording>& takes) {
    QSet<QString> passages;
    for (const TranslationRecording& take : takes) {
        if (!take.pericopeId.isEmpty()) {
            passages.insert(take.pericopeId);
        }
    }
    return passages;
}

QList<BundleRecipient> bundleRecipients(const QList<TrustMember>& members) {
    QList<BundleRecipient> recipients;
    for (const TrustMember& member : members) {
        recipients.append({.displayName = member.displayName,
                           .fingerprint = member.fingerprint,
                           .publicExchangeKey = member.publicExchangeKey});
    }
    return recipients;
}

} // namespace

// Collects all that a text export needs while the project is active, so that runTextExport can
// work from the request later. Gives null when the project is not the active one; runTextExport
// answers a missing request with the noActiveProject message.
ProjectTextExportRequestPtr projectTextRequest(const OrvelAppState& state, const QString& projectId,
                                               const AppLocalizations& l10n, QSet<QString> types,
                                               ProjectTextExportFormat format,
                                               ProjectTextFilesMode filesMode) {
    const ProjectStore& projects = state.projects();
    const Project* project = projects.activeProject();
    // The takes and passages below are the active project's: those of another would be sent under
    // this one's name.
    if (!project || project->id != projectId) {
        return nullptr;
    }
    auto request = std::make_shared<ProjectTextExportRequest>();
    request->project = *project;
    request->pericopes = state.takes().pericopesWithRecordings();
    request->recordings = state.takes().allProjectRecordings();
    for (const auto& [passage, take] : project->publishedRecordings) {
        request->publishedRecordings.insert(passage, take);
    }
    request->textTypes = std::move(types);
    request->format = format;
    request->filesMode = filesMode;
    request->typeLabels = {{backTranslationTextType.toString(), l10n.backTranslationLabel()},
                           {transcriptionTextType.toString(), l10n.transcriptionLabel()}};
    // runTextExport replaces this with the clock's local time before it plans or writes the files.
    request->exportedAt = Timestamp::fromMilliseconds(946'684'800'000);
    request->isCoordinator = projects.isCoordinatorOf(project);
    return request;
}

ShareExports::ShareExports(ShareExportServices services, ShareView& view)
    : _services(services), _view(view) {}

const AppLocalizations& ShareExports::l10n() const {
    return _services.localization.l10n();
}

// An owner may make a starter of the active project. Anyone else may only where the project has
// neither a bundle type nor a creator fingerprint and its id is among those created locally; a
// project with a bundle type is refused to a non-owner even if its id is listed.
bool ShareExports::canOfferStarter() const {
    const ProjectStore& projects = _services.state.projects();
    const Project* project = projects.activeProject();
    if (!project) {
        return false;
    }
    if (projects.isActiveProjectOwner()) {
        return true;
    }
    if (!project->bundleType && project->creatorFingerprint.isEmpty()) {
        return projects.locallyCreatedProjectIds().contains(project->id);
    }
    return false;
}

// The state is set before changed() goes out, so that listeners read the new status. The returned
// number marks the run: after a _generation of 4 it is 5, and a run begun later gets a higher one.
// Callers keep it across their awaits and pass it to the functions that end the run.
int ShareExports::beginRun(const QString& statusText) {
    _running = true;
    _statusText = statusText;
    emit changed();
    return ++_generation;
}

// An overtaken run must not clear the flag or the text of the one that followed it. _generation
// stays as it is, so callers can ask isCurrent again after the release, before they show a
// message.
void ShareExports::releaseIfCurrent(int run, const QString& statusText) {
    if (isCurrent(run)) {
        _running = false;
        _statusText = statusText;
        emit changed();
    }
}

// A finished bundle export may leave the text about skipped members standing. Both flags are
// tested because the two kinds of run share _statusText, and clearing it during either would wipe
// its progress text.
void ShareExports::dropLeftoverStatus() {
    if (!_running && !_resourceRunning && !_statusText.isEmpty()) {
        _statusText.clear();
        emit changed();
    }
}

// The failure of an overtaken run is dropped without a message. The release comes first, so the
// view no longer shows a running export when the error appears.
void ShareExports::failIfCurrent(int run, const QString& message) {
    if (isCurrent(run)) {
        releaseIfCurrent(run);
        _view.showError(message);
    }
}

QString ShareExports::unusableMembersMessage(const AppLocalizations& l10n,
                                             const QList<TrustMember>& members) {
    // Each name as the circles show it: on one line, and by the fingerprint where nothing of the
    // name that the person's code carried would show.
    QStringList names;
    for (const TrustMember& member : members) {
        QString name = isolatedName(member.displayName);
        if (name.isEmpty()) {
            name = isolatedName(member.fingerprint);
        }
        // The last resort, where not even the fingerprint leaves anything to show, is a general
        // label, so that the list has an entry for each member.
        names.append(name.isEmpty() ? isolated(l10n.trustCirclesUnnamedMember()) : name);
    }
    return l10n.trustCirclesMemberUnusableKeys(names.join(l10n.listSeparator()));
}

// Gathers what could be exported, asks for the options and hands the answer to the run for the
// chosen format. The run flag is not set here: each of those runs calls beginRun itself, once its
// own checks have passed.
QCoro::Task<> ShareExports::startExport(bool importing) {
    if (_running || importing) {
        co_return;
    }
    OrvelAppState& state = _services.state;
    const QString projectId =
        state.projects().activeProject() ? state.projects().activeProject()->id : QString();
    const auto passage = state.selection().selectedPericope();
    // What the options show is what is exported: the project and passage are taken now, not
    // whatever is active once the user confirms.
    const ExportScope scope{.projectId = projectId,
                            .selectedPassageReferences =
                                passage
                                    ? passageImageReferenceIds(passage->indexReference, passage->id)
                                    : QStringList()};
    // Everything the options need is put together before the wait, so that takes, passages and
    // pictures describe the same moment.
    ExportChoices choices{
        .projectId = projectId,
        .currentTakes = state.takes().currentRecordings(),
        .projectTakes = state.takes().allProjectRecordings(),
        .customPassages = liveCustomPassages(_services.preferences, projectId),
        .hasPassageImages =
            passage && !state.images()
                            .imageReferencesForPassage(passage->indexReference, passage->id)
                            .isEmpty(),
        .hasProjectImages =
            !projectId.isEmpty() && !state.images().imageReferencesForProject(projectId).isEmpty()};
    // One of the five is enough to go on: a project with no takes or pictures but one custom
    // passage still gets the options, and can go out as an assignment.
    if (choices.currentTakes.isEmpty() && choices.projectTakes.isEmpty() &&
        !choices.hasPassageImages && !choices.hasProjectImages &&
        choices.customPassages.isEmpty()) {
        _view.showError(passage ? l10n().shareNoRecordings() : l10n().shareSelectPassageFirst());
        co_return;
    }
    // Stays unset without an active project, which can still get this far if there are current
    // takes.
    if (const Project* project = state.projects().activeProject()) {
        choices.backTranslationProject = project->bundleType == BundleType::backTranslation;
        choices.refineProject = project->bundleType == BundleType::refine;
    }
    // No config means that the options were left without a choice, so nothing is shown and no run
    // begins.
    const auto config = co_await guarded(this, _view.askExportOptions(choices));
    if (!config) {
        co_return;
    }
    switch (config->format) {
    case ExportFormat::bundle:
        co_await runBundleExport(*config, scope);
        break;
    case ExportFormat::zipFiles:
        co_await runZipExport(*config, scope);
        break;
    case ExportFormat::text:
        co_await runTextExport(*config, scope);
        break;
    }
}

// What sealBundle hands to runBundleExport: the options for the bundle service, and the people to
// name to the user. The second list stays empty unless the security is trusted.
struct ShareExports::BundleSealing {
    BundleExportOptions options;
    /// The members of the circle whose keys cannot seal a bundle.
    QList<TrustMember> skipped;
};

// Runs before beginRun, so a refusal shows its message without a run ever starting. Only trusted
// security can be refused here; for the other levels sealBundle reads a signing key or none.
bool ShareExports::canSealBundle(const ExportConfig& config) {
    if (config.security != SecurityLevel::trusted) {
        return true;
    }
    const auto& identity = _services.identity.identity();
    const TrustCircle* circle = config.circle ? &*config.circle : nullptr;
    if (!identity) {
        _view.showError(l10n().bundleNeedsIdentity());
        return false;
    }
    // With no skipped member to blame, the general message is shown; otherwise the names tell the
    // user whose keys stand in the way.
    if (!canEncrypt(*identity, circle)) {
        const auto skipped = skippedEncryptionPeers(*identity, circle);
        _view.showError(skipped.isEmpty() ? l10n().exportFailed()
                                          : unusableMembersMessage(l10n(), skipped));
        return false;
    }
    return true;
}

// Takes the config by value: circle points into it and is used after the awaits, when a caller's
// object might be gone.
QCoro::Task<ShareExports::BundleSealing> ShareExports::sealBundle(ExportConfig config) {
    // Held by reference, so that the check after the key reads sees whether the identity is still
    // there. A copy would hide a deletion.
    const auto& identity = _services.identity.identity();
    const TrustCircle* circle = config.circle ? &*config.circle : nullptr;
    BundleSealing sealing{.options = {.identity = identity}};
    BundleExportOptions& options = sealing.options;
    // Trusted bundles are signed as well as encrypted: with an identity, trusted reads both key
    // pairs, signedOnly just the signing pair, and open neither.
    if (identity && config.security != SecurityLevel::open) {
        options.signingKeyPair = co_await guarded(this, _services.identity.getSigningKeyPair());
    }
    if (config.security == SecurityLevel::trusted) {
        options.exchangeKeyPair = co_await guarded(this, _services.identity.getExchangeKeyPair());
        // The identity may have been deleted while its keys were read.
        if (!identity) {
            throw BundleException(u"Encrypted export requires an identity"_s);
        }
        // Worked out after the key reads and with the present time, from the identity as it is
        // now.
        options.recipientMembers =
            bundleRecipients(encryptionRecipients(*identity, circle, _services.clock.now()));
        sealing.skipped = skippedEncryptionPeers(*identity, circle);
        options.includeFullProjectState = true;
    }
    // Goes by the type, not the security: a trusted bundle of another type leaves this off.
    options.includeProjectKeyTerms = config.type == BundleType::sync;
    co_return sealing;
}

// The filter at the time of the export, whatever the options let through. The takes keep their
// order, and those that takeForBundle turns down are left out without a message.
QList<TranslationRecording> ShareExports::takesForBundle(const ExportConfig& config,
                                                         bool refineProject) const {
    const TakeStore& store = _services.state.takes();
    QList<TranslationRecording> takes;
    for (const TranslationRecording& take : config.recordings) {
        if (auto going =
                takeForBundle(take, config.type, refineProject, store.isOwnRecording(take))) {
            takes.append(std::move(*going));
        }
    }
    return takes;
}

// Looks the project up by the id kept when the export started, so switching projects meanwhile
// does not redirect the export. Null when there was no project or it can no longer be found;
// callers must check.
const Project* ShareExports::projectOf(const ExportScope& scope) const {
    return scope.projectId.isEmpty() ? nullptr
                                     : _services.state.projects().projectById(scope.projectId);
}

// Checks the keys, seals, filters the takes, writes the bundle, delivers it and reports. Config
// and scope are taken by value because they are read after awaits.
QCoro::Task<> ShareExports::runBundleExport(ExportConfig config, ExportScope scope) {
    if (!canSealBundle(config)) {
        co_return;
    }
    OrvelAppState& state = _services.state;
    const int run = beginRun(l10n().preparingBundle());
    // Declared outside the try block so that a failure after the sealing can still name the
    // members who were skipped.
    QList<TrustMember> skipped;
    std::exception_ptr failure;
    try {
        const BundleSealing sealing = co_await sealBundle(config);
        skipped = sealing.skipped;
        // The comments are read once the first screen is painted, and go with the bundle.
        co_await guarded(this, state.allRecordsRead());

        // Looked up only after the waits above: a pointer into the store taken before them could
        // be stale by now.
        const Project* project = projectOf(scope);
        const bool refineProject = project && project->bundleType == BundleType::refine;
        const QList<TranslationRecording> takes = takesForBundle(config, refineProject);
        // A refine project answers with comments alone.
        const QHash<QString, QString> files =
            refineProject ? QHash<QString, QString>() : audioFilesOf(takes);
        if (!project) {
            failIfCurrent(run, l10n().noActiveProject());
            co_return;
        }
        const QList<UserImageReference> images = imagesForBundle(config, takes, scope);
        const QString path = co_await guarded(
            this, _services.bundles.exportBundle(
                      bundleRequest(config, *project, takes, files, images), sealing.options));
        const auto route = co_await guarded(this, routeExportedFile(path));
        // A delivered bundle that left people out ends with their names as the status text, which
        // stays until dropLeftoverStatus or another run replaces it. If the delivery was dismissed
        // or failed, the text is emptied.
        releaseIfCurrent(run, route && !skipped.isEmpty() ? unusableMembersMessage(l10n(), skipped)
                                                          : QString());
        if (!route) {
            co_return;
        }
        // Comes before the test for the current run: the file has been delivered by now, so its
        // passages count as exported even if a later run has taken over the display.
        if (const QSet<QString> passages = passagesOf(takes); !passages.isEmpty()) {
            state.takes().marks().markPericopesAsExported(passages);
        }
        if (!isCurrent(run)) {
            co_return;
        }
        // Only the takes whose audio went in count, except in a refine project's reply.
        const int written = refineProject ? int(takes.size()) : int(files.size());
        // Without takes and pictures, a bundle of custom passages is reported as an assignment:
        // two passages and nothing else give assignmentExported(2). With five takes of which three
        // have audio, the other message says 3, or 5 for a refine project.
        QString message = !takes.isEmpty() || !images.isEmpty() || config.customPassages.isEmpty()
                              ? l10n().bundleExported(written)
                              : l10n().assignmentExported(int(config.customPassages.size()));
        if (route->savedPath) {
            message += u'\n' + savedExportDisplayName(path, route->savedPath);
        }
        _view.showSuccess(message);
    } catch (const std::exception&) {
        // Kept for later so that showBundleFailure can sort the error by its type outside this
        // handler.
        failure = std::current_exception();
    }
    if (failure) {
        showBundleFailure(run, failure, skipped);
    }
}

// Goes by the takes that passed takesForBundle, not by all in the config, so a passage whose takes
// were all filtered out brings no pictures along unless the whole project is exported.
QList<UserImageReference> ShareExports::imagesForBundle(const ExportConfig& config,
                                                        const QList<TranslationRecording>& takes,
                                                        const ExportScope& scope) const {
    return scopedImageReferencesForExport(
        config.allPassages, scope.selectedPassageReferences, takes,
        _services.state.images().imageReferencesForProject(scope.projectId));
}

// Comments are looked up for the filtered takes, so those on a take that stays behind do not leave
// with the bundle. Types that do not support comments get an empty list.
BundleExportRequest ShareExports::bundleRequest(const ExportConfig& config, const Project& project,
                                                const QList<TranslationRecording>& takes,
                                                const QHash<QString, QString>& files,
                                                const QList<UserImageReference>& images) const {
    return {.bundleType = config.type,
            .comments = supportsComments(config.type)
                            ? commentsOf(_services.state.comments(), takes)
                            : QList<RefineComment>(),
            .customPassages = config.customPassages,
            .imageReferences = images,
            .project = project,
            .recordingFiles = files,
            .recordings = takes,
            .securityLevel = config.security};
}

// Ends the run and picks the message. The failure must not be null, since rethrowing a null
// pointer is undefined; runBundleExport tests it first.
void ShareExports::showBundleFailure(int run, const std::exception_ptr& failure,
                                     const QList<TrustMember>& skipped) {
    releaseIfCurrent(run);
    if (!isCurrent(run)) {
        return;
    }
    try {
        // Thrown again so that the handlers can tell the types apart. BundleException has to come
        // first, as it is a std::exception too and the wider handler would swallow its message.
        std::rethrow_exception(failure);
    } catch (const BundleException& error) {
        // An error meant for the user wins. Otherwise skipped members are named as the likely
        // cause, and only without any does the general message appear.
        _view.showError(error.userFacing()  ? error.message()
                        : skipped.isEmpty() ? l10n().exportFailed()
                                            : unusableMembersMessage(l10n(), skipped));
    } catch (const std::exception&) {
        _view.showError(l10n().exportFailed());
    }
}

// Writes the recordings as chosen in the options; the limits of takeForBundle hold for bundles
// alone.
QCoro::Task<> ShareExports::runZipExport(ExportConfig config, ExportScope scope) {
    const Project* project = projectOf(scope);
    if (!project) {
        _view.showError(l10n().noActiveProject());
        co_return;
    }
    const int run = beginRun(l10n().preparingZipFiles());
    try {
        const AppLocalizations& words = l10n();
        const auto archive = co_await guarded(
            this, _services.recordingsArchives.exportRecordingsZip(
                      project->id, *project,
                      [&words](int number) { return words.recordingNumber(number); },
                      config.recordings, _services.localization.language()));
        const auto route = co_await guarded(this, routeExportedFile(archive.zipPath));
        releaseIfCurrent(run);
        // Without a route, routeExportedFile has already shown an error or the user dismissed the
        // delivery, so nothing is added here.
        if (!route || !isCurrent(run)) {
            co_return;
        }
        _view.showSuccess(route->savedPath ? l10n().zipFilesSaved(savedExportDisplayName(
                                                 archive.zipPath, route->savedPath))
                                           : l10n().zipFilesCreated(archive.recordingCount));
        co_return;
    } catch (const std::exception& error) {
        qCWarning(lcShareExports) << "An export failed:" << error.what();
    }
    // Reached only after a caught failure, since the try block returns on its other paths.
    failIfCurrent(run, l10n().exportFailed());
}

QCoro::Task<> ShareExports::runTextExport(ExportConfig config, ExportScope scope) {
    // The request was built apart from the scope, so its project is compared with the one the
    // export started from. On a mismatch, one project's texts could go out in an export of
    // another.
    if (!projectOf(scope) || !config.textRequest ||
        config.textRequest->project.id != scope.projectId) {
        _view.showError(l10n().noActiveProject());
        co_return;
    }
    const int run = beginRun(l10n().preparingTextExport());
    try {
        // Plan and write get the same stamped request, so both work with one export time.
        const auto request = config.textRequest->withExportedAt(_services.clock.now().toLocal());
        const ProjectTextExportPlan plan =
            co_await guarded(this, _services.textExports.plan(request));
        // A plan without files writes and delivers nothing and falls through to the failure
        // message below, as a caught error does.
        if (plan.hasFiles) {
            const auto written = co_await guarded(this, _services.textExports.write(request));
            const auto route = co_await guarded(this, routeExportedFile(written.path));
            releaseIfCurrent(run);
            if (!route || !isCurrent(run)) {
                co_return;
            }
            _view.showSuccess(route->savedPath ? l10n().exportTextSaved(savedExportDisplayName(
                                                     written.path, route->savedPath))
                                               : l10n().exportTextReady());
            co_return;
        }
    } catch (const std::exception& error) {
        qCWarning(lcShareExports) << "An export failed:" << error.what();
    }
    failIfCurrent(run, l10n().exportFailed());
}

QCoro::Task<> ShareExports::startStarterExport(bool importing) {
    if (_running || importing) {
        co_return;
    }
    OrvelAppState& state = _services.state;
    const Project* active = state.projects().activeProject();
    if (!active) {
        _view.showError(l10n().noActiveProject());
        co_return;
    }
    // Asked again at the start, because the active project may have changed since the starter was
    // offered.
    if (!canOfferStarter()) {
        co_return;
    }
    // Copied, because the awaits below give the store time to change or drop what the pointer
    // refers to.
    const Project project = *active;
    const int run = beginRun(l10n().preparingBundle());
    try {
        // Must come before the comments are collected below, or the starter could go out without
        // those not read yet.
        co_await guarded(this, state.allRecordsRead());
        // Source takes are asked for explicitly, and no filter by type or status is applied as it
        // is for bundles.
        const QList<TranslationRecording> takes =
            state.takes().recordingsForProjectId(project.id, {.includeSource = true});
        StarterBundleService starters(_services.bundles, state, _services.preferences);
        const QString path = co_await guarded(
            this, starters.exportStarter(commentsOf(state.comments(), takes),
                                         liveCustomPassages(_services.preferences, project.id),
                                         state.images().imageReferencesForProject(project.id),
                                         project, audioFilesOf(takes), takes));
        const auto route = co_await guarded(this, routeExportedFile(path));
        releaseIfCurrent(run);
        if (route && isCurrent(run)) {
            _view.showSuccess(l10n().starterExported());
        }
        co_return;
    } catch (const std::exception& error) {
        qCWarning(lcShareExports) << "An export failed:" << error.what();
    }
    failIfCurrent(run, l10n().exportFailed());
}

// Finds the installed resources, asks for a language if there are several, and packs that one. It
// tests only the resource flags, so a bundle export under way does not hold it up.
QCoro::Task<> ShareExports::exportResources(bool importing) {
    if (_resourceRunning || _resourceStarting || importing || !_services.content) {
        co_return;
    }
    // The catalogue is read and a language may be asked before the run shows: a second press
    // meanwhile would make a second pack.
    const auto starting = markedUnderWay(this, &ShareExports::_resourceStarting);
    CatalogService& catalog = _services.content->catalog;
    QList<CatalogEntry> installed;
    try {
        co_await guarded(this, readCatalogAfresh(&catalog));
        for (const CatalogEntry& entry : catalog.visibleEntries()) {
            const BundleStatus status = catalog.statusOf(entry);
            // An entry with an update waiting is installed too, in the version before it, and can
            // be packed.
            if (status == BundleStatus::installed || status == BundleStatus::updateAvailable) {
                installed.append(entry);
            }
        }
    } catch (const std::exception&) {
        co_return;
    }
    if (installed.isEmpty()) {
        _view.showError(l10n().noResourcesToExport());
        co_return;
    }
    QList<ResourceLanguageGroup> groups = groupResourcesByLanguage(installed);
    // With a single language there is nothing to ask, and all installed entries go. Entries in two
    // languages bring up the question, and no answer ends the export quietly.
    if (groups.size() > 1) {
        const auto code = co_await guarded(this, _view.pickExportLanguage(groups));
        if (!code) {
            co_return;
        }
        installed = std::ranges::find(groups, *code, &ResourceLanguageGroup::languageCode)->entries;
    }
    co_await exportResourcePack(installed);
}

// Needs at least one entry: first() below must not be called on an empty list, and all_of would
// let one through. exportResources returns earlier when nothing is installed.
QCoro::Task<> ShareExports::exportResourcePack(QList<CatalogEntry> entries) {
    const ShareContentServices& content = *_services.content;
    const bool oneLanguage = std::ranges::all_of(entries, [&entries](const CatalogEntry& entry) {
        return entry.languageCode == entries.first().languageCode;
    });
    const QString languageName = oneLanguage ? entries.first().languageName : QString();
    _resourceRunning = true;
    _statusText = l10n().preparingResourcePack();
    emit changed();
    std::optional<ResourcePackExportResult> result;
    bool failed = false;
    try {
        // The terms are asked for when the service calls the function, not read once here, so an
        // acceptance in the meantime counts.
        ContentBundleService bundles(
            {.preferences = content.preferences,
             .folders = content.folders,
             .storage = content.storage,
             .termsAccepted = [terms = &content.terms] { return terms->accepted(); }});
        ResourcePackExportService packs(bundles, content.cache, content.folders, content.clock);
        const auto& identity = _services.identity.identity();
        result = co_await guarded(
            this,
            packs.exportResources(
                entries, buildResourcePackLabel(_services.clock.now().toLocal(), languageName,
                                                identity ? identity->fingerprint : QString())));
    } catch (const std::exception&) {
        failed = true;
    }
    // Reset on success and failure alike, before the delivery, so the progress text is gone while
    // the user decides where the pack goes. exportResources still waits on this call and keeps its
    // starting mark in scope, which holds off a second pack.
    _resourceRunning = false;
    _statusText.clear();
    emit changed();
    if (failed) {
        _view.showError(l10n().resourcePackExportFailed());
        co_return;
    }
    if (result && result->exportedCount > 0) {
        try {
            const FileShareResult delivered = co_await guarded(
                this, deliverStagedExport(_services.delivery, _view.deliveryView(), result->path));
            // Old messages are cleared first, so that the error does not stand beside them.
            if (delivered.failed()) {
                _view.clearMessages();
                _view.showError(l10n().resourcePackExportFailed());
            }
        } catch (const std::exception&) {
            _view.showError(l10n().resourcePackExportFailed());
        }
    }
    // The notice appears whenever something was held back, whether or not a pack was made. Three
    // exported and two skipped deliver the pack and name the 2; none exported and two skipped give
    // the notice alone; none of either gives the error.
    if (result && result->skippedAppOnlyCount > 0) {
        _view.showNotice(l10n().resourcePackExcludedAppOnly(result->skippedAppOnlyCount));
    } else if (!result || result->exportedCount == 0) {
        _view.showError(l10n().noResourcesToExport());
    }
}

// Delivers a written file and sums up the outcome for the callers. A Route means it went out, with
// savedPath set if it was saved and empty if it was shared. No Route means that there is nothing
// left to report: the user dismissed it, or the error has been shown here.
QCoro::Task<std::optional<ShareExports::Route>> ShareExports::routeExportedFile(QString path) {
    const FileShareResult result =
        co_await guarded(this, deliverStagedExport(_services.delivery, _view.deliveryView(), path,
                                                   {.confirmPlainSave = false}));
    if (result.status == ShareSheetStatus::dismissed) {
        co_return std::nullopt;
    }
    // A saved path counts as success whatever the status says, except for dismissed, which is
    // tested before.
    if (result.savedPath || result.status == ShareSheetStatus::success) {
        co_return Route{.savedPath = result.savedPath};
    }
    _view.clearMessages();
    _view.showError(l10n().exportFailed());
    co_return std::nullopt;
}

} // namespace orvel
