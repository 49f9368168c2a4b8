#include "services/tool_imports/apm_comment_import.h"

#include "models/comments/refine_comment.h"
#include "models/comments/refine_session.h"
#include "providers/comments/comment_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/recording/audio_import.h"
#include "services/tool_imports/apm_export_archive.h"
#include "services/tool_imports/extracted_files.h"
#include "services/tool_imports/imported_take.h"
#include "services/tool_imports/run_bounded.h"
#include "services/tool_imports/tool_import_pipeline.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/literals.h"
#include "utils/stored_path.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr qsizetype tokenLength = 32;
/// How long the comments' work holds the window at most before it lets it take a turn.
constexpr auto longestHold = 16ms;

/// An export may bring thousands of comments, each stored on the window's thread: now and then
/// the window takes a turn.
class WindowTurns {
public:
    [[nodiscard]] QCoro::Task<> take(OrvelAppState& state) {
        if (_since.isValid() && _since.elapsed() < longestHold.count()) {
            co_return;
        }
        co_await guarded(&state, state.windowTurn());
        _since.start();
    }

private:
    QElapsedTimer _since;
};

struct AudioJob {
    ZipEntry entry;
    QString stem;
    QString stagedPath;
    std::optional<ImportedAudio> converted;
};

struct Prepared {
    ApmComment comment;
    QString commentId;
    QString home;
    bool anchored = false;
    std::optional<QString> audioPath;
    qint64 durationMs = 0;
    std::optional<qsizetype> audioJob;
};

std::optional<RefineComment> storedComment(const OrvelAppState& state, const QString& takeId,
                                           const QString& commentId) {
    return state.comments().refineComment(takeId, commentId);
}

bool isNonEmptyFile(const QString& path) {
    const QFileInfo file(path);
    return file.isFile() && file.size() > 0;
}

/// The round of the project that lists the take: its own, or for a take without one, the active
/// project, which lists such takes. Found by the take's id, as walking every project's takes for
/// each comment of a large export would copy the whole library thousands of times.
int roundOfProjectHolding(const OrvelAppState& state, const QString& takeId) {
    const ProjectStore& projects = state.projects();
    if (const auto take = state.takes().recordingById(takeId)) {
        const QString owner =
            take->projectId.isEmpty() ? projects.activeProjectId() : take->projectId;
        for (const Project& project : projects.allProjectsIncludingDeleted()) {
            if (project.id == owner) {
                return project.currentRound;
            }
        }
    }
    const Project* active = projects.activeProject();
    return active ? active->currentRound : 0;
}

/// The voices of one import, converted several at once from one archive.
struct VoiceConversions {
    const ApmCommentImportInput* input = nullptr;
    Ffmpeg ffmpeg;
    QList<AudioJob>* jobs = nullptr;
    /// The archive is read by one thread at a time: its entries come out one after the other,
    /// while their conversions overlap.
    std::shared_ptr<std::mutex> reading = std::make_shared<std::mutex>();
};

QCoro::Task<> convertVoice(const VoiceConversions* voices, qsizetype index) {
    AudioJob& job = (*voices->jobs)[index];
    co_await offThreadInBackground([archive = voices->input->archive, reading = voices->reading,
                                    entry = job.entry, path = job.stagedPath] {
        const std::scoped_lock lock(*reading);
        writeArchiveEntryToFile(*archive, entry, path);
        hideWavCuesFromConversion(path);
    });
    job.converted = co_await importAudioFileToM4a(
        voices->ffmpeg,
        {.sourcePath = job.stagedPath, .destDir = voices->input->commentsFolder, .stem = job.stem});
}

/// Where the comments that are stored already live.
struct StoredHomes {
    /// The takes that hold each comment, the one it lives on first. An earlier version may have
    /// left it on more than one, or twice on one.
    QHash<QString, QStringList> takesById;
    /// The takes that hold a comment twice or more, by the comment's id: only these are walked
    /// for its copies, as a take may hold many thousands of comments.
    QHash<QString, QSet<QString>> copiedOnById;

    [[nodiscard]] bool isCopiedOn(const QString& takeId, const QString& commentId) const {
        return copiedOnById.value(commentId).contains(takeId);
    }
};

/// What the comments of one import are worked out with, and what that came to.
struct Planning {
    const ApmCommentImportInput* input = nullptr;
    QHash<QString, QString> passageOfMedia;
    StoredHomes stored;
    /// What the names of voice files are made from.
    QString exportKey;
    QList<Prepared> prepared;
    QList<AudioJob> jobs;
    /// Comments stored on their new take, to be taken off each they were on: (that take, id).
    QList<std::pair<QString, QString>> moves;
    ApmCommentCounts counts;

    void beforeChanging(const QString& takeId) const {
        if (input->beforeChanging) {
            input->beforeChanging(takeId);
        }
    }

    [[nodiscard]] QString voicePath(const QString& token) const {
        return QDir(input->commentsFolder).filePath(u"comment_import_"_s + token + u".m4a"_s);
    }
};

QHash<QString, QString> passagesOfMedia(const ApmExport& apm) {
    QHash<QString, QString> passageOfMedia;
    for (const ApmPassage& passage : apm.passages) {
        for (const ApmMedia& media : passage.media) {
            passageOfMedia.insert(media.id, passage.id);
        }
    }
    return passageOfMedia;
}

/// The takes that hold each stored comment, of the project's takes of this export and of those of
/// this run.
StoredHomes homesOfComments(const OrvelAppState& state, const ApmCommentImportInput& input) {
    StoredHomes stored;
    QSet<QString> remembered;
    const auto rememberHomes = [&](const QString& takeId) {
        if (takeId.isEmpty() || remembered.contains(takeId)) {
            return;
        }
        remembered.insert(takeId);
        // Whether the take is new to the comment.
        const auto enter = [&](const QString& commentId) {
            QStringList& homes = stored.takesById[commentId];
            if (homes.contains(takeId)) {
                return false;
            }
            homes.append(takeId);
            return true;
        };
        const CommentStore::TakeComments comments = state.comments().takeComments(takeId);
        for (const RefineComment& comment : comments.shown) {
            if (!enter(comment.id)) {
                stored.copiedOnById[comment.id].insert(takeId);
            }
        }
        // One whose voice note is away lives on its take out of sight: it merges there, or leaves
        // with the others when it moves.
        for (const KeptAsideComments::Entry& entry : comments.keptAside) {
            enter(entry.comment.id);
        }
    };
    for (const TranslationRecording& take :
         state.takes().recordingsForProjectId(input.projectId, {.includeDeleted = true})) {
        if (input.takesOfExport.contains(take.id)) {
            rememberHomes(take.id);
        }
    }
    for (const QString& takeId : input.takeIdByMediaId) {
        rememberHomes(takeId);
    }
    for (const QList<ApmTakeVersion>& versions : input.versionsByPassageId) {
        for (const ApmTakeVersion& version : versions) {
            rememberHomes(version.recordingId);
        }
    }
    return stored;
}

/// The take the comment goes to: the one that holds its recording, else the one it is on, else
/// the newest of its passage. False when there is none.
bool findHome(const Planning& planning, Prepared& item, const QString& known) {
    const QString direct = planning.input->takeIdByMediaId.value(item.comment.mediaFileId);
    item.home = !direct.isEmpty() ? direct : known;
    if (item.home.isEmpty()) {
        const QList<ApmTakeVersion> versions = planning.input->versionsByPassageId.value(
            planning.passageOfMedia.value(item.comment.mediaFileId));
        const auto newest =
            std::max_element(versions.cbegin(), versions.cend(),
                             [](const auto& a, const auto& b) { return a.version < b.version; });
        if (newest == versions.cend()) {
            return false;
        }
        item.home = newest->recordingId;
    }
    item.anchored = !direct.isEmpty() && item.home == direct;
    return true;
}

/// Keeps the voice that an earlier import converted, found under this export's name or an older
/// one; otherwise plans its conversion.
QCoro::Task<> planVoice(OrvelAppState& state, Planning* planning, Prepared* item, QString known,
                        ZipEntry entry) {
    const std::optional<quint32> crc = entry.crc32 ? std::optional(entry.crc32) : std::nullopt;
    const QString token =
        apmCommentAudioToken(planning->exportKey, item->comment.id, crc, entry.size);
    const QString path = planning->voicePath(token);
    bool foundEarlier = false;
    for (const QString& key : {item->home, known}) {
        if (key.isEmpty()) {
            continue;
        }
        const QString earlier =
            planning->voicePath(apmCommentAudioToken(key, item->comment.id, crc, entry.size));
        if (earlier != path && QFileInfo::exists(earlier)) {
            if (!QFileInfo::exists(path)) {
                co_await guarded(&state, offThreadInBackground(
                                             [earlier, path] { copyFileDurably(earlier, path); }));
            }
            foundEarlier = true;
            break;
        }
    }
    const auto stored = storedComment(state, known.isEmpty() ? item->home : known, item->commentId);
    const QString storedPath = stored ? stored->audioPath.value_or(QString()) : QString();
    const bool samePath = !storedPath.isEmpty() && QFileInfo(storedPath).canonicalFilePath() ==
                                                       QFileInfo(path).canonicalFilePath();
    if (isNonEmptyFile(storedPath) && isNonEmptyFile(path) && (samePath || foundEarlier)) {
        item->audioPath = path;
        item->durationMs = stored->audioDurationMs;
        co_return;
    }
    const QString stem = u"comment_import_"_s + token;
    item->audioJob = planning->jobs.size();
    planning->jobs.append(
        {.entry = entry,
         .stem = stem,
         .stagedPath = QDir(planning->input->stagingFolder)
                           .filePath(stagedSourceName(u"src_"_s + stem, entry.name))});
}

QCoro::Task<> planComment(OrvelAppState& state, Planning* planning, ApmComment comment) {
    Prepared item{.comment = comment, .commentId = apmCommentId(comment.id)};
    const QString known = planning->stored.takesById.value(item.commentId).value(0);
    if (!findHome(*planning, item, known)) {
        ++planning->counts.skipped;
        co_return;
    }
    const QHash<QString, ZipEntry>& entries = planning->input->entries;
    const auto entry = comment.audioEntry ? entries.constFind(*comment.audioEntry) : entries.cend();
    if (entry != entries.cend()) {
        co_await guarded(&state, planVoice(state, planning, &item, known, *entry));
    }
    planning->prepared.append(std::move(item));
}

/// Copies of a comment on one take, as earlier versions could leave them: all but one go, so that
/// the import's merge leaves the take with the one comment it shows.
void dropCopies(OrvelAppState& state, const QString& takeId, const QString& commentId) {
    const RefineSession session = state.comments().refineSessionFor(takeId);
    bool kept = false;
    for (const RefineComment& comment : session.comments) {
        if (comment.id == commentId && std::exchange(kept, true)) {
            state.comments().deleteRefineComment(comment);
        }
    }
}

/// Merges the comment into its take, and notes the other takes that it is to leave.
void storeComment(OrvelAppState& state, Planning& planning, Prepared& item, Timestamp now) {
    if (item.audioJob) {
        const auto& converted = planning.jobs[*item.audioJob].converted;
        if (!converted) {
            ++planning.counts.skipped;
            return;
        }
        item.audioPath = converted->path;
        item.durationMs = converted->durationMs;
    }
    if (item.comment.text.isEmpty() && !item.audioPath) {
        ++planning.counts.skipped;
        return;
    }
    planning.beforeChanging(item.home);
    if (planning.stored.isCopiedOn(item.home, item.commentId)) {
        dropCopies(state, item.home, item.commentId);
    }
    const auto stored = storedComment(state, item.home, item.commentId);
    RefineComment comment;
    comment.id = item.commentId;
    comment.recordingId = item.home;
    comment.authorName = item.comment.authorName;
    comment.authorFingerprint = QString();
    comment.authorIsImported = true;
    comment.text = item.comment.text;
    comment.audioPath = item.audioPath;
    comment.audioDurationMs = item.audioPath ? item.durationMs : 0;
    if (item.anchored && item.comment.anchor) {
        comment.audioReferenceMs = item.comment.anchor->startMs;
        comment.audioReferenceEndMs = item.comment.anchor->endMs;
    }
    comment.round = stored ? stored->round : roundOfProjectHolding(state, item.home);
    comment.createdAt = item.comment.createdAt ? *item.comment.createdAt
                        : stored               ? stored->createdAt
                                               : now;
    state.comments().importOrMergeRefineComment(comment);
    if (!stored || apmCommentDiffers(*stored, storedComment(state, item.home, item.commentId))) {
        ++planning.counts.imported;
    }
    // On the take of its recording the comment lives there alone, wherever else an earlier
    // import put it.
    if (item.anchored) {
        for (const QString& takeId : planning.stored.takesById.value(item.commentId)) {
            if (takeId != item.home) {
                planning.moves.append({takeId, item.commentId});
            }
        }
    }
}

} // namespace

QString apmCommentId(const QString& apmId) {
    const QString id = u"apm-"_s + apmId;
    const bool namesAFile = isSafeFileName(id) && !id.contains(u".."_s);
    return namesAFile ? id : u"apm-"_s + sha256Hex(apmId).left(tokenLength);
}

QString apmCommentAudioToken(const QString& key, const QString& commentId,
                             std::optional<quint32> crc32, qint64 size) {
    QString text = key + u'/' + commentId;
    if (crc32) {
        text += u'/' + QString::number(*crc32);
    }
    text += u"/s"_s + QString::number(size);
    return sha256Hex(text).left(tokenLength);
}

bool apmCommentDiffers(const RefineComment& stored, const std::optional<RefineComment>& merged) {
    if (!merged) {
        return false;
    }
    if (stored.text != merged->text) {
        return true;
    }
    return !(stored.audioPath == merged->audioPath &&
             stored.audioDurationMs == merged->audioDurationMs &&
             stored.audioReferenceMs == merged->audioReferenceMs &&
             stored.audioReferenceEndMs == merged->audioReferenceEndMs &&
             stored.authorName == merged->authorName &&
             stored.authorIsImported == merged->authorIsImported);
}

QCoro::Task<ApmCommentCounts> importApmComments(OrvelAppState& state, Ffmpeg ffmpeg, ApmExport apm,
                                                ApmCommentImportInput input) {
    if (apm.comments.isEmpty()) {
        co_return ApmCommentCounts{};
    }
    if (input.projectId.isEmpty()) {
        throw std::logic_error("Comments need a project to go to");
    }
    Planning planning{.input = &input,
                      .passageOfMedia = passagesOfMedia(apm),
                      .stored = homesOfComments(state, input),
                      .exportKey = !apm.projectId.isEmpty()     ? apm.projectId
                                   : !apm.projectName.isEmpty() ? apm.projectName
                                                                : input.projectId};
    WindowTurns turns;
    for (const ApmComment& comment : apm.comments) {
        co_await guarded(&state, state.awaitGivingTurns(planComment(state, &planning, comment)));
        co_await turns.take(state);
    }
    if (!planning.jobs.isEmpty()) {
        // Each voice is staged until the import ends.
        validateStagedBytes(planning.jobs, apmExportBounds);
        co_await guarded(&state, state.awaitGivingTurns(offThread(
                                     [folder = input.commentsFolder] { ensureFolder(folder); })));
        const VoiceConversions voices{.input = &input, .ffmpeg = ffmpeg, .jobs = &planning.jobs};
        co_await guarded(&state,
                         state.awaitGivingTurns(runBounded(
                             planning.jobs.size(), toolImportTranscodeConcurrency(),
                             [&voices](qsizetype index) { return convertVoice(&voices, index); })));
    }
    const Timestamp now = state.clock().now();
    for (Prepared& item : planning.prepared) {
        storeComment(state, planning, item, now);
        co_await turns.take(state);
    }
    if (!planning.moves.isEmpty() && input.beforeMoves) {
        input.beforeMoves();
    }
    // No copy stays, nor one kept aside.
    for (const auto& [takeId, commentId] : planning.moves) {
        planning.beforeChanging(takeId);
        state.comments().deleteRefineComments(takeId, commentId);
    }
    co_return planning.counts;
}

} // namespace orvel
