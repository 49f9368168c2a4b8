#include "services/tool_imports/apm_comment_import.h"

#include "models/comments/refine_comment.h"
#include "models/comments/refine_session.h"
#include "providers/comments/comment_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/recording/audio_import.h"
#include "services/tool_imports/run_bounded.h"
#include "services/tool_imports/tool_import_pipeline.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/literals.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace orvel {
namespace {

constexpr qsizetype tokenLength = 32;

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
    std::optional<QString> staleHome;
};

std::optional<RefineComment> storedComment(const OrvelAppState& state, const QString& takeId,
                                           const QString& commentId) {
    for (const RefineComment& comment : state.comments().refineSessionFor(takeId).comments) {
        if (comment.id == commentId) {
            return comment;
        }
    }
    return std::nullopt;
}

bool isNonEmptyFile(const QString& path) {
    const QFileInfo file(path);
    return file.isFile() && file.size() > 0;
}

int roundOfProjectHolding(const OrvelAppState& state, const QString& takeId) {
    for (const Project& project : state.projects().allProjectsIncludingDeleted()) {
        for (const TranslationRecording& take : state.takes().takesInProject(project.id)) {
            if (take.id == takeId && (take.projectId.isEmpty() || take.projectId == project.id)) {
                return project.currentRound;
            }
        }
    }
    const Project* active = state.projects().activeProject();
    return active ? active->currentRound : 0;
}

QCoro::Task<> convertVoice(ApmCommentImportInput* input, Ffmpeg ffmpeg, QList<AudioJob>* jobs,
                           qsizetype index) {
    AudioJob& job = (*jobs)[index];
    co_await offThread([archive = input->archive, entry = job.entry, path = job.stagedPath] {
        writeArchiveEntryToFile(*archive, entry, path);
    });
    job.converted = co_await importAudioFileToM4a(
        ffmpeg, {.sourcePath = job.stagedPath, .destDir = input->commentsFolder, .stem = job.stem});
}

} // namespace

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
    ApmCommentCounts counts;
    if (apm.comments.isEmpty()) {
        co_return counts;
    }
    if (input.projectId.isEmpty()) {
        throw std::logic_error("Comments need a project to go to");
    }
    QHash<QString, QString> passageOfMedia;
    for (const ApmPassage& passage : apm.passages) {
        for (const ApmMedia& media : passage.media) {
            passageOfMedia.insert(media.id, passage.id);
        }
    }
    QHash<QString, QString> homeByCommentId;
    QSet<QString> remembered;
    const auto rememberHomes = [&](const QString& takeId) {
        if (takeId.isEmpty() || remembered.contains(takeId)) {
            return;
        }
        remembered.insert(takeId);
        for (const RefineComment& comment : state.comments().refineSessionFor(takeId).comments) {
            if (!homeByCommentId.contains(comment.id)) {
                homeByCommentId.insert(comment.id, takeId);
            }
        }
    };
    for (const TranslationRecording& take :
         state.takes().recordingsForProjectId(input.projectId, {.includeDeleted = true})) {
        rememberHomes(take.id);
    }
    for (const QString& takeId : input.takeIdByMediaId) {
        rememberHomes(takeId);
    }
    for (const QList<ApmTakeVersion>& versions : input.versionsByPassageId) {
        for (const ApmTakeVersion& version : versions) {
            rememberHomes(version.recordingId);
        }
    }

    const QString exportKey = !apm.projectId.isEmpty()     ? apm.projectId
                              : !apm.projectName.isEmpty() ? apm.projectName
                                                           : input.projectId;
    const auto voicePath = [&input](const QString& token) {
        return QDir(input.commentsFolder).filePath(u"comment_import_"_s + token + u".m4a"_s);
    };
    QList<Prepared> prepared;
    QList<AudioJob> jobs;
    for (const ApmComment& comment : apm.comments) {
        Prepared item{.comment = comment, .commentId = u"apm-"_s + comment.id};
        const QString known = homeByCommentId.value(item.commentId);
        const QString direct = input.takeIdByMediaId.value(comment.mediaFileId);
        if (!known.isEmpty() && !direct.isEmpty() && known != direct) {
            item.staleHome = known;
        }
        item.home = !direct.isEmpty() ? direct : known;
        if (item.home.isEmpty()) {
            const QList<ApmTakeVersion> versions =
                input.versionsByPassageId.value(passageOfMedia.value(comment.mediaFileId));
            const auto newest = std::max_element(
                versions.cbegin(), versions.cend(),
                [](const auto& a, const auto& b) { return a.version < b.version; });
            if (newest == versions.cend()) {
                ++counts.skipped;
                continue;
            }
            item.home = newest->recordingId;
        }
        item.anchored = !direct.isEmpty() && item.home == direct;
        const auto entry = comment.audioEntry ? input.entries.constFind(*comment.audioEntry)
                                              : input.entries.cend();
        if (entry != input.entries.cend()) {
            const std::optional<quint32> crc =
                entry->crc32 ? std::optional(entry->crc32) : std::nullopt;
            const QString token = apmCommentAudioToken(exportKey, comment.id, crc, entry->size);
            const QString path = voicePath(token);
            bool foundEarlier = false;
            for (const QString& key : {item.home, known}) {
                if (key.isEmpty()) {
                    continue;
                }
                const QString earlier =
                    voicePath(apmCommentAudioToken(key, comment.id, crc, entry->size));
                if (earlier != path && QFileInfo::exists(earlier)) {
                    if (!QFileInfo::exists(path)) {
                        co_await guarded(
                            &state, offThread([earlier, path] { copyFileDurably(earlier, path); }));
                    }
                    foundEarlier = true;
                    break;
                }
            }
            const auto stored =
                storedComment(state, known.isEmpty() ? item.home : known, item.commentId);
            const QString storedPath = stored ? stored->audioPath.value_or(QString()) : QString();
            const bool samePath =
                !storedPath.isEmpty() &&
                QFileInfo(storedPath).canonicalFilePath() == QFileInfo(path).canonicalFilePath();
            if (isNonEmptyFile(storedPath) && isNonEmptyFile(path) && (samePath || foundEarlier)) {
                item.audioPath = path;
                item.durationMs = stored->audioDurationMs;
            } else {
                const QString stem = u"comment_import_"_s + token;
                item.audioJob = jobs.size();
                jobs.append(
                    {.entry = *entry,
                     .stem = stem,
                     .stagedPath = QDir(input.stagingFolder)
                                       .filePath(stagedSourceName(u"src_"_s + stem, entry->name))});
            }
        }
        prepared.append(std::move(item));
    }

    if (!jobs.isEmpty()) {
        co_await guarded(&state,
                         offThread([folder = input.commentsFolder] { ensureFolder(folder); }));
        co_await guarded(&state, runBounded(jobs.size(), toolImportTranscodeConcurrency(),
                                            [&input, ffmpeg, &jobs](qsizetype index) {
                                                return convertVoice(&input, ffmpeg, &jobs, index);
                                            }));
    }

    const Timestamp now = state.clock().now();
    for (Prepared& item : prepared) {
        if (item.audioJob) {
            const auto& converted = jobs[*item.audioJob].converted;
            if (!converted) {
                ++counts.skipped;
                continue;
            }
            item.audioPath = converted->path;
            item.durationMs = converted->durationMs;
        }
        if (item.comment.text.isEmpty() && !item.audioPath) {
            ++counts.skipped;
            continue;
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
        if (!stored ||
            apmCommentDiffers(*stored, storedComment(state, item.home, item.commentId))) {
            ++counts.imported;
        }
        if (item.staleHome && *item.staleHome != item.home) {
            state.comments().deleteRefineComment(*item.staleHome, item.commentId);
        }
    }
    co_return counts;
}

} // namespace orvel
