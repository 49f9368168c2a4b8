#pragma once

#include "models/projects/project.h"
#include "models/takes/translation_recording.h"
#include "platform/folders/app_folders.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/passages/imported_passage_service.h"
#include "utils/task.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

namespace orvel {

class Clock;

/// A recordings archive could not be made. `what()` is "RecordingsZipExportException: " and the
/// message, with the cause in brackets when there is one.
class RecordingsZipExportException : public std::runtime_error {
public:
    explicit RecordingsZipExportException(const QString& message, const QString& cause = {});

    [[nodiscard]] const QString& message() const { return _message; }
    [[nodiscard]] const QString& cause() const { return _cause; }

private:
    QString _message;
    QString _cause;
};

struct RecordingsZipExportResult {
    QString zipPath;
    /// The takes whose audio went in.
    int recordingCount = 0;
};

struct RecordingsZipExportOptions {
    /// Names the archive's file and its index; the project's name when absent.
    std::optional<QString> archiveName{};
    /// Puts each take's files in a folder named after its project.
    bool groupByProject = false;
    /// Names the project of a take by its id; without one, every take bears the given project's.
    std::function<QString(const QString&)> projectNameResolver{};
    /// Long descriptive names, or short ones after the passage alone.
    bool useFullNames = true;
};

/// Hands takes to people outside the system: a ZIP archive in the temporary folder with each
/// take's audio under a readable name, its transcription, back translation and section timing
/// beside it, and an index of what went in. Audio is streamed from disk on a worker.
///
/// Deleting the service stops its export, which then leaves no file.
class RecordingsZipExportService : public QObject {
    Q_OBJECT

public:
    RecordingsZipExportService(PreferenceStore& preferences, AppFolders folders, const Clock& clock,
                               QObject* parent = nullptr);
    ~RecordingsZipExportService() override;

    /// `orderLabel` names a take by its place among its passage's takes, from 1. The takes are
    /// archived in the order given, into a folder of its own that the caller deletes once the
    /// archive is delivered. Throws `RecordingsZipExportException`.
    [[nodiscard]] QCoro::Task<RecordingsZipExportResult>
    exportRecordingsZip(QString scopeId, Project project, std::function<QString(int)> orderLabel,
                        QList<TranslationRecording> takes, QString uiLanguage,
                        RecordingsZipExportOptions options = {});

    /// The passage label of each take, by take id.
    [[nodiscard]] QHash<QString, QString>
    resolvePassageLabels(const QString& scopeId, const QList<TranslationRecording>& takes,
                         const QString& uiLanguage);

signals:
    /// 0 at the start, i / (n + 1) once the i-th of n takes is in or skipped, 1 at the end.
    void progress(double fraction);

private:
    class Lookups;

    [[nodiscard]] Lookups loadLookups(const QString& scopeId);

    CustomPassageService _customPassages;
    ImportedPassageService _importedPassages;
    AppFolders _folders;
    const Clock& _clock;
    /// Seen by the worker, which outlives the service by a moment.
    std::shared_ptr<std::atomic<bool>> _stopped = std::make_shared<std::atomic<bool>>(false);
};

} // namespace orvel
