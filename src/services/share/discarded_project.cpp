/*
 * Takes back a project that an import created but left empty. Ask projectThisBundleWouldMake
 * before the bundle is applied: afterwards the project exists and the answer would be none. Its id
 * goes to discardBundleProjectLeftEmpty once the import is over, which discards the project only
 * if it finds nothing worth keeping.
 */
#include "services/share/discarded_project.h"

#include "models/bundles/manifest/bundle_manifest.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"

namespace orvel {
namespace {

/// Whether the bundle hands over more than takes, which a project holds without any: passages to
/// record, pictures, or the project's own state and key terms.
bool keepsProjectWithoutTakes(const BundleManifest& manifest) {
    return !manifest.customPassages.isEmpty() || !manifest.imageReferences.isEmpty() ||
           manifest.fullProjectState || manifest.projectKeyTerms;
}

} // namespace

void discardProjectCreatedByImport(OrvelAppState& state, const QString& created,
                                   const QString& previous) {
    state.discardProjectRow(created);
    ProjectStore& projects = state.projects();
    // The active project is read after the row is discarded. Nothing is switched when the previous
    // project is unknown, is the discarded one or no longer exists.
    if (!previous.isEmpty() && previous != created && projects.projectById(previous) &&
        projects.activeProjectId() != previous) {
        projects.setActiveProject(previous);
    }
}

std::optional<QString> projectThisBundleWouldMake(const OrvelAppState& state,
                                                  const BundleManifest& manifest) {
    if (manifest.bundleType == BundleType::resources ||
        state.projects().findProject(manifest.project.id)) {
        return std::nullopt;
    }
    return manifest.project.id;
}

void discardBundleProjectLeftEmpty(OrvelAppState& state, const BundleManifest& manifest,
                                   const QString& created, const QString& previous) {
    // Deleted and source takes count too: a project whose only take is deleted is kept.
    if (keepsProjectWithoutTakes(manifest) ||
        !state.takes()
             .recordingsForProjectId(created, {.includeDeleted = true, .includeSource = true})
             .isEmpty()) {
        return;
    }
    discardProjectCreatedByImport(state, created, previous);
}

} // namespace orvel
