#pragma once

#include "services/share/import_target.h"
#include "services/tool_imports/tool_export_import.h"
#include "utils/task.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>

namespace orvel {

class AppFolders;
class AppLocalizations;
class Clock;
class Localization;
class OrvelAppState;
class PreferenceStore;
class ShareView;

struct ToolExportImportServices {
    Localization& localization;
    OrvelAppState& state;
    PreferenceStore& preferences;
    const AppFolders& folders;
    const Clock& clock;
};

/// What the flows need of the import road around them.
struct ToolExportImportRoad {
    /// Clears the status bar and the busy state.
    std::function<void()> endScanning;
    /// Whether a project may take imported work: an ancient project of this install.
    std::function<bool(const Project&)> isOwnedAncient;
    /// Offers to bring the texts of the same tool into the project.
    std::function<QCoro::Task<>(Project)> offerTextImport;
};

/// The Share tab's imports of other recording tools' project exports: which project receives the
/// takes, what is already here, and what the user is told. A project made for an import stays
/// only when a take landed in it.
class ToolExportImports : public QObject {
    Q_OBJECT

public:
    ToolExportImports(ToolExportImportServices services, ShareView& view,
                      ToolExportImportRoad road);

    /// Ends the road's scanning state on every path.
    [[nodiscard]] QCoro::Task<> importExport(QString path, ToolExportKind kind);

private:
    /// What a scan found, whatever the tool.
    struct Scan {
        QHash<QString, QString> checksums;
        QStringList sourceIds;
        bool hasComments = false;
        QString suggestedName;
    };
    using Outcome = ToolExportImportOutcome;
    /// What the reports read of the run.
    struct Run {
        ToolExportKind kind = ToolExportKind::avtt;
        std::optional<Outcome> outcome;
        std::exception_ptr failure;
        QList<Project> coverageProjects;
        bool askedForNewProject = false;
        std::optional<QString> createdId;
        bool discarded = false;
        bool restored = false;
        int takes = 0;
        int passages = 0;
    };

    [[nodiscard]] QCoro::Task<Outcome> runImport(ToolExportKind kind, QString path,
                                                 bool importAllTakes,
                                                 QHash<QString, QString> knownChecksums);
    [[nodiscard]] QCoro::Task<> reportToolImport(Run run);
    [[nodiscard]] QCoro::Task<> reportApmImport(Run run);
    /// Nothing came in because every take is here: says where.
    [[nodiscard]] QCoro::Task<> showAlreadyImported(QList<Project> projects);
    [[nodiscard]] QString createProject(const QString& name);
    void discardProjectCreatedByThisImport(const std::optional<QString>& created,
                                           const QString& previous);
    /// The projects of the ids, those in the bin too, each as it is now.
    [[nodiscard]] QList<Project> projectsOf(const QStringList& ids) const;
    [[nodiscard]] const AppLocalizations& l10n() const;

    ToolExportImportServices _services;
    ShareView& _view;
    ToolExportImportRoad _road;
};

} // namespace orvel
