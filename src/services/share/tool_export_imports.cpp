#include "services/share/tool_export_imports.h"

#include "l10n/localization.h"
#include "models/tool_imports/avtt_names.h"
#include "platform/folders/app_folders.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/share/share_view.h"
#include "services/share/tool_import_messages.h"
#include "services/tool_imports/apm_import_report.h"
#include "services/tool_imports/apm_import_service.h"
#include "services/tool_imports/avtt_import_service.h"
#include "services/tool_imports/btt_export_archive.h"
#include "services/tool_imports/btt_import_service.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/text.h"
#include "utils/uuid.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logToolImport, "orvel.share.tool_import")

QString comparableName(const QString& name) {
    return trim(name).toLower();
}

} // namespace

ToolExportImports::ToolExportImports(ToolExportImportServices services, ShareView& view,
                                     ToolExportImportRoad road)
    : _services(services), _view(view), _road(std::move(road)) {}

const AppLocalizations& ToolExportImports::l10n() const {
    return _services.localization.l10n();
}

QCoro::Task<> ToolExportImports::importExport(QString path, ToolExportKind kind) {
    OrvelAppState& state = _services.state;
    ProjectStore& projects = state.projects();
    const auto scanOf = [kind, path, fingerprint = state.identities().localFingerprint(),
                         temp = _services.folders.orvelTempDirectory()] {
        Scan scan;
        switch (kind) {
        case ToolExportKind::avtt: {
            AvttScan found = scanAvttTakes(path, fingerprint, temp);
            scan = {.checksums = found.checksums,
                    .sourceIds = found.sourceIds,
                    .suggestedName = avttProjectNameFromZip(QFileInfo(path).fileName())};
            break;
        }
        case ToolExportKind::btt: {
            BttScan found = scanBttTakes(path, fingerprint, temp);
            scan = {.checksums = found.checksums,
                    .sourceIds = found.sourceIds,
                    .suggestedName = bttSuggestedProjectName(path)};
            break;
        }
        case ToolExportKind::apm: {
            ApmScan found = scanApmTakes(path, fingerprint, temp);
            scan = {.checksums = found.checksums,
                    .sourceIds = found.sourceIds,
                    .hasComments = found.hasComments,
                    .suggestedName = found.suggestedName};
            break;
        }
        }
        return scan;
    };
    // Hashing every take's audio takes longer than a frame.
    const Scan scan = co_await guarded(this, offThread(scanOf));
    if (kind != ToolExportKind::apm || scan.sourceIds.isEmpty()) {
        _road.endScanning();
    }
    if (scan.sourceIds.isEmpty()) {
        _view.showError(l10n().importUnrecognizedFile());
        co_return;
    }

    const ImportCoverage coverage = state.takes().importCoverageForSourceIds(scan.sourceIds);
    const QList<Project> coverageProjects = projectsOf(coverage.projectIds);
    const std::optional<Project> singleHolder =
        coverageProjects.size() == 1 ? std::optional(coverageProjects.first()) : std::nullopt;
    if (kind == ToolExportKind::apm) {
        _road.endScanning();
    }

    std::optional<ImportTargetChoice> choice;
    if (kind == ToolExportKind::avtt && singleHolder) {
        choice = ImportTargetChoice{.existingProjectId = singleHolder->id};
    } else {
        std::optional<Project> offered = singleHolder;
        const Project* active = projects.activeProject();
        if (!offered && active && _road.isOwnedAncient(*active)) {
            offered = *active;
        }
        const bool nameMatches =
            (singleHolder && kind != ToolExportKind::avtt) ||
            (offered && comparableName(offered->name) == comparableName(scan.suggestedName));
        ImportTargetQuestion question{.takeCount = int(scan.sourceIds.size()),
                                      .suggestedName = scan.suggestedName,
                                      .existingProject = offered,
                                      .nameMatchesExisting = nameMatches,
                                      .showAllTakesToggle = kind != ToolExportKind::avtt};
        if (kind == ToolExportKind::apm) {
            question.allTakesTitle = l10n().apmImportAllTakes();
            question.allTakesSubtitle = l10n().apmImportAllTakesSubtitle();
        }
        choice = co_await guarded(this, _view.chooseImportTarget(std::move(question)));
    }
    if (!choice || !_view.isShown()) {
        co_return;
    }

    const bool newProject = choice->newProjectName.has_value();
    const bool everyPresent = coverage.allPresent;
    const bool onlyNewest = !choice->importAllTakes;
    // The comments of takes that are all here already go to the project that holds them.
    const std::optional<Project> redirect = kind == ToolExportKind::apm && newProject &&
                                                    everyPresent && onlyNewest &&
                                                    scan.hasComments && singleHolder
                                                ? singleHolder
                                                : std::nullopt;

    Run run{.kind = kind, .coverageProjects = coverageProjects, .askedForNewProject = newProject};
    if (singleHolder && singleHolder->isDeleted() &&
        (choice->existingProjectId == singleHolder->id || redirect)) {
        projects.restoreProject(singleHolder->id);
        run.restored = true;
        if (!_view.isShown()) {
            co_return;
        }
    }

    const bool nothingNew =
        newProject && everyPresent &&
        (kind == ToolExportKind::avtt || (kind == ToolExportKind::btt && onlyNewest) ||
         (kind == ToolExportKind::apm && onlyNewest && !scan.hasComments));
    if (nothingNew) {
        if (_view.isShown()) {
            co_await guarded(this, showAlreadyImported(coverageProjects));
        }
        co_return;
    }

    // The import services put the takes into the active project.
    const QString previous = projects.activeProjectId();
    if (const std::optional<QString> target =
            redirect ? std::optional(redirect->id) : choice->existingProjectId) {
        if (projects.activeProjectId() != *target) {
            projects.setActiveProject(*target);
        }
    } else {
        run.createdId = createProject(*choice->newProjectName);
    }
    if (!_view.isShown()) {
        discardProjectCreatedByThisImport(run.createdId, previous);
        co_return;
    }

    _view.showToolImportProgress(0, int(scan.sourceIds.size()));
    try {
        run.outcome =
            co_await guarded(this, runImport(kind, path, choice->importAllTakes, scan.checksums));
    } catch (const std::exception& error) {
        qCWarning(logToolImport) << "The import failed:" << error.what();
        run.failure = std::current_exception();
    }
    if (_view.isShown()) {
        _view.hideToolImportProgress();
    }

    if (run.createdId) {
        const TakeList takes = state.takes().recordingsForProjectId(
            *run.createdId, {.includeDeleted = true, .includeSource = true});
        QSet<QString> passages;
        for (const TranslationRecording& take : takes) {
            passages.insert(take.pericopeId);
        }
        run.takes = int(takes.size());
        run.passages = int(passages.size());
        if (takes.isEmpty()) {
            discardProjectCreatedByThisImport(run.createdId, previous);
            run.discarded = true;
        }
    } else if (run.outcome) {
        run.takes = run.outcome->takesImported;
        run.passages = run.outcome->passagesTouched;
    }
    if (run.outcome) {
        for (const QString& error : run.outcome->errors) {
            qCWarning(logToolImport) << "A take was not imported:" << error;
        }
    }
    if (!_view.isShown()) {
        co_return;
    }
    if (kind == ToolExportKind::apm) {
        co_await guarded(this, reportApmImport(std::move(run)));
    } else {
        co_await guarded(this, reportToolImport(std::move(run)));
    }
}

QCoro::Task<ToolExportImports::Outcome>
ToolExportImports::runImport(ToolExportKind kind, QString path, bool importAllTakes,
                             QHash<QString, QString> knownChecksums) {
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
                             .onProgress = onProgress});
}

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
        _view.showError(l10n().avttImportNothingFound());
    } else {
        co_await guarded(this, showAlreadyImported(run.coverageProjects));
        offerTexts = !run.discarded;
    }
    if (run.kind != ToolExportKind::avtt || !offerTexts || !_view.isShown()) {
        co_return;
    }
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
        if (!outcome.errors.isEmpty()) {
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
    for (Project& holder : holders) {
        if (const Project* current = state.projects().findProject(holder.id)) {
            holder = *current;
        }
    }
    const QString message =
        importAskedForNewProjectMessage(run.askedForNewProject, run.createdId && !run.discarded,
                                        text, alreadyImportedLocationMessage(l10n(), holders));
    if (message == text) {
        _view.showSuccess(text);
    } else {
        co_await guarded(this, _view.showAlreadyImported(message));
    }
    if (!outcome.errors.isEmpty() && _view.isShown()) {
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

QString ToolExportImports::createProject(const QString& name) {
    ProjectStore& projects = _services.state.projects();
    const Timestamp now = _services.clock.now();
    Project project{.id = newUuid(),
                    .name = name,
                    .colorIndex = projects.nextProjectColorIndex(),
                    .projectType = ProjectType::ancient,
                    .createdAt = now,
                    .updatedAt = now,
                    .creatorFingerprint = _services.state.identities().localFingerprint()};
    const QString id = project.id;
    projects.createProject(std::move(project));
    return id;
}

void ToolExportImports::discardProjectCreatedByThisImport(const std::optional<QString>& created,
                                                          const QString& previous) {
    if (!created) {
        return;
    }
    OrvelAppState& state = _services.state;
    state.discardProjectRow(*created);
    ProjectStore& projects = state.projects();
    if (!previous.isEmpty() && previous != *created && projects.projectById(previous) &&
        projects.activeProjectId() != previous) {
        projects.setActiveProject(previous);
    }
}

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
