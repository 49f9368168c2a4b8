/*
 * Moves a project's glossary out to an archive file and brings one in from a picked file or an
 * installed catalog entry. Live state is read between waits, while packing, decoding and matching
 * run on a worker with copies of it. Both import routes meet in `importMessage`, which plans,
 * saves and flushes, planning again if the glossary changed meanwhile. One busy flag, held by
 * `BusyTurn`, keeps exports and imports from overlapping. Terms saved but not yet on the disk are
 * remembered between imports, so that a later report can count them.
 */
#include "services/key_terms/glossary_transfer.h"

#include "l10n/display_text.h"
#include "l10n/localization.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/folders/app_folders.h"
#include "providers/key_terms/key_term_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/file_delivery/file_delivery.h"
#include "services/key_terms/active_glossary.h"
#include "services/key_terms/glossary_archive.h"
#include "services/key_terms/term_audio_folders.h"
#include "services/key_terms/term_audio_source.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/remote_url.h"
#include "utils/uuid.h"

#include <QHash>
#include <QLoggingCategory>

namespace orvel {

namespace {

Q_LOGGING_CATEGORY(logGlossary, "orvel.key_terms.glossary")

const auto glossaryExtension = u"orvel"_s;

// `path` is where the archive is staged and `name` is the file name offered on delivery.
struct GlossaryFile {
    QString path;
    QString name;
};

// Reads the recordings and packs the archive away from the window; `audio` holds the only files
// that may be read, by reference.
std::optional<GlossaryFile> writeGlossaryFile(QString deliveryCode, QString languageCode,
                                              QString projectName, KeyTermMap terms,
                                              QHash<QString, QString> audio, AppFolders folders) {
    const auto bytes = encodeProjectGlossaryArchive(
        deliveryCode, languageCode, projectName, terms, [&audio](const QString& audioRef) {
            return readGlossarySourceAudio(audioRef, [&audio](const QString& reference) {
                // The lookup is the whole permission check: a reference without an entry in
                // `audio` yields none, so no path is ever built from the reference itself.
                const auto found = audio.constFind(reference);
                return found == audio.constEnd() ? std::nullopt : std::optional(*found);
            });
        });
    if (!bytes) {
        return std::nullopt;
    }
    const QString name =
        glossaryExportFileName(languageCode, glossaryPublisherForDelivery(deliveryCode));
    return GlossaryFile{stageExportFile(folders, name, *bytes), name};
}

} // namespace

// `_bundles` is made from the member `_services`, as the parameter has been moved from by then.
// `_services` must therefore stay declared before `_bundles`.
GlossaryTransfer::GlossaryTransfer(GlossaryTransferServices services, GlossaryTransferView& view,
                                   QObject* parent)
    : QObject(parent),
      _services(std::move(services)),
      _view(view),
      _bundles(_services.makeBundles()) {}

GlossaryTransfer::~GlossaryTransfer() = default;

// A web address counts only if the cache already holds it as a file; without a cache, or with
// another kind of source, the answer is none. Any other reference is looked up under the resource
// root.
std::optional<QString> GlossaryTransfer::localSourceAudio(const QString& audioRef) const {
    if (const auto url = normalizedRemoteHttpUrl(audioRef)) {
        ContentCacheProvider* cache = _services.termAudioFolders.contentCache();
        if (!cache) {
            return std::nullopt;
        }
        const AudioSource source = cache->audioSource(*url);
        return source.kind == AudioSource::Kind::file ? std::optional(source.location)
                                                      : std::nullopt;
    }
    return contentAudioFile(audioRef, _services.termAudioFolders.resourceRoot());
}

// Does nothing while another transfer runs or when no project is active. Exceptions from the
// steps, also those thrown on the worker, end here as a log line and, if the view is still shown,
// a message.
QCoro::Task<> GlossaryTransfer::exportGlossary() {
    if (_busy || !_services.state.projects().activeProject()) {
        co_return;
    }
    const BusyTurn busy(*this);
    try {
        co_await exportSteps();
    } catch (const std::exception& error) {
        qCWarning(logGlossary) << "The glossary was not shared:" << error.what();
        if (_view.isShown()) {
            _view.say(_services.localization.l10n().glossaryExportFailed());
        }
    }
}

// Everything needed from the live state is gathered before the first wait, because the worker must
// not touch it. `project` is not used after that wait: its name is copied into the worker's
// capture.
QCoro::Task<> GlossaryTransfer::exportSteps() {
    const Project* project = _services.state.projects().activeProject();
    const KeyTermMap terms = _services.state.keyTerms().activeProjectKeyTerms();
    QHash<QString, QString> audio;
    for (const auto& [id, term] : terms) {
        // Keys are trimmed references, so a recording shared by several terms is resolved once.
        // One that has no local file gets no entry.
        const QString reference = term.term.audioRef.trimmed();
        if (!reference.isEmpty() && !audio.contains(reference)) {
            if (const auto file = localSourceAudio(reference)) {
                audio.insert(reference, *file);
            }
        }
    }
    const QString languageCode = glossaryLanguageCodeForUiTag(_services.localization.language());
    const AppFolders folders = _services.folders;
    // Each export draws a new delivery code, and the publisher and file name are derived from it,
    // so exporting the same project twice gives two separate glossaries.
    const std::optional<GlossaryFile> file = co_await guarded(
        this, offThreadInBackground([deliveryCode = newUuid(), languageCode, name = project->name,
                                     terms, audio, folders] {
            return writeGlossaryFile(deliveryCode, languageCode, name, terms, audio, folders);
        }));
    if (!file) {
        _view.say(_services.localization.l10n().glossaryExportEmpty());
        co_return;
    }
    // The view went away during packing, so nobody can receive the file; it is deleted here, or it
    // would stay behind in staging.
    if (!_view.isShown()) {
        co_await deleteExportStagingFile(file->path);
        co_return;
    }
    const FileShareResult result =
        co_await guarded(this, deliverStagedExport(_services.fileDelivery, _view.deliveryView(),
                                                   file->path, {.fileName = file->name}));
    if (result.failed() && _view.isShown()) {
        _view.say(_services.localization.l10n().glossaryExportFailed());
    }
}

// The project is noted before the file chooser opens. The user may switch projects during any
// later wait, and the terms must not land in the other one.
QCoro::Task<> GlossaryTransfer::importFile() {
    if (_busy || !mayEditActiveGlossary(_services.state)) {
        co_return;
    }
    const QString projectId = _services.state.projects().activeProjectId();
    const BusyTurn busy(*this);
    try {
        co_await importSteps(projectId);
    } catch (const std::exception&) {
        _view.showImportFailure(std::current_exception());
    }
}

QCoro::Task<> GlossaryTransfer::importSteps(QString projectId) {
    const AppLocalizations& l10n = _services.localization.l10n();
    const PickedFiles picked = co_await guarded(
        this, _services.fileDialogs.pickFilesSafely(pickExtensionFilter({glossaryExtension})));
    if (!_view.isShown()) {
        co_return;
    }
    if (picked.notOnDevice) {
        _view.say(l10n.importFileNotOnDevice());
        co_return;
    }
    // No single path means there is nothing to import, and the import ends without a message.
    const auto path = picked.singlePath();
    if (!path) {
        co_return;
    }
    // The ending is checked again after the picker's filter, regardless of case: "Terms.ORVEL"
    // passes, "terms.zip" does not.
    if (!path->toLower().endsWith(u'.' + glossaryExtension)) {
        _view.say(withFileEndingsIsolated(l10n.notAOrvelFile()));
        co_return;
    }
    // Only from here on is there work that the end would lose: while the file is being chosen,
    // nothing has begun.
    const WorkBeforeQuit::Turn importing = _imports.begin();
    // Decoding serves only as a test here and its result is dropped; the terms are read later from
    // the installed folder. It has to come before the install, so that an archive with other
    // content is turned away without being installed.
    const bool isGlossary = co_await guarded(this, offThreadInBackground([file = *path] {
                                                 return decodeGlossaryArchiveFile(file).has_value();
                                             }));
    if (!isGlossary) {
        _view.say(l10n.glossaryNotATermList());
        co_return;
    }
    const auto installed = co_await guarded(this, _bundles->importContentBundle(*path));
    if (!_view.isShown()) {
        co_return;
    }
    if (!installed) {
        _view.showImportFailure({});
        co_return;
    }
    // The bundle stays installed when the project changed meanwhile; only its terms are not added.
    if (!isStillActive(projectId)) {
        co_return;
    }
    if (const auto message = co_await importMessage(installed->path, projectId)) {
        _view.say(*message);
    }
}

// Works on a glossary that is already installed and returns the text to show instead of showing
// it. None means that there is nothing for the caller to say: the request was refused, the view or
// project changed, or the view has shown the failure itself.
QCoro::Task<std::optional<QString>> GlossaryTransfer::applyCatalogGlossary(CatalogEntry entry) {
    if (_busy || !mayEditActiveGlossary(_services.state)) {
        co_return std::nullopt;
    }
    const QString projectId = _services.state.projects().activeProjectId();
    const BusyTurn busy(*this);
    const WorkBeforeQuit::Turn importing = _imports.begin();
    try {
        const auto folder =
            _bundles->getContentPath(entry.publisher, entry.languageCode, entry.bookNumber);
        if (!_view.isShown() || !isStillActive(projectId)) {
            co_return std::nullopt;
        }
        if (!folder) {
            co_return _services.localization.l10n().glossaryImportFailed();
        }
        co_return co_await importMessage(*folder, projectId);
    } catch (const AppStateNotReadyException&) {
        _view.showImportFailure(std::current_exception());
        co_return std::nullopt;
    } catch (const std::exception&) {
        co_return _view.importFailureText(std::current_exception());
    }
}

// Takes its strings by value, since the coroutine's frame must own them across the waits.
QCoro::Task<std::optional<QString>> GlossaryTransfer::importMessage(QString folder,
                                                                    QString projectId) {
    GlossaryImportPlan plan;
    for (;;) {
        // Checked on every pass and again after planning, because the project or the right to edit
        // can change during each wait.
        if (!isStillActive(projectId) || !mayEditActiveGlossary(_services.state)) {
            co_return std::nullopt;
        }
        // A large glossary takes long to read and match: the plan is made away from the window,
        // and made again when the glossary changed meanwhile, as its changed copies would
        // otherwise undo that change.
        const KeyTermMap glossary = activeGlossary(_services.state);
        plan = co_await guarded(
            this, offThreadInBackground([folder, glossary, now = _services.clock.nowUtc()] {
                return planGlossaryImportFromBundle(
                    folder, liveTermsOf(glossary), [] { return newUuid(); }, now);
            }));
        if (!isStillActive(projectId) || !mayEditActiveGlossary(_services.state)) {
            co_return std::nullopt;
        }
        if (!(activeGlossary(_services.state) == glossary)) {
            continue;
        }
        // Zero on both counts means the folder gave no usable term, also when it could not be
        // read. With 0 added and 5 already there, the import goes on, as those 5 may carry
        // updates.
        if (plan.added() == 0 && plan.alreadyImported == 0) {
            co_return _services.localization.l10n().glossaryImportEmpty();
        }
        // A large glossary's terms are encoded for the disk on a worker too; the plan is made
        // again when the glossary changed while they were.
        const QList<ProjectKeyTerm> changed = plan.termsToAdd + plan.termsToUpdate;
        if (co_await guarded(this, _services.state.keyTerms().saveProjectKeyTermsApart(
                                       changed, projectId, {.replaceHandPassages = true}))) {
            break;
        }
    }
    // The report counts the terms as added only once they are on the disk, also those that an
    // earlier import left waiting for it.
    const bool durable = co_await guarded(this, _services.state.flush());
    // Recorded before the view is checked, so the waiting terms are remembered even if the view
    // has closed. Only one project's terms are kept at a time, and the sets keep a repeated
    // failure from counting a term twice.
    if (!durable) {
        if (_unwrittenProjectId != projectId) {
            _unwrittenAdded.clear();
            _unwrittenProjectId = projectId;
        }
        for (const ProjectKeyTerm& term : std::as_const(plan.termsToAdd)) {
            _unwrittenAdded[folder].insert(term.id);
        }
    }
    if (!_view.isShown()) {
        co_return std::nullopt;
    }
    if (!durable) {
        co_return _services.localization.l10n().glossaryImportFailed();
    }
    co_return durableReport(plan, folder, projectId);
}

// Call only after a successful flush. Example: 3 terms from a folder were left waiting and one was
// then deleted. Importing that folder again plans 1 added and 2 already there; 2 waiting ids are
// still kept, so the report says 3 added and 0 already there.
QString GlossaryTransfer::durableReport(const GlossaryImportPlan& plan, const QString& folder,
                                        const QString& projectId) {
    qsizetype added = plan.added();
    qsizetype already = plan.alreadyImported;
    // Another project's waiting terms reached the disk with this flush too, but are not this
    // import's to report.
    if (_unwrittenProjectId == projectId && isStillActive(projectId)) {
        // Only the waiting terms still in the glossary arrive: one deleted meanwhile is not, and
        // one imported again after that is this import's own, under a new id.
        QSet<QString> kept;
        for (const ProjectKeyTerm& term : activeKeyTerms(_services.state)) {
            kept.insert(term.id);
        }
        for (auto waiting = _unwrittenAdded.cbegin(); waiting != _unwrittenAdded.cend();
             ++waiting) {
            // `intersect` changes the set it is called on, hence the copy.
            const qsizetype arrived = QSet<QString>(waiting.value()).intersect(kept).size();
            added += arrived;
            // Imported again from the same place, the waiting terms were matched as already there.
            if (waiting.key() == folder) {
                already = std::max<qsizetype>(0, already - arrived);
            }
        }
    }
    // The flush wrote everything that was waiting, so keeping the ids would count them again in
    // the next report.
    _unwrittenAdded.clear();
    _unwrittenProjectId.clear();
    const AppLocalizations& l10n = _services.localization.l10n();
    if (added == 0) {
        return l10n.projectKeyTermSeedNothingNew();
    }
    return l10n.glossaryImportReport(int(added), int(already));
}

// The id alone is not enough: it must also still belong to an existing project.
bool GlossaryTransfer::isStillActive(const QString& projectId) const {
    const ProjectStore& projects = _services.state.projects();
    return projects.activeProjectId() == projectId && projects.projectById(projectId);
}

// The flag does not nest: the first turn to end clears it. Each entry point therefore checks
// `_busy` before it starts a turn.
void GlossaryTransfer::setBusy(bool busy) {
    _busy = busy;
    emit busyChanged();
}

// Callers create the turn outside their `try`, so the transfer stays busy until the failure has
// been handled, and every way out releases it.
GlossaryTransfer::BusyTurn::BusyTurn(GlossaryTransfer& transfer) : _transfer(&transfer) {
    transfer.setBusy(true);
}

GlossaryTransfer::BusyTurn::~BusyTurn() {
    if (_transfer) {
        _transfer->setBusy(false);
    }
}

} // namespace orvel
