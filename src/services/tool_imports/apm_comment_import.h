#pragma once

#include "models/tool_imports/apm_export.h"
#include "platform/audio/ffmpeg.h"
#include "utils/task.h"
#include "utils/zip/zip_reader.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>

// Brings an APM export's discussion comments onto the takes that hold the discussed recordings.
// A comment keeps an id made from its APM id, so a second import merges it, and moves it when its
// recording is now held by another take.

namespace orvel {

class OrvelAppState;
struct RefineComment;

/// A take of a passage and the APM version it holds.
struct ApmTakeVersion {
    QString recordingId;
    int version = 1;
};

struct ApmCommentImportInput {
    std::shared_ptr<ZipReader> archive;
    QHash<QString, ZipEntry> entries;
    QString projectId;
    /// APM media id → the take that holds that recording now.
    QHash<QString, QString> takeIdByMediaId;
    /// APM passage id → its takes found or imported in this run.
    QHash<QString, QList<ApmTakeVersion>> versionsByPassageId;
    /// The project's other takes that hold recordings of this export and comments of it. A
    /// comment found on any other take is another export's, whose ids may be alike, and is left
    /// where it is.
    QSet<QString> takesOfExport;
    QString stagingFolder;
    /// Where voice comments are kept.
    QString commentsFolder;
    /// Called once every comment is stored, before any leaves the take it was on. An import that
    /// may be taken back marks its records as landed here: until then a comment stays where it
    /// was, as the take it moves to may still go.
    std::function<void()> beforeMoves;
    /// Called with a take before each change of its comments, so that an import that may be
    /// taken back can keep them as they were.
    std::function<void(const QString& takeId)> beforeChanging;
};

struct ApmCommentCounts {
    int imported = 0;
    int skipped = 0;
};

/// "apm-" and the export's id of the comment, or in place of an id that could not name a file
/// in a sharing bundle (which would keep the project from being shared) the first 32 hex digits of
/// its hash: the same at each import of the export.
[[nodiscard]] QString apmCommentId(const QString& apmId);

/// The first 32 hex digits of the hash of the key, the comment and its entry.
[[nodiscard]] QString apmCommentAudioToken(const QString& key, const QString& commentId,
                                           std::optional<quint32> crc32, qint64 size);

/// Whether a merge changed what a reader of the comment sees.
[[nodiscard]] bool apmCommentDiffers(const RefineComment& stored,
                                     const std::optional<RefineComment>& merged);

/// Throws what the store or the file system throws.
[[nodiscard]] QCoro::Task<ApmCommentCounts>
importApmComments(OrvelAppState& state, Ffmpeg ffmpeg, ApmExport apm, ApmCommentImportInput input);

} // namespace orvel
