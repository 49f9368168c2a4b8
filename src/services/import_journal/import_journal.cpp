#include "services/import_journal/import_journal.h"

#include "platform/folders/app_folders.h"
#include "platform/preferences/preference_exception.h"
#include "platform/preferences/preference_store.h"
#include "platform/preferences/work_journal.h"
#include "providers/orvel_app_state.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/store/media_index.h"
#include "providers/takes/take_store.h"
#include "utils/async.h"
#include "utils/folder_tree.h"
#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/literals.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

#include <tuple>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logImportJournal, "orvel.import_journal")

bool isPhase(QStringView phase) {
    return phase == import_journal_phase::importing || phase == import_journal_phase::applied;
}

/// The passages and takes that a running import notes as it makes them, a row each, filed under
/// the key of its journal: rewriting the journal for each would cost what every note before did.
/// Kept under a key of its own, so that the journals' keys name journals alone.
const QString recordNotesKey = u"import_journal_records"_s;

std::optional<ImportJournalPassage> passageOf(const Json& item) {
    const JsonReader reader = JsonReader::orEmpty(item);
    const auto projectId = reader.tryGet<QString>("projectId");
    const auto id = reader.tryGet<QString>("id");
    if (!projectId || !id || id->isEmpty()) {
        return std::nullopt;
    }
    return ImportJournalPassage{.projectId = *projectId, .id = *id};
}

Json toJson(const ImportJournalPassage& passage) {
    return JsonWriter().set("projectId", passage.projectId).set("id", passage.id).take();
}

QList<ImportJournalPassage> passagesOf(const Json& list) {
    QList<ImportJournalPassage> passages;
    if (!list.is_array()) {
        return passages;
    }
    for (const Json& item : list) {
        if (auto passage = passageOf(item)) {
            passages.append(std::move(*passage));
        }
    }
    return passages;
}

/// Adds to the journal what its run noted one at a time since the journal was last written
/// whole. A note that cannot be read is passed over, as a damaged item of the journal's lists is.
void addRecordNotes(const PreferenceStore& preferences, const QString& key,
                    ImportJournal& journal) {
    for (const PreferenceRow& row : preferences.rows(recordNotesKey, key)) {
        const auto json = tryParseJson(QByteArrayView(row.json));
        if (!json) {
            continue;
        }
        const auto takeId = JsonReader::orEmpty(*json).tryGet<QString>("takeId");
        if (takeId && !takeId->isEmpty()) {
            journal.takeIds.append(*takeId);
        } else if (auto passage = passageOf(*json)) {
            journal.passages.append(std::move(*passage));
        }
    }
}

void noteRecord(PreferenceStore& preferences, const QString& key, const QString& rowId,
                const Json& note) {
    preferences.putRow(recordNotesKey, {.group = key, .id = rowId, .json = toJsonBytes(note)});
}

/// The ids of the passages that hold a take, and whether the project holds any.
struct ProjectHoldings {
    QSet<QString> passageIds;
    bool hasTakes = false;
};

ProjectHoldings holdingsOf(const OrvelAppState& state, const QString& projectId) {
    ProjectHoldings holdings;
    for (const TranslationRecording& take : state.takes().recordingsForProjectId(
             projectId, {.includeDeleted = true, .includeSource = true})) {
        holdings.passageIds.insert(take.pericopeId);
        holdings.hasTakes = true;
    }
    return holdings;
}

/// Takes back the records: the takes only when the import was cut short, the passages and
/// projects only when they hold no take.
void removeRecords(OrvelAppState& state, PreferenceStore& preferences,
                   const ImportJournal& journal) {
    const auto batch = state.batch();
    if (!journal.isApplied()) {
        for (const QString& id : journal.takeIds) {
            state.takes().permanentlyDeleteRecording(id);
        }
    }
    for (const ImportJournalPassage& passage : journal.passages) {
        if (holdingsOf(state, passage.projectId).passageIds.contains(passage.id)) {
            continue;
        }
        CustomPassageService passages(preferences);
        passages.load(passage.projectId);
        passages.remove(passage.id);
    }
    ProjectStore& projects = state.projects();
    bool discarded = false;
    for (const QString& id : journal.projectIds) {
        if (projects.projectById(id) && !holdingsOf(state, id).hasTakes) {
            state.discardProjectRow(id);
            discarded = true;
        }
    }
    // The project that was active before the import made its own is active again.
    const QString& previous = journal.previousActiveProjectId;
    if (discarded && !previous.isEmpty() && projects.projectById(previous) &&
        projects.activeProjectId() != previous) {
        projects.setActiveProject(previous);
    }
}

/// The files that the prefixes name. A prefix must name the beginning of a file name: never a
/// whole folder.
QStringList filesWithPrefixes(const QStringList& prefixes) {
    QStringList found;
    for (const QString& prefix : prefixes) {
        const QFileInfo info(prefix);
        const QString start = info.fileName();
        if (start.isEmpty() || !info.dir().exists()) {
            continue;
        }
        const QStringList names = info.dir().entryList(
            {start + u'*'}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QString& name : names) {
            found.append(info.dir().filePath(name));
        }
    }
    return found;
}

/// The application's temporary folder, in which imports stage their work, or nothing.
QStringList temporaryFolder(const OrvelAppState& state) {
    try {
        return {QDir::cleanPath(state.folders().orvelTempDirectory())};
    } catch (const std::exception& error) {
        qCWarning(logImportJournal) << "The temporary folder is not usable:" << error.what();
        return {};
    }
}

/// The folders in which an import makes the files that its journal names: the temporary folder
/// and the media folders of the support folder. A journal's path outside them, or through a link
/// in them, is nothing an import made.
QStringList placesOfImportFiles(const OrvelAppState& state) {
    QStringList places = temporaryFolder(state);
    if (!state.supportFolder().isEmpty()) {
        for (const QString& folder : MediaIndex::mediaFolders(state.supportFolder())) {
            places.append(QDir::cleanPath(folder));
        }
    }
    return places;
}

/// The folders in which an import makes the working folders that its journal names, which go
/// whole: the temporary folder and that of recovered projects.
QStringList placesOfImportFolders(const OrvelAppState& state) {
    QStringList places = temporaryFolder(state);
    if (!state.supportFolder().isEmpty()) {
        places.append(QDir::cleanPath(MediaIndex::recoveredProjectsFolder(state.supportFolder())));
    }
    return places;
}

bool isInsideAPlace(const QString& path, const QStringList& places) {
    const QString clean = QDir::cleanPath(path);
    return QFileInfo(clean).isAbsolute() &&
           std::ranges::any_of(places, [&clean](const QString& place) {
               return clean.startsWith(place + u'/') && !linkOnTheWay(place, clean);
           });
}

QStringList insidePlaces(const QStringList& paths, const QStringList& places) {
    QStringList inside;
    for (const QString& path : paths) {
        if (isInsideAPlace(path, places)) {
            inside.append(path);
        } else {
            qCWarning(logImportJournal)
                << "An import's journal names a path outside the profile:" << path;
        }
    }
    return inside;
}

} // namespace

std::optional<ImportJournal> ImportJournal::fromJson(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const JsonReader reader(json);
    const auto id = reader.tryGet<QString>("id");
    const auto phase = reader.tryGet<QString>("phase");
    if (!id || id->isEmpty() || !phase || !isPhase(*phase)) {
        return std::nullopt;
    }
    return ImportJournal{.id = *id,
                         .phase = *phase,
                         .previousActiveProjectId =
                             reader.tryGet<QString>("previousActiveProjectId").value_or(u""_s),
                         .projectIds = reader.validItems<QString>("projectIds"),
                         .passages = passagesOf(reader.raw("passages")),
                         .takeIds = reader.validItems<QString>("takeIds"),
                         .filePrefixes = reader.validItems<QString>("filePrefixes"),
                         .folders = reader.validItems<QString>("folders")};
}

Json ImportJournal::toJson() const {
    Json passageList = Json::array();
    for (const ImportJournalPassage& passage : passages) {
        passageList.push_back(orvel::toJson(passage));
    }
    return JsonWriter()
        .set("id", id)
        .set("phase", phase)
        .set("previousActiveProjectId", previousActiveProjectId)
        .set("projectIds", projectIds)
        .set("passages", passageList)
        .set("takeIds", takeIds)
        .set("filePrefixes", filePrefixes)
        .set("folders", folders)
        .take();
}

QStringList importJournalKeys(const PreferenceStore& preferences, QStringView prefix) {
    QStringList found;
    for (const QString& key : preferences.keys()) {
        if (key.startsWith(prefix)) {
            found.append(key);
        }
    }
    return found;
}

std::optional<ImportJournal> readImportJournal(const PreferenceStore& preferences,
                                               const QString& key) {
    const auto json = readWorkJournal(preferences, key);
    std::optional<ImportJournal> journal = json ? ImportJournal::fromJson(*json) : std::nullopt;
    if (!journal) {
        return std::nullopt;
    }
    try {
        addRecordNotes(preferences, key, *journal);
    } catch (const PreferenceException& error) {
        // Without its notes the journal would name less than the import made.
        qCWarning(logImportJournal) << "An import's notes cannot be read:" << error.what();
        return std::nullopt;
    }
    return journal;
}

void noteImportJournal(PreferenceStore& preferences, const QString& key,
                       const ImportJournal& journal) {
    preferences.setString(key, toJsonText(journal.toJson()));
    // The journal written whole holds every note.
    preferences.replaceGroup(recordNotesKey, key, {});
}

void noteImportJournalPassage(PreferenceStore& preferences, const QString& key,
                              const ImportJournalPassage& passage) {
    noteRecord(preferences, key, u"passage/"_s + passage.id, toJson(passage));
}

void noteImportJournalTake(PreferenceStore& preferences, const QString& key,
                           const QString& takeId) {
    noteRecord(preferences, key, u"take/"_s + takeId, JsonWriter().set("takeId", takeId).take());
}

QCoro::Task<bool> writeImportJournal(PreferenceStore& preferences, QString key,
                                     ImportJournal journal) {
    noteImportJournal(preferences, key, journal);
    co_return co_await preferences.flush();
}

QCoro::Task<> clearImportJournal(PreferenceStore& preferences, QString key) {
    preferences.remove(key);
    preferences.replaceGroup(recordNotesKey, key, {});
    co_await preferences.flush();
}

QCoro::Task<ImportRecovery> recoverInterruptedImport(OrvelAppState& state,
                                                     PreferenceStore& preferences, QString key) {
    const std::optional<ImportJournal> journal = readImportJournal(preferences, key);
    if (!journal) {
        co_return ImportRecovery::none;
    }
    co_await guarded(&state, state.awaitInitialLoad());
    // What could not be read may name what the import made.
    if (state.isStoreUnreadable()) {
        co_return ImportRecovery::none;
    }
    removeRecords(state, preferences, *journal);
    // New before old: the files go only once no durable record names them.
    if (!co_await guarded(&state, state.flush())) {
        qCWarning(logImportJournal) << "An unfinished import stays until the next start";
        co_return ImportRecovery::none;
    }
    const QStringList candidates = co_await guarded(
        &state, offThreadInBackground(
                    [prefixes = insidePlaces(journal->filePrefixes, placesOfImportFiles(state))] {
                        return filesWithPrefixes(prefixes);
                    }));
    QStringList unreferenced;
    // A file kept only while some record cannot be read, or until a removal is durable, is
    // tried again at the next start.
    bool settled = true;
    for (const QString& path : candidates) {
        if (!state.mustKeepAudioFile(path)) {
            unreferenced.append(path);
        } else if (!state.media().isAudioFileReferenced(path)) {
            settled = false;
        }
    }
    QStringList folders = insidePlaces(journal->folders, placesOfImportFolders(state));
    // Deleted whole, so only while no record names audio in them.
    folders.removeIf([&state](const QString& folder) { return state.mustKeepAudioWithin(folder); });
    co_await guarded(&state, offThreadInBackground([unreferenced, folders] {
        for (const QString& path : unreferenced) {
            deleteFileQuietly(path);
        }
        for (const QString& folder : folders) {
            if (!folder.isEmpty()) {
                deleteTreeQuietly(folder);
            }
        }
    }));
    if (settled) {
        co_await guarded(&state, clearImportJournal(preferences, key));
    } else if (!journal->isApplied()) {
        // Its records are gone for good, and the user is told so now: a later start only tidies.
        ImportJournal tidying = *journal;
        tidying.phase = import_journal_phase::applied.toString();
        // Should it not reach the disk, the next start tells of the undo once more.
        std::ignore = co_await guarded(&state, writeImportJournal(preferences, key, tidying));
    }
    co_return journal->isApplied() ? ImportRecovery::finished : ImportRecovery::undone;
}

} // namespace orvel
