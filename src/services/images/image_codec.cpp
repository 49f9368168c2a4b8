#include "services/images/image_codec.h"

#include "utils/files.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QPainter>

namespace orvel {

namespace {

constexpr int jpegQuality = 80;
constexpr int fastPngQuality = 90;
constexpr qint64 maxSourcePixels = 120'000'000;
/// A small part of a photo stays sharp, and the whole still fits into modest memory.
constexpr int cropSourceMaxSide = 5000;

// Formats such as SVG can name other files, and so are not read.
bool isPlainRasterFormat(const QByteArray& format) {
    static const QByteArrayList formats{"jpeg", "png", "gif", "bmp", "webp", "tiff"};
    return formats.contains(format);
}

/// Where the marker after a scan's data begins, from `from` inside it; -1 where the data runs to
/// the end. In the data, 0xFF is followed only by a stuffed zero or a restart marker.
qsizetype endOfScan(const QByteArray& bytes, qsizetype from) {
    const auto staysInScan = [&bytes](qsizetype at) {
        const auto next = quint8(bytes.at(at + 1));
        return next == 0x00 || (next >= 0xD0 && next <= 0xD7);
    };
    qsizetype at = bytes.indexOf('\xFF', from);
    while (at >= 0 && at + 1 < bytes.size() && staysInScan(at)) {
        at = bytes.indexOf('\xFF', at + 2);
    }
    return at;
}

/// The decoder fills a cut-short JPEG with grey and calls that a success. Such a file ends before
/// its end-of-image marker. The markers are followed from the start of the image, over the
/// segments by their lengths and over the scans, so that whatever a camera or phone stores after
/// the image's end, such as a short video, counts for nothing.
bool isCutShortJpeg(const QByteArray& bytes) {
    const auto byteAt = [&bytes](qsizetype at) { return quint8(bytes.at(at)); };
    qsizetype at = 2;
    while (at >= 0 && at + 1 < bytes.size()) {
        const quint8 marker = byteAt(at + 1);
        // Decoders pass over fill bytes and stray bytes between segments alike.
        if (byteAt(at) != 0xFF || marker == 0xFF) {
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
        at += (byteAt(at) << 8) | byteAt(at + 1);
        if (marker == 0xDA) {
            at = endOfScan(bytes, at);
        }
    }
    return true;
}

QSize fittedInto(QSize size, int maxSide) {
    const int longer = std::max(size.width(), size.height());
    return longer <= maxSide ? size : (size * (double(maxSide) / longer)).expandedTo({1, 1});
}

/// Only the pixels are copied, onto white, so texts and profiles stay behind.
QImage flattened(QImage image) {
    if (image.colorSpace().isValid()) {
        image.convertToColorSpace(QColorSpace::SRgb);
    }
    image.setDevicePixelRatio(1);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, image);
    return flat;
}

QByteArray encoded(const QImage& image, const char* format, int quality) {
    QBuffer buffer;
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format, quality)) {
        throw ImageFormatException();
    }
    return buffer.data();
}

} // namespace

QImage decodeImage(const QByteArray& bytes, int maxSide) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    if (!isPlainRasterFormat(reader.format()) ||
        (reader.format() == "jpeg" && isCutShortJpeg(bytes))) {
        throw ImageFormatException();
    }
    const QSize size = reader.size();
    if (size.isEmpty() || qint64(size.width()) * size.height() > maxSourcePixels) {
        throw ImageFormatException();
    }
    reader.setAutoTransform(true);
    if (const QSize fitted = fittedInto(size, maxSide); fitted != size) {
        reader.setScaledSize(fitted);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        throw ImageFormatException();
    }
    return flattened(std::move(image));
}

QImage loadImage(const QString& path, int maxSide) {
    try {
        return decodeImage(tryReadFile(path, maxImageFileBytes).value_or(QByteArray()), maxSide);
    } catch (const ImageFormatException&) {
        return {};
    }
}

QImage loadThumbnail(const QString& path, QSize size) {
    const QImage image = loadImage(path);
    if (image.isNull()) {
        return {};
    }
    QRect middle({}, size.scaled(image.size(), Qt::KeepAspectRatio).expandedTo({1, 1}));
    middle.moveCenter(image.rect().center());
    return image.copy(middle & image.rect())
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

SanitizedImage sanitizeImage(const QByteArray& bytes) {
    const QImage image = decodeImage(bytes, storedImageMaxSide);
    return {encoded(image, "jpeg", jpegQuality), image.height(), image.width()};
}

QByteArray cropImage(const QByteArray& bytes, const QRectF& part) {
    const QImage whole = decodeImage(bytes, cropSourceMaxSide);
    const QRect area =
        QTransform::fromScale(whole.width(), whole.height()).mapRect(part).toRect() & whole.rect();
    if (area.isEmpty()) {
        throw ImageFormatException();
    }
    return encoded(whole.copy(area).scaled(fittedInto(area.size(), storedImageMaxSide),
                                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                   "png", fastPngQuality);
}

} // namespace orvel
