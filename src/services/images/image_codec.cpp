#include "services/images/image_codec.h"

#include "services/images/cut_short_images.h"
#include "utils/files.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <tuple>

namespace orvel {

namespace {

constexpr int jpegQuality = 80;
constexpr int fastPngQuality = 90;
constexpr qint64 maxSourcePixels = 120'000'000;
/// A picture above this many pixels takes hundreds of megabytes while it is decoded, twice or more
/// its pixels once converted for scaling, however small its file: a comment whose few pictures
/// each declare the largest size would take gigabytes at once. Such pictures are decoded one at a
/// time.
constexpr qint64 largePicturePixels = 16'000'000;
/// Each scan of a progressive JPEG passes over the whole picture again, and the decoder takes any
/// number of them: a file of a few hundred kilobytes would keep a processor for many minutes, and
/// the application from quitting. Encoders write a dozen or so.
constexpr int mostJpegScans = 100;
/// A small part of a photo stays sharp, and the whole still fits into modest memory.
constexpr int cropSourceMaxSide = 5000;

// Formats such as SVG can name other files, and so are not read.
bool isPlainRasterFormat(const QByteArray& format) {
    static const QByteArrayList formats{"jpeg", "png", "gif", "bmp", "webp", "tiff"};
    return formats.contains(format);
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

/// The image library refuses a picture whose decoding needs more memory than its own default,
/// which a grey or palette PNG of a few thousand pixels a side already passes, since such a
/// picture is decoded whole before it is scaled. The bound of this codec is the size in pixels.
void allowPicturesWithinTheBound() {
    static const bool allowed = [] {
        constexpr qint64 wholePictureMegabytes = maxSourcePixels * 4 / (1024 * 1024) + 1;
        QImageReader::setAllocationLimit(
            std::max(QImageReader::allocationLimit(), int(wholePictureMegabytes)));
        return true;
    }();
    std::ignore = allowed;
}

/// Held while a large picture is decoded; empty for any other.
std::unique_lock<std::mutex> turnToDecode(QSize size) {
    static std::mutex largeDecodes;
    if (qint64(size.width()) * size.height() <= largePicturePixels) {
        return {};
    }
    return std::unique_lock(largeDecodes);
}

/// The size that `reader` tells, which for a GIF is that of its first frame; the decoder makes the
/// picture as large as the screen that the header gives, whichever is larger.
QSize decodedSize(const QImageReader& reader, const QByteArray& bytes) {
    // The reader gives the height of a BMP whose rows run from the top as stored: below zero.
    const QSize told(std::abs(reader.size().width()), std::abs(reader.size().height()));
    constexpr qsizetype gifScreenEnd = 10;
    if (reader.format() != "gif" || bytes.size() < gifScreenEnd) {
        return told;
    }
    const auto littleEndian = [&bytes](qsizetype at) {
        return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8;
    };
    return told.expandedTo({littleEndian(6), littleEndian(8)});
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
    allowPicturesWithinTheBound();
    // Made before the reader, so that a large picture's turn ends only once the reader is gone:
    // the GIF decoder keeps the last frame it made, as large as the screen, until then.
    std::unique_lock<std::mutex> turn;
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    if (!isPlainRasterFormat(reader.format()) || isCutShortImage(reader.format(), bytes) ||
        (reader.format() == "jpeg" && jpegScanCount(bytes) > mostJpegScans)) {
        throw ImageFormatException();
    }
    const QSize size(std::abs(reader.size().width()), std::abs(reader.size().height()));
    const QSize decoded = decodedSize(reader, bytes);
    if (size.isEmpty() || qint64(decoded.width()) * decoded.height() > maxSourcePixels) {
        throw ImageFormatException();
    }
    reader.setAutoTransform(true);
    if (const QSize fitted = fittedInto(size, maxSide); fitted != size) {
        reader.setScaledSize(fitted);
    }
    turn = turnToDecode(decoded);
    QImage image;
    if (reader.format() == "bmp") {
        // The decoder leaves the pixels that run-coded rows pass over as the memory held them,
        // which may be anything that this process kept there. It reads into a cleared picture of
        // the format that it makes, where they keep the first colour.
        image = QImage(size, reader.imageFormat());
        image.fill(0);
    }
    if (!reader.read(&image) || image.isNull() ||
        qint64(image.width()) * image.height() > maxSourcePixels) {
        throw ImageFormatException();
    }
    // A GIF's picture has the size of its screen, which its header may give otherwise.
    if (const QSize fitted = fittedInto(image.size(), maxSide); fitted != image.size()) {
        image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
