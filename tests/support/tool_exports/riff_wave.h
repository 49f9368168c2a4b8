#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Builds RIFF/WAVE files chunk by chunk, so that tests can make the odd ones that real tools write.

namespace orvel::test {

struct WavCue {
    quint32 id = 0;
    quint32 sampleOffset = 0;
    /// Without a label the cue has no "labl" entry.
    std::optional<QString> label;
};

struct RiffWave {
    int formatTag = 1;
    int channels = 1;
    int sampleRate = 44100;
    int bitsPerSample = 16;
    /// Interleaved frames.
    QByteArray data;
    QList<WavCue> cues;
    /// Written as an "IART" text of an "INFO" list.
    std::optional<QString> artist;
    /// Chunks put before "fmt ", such as one of odd size.
    QList<std::pair<QByteArray, QByteArray>> leadingChunks;

    [[nodiscard]] QByteArray bytes() const;
};

/// A chunk header and its data, padded to an even size.
[[nodiscard]] QByteArray riffChunk(const QByteArray& id, const QByteArray& data);
/// 16-bit little-endian samples.
[[nodiscard]] QByteArray pcm16(const QList<qint16>& samples);

} // namespace orvel::test
