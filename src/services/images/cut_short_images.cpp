#include "services/images/cut_short_images.h"

#include <QSize>
#include <QtEndian>

#include <cstdlib>

namespace orvel {

namespace {

quint8 byteAt(const QByteArray& bytes, qsizetype at) {
    return quint8(bytes.at(at));
}

/// Where the marker after a scan's data begins, from `from` inside it; -1 where the data runs to
/// the end. In the data, 0xFF is followed only by a stuffed zero or a restart marker.
qsizetype endOfScan(const QByteArray& bytes, qsizetype from) {
    const auto staysInScan = [&bytes](qsizetype at) {
        const auto next = byteAt(bytes, at + 1);
        return next == 0x00 || (next >= 0xD0 && next <= 0xD7);
    };
    qsizetype at = bytes.indexOf('\xFF', from);
    while (at >= 0 && at + 1 < bytes.size() && staysInScan(at)) {
        at = bytes.indexOf('\xFF', at + 2);
    }
    return at;
}

struct JpegWalk {
    bool reachesItsEnd = false;
    int scans = 0;
};

/// A JPEG file ends with its end-of-image marker. The markers are followed from the start of the
/// image, over the segments by their lengths and over the scans, so that whatever a camera or
/// phone stores after the image's end, such as a short video, counts for nothing.
JpegWalk walkJpeg(const QByteArray& bytes) {
    JpegWalk walk;
    qsizetype at = 2;
    while (at >= 0 && at + 1 < bytes.size()) {
        const quint8 marker = byteAt(bytes, at + 1);
        // Decoders pass over fill bytes and stray bytes between segments alike.
        if (byteAt(bytes, at) != 0xFF || marker == 0xFF) {
            ++at;
            continue;
        }
        at += 2;
        const bool standsAlone = marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
        if (marker == 0xD9) {
            walk.reachesItsEnd = true;
            return walk;
        }
        if (standsAlone || at + 1 >= bytes.size()) {
            continue;
        }
        at += (byteAt(bytes, at) << 8) | byteAt(bytes, at + 1);
        if (marker == 0xDA) {
            ++walk.scans;
            at = endOfScan(bytes, at);
        }
    }
    return walk;
}

/// Past the empty sub-block that ends a chain of them from `at`; -1 where the bytes end first.
qsizetype afterSubBlocks(const QByteArray& bytes, qsizetype at) {
    while (at >= 0 && at < bytes.size()) {
        const quint8 size = byteAt(bytes, at++);
        if (size == 0) {
            return at;
        }
        at += size;
    }
    return -1;
}

/// Only the first picture of a GIF file is read, and it ends with the empty sub-block after its
/// data. The extensions before it are passed over by their sub-blocks.
bool isCutShortGif(const QByteArray& bytes) {
    constexpr qsizetype screenEnd = 13;
    constexpr qsizetype descriptorSize = 10;
    const auto colorTableSize = [&bytes](qsizetype flagsAt) -> qsizetype {
        const quint8 flags = byteAt(bytes, flagsAt);
        return (flags & 0x80) != 0 ? qsizetype{3} << ((flags & 0x07) + 1) : 0;
    };
    if (bytes.size() < screenEnd) {
        return true;
    }
    qsizetype at = screenEnd + colorTableSize(10);
    while (at >= 0 && at < bytes.size()) {
        const quint8 introducer = byteAt(bytes, at);
        if (introducer == 0x2C) {
            if (at + descriptorSize > bytes.size()) {
                return true;
            }
            // The data begins after the local colour table and the byte of the code size.
            return afterSubBlocks(bytes, at + descriptorSize + colorTableSize(at + 9) + 1) < 0;
        }
        if (introducer != 0x21) {
            // No picture, or no GIF: the decoder refuses it.
            return false;
        }
        at = afterSubBlocks(bytes, at + 2);
    }
    return true;
}

/// Whether run-length coded pixels from `at` reach their end-of-bitmap code, or fill their last
/// row. A run is two bytes; a zero count escapes to the end of a row, the end of the bitmap, a
/// move right and down, or a stretch of pixels taken as they are, padded to two bytes.
bool reachesEndOfRuns(const QByteArray& bytes, qsizetype at, QSize size, bool isFourBit) {
    qint64 rows = 0;
    qint64 column = 0;
    while (at + 1 < bytes.size()) {
        const quint8 count = byteAt(bytes, at);
        const quint8 code = byteAt(bytes, at + 1);
        at += 2;
        if (count != 0) {
            column += count;
        } else if (code == 0) {
            ++rows;
            column = 0;
        } else if (code == 1) {
            return true;
        } else if (code == 2) {
            if (at + 1 >= bytes.size()) {
                return false;
            }
            column += byteAt(bytes, at);
            rows += byteAt(bytes, at + 1);
            at += 2;
        } else {
            const qsizetype stretch = isFourBit ? (code + 1) / 2 : code;
            at += stretch + stretch % 2;
            if (at > bytes.size()) {
                return false;
            }
            column += code;
        }
        if (rows >= size.height() || (rows == size.height() - 1 && column >= size.width())) {
            return true;
        }
    }
    return false;
}

/// The pixels of a BMP file begin at the offset that its file header gives. Plain ones fill whole
/// rows, each padded to four bytes; coded ones run to their end-of-bitmap code or fill their rows.
bool isCutShortBmp(const QByteArray& bytes) {
    constexpr qsizetype coreHeaderEnd = 26;
    constexpr qsizetype infoHeaderEnd = 34;
    constexpr quint32 runsOfBytes = 1;
    constexpr quint32 runsOfNibbles = 2;
    const auto word = [&bytes](qsizetype at) {
        return qFromLittleEndian<quint16>(bytes.data() + at);
    };
    const auto dword = [&bytes](qsizetype at) {
        return qFromLittleEndian<quint32>(bytes.data() + at);
    };
    if (bytes.size() < coreHeaderEnd) {
        return true;
    }
    const quint32 headerSize = dword(14);
    const bool isCore = headerSize == 12;
    if (!isCore && headerSize < 40) {
        // No header that the decoder knows.
        return false;
    }
    if (!isCore && bytes.size() < infoHeaderEnd) {
        return true;
    }
    const qint64 width = isCore ? word(18) : qint32(dword(18));
    const qint64 height = isCore ? word(20) : std::abs(qint64(qint32(dword(22))));
    const int bitCount = isCore ? word(24) : word(28);
    const quint32 compression = isCore ? 0 : dword(30);
    const qint64 pixelsAt = dword(10);
    constexpr qint64 greatestSide = qint64{1} << 24;
    if (width <= 0 || width > greatestSide || height > greatestSide) {
        return false;
    }
    if (compression == runsOfBytes || compression == runsOfNibbles) {
        return !reachesEndOfRuns(bytes, pixelsAt, QSize(int(width), int(height)),
                                 compression == runsOfNibbles);
    }
    // Plain pixels, or plain pixels with masks of their channels.
    const bool isPlain = compression == 0 || compression == 3 || compression == 6;
    const qint64 rowBytes = (width * bitCount + 31) / 32 * 4;
    return isPlain && bytes.size() - pixelsAt < rowBytes * height;
}

} // namespace

bool isCutShortImage(const QByteArray& format, const QByteArray& bytes) {
    if (format == "jpeg") {
        return !walkJpeg(bytes).reachesItsEnd;
    }
    if (format == "gif") {
        return isCutShortGif(bytes);
    }
    return format == "bmp" && isCutShortBmp(bytes);
}

int jpegScanCount(const QByteArray& bytes) {
    return walkJpeg(bytes).scans;
}

} // namespace orvel
