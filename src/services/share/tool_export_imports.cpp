/*
 * Takes an export of one of three other tools from a path to takes in a project and a closing
 * message. importExport first scans the file off the thread, then asks where the takes go, then
 * hands over to importIntoTarget, which may restore, create or discard a project around the actual
 * import. A per-tool rule table steers the branches, so the flow itself is shared. A Run gathers
 * the outcome or the failure on the way, and one of two report methods turns it into messages.
 * Journals bracket both the scan and the import, and the view is checked again after waits because
 * the screen may have closed.
 */
#include "services/share/tool_export_imports.h"

#include "l10n/display_text.h"
#include "l10n/localization.h"
#include "models/tool_imports/avtt_names.h"
#include "platform/folders/app_folders.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/share/discarded_project.h"
#include "services/share/share_view.h"
#include "services/share/tool_import_messages.h"
#include "services/tool_imports/apm_import_report.h"
#include "services/tool_imports/apm_import_service.h"
#include "services/tool_imports/avtt_export_archive.h"
#include "services/tool_imports/avtt_import_service.h"
#include "services/tool_imports/btt_export_archive.h"
#include "services/tool_imports/btt_import_service.h"
#include "services/tool_imports/tool_import_journal.h"
#include "services/tool_imports/tool_import_service.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "utils/uuid.h"
#include "utils/zip/zip_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logToolImport, "orvel.share.tool_import")

/// How the flows of the three tools differ.
struct ToolExportRules {
    /// The scanning state ends once the coverage is known, rather than right after the scan.
    bool endsScanningAfterCoverage = false;
    /// An export that one project holds goes there without a question.
    bool goesStraightToSingleHolder = false;
    /// The question offers every version of a take.
    bool offersAllTakes = false;
    /// The switch speaks of versions rather than of takes.
    bool namesVersions = false;
    /// What keeps an export whose takes are all here from a new project: every version asked for,
    /// or comments in the export.
    bool allTakesBringMore = false;
    bool commentsBringMore = false;
    /// The comments of takes that one project holds go there, and no project is made.
    bool redirectsComments = false;
    /// The report counts comments too.
    bool reportsComments = false;
    /// The texts of the same tool are offered afterwards.
    bool offersTexts = false;
};

// The switches that a tool does not name stay false, so a rule added to the struct changes nothing
// until a tool opts in here. The flows below ask these rules instead of comparing kinds.
constexpr ToolExportRules rulesOf(ToolExportKind kind) {
    switch (kind) {
    case ToolExportKind::avtt:
        return {.goesStraightToSingleHolder = true, .offersTexts = true};
    case ToolExportKind::btt:
        return {.offersAllTakes = true, .allTakesBringMore = true};
    case ToolExportKind::apm:
        return {.endsScanningAfterCoverage = true,
                .offersAllTakes = true,
                .namesVersions = true,
                .allTakesBringMore = true,
                .commentsBringMore = true,
                .redirectsComments = true,
                .reportsComments = true};
    }
    Q_UNREACHABLE();
}

/// How many takes the tool's reader counts in the export, from its listing alone. Blocks.
int recordingCountOf(ToolExportKind kind, const QString& path) {
    // The switch has no default, so a compiler that warns about unhandled enum values points here
    // when a kind is added. Falling out of it is undefined behaviour, hence the unreachable
    // marker.
    switch (kind) {
    case ToolExportKind::avtt:
        return avttRecordingCount(path);
    case ToolExportKind::btt:
        return bttRecordingCount(path);
    case ToolExportKind::apm:
        return apmRecordingCount(path);
    }
    Q_UNREACHABLE();
}

// Size and modification time together serve as a cheap sign that the file was replaced. A new
// QFileInfo is made per call, because one that is kept may answer from its cache.
std::pair<qint64, QDateTime> fileStampOf(const QString& path) {
    const QFileInfo file(path);
    return {file.size(), file.lastModified()};
}

} // namespace

ToolExportImports::ToolExportImports(ToolExportImportServices services, ShareView& view,
                                     ToolExportImportRoad road)
    : _services(services), _view(view), _road(std::move(road)) {}

const AppLocalizations& ToolExportImports::l10n() const {
    return _services.localization.l10n();
}

// Runs on a worker thread, so it works from its arguments alone and touches no store, view or
// journal.
ToolExportImports::Scan ToolExportImports::scanBlocking(ToolExportKind kind, const QString& path,
                                                        const QString& fingerprint,
                                                        const QString& temp) {
    // Taken before the file is read: if the file is rewritten during the scan, the stamp no longer
    // fits it, and importWithProgress then drops the checksums found here.
    const auto stamp = fileStampOf(path);
    Scan scan = scanTakes(kind, path, fingerprint, temp);
    scan.fileStamp = stamp;
    // This decides between two messages in importExport. A zip whose listing counts 0 takes is
    // reported as an unrecognised file; one whose listing counts 12 while none could be read is
    // reported as a failed import, as is a file that does not open as a zip.
    if (scan.sourceIds.isEmpty()) {
        // Takes that the listing counts but the scan could not read are damage, such as audio
        // cut short or stored behind a password, not an export of a kind that no reader knows.
        scan.isUnrecognised = opensAsZip(path) && recordingCountOf(kind, path) < 1;
    }
    return scan;
}

// Brings the results of three readers into one shape. Only the apm reader says whether there are
// comments. The suggested name comes from the file name alone for avtt, from the path through a
// helper for btt, and from the scan itself for apm. The stamp and the unrecognised flag are left
// to scanBlocking.
ToolExportImports::Scan ToolExportImports::scanTakes(ToolExportKind kind, const QString& path,
                                                     const QString& fingerprint,
                                                     const QString& temp) {
    switch (kind) {
    case ToolExportKind::avtt: {
        AvttScan found = scanAvttTakes(path, fingerprint, temp);
        return {.checksums = found.checksums,
                .sourceIds = found.sourceIds,
                .suggestedName = avttProjectNameFromZip(QFileInfo(path).fileName())};
    }
    case ToolExportKind::btt: {
        BttScan found = scanBttTakes(path, fingerprint, temp);
        return {.checksums = found.checksums,
                .sourceIds = found.sourceIds,
                .suggestedName = bttSuggestedProjectName(path)};
    }
    case ToolExportKind::apm: {
        ApmScan found = scanApmTakes(path, fingerprint, temp);
        return {.checksums = found.checksums,
                .sourceIds = found.sourceIds,
                .hasComments = found.hasComments,
                .suggestedName = found.suggestedName};
    }
    }
    Q_UNREACHABLE();
}

// Scans the export and then looks up which of its takes are here already. With no take found it
// returns early, and the coverage fields keep their defaults, so callers must look at the source
// ids first. When it ends without an exception, the scanning state has been ended exactly once, at
// one of two places that depend on the tool's rules.
QCoro::Task<ToolExportImports::Found> ToolExportImports::scanExport(ToolExportKind kind,
                                                                    QString path) {
    const ToolExportRules rules = rulesOf(kind);
    OrvelAppState& state = _services.state;
    Found found;
    // The scan stages each take's audio in a folder that the journal names, so that a crash
    // leaves none behind.
    ToolImportJournal journal(state, _services.preferences);
    const QString staging =
        QDir(_services.folders.orvelTempDirectory()).filePath(u"scan_"_s + journal.id());
    co_await guarded(this, journal.begin());
    co_await guarded(this, journal.noteFolder(staging));
    // Hashing every take's audio takes longer than a frame.
    found.scan = co_await guarded(
        this, offThreadInBackground(
                  [kind, path, fingerprint = state.identities().localFingerprint(), staging] {
                      // The lambda captures values and not this. The fingerprint is read while the
                      // lambda is made, before the work leaves the calling thread, so the worker
                      // never reads the identity store.
                      return scanBlocking(kind, path, fingerprint, staging);
                  }));
    // What follows needs only the values in the scan result; the import later reads the export
    // again from its path.
    co_await guarded(this, journal.settle());
    // An export without takes ends the state here whatever the rules say, since the early return
    // below never reaches the second place.
    if (!rules.endsScanningAfterCoverage || found.scan.sourceIds.isEmpty()) {
        _road.endScanning();
    }
    if (found.scan.sourceIds.isEmpty()) {
        co_return found;
    }
    const ImportCoverage coverage = state.takes().importCoverageForSourceIds(found.scan.sourceIds);
    found.everyPresent = coverage.allPresent;
    found.coverageProjects = projectsOf(coverage.projectIds);
    // A single holder need not hold the whole export: with 4 of 10 takes in one project and the
    // rest nowhere, that project is the holder although not all takes are present. Takes spread
    // over two known projects give no holder.
    if (found.coverageProjects.size() == 1) {
        found.singleHolder = found.coverageProjects.first();
    }
    if (rules.endsScanningAfterCoverage) {
        _road.endScanning();
    }
    co_return found;
}

// Gives the target without a question where the rules allow it, otherwise the user's answer, which
// is none on cancel. The holder may be a project in the bin; importIntoTarget restores it if it is
// chosen.
QCoro::Task<std::optional<ImportTargetChoice>> ToolExportImports::chooseTarget(ToolExportKind kind,
                                                                               Found found) {
    const ToolExportRules rules = rulesOf(kind);
    if (rules.goesStraightToSingleHolder && found.singleHolder) {
        co_return ImportTargetChoice{.existingProjectId = found.singleHolder->id};
    }
    // The project that already holds takes of this export comes before the active one, which is
    // offered only if it is an ancient project of this install. With neither, the question goes
    // out without an existing project.
    std::optional<Project> offered = found.singleHolder;
    const Project* active = _services.state.projects().activeProject();
    if (!offered && active && _road.isOwnedAncient(*active)) {
        offered = *active;
    }
    // A single holder counts as a match even if its name differs, because its takes tie it to the
    // export. The active project has to match by name.
    const bool nameMatches =
        found.singleHolder ||
        (offered && isSameProjectName(offered->name, found.scan.suggestedName));
    ImportTargetQuestion question{.takeCount = int(found.scan.sourceIds.size()),
                                  .suggestedName = found.scan.suggestedName,
                                  .existingProject = offered,
                                  .nameMatchesExisting = nameMatches,
                                  .showAllTakesToggle = rules.offersAllTakes};
    if (rules.namesVersions) {
        question.allTakesTitle = l10n().apmImportAllTakes();
        question.allTakesSubtitle = l10n().apmImportAllTakesSubtitle();
    }
    co_return co_await guarded(this, _view.chooseImportTarget(std::move(question)));
}

QCoro::Task<> ToolExportImports::importExport(QString path, ToolExportKind kind) {
    Found found;
    try {
        // The path is copied here, not moved, as the import needs it again after the question.
        found = co_await guarded(this, scanExport(kind, path));
    } catch (const std::exception& error) {
        // The scan notes its working folder in the journal before it reads a take, and stages
        // audio there: a disk that refuses either ends the import here, and says so, as a failure
        // of the import itself does.
        qCWarning(logToolImport) << "The scan failed:" << error.what();
        _road.endScanning();
        _view.showImportFailure(std::current_exception(), l10n().avttImportFailed());
        co_return;
    }
    if (found.scan.sourceIds.isEmpty()) {
        _view.showError(found.scan.isUnrecognised
                            ? withFileEndingsIsolated(l10n().importUnrecognizedFile())
                            : l10n().avttImportFailed());
        co_return;
    }
    const std::optional<ImportTargetChoice> choice =
        co_await guarded(this, chooseTarget(kind, found));
    // No project has been changed up to this point, so a cancel or a closed screen leaves nothing
    // to undo.
    if (!choice || !_view.isShown()) {
        co_return;
    }
    co_await guarded(this, importIntoTarget(kind, std::move(path), found, *choice));
}

// Settles what the choice means before anything is written. Take an apm export whose 8 takes all
// lie in one project, with a new project and only the newest takes asked for. If it has comments,
// it is redirected to that project and the import runs. If it has none, nothing is new and the
// user is told where the takes are. Asking for all takes instead lets the new project be made.
QCoro::Task<> ToolExportImports::importIntoTarget(ToolExportKind kind, QString path, Found found,
                                                  ImportTargetChoice choice) {
    const ToolExportRules rules = rulesOf(kind);
    const bool newProject = choice.newProjectName.has_value();
    const bool onlyNewest = !choice.importAllTakes;
    const bool allHere = newProject && found.everyPresent;
    // The comments of takes that are all here already go to the project that holds them.
    const std::optional<Project> redirect =
        rules.redirectsComments && allHere && onlyNewest && found.scan.hasComments
            ? found.singleHolder
            : std::nullopt;

    Run run{
        .kind = kind, .coverageProjects = found.coverageProjects, .askedForNewProject = newProject};
    const std::optional<Project>& holder = found.singleHolder;
    // A holder in the bin is restored only if the import is about to write into it, by choice or
    // by redirect. The redirect is a copy from before the restore, which does no harm because only
    // its id is used later.
    if (holder && holder->isDeleted() && (choice.existingProjectId == holder->id || redirect)) {
        _services.state.projects().restoreProject(holder->id);
        run.restored = true;
        if (!_view.isShown()) {
            co_return;
        }
    }
    // Applies only when a new project was asked for. For avtt, all takes being here is enough; btt
    // also needs the newest-only choice; apm needs that and an export without comments.
    const bool nothingNew = allHere && (!rules.allTakesBringMore || onlyNewest) &&
                            (!rules.commentsBringMore || !found.scan.hasComments);
    if (nothingNew) {
        if (_view.isShown()) {
            co_await guarded(this, showAlreadyImported(found.coverageProjects));
        }
        co_return;
    }

    // Must be read before prepareTarget changes the active project; it is handed on if the new
    // project is discarded.
    const QString previous = _services.state.projects().activeProjectId();
    // Shared because the import receives the journal too, while this method settles it at the end.
    const auto journal =
        std::make_shared<ToolImportJournal>(_services.state, _services.preferences);
    if (!co_await guarded(this, prepareTarget(choice, redirect, journal.get(), &run))) {
        co_return;
    }
    // If the screen closed in the meantime the import is skipped, but the steps below still run: a
    // project just created holds no takes then and is discarded, and the journal is settled.
    if (_view.isShown()) {
        co_await guarded(
            this, importWithProgress(path, choice.importAllTakes, found.scan, journal, &run));
    }
    countAndDiscardEmpty(run, previous);
    // Only now, once a project that stayed empty is gone: a crash before leaves the journal,
    // and the next start takes that project back.
    co_await guarded(this, journal->settle());
    if (run.outcome) {
        for (const QString& error : run.outcome->errors) {
            qCWarning(logToolImport) << "A take was not imported:" << error;
        }
    }
    // Neither an outcome nor a failure means that the import never ran, so there is nothing to
    // report.
    if (!_view.isShown() || (!run.outcome && !run.failure)) {
        co_return;
    }
    if (rules.reportsComments) {
        co_await guarded(this, reportApmImport(std::move(run)));
    } else {
        co_await guarded(this, reportToolImport(std::move(run)));
    }
}

// Leaves its result in the run, either as outcome or as failure, so that the caller can clean up
// in both cases. The run lives in the caller's coroutine frame, which stays alive while it waits
// here.
QCoro::Task<> ToolExportImports::importWithProgress(QString path, bool importAllTakes, Scan scan,
                                                    std::shared_ptr<ToolImportJournal> journal,
                                                    Run* run) {
    _view.showToolImportProgress(0, int(scan.sourceIds.size()));
    // The scan's checksums stand in for the audio's own only while the file is the one scanned:
    // one exported again over it while the question was open would come in under the checksums
    // of what it replaced, and be taken for audio that is here already.
    const QHash<QString, QString> checksums =
        fileStampOf(path) == scan.fileStamp ? scan.checksums : QHash<QString, QString>();
    try {
        run->outcome = co_await guarded(
            this, runImport(run->kind, path, importAllTakes, checksums, std::move(journal)));
    } catch (const std::exception& error) {
        qCWarning(logToolImport) << "The import failed:" << error.what();
        // Kept for the report, which comes only after the progress dialog is hidden and an empty
        // project is discarded.
        run->failure = std::current_exception();
    }
    if (_view.isShown()) {
        _view.hideToolImportProgress();
    }
}

// Makes the right project active, or creates it, and returns false with the failure shown when the
// journal cannot begin. A redirect wins over the user's choice.
QCoro::Task<bool> ToolExportImports::prepareTarget(ImportTargetChoice choice,
                                                   std::optional<Project> redirect,
                                                   ToolImportJournal* journal, Run* run) {
    // The import services put the takes into the active project.
    ProjectStore& projects = _services.state.projects();
    const std::optional<QString> target =
        redirect ? std::optional(redirect->id) : choice.existingProjectId;
    // The id is made before the project, so that the journal can name the project before it
    // exists. If the journal fails to begin, no project has been created.
    const std::optional<QString> created = target ? std::nullopt : std::optional(newUuid());
    try {
        co_await guarded(this, journal->begin(created));
    } catch (const std::exception& error) {
        qCWarning(logToolImport) << "The import could not begin:" << error.what();
        if (_view.isShown()) {
            _view.showImportFailure(std::current_exception(), l10n().avttImportFailed());
        }
        co_return false;
    }
    if (target) {
        if (projects.activeProjectId() != *target) {
            projects.setActiveProject(*target);
        }
    } else {
        // Without a target the choice must carry a new name, as it is dereferenced unchecked.
        createProject(*created, *choice.newProjectName);
        run->createdId = created;
    }
    co_return true;
}

// A created project is counted from the store and not from the outcome, which is missing after a
// failure. If an import breaks off after storing 3 takes in 2 passages, the counts are 3 and 2 and
// the project stays. Deleted and source takes count as well, so a project holding only those is
// not discarded. For an existing project the importer's own numbers are used.
void ToolExportImports::countAndDiscardEmpty(Run& run, const QString& previous) {
    if (run.createdId) {
        const TakeList takes = _services.state.takes().recordingsForProjectId(
            *run.createdId, {.includeDeleted = true, .includeSource = true});
        QSet<QString> passages;
        for (const TranslationRecording& take : takes) {
            passages.insert(take.pericopeId);
        }
        run.takes = int(takes.size());
        run.passages = int(passages.size());
        if (takes.isEmpty()) {
            discardProjectCreatedByImport(_services.state, *run.createdId, previous);
            run.discarded = true;
        }
    } else if (run.outcome) {
        run.takes = run.outcome->takesImported;
        run.passages = run.outcome->passagesTouched;
    }
}

QCoro::Task<ToolExportImports::Outcome>
ToolExportImports::runImport(ToolExportKind kind, QString path, bool importAllTakes,
                             QHash<QString, QString> knownChecksums,
                             std::shared_ptr<ToolImportJournal> journal) {
    // The import may report progress after this object is gone; the QPointer is null then, and it
    // has to be tested before the view is reached through it.
    const auto onProgress = [self = QPointer(this)](int done, int total) {
        if (self && self->_view.isShown()) {
            self->_view.showToolImportProgress(done, total);
        }
    };
    return importToolExport({.state = _services.state,
                             .preferences = _services.preferences,
                             .folders = _services.folders},
                            kind, std::move(path),
                            {.importAllTakes = importAllTakes,
                             .knownChecksums = std::move(knownChecksums),
                             .onProgress = onProgress,
                             .journal = std::move(journal)});
}

// The branches are ordered: failure comes first because the later ones dereference the outcome,
// and a restored project is mentioned only if no take came in and none failed. With 12 takes in
// and 1 error, both the summary and the error are shown, and texts may still be offered.
QCoro::Task<> ToolExportImports::reportToolImport(Run run) {
    OrvelAppState& state = _services.state;
    bool offerTexts = false;
    if (run.failure || !run.outcome) {
        _view.showImportFailure(run.failure, l10n().avttImportFailed());
    } else if (run.takes >= 1) {
        state.takes().imports().notifyContentImported();
        _view.showSuccess(l10n().avttImportSummary(run.takes, run.passages));
        // Takes that did not come in are not to be hidden by those that did.
        if (!run.outcome->errors.isEmpty()) {
            _view.showError(l10n().avttImportFailed());
        }
        offerTexts = true;
    } else if (!run.outcome->errors.isEmpty()) {
        _view.showError(l10n().avttImportFailed());
    } else if (run.restored) {
        state.takes().imports().notifyContentImported();
        _view.showSuccess(l10n().importRestoredFromTrash());
        offerTexts = true;
    } else if (run.outcome->takesSkipped == 0 &&
               (!run.discarded || run.coverageProjects.isEmpty())) {
        // Reached with no take imported, none skipped and no error. If a new project was discarded
        // while other projects hold takes of the export, the branch below names those instead.
        _view.showError(l10n().avttImportNothingFound());
    } else {
        co_await guarded(this, showAlreadyImported(run.coverageProjects));
        // After a discard the active project is no longer the one the user asked for, so texts are
        // not offered.
        offerTexts = !run.discarded;
    }
    if (!rulesOf(run.kind).offersTexts || !offerTexts || !_view.isShown()) {
        co_return;
    }
    // Looked up again after the waits above. Texts are offered only for a project that they may be
    // written into and that has takes other than source audio.
    const Project* active = state.projects().activeProject();
    if (active && _road.isOwnedAncient(*active) &&
        !state.takes().recordingsForProjectId(active->id, {.includeSource = false}).isEmpty()) {
        co_await guarded(this, _road.offerTextImport(*active));
    }
}

QCoro::Task<> ToolExportImports::reportApmImport(Run run) {
    OrvelAppState& state = _services.state;
    if (run.failure || !run.outcome) {
        _view.showImportFailure(run.failure, l10n().avttImportFailed());
        co_return;
    }
    const Outcome& outcome = *run.outcome;
    std::optional<QString> base;
    // The importer's counts are used for an existing project, or when they agree with what the new
    // project holds. If it reports 10 takes and the project holds 7, the summary says 7. If the
    // project holds none, only imported comments can still give a summary.
    if (!run.createdId || outcome.takesImported == run.takes) {
        base = apmImportSuccessBase(l10n(), {.takesImported = outcome.takesImported,
                                             .passagesTouched = outcome.passagesTouched,
                                             .commentsImported = outcome.commentsImported});
    } else if (run.takes == 0) {
        if (outcome.commentsImported > 0) {
            base = l10n().apmImportCommentsSummary(outcome.commentsImported);
        }
    } else {
        base = l10n().avttImportSummary(run.takes, run.passages);
    }

    if (!base) {
        // Audio that the export lacks is no failure to read it: an export imported before still
        // says so.
        if (outcome.hasFailures()) {
            _view.showError(l10n().avttImportFailed());
        } else if (run.restored) {
            state.takes().imports().notifyContentImported();
            _view.showSuccess(l10n().importRestoredFromTrash());
        } else if (outcome.takesSkipped > 0 || (run.discarded && !run.coverageProjects.isEmpty())) {
            co_await guarded(this, showAlreadyImported(run.coverageProjects));
        } else {
            _view.showError(l10n().avttImportNothingFound());
        }
        co_return;
    }

    state.takes().imports().notifyContentImported();
    const QString text = apmImportSuccessMessage(*base, outcome.commentsSkipped, l10n());
    // A project may have left the bin, or been renamed, since the scan.
    QList<Project> holders = run.coverageProjects;
    // A holder that is no longer found keeps its copy from the scan.
    for (Project& holder : holders) {
        if (const Project* current = state.projects().findProject(holder.id)) {
            holder = *current;
        }
    }
    const QString message =
        importAskedForNewProjectMessage(run.askedForNewProject, run.createdId && !run.discarded,
                                        text, alreadyImportedLocationMessage(l10n(), holders));
    // An unchanged text means there is no location to explain, so a passing message will do.
    // Otherwise the user gets a dialog to close, since the takes are not simply where they were
    // asked for.
    if (message == text) {
        _view.showSuccess(text);
    } else {
        co_await guarded(this, _view.showAlreadyImported(message));
    }
    // Shown last, and only if the screen survived the wait for the dialog.
    if (outcome.hasFailures() && _view.isShown()) {
        _view.showError(l10n().avttImportFailed());
    }
}

QCoro::Task<> ToolExportImports::showAlreadyImported(QList<Project> projects) {
    if (const auto location = alreadyImportedLocationMessage(l10n(), projects)) {
        co_await guarded(this, _view.showAlreadyImported(*location));
    } else {
        _view.showSuccess(l10n().avttImportUpToDate());
    }
}

// The project is ancient and carries this install's fingerprint, the two things that mark it as
// its own and open it to text imports.
void ToolExportImports::createProject(const QString& id, const QString& name) {
    ProjectStore& projects = _services.state.projects();
    const Timestamp now = _services.clock.now();
    projects.createProject({.id = id,
                            .name = name,
                            .colorIndex = projects.nextProjectColorIndex(),
                            .projectType = ProjectType::ancient,
                            .createdAt = now,
                            .updatedAt = now,
                            .creatorFingerprint = _services.state.identities().localFingerprint()});
}

// Returns copies in the order of the ids and leaves out ids that the store does not know, so the
// list can be shorter than its input. The copies can go stale during a long import, which is why
// reportApmImport refreshes them.
QList<Project> ToolExportImports::projectsOf(const QStringList& ids) const {
    QList<Project> found;
    for (const QString& id : ids) {
        if (const Project* project = _services.state.projects().findProject(id)) {
            found.append(*project);
        }
    }
    return found;
}

} // namespace orvel
