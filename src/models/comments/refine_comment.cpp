/*
 * Stores and reads comments, and answers questions about their audio range and author. `fromJson`
 * and `fromStored` go through the one template `readComment`, so a parsed tree and raw stored text
 * give a comment by the same field rules. `toJson` is its counterpart: a field added to one needs
 * adding to the other under the same key. Samples are the exception to a plain copy, as they are
 * scaled on the way out and back.
 */
#include "models/comments/refine_comment.h"

#include "utils/json_record.h"
#include "utils/json_text_reader.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "utils/uuid.h"

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

// Samples are held as fractions and stored as whole steps of 1/255: 0.5 is stored as 128 and reads
// back as about 0.502.
constexpr double fullSample = 255;
constexpr qsizetype loggedTextLength = 30;

// Clamps before the cast, because converting a double that `int` cannot hold is undefined
// behaviour.
int cutToInt(double value) {
    return static_cast<int>(std::clamp<double>(value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

std::optional<QList<int>> storedSamples(const std::optional<QList<double>>& samples) {
    if (!samples) {
        return std::nullopt;
    }
    QList<int> steps;
    steps.reserve(samples->size());
    for (const double sample : *samples) {
        // NaN passes through a clamp unchanged and has no `int` value, so it is stored as 0.
        steps.append(std::isnan(sample) ? 0 : cutToInt(std::round(sample * fullSample)));
    }
    return steps;
}

// Each reads a record from its tree or straight from its stored text, by the same rules.

template <typename In>
std::optional<QList<double>> readSamples(const In& in) {
    auto samples = in.template optional<QList<double>>("waveformSamples");
    if (samples) {
        for (double& sample : *samples) {
            sample /= fullSample;
        }
    }
    return samples;
}

template <typename In>
OrderedMap<QString, int> readReactions(const In& in) {
    OrderedMap<QString, int> reactions;
    // Counts are read as doubles and then cut, so 2.9 becomes 2 and a huge count becomes the
    // largest `int`.
    for (const auto& [key, count] : in.template get<OrderedMap<QString, double>>("reactions")) {
        reactions.insert(key, cutToInt(count));
    }
    return reactions;
}

} // namespace

AudioReference AudioReference::within(qint64 durationMs) const {
    // Without a known length there is nothing to clamp to, and the range is returned as it is.
    if (durationMs <= 0) {
        return *this;
    }
    // `start` is limited first, which keeps it at or below `durationMs` and so makes it a valid
    // lower bound for the end. In 3000 ms of audio, 1000 to 5000 becomes 1000 to 3000.
    const qint64 start = std::clamp<qint64>(startMs, 0, durationMs);
    const std::optional<qint64> end =
        endMs ? std::optional(std::clamp<qint64>(*endMs, start, durationMs)) : std::nullopt;
    // A range that shrinks to nothing becomes a point: 4000 to 5000 in 3000 ms of audio gives a
    // start of 3000 and no end.
    return {.startMs = start, .endMs = end == start ? std::nullopt : end};
}

std::optional<AudioReference> RefineComment::audioReference() const {
    if (!audioReferenceMs) {
        return std::nullopt;
    }
    // A start alone is a point in the audio; an end alone, refused above, is no reference.
    if (!audioReferenceEndMs) {
        return AudioReference{.startMs = *audioReferenceMs};
    }
    // The two stored ends may be in either order: 900 and 400 read as 400 to 900.
    const auto [start, end] = std::minmax(*audioReferenceMs, *audioReferenceEndMs);
    return AudioReference{.startMs = start, .endMs = end};
}

QString RefineComment::newId(Timestamp now) {
    // The UUID keeps apart two comments that were made in the same millisecond.
    return "comment_"_L1 + QString::number(now.millisecondsSinceEpoch()) + u'_' + newUuid();
}

QString RefineComment::toString() const {
    const QString start =
        text.size() > loggedTextLength ? truncateText(text, loggedTextLength) + u"..."_s : text;
    return u"RefineComment(id: %1, recording: %2, text: %3)"_s.arg(id, recordingId, start);
}

Json RefineComment::toJson() const {
    return JsonWriter()
        .set("id", id)
        .set("recordingId", recordingId)
        .set("authorName", authorName)
        .set("authorFingerprint", authorFingerprint)
        .set("text", text)
        .setIfPresent("audioPath", audioPath)
        .set("audioDurationMs", audioDurationMs)
        .setIfPresent("audioReferenceMs", audioReferenceMs)
        .setIfPresent("audioReferenceEndMs", audioReferenceEndMs)
        .setIfPresent("textReference", textReference)
        .setIfPresent("audioReferenceVerseLabel", audioReferenceVerseLabel)
        .setIfPresent("textReferenceVerseLabel", textReferenceVerseLabel)
        .setUnless("createdAt", createdAt.toUtc(), unknownTimestamp)
        .setUnless("authorIsImported", authorIsImported, false)
        .setIfPresent("waveformSamples", storedSamples(waveformSamples))
        .setIfNotEmpty("reactions", reactions)
        .setUnless("round", round, 0)
        .setIfNotEmpty("images", images)
        .take();
}

namespace {

// `texts` is tested at run time, so both branches compile for either reader, and each reader type
// must offer `getShared` as well as `get`. A null pool means plain reads, and `filedUnder` is then
// ignored.
template <typename In>
RefineComment readComment(const In& in, TextPool* texts = nullptr, const QString& filedUnder = {}) {
    // Thousands of comments name the same few takes and people.
    const auto repeated = [&in, texts](std::string_view key) {
        return texts ? in.getShared(key, *texts) : in.template get<QString>(key);
    };
    return {
        .id = in.template get<QString>("id"),
        // A comment lies under the id of its take, and shares that: pooling it instead would hold
        // one more copy of every take's id while the comments load.
        .recordingId = texts ? in.getShared("recordingId", *texts, filedUnder)
                             : in.template get<QString>("recordingId"),
        .authorName = repeated("authorName"),
        .authorFingerprint = repeated("authorFingerprint"),
        .text = in.template get<QString>("text"),
        .audioPath = in.template optional<QString>("audioPath"),
        .audioDurationMs = in.template get<qint64>("audioDurationMs"),
        .audioReferenceMs = in.template optional<qint64>("audioReferenceMs"),
        .audioReferenceEndMs = in.template optional<qint64>("audioReferenceEndMs"),
        .textReference = in.template optional<QString>("textReference"),
        .audioReferenceVerseLabel = in.template optional<QString>("audioReferenceVerseLabel"),
        .textReferenceVerseLabel = in.template optional<QString>("textReferenceVerseLabel"),
        .createdAt = in.timeIfValid("createdAt").value_or(unknownTimestamp),
        .waveformSamples = readSamples(in),
        .reactions = readReactions(in),
        .round = in.boundedInt("round"),
        .images = in.template get<QList<ImageAsset>>("images"),
        .authorIsImported = in.template lenient<bool>("authorIsImported"),
    };
}

} // namespace

RefineComment RefineComment::fromJson(const Json& json) {
    return readComment(JsonReader(json));
}

// `stored` is only a view, so its bytes must outlive the call.
RefineComment RefineComment::fromStored(QByteArrayView stored, TextPool* texts,
                                        const QString& filedUnder) {
    return readComment(JsonTextReader(stored), texts, filedUnder);
}

CommentAuthorship authorshipOf(const RefineComment& comment, const QString& localFingerprint) {
    // Tested before the fingerprint, so an imported comment counts as imported even when it
    // carries the local fingerprint.
    if (comment.authorIsImported) {
        return CommentAuthorship::imported;
    }
    const QString& author = comment.authorFingerprint;
    // A comment without a fingerprint counts as the local user's own.
    return author.isEmpty() || author == localFingerprint ? CommentAuthorship::mine
                                                          : CommentAuthorship::other;
}

} // namespace orvel
