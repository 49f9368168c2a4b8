#pragma once

#include <QImage>

namespace orvel::test {

/// Red in its left half and blue in its right.
[[nodiscard]] QImage twoColorPicture(QSize size);
[[nodiscard]] QByteArray encodePicture(const QImage& image, const char* format);
/// That picture as a camera held upright stores it: a JPEG with a comment, whose EXIF data asks for
/// a quarter turn clockwise. Upright, it is red above and blue below.
[[nodiscard]] QByteArray rotatedPhoto(QSize size);

[[nodiscard]] inline bool isRed(const QColor& color) {
    return color.red() > 200 && color.blue() < 60;
}
[[nodiscard]] inline bool isBlue(const QColor& color) {
    return color.blue() > 200 && color.red() < 60;
}

} // namespace orvel::test
