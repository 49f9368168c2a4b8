#pragma once

#include "services/tool_imports/tool_export_import.h"
#include "utils/task.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace orvel {

class AppFolders;
class FileDialogs;
class OrvelAppState;
class PreferenceStore;
class ToolImportJournal;

/// What came of asking for an export.
enum class ImportPick {
    /// An export waits to be imported.
    recognised,
    cancelled,
    notOnDevice,
    /// The tool's own project file, which only the tool reads.
    bttContainer,
    unrecognised,
    failed,
};

struct ImportProgress {
    int done = 0;
    int total = 0;

    bool operator==(const ImportProgress&) const = default;
};

struct WelcomeImportServices {
    OrvelAppState& state;
    PreferenceStore& preferences;
    const AppFolders& folders;
    FileDialogs& fileDialogs;
};

/// The export of another recording tool that a first run starts from: which tool made it, how
/// many takes it holds, and the import of those takes into the active project.
class WelcomeImport : public QObject {
    Q_OBJECT

public:
    explicit WelcomeImport(WelcomeImportServices services);

    [[nodiscard]] bool isPicking() const { return _picking; }
    /// An export was recognised and waits.
    [[nodiscard]] bool isWaiting() const { return _path.has_value(); }
    [[nodiscard]] int takeCount() const { return _takeCount; }
    [[nodiscard]] ToolExportKind format() const { return _format; }
    /// None while no import runs.
    [[nodiscard]] const std::optional<ImportProgress>& progress() const { return _progress; }

    /// Asks for one file and tells which tool made it.
    [[nodiscard]] QCoro::Task<ImportPick> pick();
    /// Forgets the waiting export.
    void clear();

    /// The name of the project that the export becomes.
    [[nodiscard]] QCoro::Task<QString> projectName() const;
    /// Shows the count recognised as none done yet.
    void startProgress();
    void endProgress();
    /// Notes durably, before it is made, the project that the export becomes, so that the next
    /// start takes it back if a crash cuts the import short.
    [[nodiscard]] QCoro::Task<> noteProject(QString projectId);
    /// Brings the waiting export's takes into the active project, as one batch; gives what came
    /// of it.
    [[nodiscard]] QCoro::Task<ToolExportImportOutcome> importTakes();
    /// Once the import is over, however it ended: what it made and left empty goes, with its
    /// working files, and the note with them.
    [[nodiscard]] QCoro::Task<> settle();

signals:
    void changed();

private:
    void setProgress(std::optional<ImportProgress> progress);

    WelcomeImportServices _services;
    bool _picking = false;
    std::optional<QString> _path;
    int _takeCount = 0;
    ToolExportKind _format = ToolExportKind::avtt;
    std::optional<ImportProgress> _progress;
    /// While an import is noted: shared with the import, which may outlive the first run.
    std::shared_ptr<ToolImportJournal> _journal;
};

} // namespace orvel
