/*
 * Writes ZIP archives byte by byte, so that their headers can say what a normal writer would not.
 * Each entry goes out as a local header with its content, while its central header is gathered in
 * a second buffer; that buffer follows the last entry, and the end records close the archive.
 * Offsets are taken from the length of the output so far, so the order of the writes is what makes
 * them true.
 */
#include "support/content/lying_zip.h"

#include <QtEndian>

#include <zlib.h>

namespace orvel::test {
namespace {

constexpr quint32 localSignature = 0x04034b50;
constexpr quint32 centralSignature = 0x02014b50;
constexpr quint32 endSignature = 0x06054b50;
constexpr quint32 zip64EndSignature = 0x06064b50;
constexpr quint32 zip64LocatorSignature = 0x07064b50;
constexpr quint16 zip64ExtraId = 0x0001;
constexpr quint16 utf8Names = 0x0800;
// The high byte names the system and the low byte takes the version, so it is joined with 20 or
// 45. Readers then take the Unix mode from the upper 16 bits of the attributes, where the two
// modes below put it.
constexpr quint16 madeOnUnix = 3 << 8;
constexpr quint32 regularFile = 0100644U << 16;
constexpr quint32 symbolicLink = 0120777U << 16;
constexpr quint32 unknownSize = 0xFFFFFFFF;
// Still positive as a signed 64-bit number, so a reader meets a huge size and not a negative one.
constexpr quint64 zip64Lie = quint64(1) << 62;
/// 1 January 1980, the format's first day.
constexpr quint16 firstDay = 0x21;

// The argument's type sets the width of the field: `quint16(0)` writes two bytes where a plain 0
// would write four and shift all that follows. Hence the casts at the calls.
class Bytes {
public:
    template <typename T>
    void put(T value) {
        // The format is little-endian on every machine: 0x04034b50 goes out as 50 4B 03 04.
        const T little = qToLittleEndian(value);
        _bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
    }
    void put(const QByteArray& bytes) { _bytes.append(bytes); }
    [[nodiscard]] qint64 size() const { return _bytes.size(); }
    [[nodiscard]] QByteArray take() { return std::move(_bytes); }

private:
    QByteArray _bytes;
};

QByteArray zip64Extra(bool withOffset, quint64 offset) {
    Bytes extra;
    extra.put(zip64ExtraId);
    // Counts only what follows the id and this length: two sizes of 8 bytes, and 8 more for the
    // offset, which only the central header has.
    extra.put(quint16(withOffset ? 24 : 16));
    extra.put(zip64Lie);
    extra.put(zip64Lie);
    if (withOffset) {
        extra.put(offset);
    }
    return extra.take();
}

constexpr quint16 deflateMethod = 8;

/// The bytes as a raw deflate stream, as an archive holds them.
QByteArray deflated(const QByteArray& data) {
    z_stream stream{};
    // Negative means no zlib header or trailer around the stream, as ZIP wants it.
    constexpr int rawWindowBits = -15;
    constexpr int memoryLevel = 8;
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, rawWindowBits, memoryLevel,
                 Z_DEFAULT_STRATEGY);
    // Asked after the stream is set up, since the bound depends on its settings. With this much
    // room, one call with `Z_FINISH` writes the whole stream.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

/// What both headers of an entry share, from the version needed to the length of its extra field.
void putShared(Bytes& out, const LyingEntry& entry, const QByteArray& stored, quint32 crc,
               const QByteArray& extra) {
    // The ZIP64 marker wins over a declared size. Ten stored bytes declared as 5 give 5 in both
    // size fields, though all ten are written.
    const quint32 size =
        entry.declaresZip64 ? unknownSize : entry.declaredSize.value_or(quint32(entry.data.size()));
    out.put(quint16(entry.declaresZip64 ? 45 : 20));
    out.put(utf8Names);
    out.put(entry.deflates ? deflateMethod : quint16(0));
    out.put(quint16(0));
    out.put(firstDay);
    out.put(crc);
    // A deflated entry tells its true packed length here, so a reader finds the whole stream and
    // meets the lie only on inflating it.
    out.put(entry.deflates ? quint32(stored.size()) : size);
    out.put(size);
    out.put(quint16(entry.name.size()));
    out.put(quint16(extra.size()));
}

} // namespace

QByteArray lyingZip(const QList<LyingEntry>& entries) {
    Bytes out;
    Bytes central;
    for (const LyingEntry& entry : entries) {
        // Taken before the entry's first byte is written, as the central header must point at the
        // local one.
        const auto offset = quint64(out.size());
        // Taken over the content before deflating, as the format asks. Flipping the lowest bit
        // always gives a different CRC.
        const auto crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(entry.data.constData()),
                                       uInt(entry.data.size()))) ^
                         (entry.breaksCrc ? 1U : 0U);
        const QByteArray localExtra = entry.declaresZip64 ? zip64Extra(false, 0) : QByteArray();
        const QByteArray stored = entry.deflates ? deflated(entry.data) : entry.data;
        out.put(localSignature);
        putShared(out, entry, stored, crc, localExtra);
        out.put(entry.name);
        out.put(localExtra);
        out.put(stored);

        const QByteArray centralExtra =
            entry.declaresZip64 ? zip64Extra(true, offset) : QByteArray();
        central.put(centralSignature);
        central.put(quint16(madeOnUnix | 20));
        putShared(central, entry, stored, crc, centralExtra);
        central.put(quint16(0));
        central.put(quint16(0));
        central.put(quint16(0));
        central.put(entry.isLink ? symbolicLink : regularFile);
        // The marker sends the reader to the extra field, which holds the true offset even though
        // the sizes beside it are false.
        central.put(entry.declaresZip64 ? unknownSize : quint32(offset));
        central.put(entry.name);
        central.put(centralExtra);
    }
    // Both must be read before the central headers are appended: that moves the end of `out` and
    // empties `central`.
    const auto centralOffset = quint64(out.size());
    const auto centralSize = quint64(central.size());
    out.put(central.take());
    const auto count = quint64(entries.size());
    // 65,535 entries still fit the 16-bit count; 65,536 would wrap to 0.
    const bool needsZip64 = count > 0xFFFF;
    if (needsZip64) {
        const auto zip64End = quint64(out.size());
        out.put(zip64EndSignature);
        // The bytes of this record after this field: 2 + 2 + 4 + 4 + 8 + 8 + 8 + 8.
        out.put(quint64(44));
        out.put(quint16(madeOnUnix | 45));
        out.put(quint16(45));
        out.put(quint32(0));
        out.put(quint32(0));
        out.put(count);
        out.put(count);
        out.put(centralSize);
        out.put(centralOffset);
        out.put(zip64LocatorSignature);
        out.put(quint32(0));
        // The locator has a fixed length and stands right before the end record, so a reader steps
        // back to it and finds the ZIP64 record from here.
        out.put(zip64End);
        out.put(quint32(1));
    }
    const auto shortCount = quint16(needsZip64 ? 0xFFFF : count);
    out.put(endSignature);
    out.put(quint16(0));
    out.put(quint16(0));
    out.put(shortCount);
    out.put(shortCount);
    // Size and offset are given in full in both forms, which holds while the archive stays below 4
    // GiB.
    out.put(quint32(centralSize));
    out.put(quint32(centralOffset));
    out.put(quint16(0));
    return out.take();
}

} // namespace orvel::test
