#pragma once

#include "utils/task.h"

#include <QString>

#include <optional>

// A checksum is the SHA-256 of a file's bytes in lower-case hexadecimal.

namespace orvel {

/// Whether `text` has the form of a checksum, in either case.
[[nodiscard]] bool isSha256Hex(QStringView text);

/// Hashes on a worker. Nothing when the path is empty or the file cannot be read.
[[nodiscard]] QCoro::Task<std::optional<QString>> sha256OfFile(QString path);
/// As `sha256OfFile`, for code that is already on a worker.
[[nodiscard]] std::optional<QString> sha256OfFileBlocking(const QString& path);

/// Blocks while it reads the file. An `expectedBytes` of 0 is not checked.
[[nodiscard]] bool storedFileMatchesChecksum(const QString& path, const QString& checksum,
                                             qint64 expectedBytes = 0);

} // namespace orvel
