/*
 * Draws a two-colored picture, encodes it in memory and, for the rotated photo, splices an EXIF
 * segment into the finished JPEG bytes.
 */
#include "support/images/photos.h"

#include <QBuffer>
#include <QPainter>

namespace orvel::test {

QImage twoColorPicture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so nothing still paints on the
    // image when it is returned. An odd width gives blue the extra column: of 5, red takes 2.
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    return image;
}

QByteArray encodePicture(const QImage& image, const char* format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

QByteArray rotatedPhoto(QSize size) {
    QImage image = twoColorPicture(size);
    image.setText(QStringLiteral("Place"), QStringLiteral("secret village"));
    // An APP1 segment with one directory entry: orientation (0x0112) 6.
    const QByteArray exif = QByteArray::fromHex("ffe10022 457869660000 4d4d002a00000008"
                                                "0001 011200030000000100060000 00000000");
    // Offset 2 is just behind the two-byte marker that starts every JPEG, so the segment comes
    // before all others.
    return encodePicture(image, "jpeg").insert(2, exif);
}

} // namespace orvel::test
