#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <stdexcept>

// All of these block: call them through `offThread`.
namespace orvel {

/// The longer side of a stored picture, at most.
inline constexpr int storedImageMaxSide = 1600;
inline constexpr qint64 maxImageFileBytes = 100'000'000;

/// Bytes that hold no picture, or one too large to decode safely.
class ImageFormatException : public std::runtime_error {
public:
    ImageFormatException() : std::runtime_error("Unsupported or corrupt image data") {}
};

/// The picture upright, opaque and without metadata, shrunk to `maxSide` on its longer side.
/// Throws `ImageFormatException`.
[[nodiscard]] QImage decodeImage(const QByteArray& bytes, int maxSide);

/// A file's picture for showing; null when it cannot be read.
[[nodiscard]] QImage loadImage(const QString& path, int maxSide = storedImageMaxSide);
/// The middle of a file's picture, filling `size`; null when it cannot be read.
[[nodiscard]] QImage loadThumbnail(const QString& path, QSize size);

struct SanitizedImage {
    QByteArray jpeg;
    int height = 0;
    int width = 0;
};

/// The picture as it is stored, with nothing that tells where or with what it was taken. Throws
/// `ImageFormatException`.
[[nodiscard]] SanitizedImage sanitizeImage(const QByteArray& bytes);

/// A part of the upright picture, given in fractions of its width and height, without further
/// loss. Throws `ImageFormatException`.
[[nodiscard]] QByteArray cropImage(const QByteArray& bytes, const QRectF& part);

} // namespace orvel
