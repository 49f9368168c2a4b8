#pragma once

#include "utils/task.h"

#include <QString>

#include <optional>

namespace orvel {

class ContentCacheService;

/// The name under which a bundle ships an address's audio: the last segment of its path with
/// ".m4a" in the place of its extension. Empty when the address names no safe file.
[[nodiscard]] QString embeddedAudioNameFromUrl(const QString& url);

/// Moves the audio that a bundle ships in its own "audio" folders into the media cache, under the
/// addresses that its "book.json" and "key_terms.json" name. With `embeddedAudioRoot`, the files
/// are taken from there and the call throws when one of them cannot be secured, so that the
/// folder holding it is not replaced; without it, the bundle's own files are moved as far as they
/// can be and nothing is thrown.
[[nodiscard]] QCoro::Task<> migrateEmbeddedAudio(ContentCacheService& cache, QString bundleFolder,
                                                 std::optional<QString> embeddedAudioRoot);

} // namespace orvel
