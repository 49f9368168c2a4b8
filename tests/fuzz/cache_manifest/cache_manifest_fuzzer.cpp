// The media cache's manifest lies on a disk that another system or a user may have written. Its
// reader gets any bytes. Whatever path it accepts must lie strictly inside the cache folder, and
// what it writes must read back to the same entries.

#include "services/content/content_cache_manifest.h"
#include "services/content/content_cache_service.h"
#include "services/content/embedded_audio_migration.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>

namespace orvel {
namespace {

const QString cacheRoot = QStringLiteral("/data/orvel/content_cache");

void requireInside(const QString& path) {
    if (!path.startsWith(cacheRoot + u'/') || path.size() <= cacheRoot.size() + 1 ||
        QDir::cleanPath(path) != path || path.split(u'/').contains(QStringLiteral(".."))) {
        std::abort();
    }
}

void checkManifest(QByteArrayView bytes) {
    // The cache keeps each path in its stored form, found without resolving where it can be.
    if (const auto stored = parseContentCacheManifest(bytes)) {
        for (const auto& [key, entry] : *stored) {
            const auto resolved = resolveContentCacheManifestLocalPath(entry.localPath, cacheRoot);
            const auto expected = resolved
                                      ? std::make_optional(storedManifestPath(*resolved, cacheRoot))
                                      : std::nullopt;
            if (storedRelativeManifestPath(entry.localPath, cacheRoot) != expected) {
                std::abort();
            }
        }
    }
    const auto entries = parseContentCacheManifest(bytes, cacheRoot);
    if (!entries) {
        return;
    }
    for (const auto& [key, entry] : *entries) {
        requireInside(entry.localPath);
        std::ignore = ContentCacheService::urlExtension(key);
        std::ignore = ContentCacheService::cachedFilePath(cacheRoot, key,
                                                          ContentCacheService::urlExtension(key));
        const QString name = embeddedAudioNameFromUrl(key);
        if (name.contains(u'/') || name.contains(u'\\') || name == QStringLiteral("..")) {
            std::abort();
        }
    }
    const QByteArray written = serializeContentCacheManifest(*entries, cacheRoot);
    const auto reread = parseContentCacheManifest(written, cacheRoot);
    if (!reread || reread->keys() != entries->keys()) {
        std::abort();
    }
    for (const auto& [key, entry] : *reread) {
        if (entry.localPath != entries->value(key).localPath) {
            std::abort();
        }
    }
}

} // namespace
} // namespace orvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    orvel::checkManifest(bytes);
    const QString text = QString::fromUtf8(bytes);
    std::ignore = orvel::resolveContentCacheManifestLocalPath(text, orvel::cacheRoot);
    if (const auto path = orvel::resolveContentCacheManifestLocalPath(text, orvel::cacheRoot)) {
        orvel::requireInside(*path);
    }
    std::ignore = orvel::manifestPathToStoredRelative(text);
    return 0;
}
