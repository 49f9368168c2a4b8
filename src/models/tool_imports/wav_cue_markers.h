#pragma once

#include <QByteArray>
#include <QList>

#include <iosfwd>
#include <optional>
#include <span>

// Reads what a RIFF/WAVE file held in memory says of its verses and of its first channel. Both
// readers take any bytes: a damaged file gives less, never an error.

namespace orvel {

/// Where a verse begins in a take's audio.
struct WavCueMarker {
    int verse = 1;
    qint64 positionMs = 0;

    bool operator==(const WavCueMarker&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const WavCueMarker& marker);

/// The first channel of a file's 16-bit PCM, read in place: the bytes it was read from must outlive
/// it. A take's WAV may inflate to gigabytes, and its samples are never copied.
struct WavPcm16 {
    int sampleRate = 1;
    /// Whole frames only.
    QByteArrayView frames;
    qsizetype frameBytes = 2;

    [[nodiscard]] qsizetype frameCount() const { return frames.size() / frameBytes; }
    /// The first channel's samples of the frames from `first` on, as many as `into` holds and the
    /// file has. Gives how many were copied.
    qsizetype copySamples(qsizetype first, std::span<qint16> into) const;
};

/// The cue points labelled with a verse number, else the markers the artist field lists, in the
/// order of their positions.
[[nodiscard]] QList<WavCueMarker> parseWavCueMarkers(QByteArrayView bytes);

/// None unless the file holds 16-bit PCM.
[[nodiscard]] std::optional<WavPcm16> readWavPcm16(QByteArrayView bytes);
/// The samples would outlive the bytes.
std::optional<WavPcm16> readWavPcm16(const QByteArray&& bytes) = delete;

/// Where the chunks that list cue points or name them begin, as a converter walks a RIFF, RIFX,
/// RF64 or BW64 file; a last one that runs past the end is among them.
[[nodiscard]] QList<qint64> wavCueChunkOffsets(QByteArrayView bytes);

} // namespace orvel
