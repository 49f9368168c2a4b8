#pragma once

#include "utils/task.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace orvel {

class HttpClient;
class ResourceStorageState;

/// The longest silence that a content transfer survives; there is no limit on its length.
inline constexpr std::chrono::milliseconds contentIdleTimeout = std::chrono::seconds(30);

/// The most that a content download of unknown size may bring: the largest archive that the
/// installs read, 4 GiB of files, with room for its headers. No media file is larger.
inline constexpr qint64 maxContentDownloadBytes = (qint64(4) << 30) + (qint64(256) << 20);

enum class CatalogDownloadError {
    /// No usable answer, a stalled or broken transfer, or an unexpected status.
    network,
    /// The file has the wrong size or checksum, or runs past the bound.
    corrupt,
    diskFull,
    unknown,
};

/// Exactly one of the two is set.
struct ResumableDownloadResult {
    std::optional<QString> path{};
    std::optional<CatalogDownloadError> error{};

    bool operator==(const ResumableDownloadResult&) const = default;
};

struct ResumableDownload {
    QString url;
    QString destination;
    /// Below 1 when unknown.
    qint64 expectedSize = 0;
    /// A SHA-256 in hexadecimal, perhaps behind "sha256:"; any other text means no check.
    QString checksum{};
    /// Received and total bytes, total -1 when unknown; (1, 1) when nothing had to be fetched.
    /// Called at most ten times a second, and always at the end.
    std::function<void(qint64, qint64)> onProgress{};
    std::chrono::milliseconds idleTimeout = contentIdleTimeout;
    /// Where the expected size is unknown, the most that is read before the download fails.
    qint64 maxBytes = maxContentDownloadBytes;
    /// Of the resource root that the destination lies in, if it does. Once the emergency wipe
    /// begins, the download ends at once, makes nothing more and takes what it made.
    const ResourceStorageState* storage = nullptr;
};

/// Ends the name of the partial file that a download writes before it becomes the destination.
inline constexpr QStringView partialDownloadSuffix = u".part";

/// Brings a large file onto the disk over a poor connection. The body goes into the destination
/// plus ".part", which a later call resumes with a byte range, and becomes the destination only
/// once its size and checksum are right. Never throws.
///
/// A download that the emergency wipe ends fails with `CatalogDownloadError::network`.
[[nodiscard]] QCoro::Task<ResumableDownloadResult> downloadResumableFile(HttpClient& http,
                                                                         ResumableDownload job);

/// A file system's complaint, with the system's error code when it gave one.
struct FileSystemFailure {
    std::optional<int> osCode;
    QString message;
};

[[nodiscard]] CatalogDownloadError classifyFileSystemException(const FileSystemFailure& failure);

/// The 64 lower-case digits of a checksum text, or none when it holds no SHA-256.
[[nodiscard]] std::optional<QString> parseSha256Hex(QStringView text);

/// The name of an entry's audio pack in the downloads folder.
[[nodiscard]] QString audioPackDestFileName(const QString& entryId, const QString& packUrl);

} // namespace orvel
