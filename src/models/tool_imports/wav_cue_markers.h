#pragma once

#include <QByteArray>
#include <QList>

#include <iosfwd>
#include <optional>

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

struct WavPcm16 {
    int sampleRate = 1;
    /// One per frame: the first channel.
    QList<qint16> samples;
};

/// The cue points labelled with a verse number, else the markers the artist field lists, in the
/// order of their positions.
[[nodiscard]] QList<WavCueMarker> parseWavCueMarkers(QByteArrayView bytes);

/// None unless the file holds 16-bit PCM.
[[nodiscard]] std::optional<WavPcm16> readWavPcm16(QByteArrayView bytes);

} // namespace orvel
