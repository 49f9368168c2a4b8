/*
 * Assembles a RIFF/WAVE file in memory. `riffChunk` frames each part, `u16` and `u32` write its
 * numbers in little-endian order, and `bytes` joins the chunks before it puts the RIFF header in
 * front, as that needs their total size.
 */
#include "support/tool_exports/riff_wave.h"

#include <QtEndian>

namespace orvel::test {
namespace {

QByteArray u32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray u16(quint16 value) {
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

} // namespace

QByteArray riffChunk(const QByteArray& id, const QByteArray& data) {
    QByteArray chunk = id + u32(quint32(data.size())) + data;
    // The pad byte is not counted in the size field: 3 bytes of data give size 3 and a chunk of 12
    // bytes.
    if (data.size() % 2 != 0) {
        chunk.append('\0');
    }
    return chunk;
}

QByteArray pcm16(const QList<qint16>& samples) {
    QByteArray bytes;
    for (const qint16 sample : samples) {
        bytes += u16(quint16(sample));
    }
    return bytes;
}

QByteArray RiffWave::bytes() const {
    QByteArray body = "WAVE";
    for (const auto& [id, data] : leadingChunks) {
        body += riffChunk(id, data);
    }
    // Bytes per frame: 1 channel of 16 bits gives 2, hence 88200 bytes a second at 44100 frames.
    const int blockAlign = channels * bitsPerSample / 8;
    body += riffChunk("fmt ", u16(quint16(formatTag)) + u16(quint16(channels)) +
                                  u32(quint32(sampleRate)) + u32(quint32(sampleRate * blockAlign)) +
                                  u16(quint16(blockAlign)) + u16(quint16(bitsPerSample)));
    body += riffChunk("data", data);
    if (!cues.isEmpty()) {
        QByteArray points = u32(quint32(cues.size()));
        QByteArray labels = "adtl";
        for (const WavCue& cue : cues) {
            // Each point takes 24 bytes; the offset stands both as the play position and as the
            // place in the "data" chunk.
            points += u32(cue.id) + u32(cue.sampleOffset) + "data" + u32(0) + u32(0) +
                      u32(cue.sampleOffset);
            if (cue.label) {
                labels += riffChunk("labl", u32(cue.id) + cue.label->toUtf8() + '\0');
            }
        }
        body += riffChunk("cue ", points);
        body += riffChunk("LIST", labels);
    }
    if (artist) {
        body += riffChunk("LIST", "INFO" + riffChunk("IART", artist->toUtf8() + '\0'));
    }
    // Counts "WAVE" and the chunks but not the 8 header bytes: with no samples, cues or extras,
    // size 36 heads a file of 44 bytes.
    return "RIFF" + u32(quint32(body.size())) + body;
}

} // namespace orvel::test
