#pragma once

#include "services/share/import_target.h"
#include "services/tool_imports/tool_export_import.h"
#include "utils/task.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace orvel {

class AppFolders;
class AppLocalizations;
class Clock;
class Localization;
class OrvelAppState;
class PreferenceStore;
class ShareView;
class ToolImportJournal;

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
        /// The file's size and time of change as the scan began.
        std::pair<qint64, QDateTime> fileStamp;
        QHash<QString, QString> checksums;
        QStringList sourceIds;
        bool hasComments = false;
        QString suggestedName;
        /// A scan that found nothing met only what no reader knows, not damage: the file's
        /// archive directory could be read, and its reader counts no take in it.
        bool isUnrecognised = false;
    };
    using Outcome = ToolExportImportOutcome;
    /// What the scan and the store say of the export before the user is asked.
    struct Found {
        Scan scan;
        /// Every take is here already.
        bool everyPresent = false;
        QList<Project> coverageProjects;
        /// The one project that holds the takes found here already.
        std::optional<Project> singleHolder;
    };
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

    /// Blocks while it hashes every take's audio.
    [[nodiscard]] static Scan scanBlocking(ToolExportKind kind, const QString& path,
                                           const QString& fingerprint, const QString& temp);
    [[nodiscard]] static Scan scanTakes(ToolExportKind kind, const QString& path,
                                        const QString& fingerprint, const QString& temp);
    [[nodiscard]] QCoro::Task<Found> scanExport(ToolExportKind kind, QString path);
    [[nodiscard]] QCoro::Task<std::optional<ImportTargetChoice>> chooseTarget(ToolExportKind kind,
                                                                              Found found);
    [[nodiscard]] QCoro::Task<> importIntoTarget(ToolExportKind kind, QString path, Found found,
                                                 ImportTargetChoice choice);
    /// Makes the chosen project active, or a new one, noted in the journal before it is made.
    /// False when the journal could not be saved, which has been reported.
    [[nodiscard]] QCoro::Task<bool> prepareTarget(ImportTargetChoice choice,
                                                  std::optional<Project> redirect,
                                                  ToolImportJournal* journal, Run* run);
    /// Runs the import under the progress dialog; a failure is kept in `run`.
    [[nodiscard]] QCoro::Task<> importWithProgress(QString path, bool importAllTakes, Scan scan,
                                                   std::shared_ptr<ToolImportJournal> journal,
                                                   Run* run);
    /// Counts what the created project holds now, and takes it back when that is nothing.
    void countAndDiscardEmpty(Run& run, const QString& previous);
    [[nodiscard]] QCoro::Task<Outcome> runImport(ToolExportKind kind, QString path,
                                                 bool importAllTakes,
                                                 QHash<QString, QString> knownChecksums,
                                                 std::shared_ptr<ToolImportJournal> journal);
    [[nodiscard]] QCoro::Task<> reportToolImport(Run run);
    [[nodiscard]] QCoro::Task<> reportApmImport(Run run);
    /// Nothing came in because every take is here: says where.
    [[nodiscard]] QCoro::Task<> showAlreadyImported(QList<Project> projects);
    void createProject(const QString& id, const QString& name);
    /// The projects of the ids, those in the bin too, each as it is now.
    [[nodiscard]] QList<Project> projectsOf(const QStringList& ids) const;
    [[nodiscard]] const AppLocalizations& l10n() const;

    ToolExportImportServices _services;
    ShareView& _view;
    ToolExportImportRoad _road;
};

} // namespace orvel
