#include "providers/projects/project_importer.h"

#include "models/key_terms/key_term_audio_path.h"
#include "models/key_terms/key_term_merge.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/projects/stage_list_counts.h"
#include "providers/store/store_core.h"
#include "utils/async.h"
#include "utils/literals.h"

namespace orvel {
namespace {

/// `incoming` merged into `local`, with the incoming recordings' paths resolved against
/// `supportFolder`. A live incoming term whose audio did not come never replaces a local term
/// that owns audio.
ProjectKeyTermMerge mergedTerms(const KeyTermMap& local, const KeyTermMap& incoming,
                                const QSet<QString>& termsWithMissingAudio,
                                const QString& supportFolder) {
    KeyTermMap accepted = withResolvedKeyTermAudio(incoming, supportFolder);
    accepted.removeIf([&](const QString& id, const ProjectKeyTerm& term) {
        const ProjectKeyTerm* own = local.find(id);
        return !term.isDeleted() && termsWithMissingAudio.contains(id) && own &&
               !own->ownedAudioPaths().isEmpty();
    });
    return mergeProjectKeyTerms(local, accepted);
}

} // namespace

ProjectImporter::ProjectImporter(StoreCore& core, ProjectStore& projects,
                                 const IdentityStore& identities)
    : _core(core), _projects(projects), _identities(identities) {}

Project ProjectImporter::importOrMergeProject(const IncomingProject& incoming) {
    const StoreCore::Batch batch(_core);
    if (const Project* existing = _projects.findProject(incoming.id)) {
        return mergeIntoExisting(*existing, incoming);
    }
    const Project project = newProject(incoming);
    if (!incoming.restoresOwnProject) {
        _projects.forgetLocallyCreatedProject(project.id);
    }
    _projects.putProject(project);
    _projects.activateIfNoneIs(project.id);
    return project;
}

Project ProjectImporter::getOrCreateResourceProject(const QString& bundleProjectId,
                                                    const QString& creatorFingerprint,
                                                    const QString& name,
                                                    const std::optional<ProjectStageList>& stages) {
    const QString id = "resource-"_L1 + bundleProjectId;
    const Project* existing = _projects.findProject(id);
    if (existing && (name.isEmpty() || name == existing->name)) {
        return *existing;
    }
    Project project = existing ? *existing
                               : newProject({.id = id,
                                             .projectType = ProjectType::resource,
                                             .creatorFingerprint = creatorFingerprint,
                                             .bundleType = BundleType::resources,
                                             .stages = stages,
                                             .reserveStageListEdits = false});
    project.name = name;
    _projects.putProject(project);
    return project;
}

void ProjectImporter::adoptIncomingStageList(const QString& projectId,
                                             const ProjectStageList& stages) {
    const Project* stored = _projects.findProject(projectId);
    if (!stored || !stages.isSpecified()) {
        return;
    }
    Project project = *stored;
    if (isValidEditCount(stages.editCount) && stages.editCount > project.stageListHighWater) {
        project.stageListHighWater = stages.editCount;
    }
    if (!_projects.isCoordinatorOf(stored) && stages.isNewerThan(stored->stages)) {
        project.stages = stages.normalized();
    }
    if (project != *stored) {
        _projects.putProject(project);
    }
}

QCoro::Task<> ProjectImporter::restoreFullProjectState(Project project,
                                                       QSet<QString> termsWithMissingAudio) {
    std::optional<ProjectKeyTermMerge> merge =
        co_await mergedWithStanding(project.id, project.keyTerms, termsWithMissingAudio);
    // A project deleted meanwhile, with its takes and its terms' audio, is not put back as a
    // shell of itself.
    if (!merge) {
        co_return;
    }
    const StoreCore::Batch batch(_core);
    _core.deleteFilesIfUnreferenced(MediaKind::audio, merge->replacedAudio);
    project.keyTerms = std::move(merge->terms);
    const Project* local = _projects.findProject(project.id);
    project.stageListHighWater = withReservedEdits(mergedStageListHighWater(project, local));
    _projects.putProject(project);
    _projects.activateIfNoneIs(project.id);
    if (wasCreatedElsewhere(project)) {
        _projects.forgetLocallyCreatedProject(project.id);
    }
}

QCoro::Task<> ProjectImporter::mergeIncomingKeyTerms(QString projectId, KeyTermMap incomingTerms,
                                                     QSet<QString> termsWithMissingAudio) {
    if (!_projects.findProject(projectId)) {
        co_return;
    }
    std::optional<ProjectKeyTermMerge> merge =
        co_await mergedWithStanding(projectId, incomingTerms, termsWithMissingAudio);
    if (!merge) {
        co_return;
    }
    _core.deleteFilesIfUnreferenced(MediaKind::audio, merge->replacedAudio);
    Project project = *_projects.findProject(projectId);
    project.keyTerms = std::move(merge->terms);
    _projects.putProject(project);
}

QCoro::Task<std::optional<ProjectKeyTermMerge>>
ProjectImporter::mergedWithStanding(QString projectId, KeyTermMap incoming,
                                    QSet<QString> termsWithMissingAudio) {
    // Thousands of terms would hold the window while they are merged.
    const StandingTerms before = standingTerms(projectId);
    // Work that holds its own writes, such as an import, holds what is put after the merge too.
    ProjectKeyTermMerge merge = co_await guarded(
        &_projects, _core.awaitGivingTurns(
                        offThread([local = before.terms, incoming, missing = termsWithMissingAudio,
                                   folder = _core.supportFolder()] {
                            return mergedTerms(local, incoming, missing, folder);
                        })));
    const StandingTerms now = standingTerms(projectId);
    if (before.exists && !now.exists) {
        co_return std::nullopt;
    }
    if (!now.isUnchangedSince(before)) {
        merge = mergedTerms(now.terms, incoming, termsWithMissingAudio, _core.supportFolder());
    }
    co_return merge;
}

ProjectImporter::StandingTerms ProjectImporter::standingTerms(const QString& id) const {
    const Project* project = _projects.findProject(id);
    return {.terms = project ? project->keyTerms : KeyTermMap(),
            .exists = project != nullptr,
            .revision = _projects.revision(id)};
}

Project ProjectImporter::newProject(const IncomingProject& incoming) const {
    Project project{.id = incoming.id,
                    .name = incoming.name,
                    .bookCodes = incoming.bookCodes,
                    .colorIndex = _projects.nextProjectColorIndex(incoming.colorIndex),
                    .projectType = incoming.projectType,
                    .createdAt = _core.clock().now(),
                    .creatorFingerprint = incoming.creatorFingerprint,
                    .publishedRecordings = incoming.publishedRecordings,
                    .bundleType = incoming.bundleType,
                    .stages = incoming.stages.value_or(ProjectStageList())};
    const int highWater = mergedStageListHighWater(project);
    project.stageListHighWater =
        incoming.reserveStageListEdits ? withReservedEdits(highWater) : highWater;
    return project;
}

Project ProjectImporter::mergeIntoExisting(Project project, const IncomingProject& incoming) {
    if (_identities.isLocal(project.creatorFingerprint)) {
        return project;
    }
    const bool takesOver =
        incoming.bundleType == BundleType::sync || incoming.bundleType == BundleType::resources;
    if (!incoming.restoresOwnProject && (takesOver || wasCreatedElsewhere(project))) {
        _projects.forgetLocallyCreatedProject(project.id);
    }
    if (takesOver && project.bundleType != incoming.bundleType) {
        project.bundleType = incoming.bundleType;
        _projects.putProject(project);
    }
    return project;
}

bool ProjectImporter::wasCreatedElsewhere(const Project& project) const {
    return !project.creatorFingerprint.isEmpty() &&
           !_identities.isLocal(project.creatorFingerprint);
}

} // namespace orvel
