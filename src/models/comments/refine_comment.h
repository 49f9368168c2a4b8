#pragma once

#include "models/comments/image_asset.h"
#include "utils/clock.h"
#include "utils/ordered_map.h"

#include <QByteArrayView>

namespace orvel {

class TextPool;

/// A point of a take, or a stretch of it whose start comes first.
struct AudioReference {
    qint64 startMs = 0;
    std::optional<qint64> endMs;

    /// The part of it that a take of `durationMs` holds, to be shown beside that take: a comment
    /// from elsewhere, or one on a take since made shorter, may name times past its end. A stretch
    /// that lies wholly past the end is the take's end alone. Unchanged while the take's length is
    /// not known.
    [[nodiscard]] AudioReference within(qint64 durationMs) const;

    bool operator==(const AudioReference&) const = default;
};

/// One comment in the thread of a take: text, a voice note or images, perhaps about a stretch of
/// the take or a quotation from its text.
struct RefineComment {
    QString id;
    QString recordingId;
    QString authorName;
    QString authorFingerprint;
    QString text;
    /// The voice note.
    std::optional<QString> audioPath;
    qint64 audioDurationMs = 0;
    /// The point or stretch of the take that the comment is about.
    std::optional<qint64> audioReferenceMs;
    std::optional<qint64> audioReferenceEndMs;
    std::optional<QString> textReference;
    std::optional<QString> audioReferenceVerseLabel;
    std::optional<QString> textReferenceVerseLabel;
    /// `unknownTimestamp` when it was never known.
    Timestamp createdAt = SystemClock().now();
    /// The voice note's envelope, from 0 to 1; stored in 256 steps.
    std::optional<QList<double>> waveformSamples;
    OrderedMap<QString, int> reactions;
    /// The review round in which it was made.
    int round = 0;
    QList<ImageAsset> images;
    /// The author has no identity here, as in a project of another recording tool.
    bool authorIsImported = false;

    [[nodiscard]] bool isText() const { return !text.isEmpty(); }
    [[nodiscard]] bool isAudio() const { return audioPath && !audioPath->isEmpty(); }
    [[nodiscard]] bool hasImages() const { return !images.isEmpty(); }
    [[nodiscard]] bool hasReactions() const { return !reactions.isEmpty(); }
    [[nodiscard]] bool hasTextReference() const {
        return textReference && !textReference->isEmpty();
    }

    /// What the comment is about on the take, start first: a stretch from elsewhere may have
    /// been kept in the order in which it was dragged.
    [[nodiscard]] std::optional<AudioReference> audioReference() const;

    /// "comment_" and the time in milliseconds, as earlier versions named a comment, and a random
    /// part, so that two comments of one millisecond, or of two installs, never share an id.
    [[nodiscard]] static QString newId(Timestamp now);

    [[nodiscard]] QString toString() const;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static RefineComment fromJson(const Json& json);
    /// The same of the stored text, which is read without building its tree. The texts that many
    /// comments repeat (their take, their author) are held once in `texts`, if given. A comment
    /// kept under the id of its take, `filedUnder`, shares that copy of it.
    [[nodiscard]] static RefineComment fromStored(QByteArrayView stored, TextPool* texts = nullptr,
                                                  const QString& filedUnder = {});

    bool operator==(const RefineComment&) const = default;
};

enum class CommentAuthorship { mine, other, imported };

/// A comment that names no author counts as one's own.
[[nodiscard]] CommentAuthorship authorshipOf(const RefineComment& comment,
                                             const QString& localFingerprint);

} // namespace orvel
