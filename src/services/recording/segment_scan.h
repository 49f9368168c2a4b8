#pragma once

#include "models/recording/pending_take.h"
#include "platform/audio/ffmpeg.h"

namespace orvel {

struct ScannedTake {
    PendingTake take;
    /// Some file could not be examined, so nothing may be concluded about it.
    bool isInconclusive = false;
};

/// Brings a pending take in line with its files: the one that was being recorded is measured
/// afresh, missing and undecodable ones are dropped, and the markers follow.
[[nodiscard]] QCoro::Task<ScannedTake> scanPendingTake(Ffmpeg ffmpeg, PendingTake take);

/// Gives a segment that was listed while it was being recorded the length that its file reached.
[[nodiscard]] QCoro::Task<QList<AudioSegment>>
withLiveSegmentMeasured(Ffmpeg ffmpeg, QList<AudioSegment> segments);

} // namespace orvel
