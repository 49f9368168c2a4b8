#pragma once

#include <QByteArray>

namespace orvel {

/// Whether the bytes of a picture in that format (as the image reader names it) end before the
/// picture does. The decoders of these formats fill what is missing and call that a success.
[[nodiscard]] bool isCutShortImage(const QByteArray& format, const QByteArray& bytes);

/// The scans of a JPEG file's picture, up to its end-of-image marker.
[[nodiscard]] int jpegScanCount(const QByteArray& bytes);

} // namespace orvel
