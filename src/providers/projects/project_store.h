#pragma once

#include "models/projects/project.h"
#include "providers/projects/local_project_ids.h"
#include "providers/projects/project_row_encoder.h"
#include "providers/store/row_list.h"
#include "providers/store/topics.h"

#include <QObject>
#include <QRandomGenerator>

#include <optional>

namespace orvel {

class IdentityStore;
struct TranslationRecording;

/// The outcome of changing a stage list. The default value means that it went through.
struct StageListUpdate {
    /// The highest stage that takes hold above the new number of stages.
    std::optional<int> blockingStage;
    /// The project is unknown, or the local user does not coordinate it.
    bool denied = false;

    bool operator==(const StageListUpdate&) const = default;
};

/// The projects, and which of them is active. A pointer that a query gives is null for "none" and
/// valid until the next change.
class ProjectStore : public QObject {
    Q_OBJECT

public:
    /// `colorSeed` makes the colours of new projects the same each time; without it they are
    /// random.
    ProjectStore(StoreCore& core, const IdentityStore& identities,
                 std::optional<quint32> colorSeed = std::nullopt);

    QCoro::Task<> load();
    void clear();
    [[nodiscard]] bool isFullyRead() const { return _rows.isFullyRead(); }

    /// Those that are not in the bin.
    [[nodiscard]] QList<Project> projects() const;
    [[nodiscard]] const QList<Project>& allProjectsIncludingDeleted() const { return _projects; }
    /// Never one that is in the bin.
    [[nodiscard]] const Project* projectById(const QString& id) const;
    /// Also those in the bin.
    [[nodiscard]] const Project* findProject(const QString& id) const;
    [[nodiscard]] QString resolveProjectName(const QString& id) const;
    [[nodiscard]] ProjectStageList stagesFor(const TranslationRecording& take) const;
    [[nodiscard]] bool hasAnyAncientProject() const;
    /// Grows with every change of the project's record.
    [[nodiscard]] quint64 revision(const QString& id) const { return _revisions.value(id); }

    [[nodiscard]] const QString& activeProjectId() const { return _activeId; }
    [[nodiscard]] bool hasActiveProject() const { return !_activeId.isEmpty(); }
    [[nodiscard]] const Project* activeProject() const;
    /// Encodes the large parts of the project's record on a worker, so that its first edit need
    /// not. The active project's are encoded whenever it changes.
    QCoro::Task<> prepareToWrite(QString id);
    /// Encodes on a worker the terms that are about to be saved into the project's glossary, with
    /// the rest of its large parts, so that a save of thousands need not hold the window.
    QCoro::Task<> prepareKeyTermsToWrite(QString id, QList<ProjectKeyTerm> terms);
    [[nodiscard]] ProjectType activeProjectType() const;

    [[nodiscard]] bool isActiveProjectOwner() const;
    [[nodiscard]] bool isCoordinatorOf(const Project* project) const;
    [[nodiscard]] bool isCoordinator() const { return isCoordinatorOf(activeProject()); }
    /// Whether the local user may change the project's key terms and brief.
    [[nodiscard]] bool mayEditAuthoredProject(const Project* project) const;

    /// `preferred` when no live project has it, else a random one of the free colours.
    [[nodiscard]] int nextProjectColorIndex(int preferred = -1) const;

    void setActiveProject(const QString& id);
    /// Adds the project as it is given, and makes it the active one.
    void createProject(Project project);
    /// Replaces the project with the same id. Without `topics` nobody is told.
    void updateProject(Project project, Topics topics = Topic::projects);
    void softDeleteProject(const QString& id);
    void restoreProject(const QString& id);
    /// `takes` are all takes of the project.
    StageListUpdate tryUpdateStageList(const QString& projectId, const ProjectStageList& stages,
                                       const QList<TranslationRecording>& takes);

    /// Adds a project that came from elsewhere, or replaces it.
    void putProject(const Project& project);
    /// Removes the record alone; `OrvelAppState::deleteProject` removes what belongs to it.
    void removeProject(const QString& id);
    void activateIfNoneIs(const QString& id);

    [[nodiscard]] const QStringList& locallyCreatedProjectIds() const { return _localIds.ids(); }
    void forgetLocallyCreatedProject(const QString& id) { _localIds.forget(id); }
    void rememberProjectsCreatedByCurrentIdentity();
    /// Makes the local identity the creator of the projects that were created on this install under
    /// one of the fingerprints, and counts them.
    int adoptProjects(const QSet<QString>& fingerprints);

signals:
    // These come before the state's own notification, so that dependent state can follow first.

    /// The user chose or created a project, even if it was the active one already.
    void projectChosen();
    void activeProjectChanged();
    /// Whatever is playing belongs to a project that is being left.
    void playbackInterrupted();

private:
    [[nodiscard]] QSet<QString> projectIds() const;
    void activate(const QString& id);
    void leaveIfActive(const QString& id);
    void put(const Project& project, Topics topics);
    void write(const Project& project);

    StoreCore& _core;
    const IdentityStore& _identities;
    RowList _rows;
    ProjectRowEncoder _encoder;
    LocalProjectIds _localIds;
    QList<Project> _projects;
    QHash<QString, quint64> _revisions;
    QString _activeId;
    mutable QRandomGenerator _colorChoice;
};

} // namespace orvel
