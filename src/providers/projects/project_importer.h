#pragma once

#include "models/key_terms/key_term_merge.h"
#include "models/projects/project.h"

#include <QCoroTask>
#include <QSet>

namespace orvel {

class IdentityStore;
class ProjectStore;
class StoreCore;

/// What a sharing bundle says of its project.
struct IncomingProject {
    QString id;
    QString name;
    QStringList bookCodes;
    /// The sender's colour, taken when it is free here.
    int colorIndex = -1;
    ProjectType projectType = ProjectType::tradition;
    QString creatorFingerprint;
    OrderedMap<QString, QString> publishedRecordings;
    BundleType bundleType = BundleType::refine;
    std::optional<ProjectStageList> stages;
    /// False when the project's full state follows, which brings its own high water.
    bool reserveStageListEdits = true;
    /// The bundle carries the full state of a project of the local identity.
    bool restoresOwnProject = false;
};

/// Takes what other installs say about a project into the project list.
class ProjectImporter {
public:
    ProjectImporter(StoreCore& core, ProjectStore& projects, const IdentityStore& identities);

    /// Of a project that is already here, only the bundle type can change.
    Project importOrMergeProject(const IncomingProject& incoming);
    /// The project that holds the content of a resource bundle.
    Project getOrCreateResourceProject(const QString& bundleProjectId,
                                       const QString& creatorFingerprint, const QString& name,
                                       const std::optional<ProjectStageList>& stages = {});
    /// A coordinator keeps their own list, and only learns how far the other has counted.
    void adoptIncomingStageList(const QString& projectId, const ProjectStageList& stages);

    // `termsWithMissingAudio` are the ids of the terms whose audio the bundle did not deliver.
    // Such a term never replaces one that has audio here.

    // Both merge the glossaries on a worker, against the one here as it stands then, and put the
    // project back in one step of the window's thread. A glossary edited meanwhile is merged with
    // again in that step, so that the edit stays; a project deleted meanwhile stays deleted.

    [[nodiscard]] QCoro::Task<> restoreFullProjectState(Project project,
                                                        QSet<QString> termsWithMissingAudio);
    /// Nothing for a project that is not here.
    [[nodiscard]] QCoro::Task<> mergeIncomingKeyTerms(QString projectId, KeyTermMap incomingTerms,
                                                      QSet<QString> termsWithMissingAudio);

private:
    [[nodiscard]] Project newProject(const IncomingProject& incoming) const;
    [[nodiscard]] Project mergeIntoExisting(Project project, const IncomingProject& incoming);
    /// `incoming` merged into the glossary of the project of `projectId`; none when that project
    /// was deleted meanwhile.
    [[nodiscard]] QCoro::Task<std::optional<ProjectKeyTermMerge>>
    mergedWithStanding(QString projectId, KeyTermMap incoming, QSet<QString> termsWithMissingAudio);
    /// The glossary of the project of `id` here, and whether it is as it was at `since`.
    struct StandingTerms {
        KeyTermMap terms;
        bool exists = false;
        quint64 revision = 0;

        [[nodiscard]] bool isUnchangedSince(const StandingTerms& since) const {
            return exists == since.exists && revision == since.revision;
        }
    };
    [[nodiscard]] StandingTerms standingTerms(const QString& id) const;
    [[nodiscard]] bool wasCreatedElsewhere(const Project& project) const;

    StoreCore& _core;
    ProjectStore& _projects;
    const IdentityStore& _identities;
};

} // namespace orvel
