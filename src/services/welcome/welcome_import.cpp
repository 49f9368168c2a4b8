/*
 * Keeps at most one recognised export, with its path, format and take count, until it is cleared
 * or another takes its place. A pick runs the format readers away from the calling thread and
 * stores the three values together; naming and importing then work from the stored path and give
 * an empty result when there is none. For an import that is to be undone after a crash,
 * noteProject comes before importTakes, which passes the journal on, and settle comes last.
 */
#include "services/welcome/welcome_import.h"

#include "models/tool_imports/avtt_names.h"
#include "platform/desktop/file_dialogs.h"
#include "providers/orvel_app_state.h"
#include "services/tool_imports/apm_import_service.h"
#include "services/tool_imports/avtt_export_archive.h"
#include "services/tool_imports/avtt_import_service.h"
#include "services/tool_imports/btt_export_archive.h"
#include "services/tool_imports/btt_import_service.h"
#include "services/tool_imports/tool_import_journal.h"
#include "utils/async.h"
#include "utils/text.h"
#include "utils/zip/zip_reader.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logWelcomeImport, "orvel.welcome.import")

struct Recognition {
    ImportPick pick = ImportPick::unrecognised;
    ToolExportKind format = ToolExportKind::avtt;
    int count = 0;
};

/// The first reader that finds a take decides, so that an archive that two accept is BTT's.
Recognition recognise(const QString& path) {
    // Both the ending and the container check must hold: a .tr file that is no container still
    // goes through the readers below.
    if (path.endsWith(u".tr", Qt::CaseInsensitive) && isBttContainer(path)) {
        return {.pick = ImportPick::bttContainer};
    }
    if (const int count = bttRecordingCount(path); count >= 1) {
        return {.pick = ImportPick::recognised, .format = ToolExportKind::btt, .count = count};
    }
    if (const int count = apmRecordingCount(path); count >= 1) {
        return {.pick = ImportPick::recognised, .format = ToolExportKind::apm, .count = count};
    }
    if (const int count = avttRecordingCount(path); count >= 1) {
        // The format is left out because its default is already avtt.
        return {.pick = ImportPick::recognised, .count = count};
    }
    // A damaged archive is not one that nobody knows: it cannot be read at all.
    return {.pick = opensAsZip(path) ? ImportPick::unrecognised : ImportPick::failed};
}

} // namespace

WelcomeImport::WelcomeImport(WelcomeImportServices services) : _services(services) {}

QCoro::Task<ImportPick> WelcomeImport::pick() {
    _picking = true;
    emit changed();
    ImportPick outcome = ImportPick::failed;
    try {
        const PickedFiles picked =
            co_await guarded(this, _services.fileDialogs.pickFilesSafely({}));
        const std::optional<QString> path = picked.singlePath();
        // Tested before the path, so that a pick which is not on the device is not reported as
        // cancelled for want of a path.
        if (picked.notOnDevice) {
            outcome = ImportPick::notOnDevice;
        } else if (!path) {
            outcome = ImportPick::cancelled;
        } else {
            const Recognition found =
                co_await guarded(this, offThread([path = *path] { return recognise(path); }));
            outcome = found.pick;
            // Any other outcome leaves the stored export alone: if one with 12 takes waits and the
            // next pick is cancelled, those 12 still wait.
            if (found.pick == ImportPick::recognised) {
                _path = *path;
                _takeCount = found.count;
                _format = found.format;
            }
        }
    } catch (const std::exception& error) {
        // The error ends here, so the lines below still run and the picking state does not stay
        // on.
        qCWarning(logWelcomeImport) << "The export could not be read:" << error.what();
        outcome = ImportPick::failed;
    }
    _picking = false;
    emit changed();
    co_return outcome;
}

void WelcomeImport::clear() {
    _path.reset();
    _takeCount = 0;
    _format = ToolExportKind::avtt;
    emit changed();
}

QCoro::Task<QString> WelcomeImport::projectName() const {
    if (!_path) {
        co_return QString();
    }
    // Path and format are copied into the closure, so a clear during the read cannot change them.
    co_return co_await offThread([path = *_path, format = _format] {
        const QString fromFileName = avttProjectNameFromZip(QFileInfo(path).fileName());
        switch (format) {
        case ToolExportKind::apm: {
            // A name that shows nothing is no name.
            const QString named = apmSuggestedProjectName(path);
            return hasVisibleText(named) ? named : fromFileName;
        }
        case ToolExportKind::btt: {
            // The manifest alone names a BTT project.
            const QString named = bttSuggestedProjectName(path);
            // Unlike the other formats, this one may give an empty name, which the caller must
            // expect.
            return hasVisibleText(named) ? named : QString();
        }
        case ToolExportKind::avtt:
            break;
        }
        return fromFileName;
    });
}

void WelcomeImport::startProgress() {
    setProgress(ImportProgress{.total = _takeCount});
}

void WelcomeImport::endProgress() {
    setProgress(std::nullopt);
}

void WelcomeImport::setProgress(std::optional<ImportProgress> progress) {
    // A repeated report, such as 3 of 12 twice, emits nothing.
    if (_progress != progress) {
        _progress = progress;
        emit changed();
    }
}

QCoro::Task<> WelcomeImport::noteProject(QString projectId) {
    // Stored before begin is awaited, so settle finds the journal even if begin throws.
    _journal = std::make_shared<ToolImportJournal>(_services.state, _services.preferences);
    co_await guarded(this, _journal->begin(std::move(projectId)));
}

QCoro::Task<> WelcomeImport::settle() {
    // The member is emptied before the wait, so a second call does nothing, while the local
    // pointer keeps the journal alive.
    if (const std::shared_ptr<ToolImportJournal> journal = std::exchange(_journal, nullptr)) {
        co_await guarded(this, journal->settle());
    }
}

QCoro::Task<ToolExportImportOutcome> WelcomeImport::importTakes() {
    if (!_path) {
        co_return ToolExportImportOutcome{};
    }
    // A copy of its own, as clear may reset the member while the import runs.
    const QString path = *_path;
    // The guarded pointer turns null with this object, and later reports are dropped.
    const auto onProgress = [self = QPointer(this)](int done, int total) {
        if (self) {
            self->setProgress(ImportProgress{.done = done, .total = total});
        }
    };
    // The import goes on to its end, even if the first run is left meanwhile.
    co_return co_await importToolExport({.state = _services.state,
                                         .preferences = _services.preferences,
                                         .folders = _services.folders},
                                        _format, path,
                                        {.onProgress = onProgress, .journal = _journal});
}

} // namespace orvel
