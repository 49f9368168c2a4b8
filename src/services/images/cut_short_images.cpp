#include "services/images/cut_short_images.h"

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

/// A JPEG file ends with its end-of-image marker. The markers are followed from the start of the
/// image, over the segments by their lengths and over the scans, so that whatever a camera or
/// phone stores after the image's end, such as a short video, counts for nothing.
bool isCutShortJpeg(const QByteArray& bytes) {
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
            return false;
        }
        if (standsAlone || at + 1 >= bytes.size()) {
            continue;
        }
        at += (byteAt(bytes, at) << 8) | byteAt(bytes, at + 1);
        if (marker == 0xDA) {
            at = endOfScan(bytes, at);
        }
    }
    return true;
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

/// The pixels of an uncompressed BMP file fill whole rows, each padded to four bytes, after the
/// offset that its file header gives. Compressed ones are left to the decoder.
bool isCutShortBmp(const QByteArray& bytes) {
    constexpr qsizetype coreHeaderEnd = 26;
    constexpr qsizetype infoHeaderEnd = 34;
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
    // Plain pixels, or plain pixels with masks of their channels.
    const bool isPlain = compression == 0 || compression == 3 || compression == 6;
    constexpr qint64 greatestSide = qint64{1} << 24;
    if (!isPlain || width <= 0 || width > greatestSide || height > greatestSide) {
        return false;
    }
    const qint64 rowBytes = (width * bitCount + 31) / 32 * 4;
    return bytes.size() - qint64(dword(10)) < rowBytes * height;
}

} // namespace

bool isCutShortImage(const QByteArray& format, const QByteArray& bytes) {
    if (format == "jpeg") {
        return isCutShortJpeg(bytes);
    }
    if (format == "gif") {
        return isCutShortGif(bytes);
    }
    return format == "bmp" && isCutShortBmp(bytes);
}

} // namespace orvel
