/*
 * Reads a WAV file's chunks straight from its bytes: verse markers, 16-bit samples, and the places
 * of the chunks that hold cues. parseWavCueMarkers has walkChunks hand over one chunk after
 * another to readers that fill a shared CueState, and joins positions, labels and sample rate only
 * after the walk, so that the chunks may come in any order. readWavPcm16 uses the same walk but
 * returns a view into the caller's bytes. wavCueChunkOffsets has a walk of its own, because it
 * also takes big-endian files and 64-bit sizes.
 */
#include "models/tool_imports/wav_cue_markers.h"

#include "utils/json.h"
#include "utils/ordered_map.h"
#include "utils/text.h"

#include <QHash>
#include <QString>
#include <QtEndian>

#include <cmath>
#include <functional>
#include <ostream>
#include <utility>

namespace orvel {
namespace {

// Stands in when no "fmt " chunk gives a rate between the two bounds below.
constexpr int fallbackSampleRate = 44100;
constexpr int lowestCueSampleRate = 8000;
constexpr int highestCueSampleRate = 192000;
constexpr qint64 chunkHeaderBytes = 8;
// A cue point opens with its 32-bit id and ends with its 32-bit sample offset, at byte 20.
constexpr qint64 cuePointBytes = 24;
/// The most cue points, labels and artist markers read from one file, beyond the verses that any
/// take marks. The file is the export's word: one that counts a hundred million points in a few
/// compressed megabytes would otherwise hold gigabytes of them.
constexpr qsizetype mostCuePoints = 10000;
/// A label names a verse, and an artist field lists a take's markers: text beyond these is none.
constexpr qint64 longestLabelBytes = 256;
constexpr qint64 longestArtistBytes = 1024 * 1024;

// Sizes in the file are unsigned 32-bit; offsets are computed in 64 bits so that no size wraps.
quint32 readU32(QByteArrayView bytes, qint64 offset) {
    // A field that does not fit whole reads as 0, so callers need no bounds check of their own
    // before reading.
    if (offset < 0 || offset + 4 > bytes.size()) {
        return 0;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    // Least significant byte first, whatever the host's order: 44 AC 00 00 in hexadecimal gives
    // 44100.
    return quint32(data[0]) | quint32(data[1]) << 8 | quint32(data[2]) << 16 |
           quint32(data[3]) << 24;
}

quint32 readU32BigEndian(QByteArrayView bytes, qint64 offset) {
    // The swap undoes the little-endian reading: bytes 00 00 00 10 give 16.
    return qbswap(readU32(bytes, offset));
}

quint64 readU64(QByteArrayView bytes, qint64 offset) {
    return quint64(readU32(bytes, offset)) | quint64(readU32(bytes, offset + 4)) << 32;
}

quint16 readU16(QByteArrayView bytes, qint64 offset) {
    if (offset < 0 || offset + 2 > bytes.size()) {
        return 0;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    return quint16(data[0] | data[1] << 8);
}

QString readTag(QByteArrayView bytes, qint64 offset) {
    if (offset < 0 || offset + 4 > bytes.size()) {
        return {};
    }
    // Latin-1 turns each byte into one character, so a tag keeps its four characters, the space of
    // "fmt " included.
    return QString::fromLatin1(bytes.sliced(offset, 4));
}

bool isRiffWave(QByteArrayView bytes) {
    // The form tag follows the "RIFF" tag and a 32-bit size. That size is not consulted: the walks
    // are bounded by the bytes at hand.
    return bytes.size() >= 12 && readTag(bytes, 0) == u"RIFF" && readTag(bytes, 8) == u"WAVE";
}

// The start is counted from the beginning of the file, past the chunk's header; the size covers
// neither header nor padding.
struct Chunk {
    QString id;
    qint64 dataStart = 0;
    qint64 size = 0;
};

/// Visits the chunks between `start` and `end`, stopping at the first that runs past `end`.
void walkChunks(QByteArrayView bytes, qint64 start, qint64 end,
                const std::function<void(const Chunk&)>& visit) {
    qint64 position = start;
    // The difference may be negative after the padding of a last odd chunk, which also ends the
    // loop.
    while (end - position >= chunkHeaderBytes) {
        const Chunk chunk{.id = readTag(bytes, position),
                          .dataStart = position + chunkHeaderBytes,
                          .size = qint64(readU32(bytes, position + 4))};
        if (chunk.dataStart + chunk.size > end) {
            return;
        }
        visit(chunk);
        // Chunks start at even distances, so an odd size is followed by one byte of padding: a
        // chunk at 12 with 5 bytes of data has them from 20 to 24, and the next chunk starts at
        // 26.
        position = chunk.dataStart + chunk.size + (chunk.size % 2);
    }
}

QString readNulTerminated(QByteArrayView bytes, qint64 start, qint64 length) {
    // Both ends are clamped so that the slice stays inside the bytes; a negative length gives an
    // empty text.
    const qint64 from = std::clamp<qint64>(start, 0, bytes.size());
    const qint64 to = std::clamp<qint64>(start + std::max<qint64>(length, 0), from, bytes.size());
    QByteArrayView span = bytes.sliced(from, to - from);
    if (const qsizetype zero = span.indexOf('\0'); zero >= 0) {
        span = span.first(zero);
    }
    return trim(QString::fromUtf8(span));
}

// "12" gives 12, while "0" and "intro" name no verse.
std::optional<int> verseOfLabel(const QString& label) {
    const auto verse = parseInt(trim(label));
    return verse && *verse >= 1 ? verse : std::nullopt;
}

// Expects a text such as {"markers": {"1": 0, "2": 44100}}, with offsets as numbers or texts. None
// means that there is no such object; an object without usable offsets gives an empty map instead.
std::optional<OrderedMap<QString, qint64>> markersFromIart(const QString& text) {
    const auto json = tryParseJson(trim(text));
    if (!json || !json->is_object()) {
        return std::nullopt;
    }
    const Json& markers = jsonMember(*json, "markers");
    if (!markers.is_object()) {
        return std::nullopt;
    }
    OrderedMap<QString, qint64> result;
    for (const auto& [label, value] : markers.items()) {
        std::optional<qint64> offset;
        if (value.is_number_unsigned()) {
            // Read as signed, the top half of the unsigned range would turn negative.
            offset = std::in_range<qint64>(value.get<quint64>())
                         ? std::optional(value.get<qint64>())
                         : std::nullopt;
        } else if (value.is_number_integer()) {
            // The unsigned case has to be tested first, since is_number_integer is true for
            // unsigned numbers as well.
            offset = value.get<qint64>();
        } else {
            const QString form =
                value.is_string() ? value.get<QString>() : QString::fromStdString(value.dump());
            offset = parseInt64(form);
        }
        // Offsets count samples from the start of the audio: one before it marks no verse.
        if (offset && *offset >= 0) {
            result.insert(QString::fromStdString(label), *offset);
        }
        if (result.size() == mostCuePoints) {
            break;
        }
    }
    return result;
}

qint64 positionMs(qint64 sampleOffset, int sampleRate) {
    // Dividing as double keeps fractions of a second and cannot overflow: sample 66150 at 44100 Hz
    // is at 1500 ms.
    return qint64(std::round(double(sampleOffset) / sampleRate * 1000.0));
}

// What the walk has gathered so far. Positions and labels share the cue point's id as key; offsets
// stay in samples until the sample rate is settled.
struct CueState {
    int sampleRate = fallbackSampleRate;
    OrderedMap<quint32, qint64> positions;
    QHash<quint32, QString> labels;
    std::optional<OrderedMap<QString, qint64>> artistMarkers;
};

void readCueChunk(QByteArrayView bytes, const Chunk& chunk, CueState& state) {
    if (chunk.size < 4) {
        return;
    }
    // The count is only a claim: it is capped here, and the loop also stops at the first point
    // that does not fit in the chunk.
    const qint64 count = std::min<qint64>(readU32(bytes, chunk.dataStart), mostCuePoints);
    const qint64 end = chunk.dataStart + chunk.size;
    for (qint64 index = 0; index < count; ++index) {
        const qint64 point = chunk.dataStart + 4 + index * cuePointBytes;
        if (point + cuePointBytes > end) {
            return;
        }
        const quint32 id = readU32(bytes, point);
        // A repeated id takes the later offset. That adds no entry, so it is allowed even when the
        // map is full.
        if (qint64* offset = state.positions.find(id)) {
            *offset = readU32(bytes, point + 20);
        } else if (state.positions.size() < mostCuePoints) {
            state.positions.insert(id, readU32(bytes, point + 20));
        }
    }
}

void readListChunk(QByteArrayView bytes, const Chunk& chunk, CueState& state) {
    if (chunk.size < 4) {
        return;
    }
    const QString type = readTag(bytes, chunk.dataStart);
    const qint64 end = chunk.dataStart + chunk.size;
    if (type == u"adtl") {
        // Sub-chunks begin after the four-byte list type and may not run past the list's own end.
        walkChunks(bytes, chunk.dataStart + 4, end, [&](const Chunk& sub) {
            if (sub.id == u"labl" && sub.size >= 4) {
                const quint32 id = readU32(bytes, sub.dataStart);
                // The label's text follows the four-byte id of the cue point it names.
                const QString label = readNulTerminated(bytes, sub.dataStart + 4,
                                                        std::min(sub.size - 4, longestLabelBytes));
                // An empty label does not replace an earlier one; a known id may still be
                // relabelled when the map is full.
                if (!label.isEmpty() &&
                    (state.labels.contains(id) || state.labels.size() < mostCuePoints)) {
                    state.labels.insert(id, label);
                }
            }
        });
    } else if (type == u"INFO") {
        walkChunks(bytes, chunk.dataStart + 4, end, [&](const Chunk& sub) {
            if (sub.id == u"IART") {
                // A field that holds no marker object leaves markers from an earlier field in
                // place.
                if (auto markers = markersFromIart(readNulTerminated(
                        bytes, sub.dataStart, std::min(sub.size, longestArtistBytes)))) {
                    state.artistMarkers = std::move(markers);
                }
            }
        });
    }
}

} // namespace

std::ostream& operator<<(std::ostream& stream, const WavCueMarker& marker) {
    return stream << "WavCueMarker(verse " << marker.verse << " at " << marker.positionMs << " ms)";
}

QList<WavCueMarker> parseWavCueMarkers(QByteArrayView bytes) {
    if (!isRiffWave(bytes)) {
        return {};
    }
    CueState state;
    // The first chunk follows the 12 bytes of "RIFF", size and "WAVE".
    walkChunks(bytes, 12, bytes.size(), [&](const Chunk& chunk) {
        if (chunk.id == u"fmt " && chunk.size >= 16) {
            const quint32 rate = readU32(bytes, chunk.dataStart + 4);
            if (rate >= lowestCueSampleRate && rate <= highestCueSampleRate) {
                state.sampleRate = int(rate);
            }
        } else if (chunk.id == u"cue ") {
            readCueChunk(bytes, chunk, state);
        } else if (chunk.id == u"LIST") {
            readListChunk(bytes, chunk, state);
        }
    });

    QList<WavCueMarker> markers;
    for (const auto& [id, offset] : state.positions) {
        // A point without a label names no verse, and a label without a point has no position:
        // neither gives a marker.
        const auto label = state.labels.constFind(id);
        if (label == state.labels.cend()) {
            continue;
        }
        if (const auto verse = verseOfLabel(*label)) {
            markers.append({.verse = *verse, .positionMs = positionMs(offset, state.sampleRate)});
        }
    }
    // The artist's markers serve only when no cue point gave a verse; the two sources are never
    // mixed.
    if (markers.isEmpty() && state.artistMarkers) {
        for (const auto& [label, offset] : *state.artistMarkers) {
            if (const auto verse = verseOfLabel(label)) {
                markers.append(
                    {.verse = *verse, .positionMs = positionMs(offset, state.sampleRate)});
            }
        }
    }
    // Markers at the same millisecond are ordered by verse, so verse 1 precedes verse 2 when both
    // start at 0.
    std::stable_sort(markers.begin(), markers.end(), [](const auto& a, const auto& b) {
        return std::pair(a.positionMs, a.verse) < std::pair(b.positionMs, b.verse);
    });
    return markers;
}

std::optional<WavPcm16> readWavPcm16(QByteArrayView bytes) {
    if (!isRiffWave(bytes)) {
        return std::nullopt;
    }
    // Format tag 0 is not PCM, so a file without a usable "fmt " chunk is refused by the check
    // after the walk.
    int formatTag = 0;
    int channels = 1;
    qint64 sampleRate = 0;
    int bits = 0;
    std::optional<Chunk> data;
    walkChunks(bytes, 12, bytes.size(), [&](const Chunk& chunk) {
        if (chunk.id == u"fmt " && chunk.size >= 16) {
            formatTag = readU16(bytes, chunk.dataStart);
            channels = readU16(bytes, chunk.dataStart + 2);
            sampleRate = readU32(bytes, chunk.dataStart + 4);
            bits = readU16(bytes, chunk.dataStart + 14);
        } else if (chunk.id == u"data") {
            data = chunk;
        }
    });
    if (!data || formatTag != 1 || bits != 16 || channels < 1 || sampleRate < 1 ||
        sampleRate > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    // Sixteen bits are two bytes for each channel, so a stereo frame has 4.
    const qint64 frameBytes = qint64(channels) * 2;
    // Rounds the data down to whole frames: 10 bytes of stereo leave 8. The slice is within the
    // bytes because walkChunks visits only chunks that fit.
    return WavPcm16{.sampleRate = int(sampleRate),
                    .frames = bytes.sliced(data->dataStart, data->size / frameBytes * frameBytes),
                    .frameBytes = frameBytes};
}

QList<qint64> wavCueChunkOffsets(QByteArrayView bytes) {
    const QString form = readTag(bytes, 0);
    const bool bigEndian = form == u"RIFX";
    // The sizes that do not fit 32 bits, that of the data among them, stand in a "ds64" chunk.
    const bool sizesAside = form == u"RF64" || form == u"BW64";
    if ((form != u"RIFF" && !bigEndian && !sizesAside) || readTag(bytes, 8) != u"WAVE") {
        return {};
    }
    QList<qint64> offsets;
    std::optional<quint64> dataSize;
    qint64 position = 12;
    while (bytes.size() - position >= chunkHeaderBytes) {
        const QString id = readTag(bytes, position);
        quint64 size =
            bigEndian ? readU32BigEndian(bytes, position + 4) : readU32(bytes, position + 4);
        // Noted before the size is checked below, so a chunk that is cut short is still listed.
        if (id == u"cue " || id == u"LIST") {
            offsets.append(position);
        } else if (id == u"ds64" && sizesAside && size >= 16) {
            // The 64-bit data size is the second field of "ds64", after the 64-bit size of the
            // whole file. It has to be met before the data chunk to be used there.
            dataSize = readU64(bytes, position + chunkHeaderBytes + 8);
        } else if (id == u"data") {
            size = sizesAside && dataSize ? *dataSize : size;
            // Data of no size runs to the end of the file.
            if (size == 0) {
                break;
            }
        }
        // The loop's condition leaves at least 0 on the right, so the unsigned comparison cannot
        // wrap. A size that passes it also fits the signed sum below.
        if (size > quint64(bytes.size() - position - chunkHeaderBytes)) {
            break;
        }
        position += chunkHeaderBytes + qint64(size) + qint64(size % 2);
    }
    return offsets;
}

qsizetype WavPcm16::copySamples(qsizetype first, std::span<qint16> into) const {
    // A start past the end becomes the frame count, which leaves nothing to copy and gives 0.
    first = std::clamp<qsizetype>(first, 0, frameCount());
    const qsizetype count = std::min<qsizetype>(std::ssize(into), frameCount() - first);
    const auto* data = reinterpret_cast<const unsigned char*>(frames.data()) + first * frameBytes;
    for (qsizetype index = 0; index < count; ++index) {
        // Steps by whole frames and takes the first two bytes of each, which skips the other
        // channels.
        const unsigned char* at = data + index * frameBytes;
        // Joined as unsigned first, then reinterpreted with its sign: bytes FF FF give -1.
        into[size_t(index)] = qint16(quint16(at[0] | at[1] << 8));
    }
    return count;
}

} // namespace orvel
