// A picture comes from anybody: a file picked from the disk, or one that a peer's bundle carries.
// Reading it may refuse it, but only as no picture; what it keeps is the stored form, small,
// opaque and upright, and it reads back as that. The inputs in seeds/ are a good corpus to start
// from.

#include "services/images/image_codec.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>

namespace orvel {
namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        qFatal("%s", what);
    }
}

bool fitsStoredSide(QSize size) {
    return !size.isEmpty() && std::max(size.width(), size.height()) <= storedImageMaxSide;
}

void checkStoredForm(const QByteArray& bytes) {
    SanitizedImage stored;
    try {
        stored = sanitizeImage(bytes);
    } catch (const ImageFormatException&) {
        return;
    }
    require(fitsStoredSide({stored.width, stored.height}), "A stored picture is too large");
    QBuffer buffer(&stored.jpeg);
    QImageReader reader(&buffer, "jpeg");
    const QImage again = reader.read();
    require(again.size() == QSize(stored.width, stored.height),
            "A stored picture does not read back at its size");
}

void checkCrop(const QByteArray& bytes, const QRectF& part) {
    try {
        const QByteArray cropped = cropImage(bytes, part);
        const QImage again = QImage::fromData(cropped, "png");
        require(fitsStoredSide(again.size()), "A cropped picture is not a stored one");
    } catch (const ImageFormatException&) {
    }
}

} // namespace
} // namespace orvel

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    // The first byte chooses the part to crop, the rest is the picture.
    if (size < 1) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    checkStoredForm(bytes);
    const double corner = (data[0] & 0x0f) / 16.0;
    const double extent = ((data[0] >> 4) + 1) / 16.0;
    checkCrop(bytes, QRectF(corner, corner, extent, extent));
    return 0;
}
