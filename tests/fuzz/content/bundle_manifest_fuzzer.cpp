// A bundle's manifest as the store reads it when it installs, lists and adopts bundles. It may be
// refused, but only with a `JsonError`; what is accepted must give a folder inside the tree or
// none. The same bytes as an archive entry's name must never climb out of the folder.

#include "services/content/install/bundle_adoption.h"
#include "services/content/install/content_bundle_layout.h"
#include "services/content/install/content_bundle_service.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace orvel {
namespace {

void checkEntryName(const QString& name) {
    const auto path = containedEntryPath(name);
    if (!path) {
        return;
    }
    const QString inside = QDir::cleanPath(u"/staging/"_s + *path);
    if (!inside.startsWith(u"/staging/"_s) || path->contains(u':') || path->contains(u'\\')) {
        std::abort();
    }
}

void checkManifest(const QByteArray& bytes) {
    const auto json = tryParseJson(QByteArrayView(bytes));
    if (!json) {
        return;
    }
    try {
        const ContentBundleManifestKeys keys = readContentBundleManifestKeys(*json);
        if (const auto folder = resolvedContentBundleDirectory(
                u"/root"_s, keys.publisher, keys.languageCode, keys.bookNumber)) {
            if (!folder->startsWith(u"/root/content_bundles/"_s) || folder->count(u'/') != 5) {
                std::abort();
            }
        }
    } catch (const JsonError&) {
    }
    std::ignore = manifestMarksAppOnly(*json);
}

/// The listing and the adoption read the same manifest from disk.
void checkInstalled(const QByteArray& bytes) {
    static const QTemporaryDir root;
    const QString book = root.filePath(u"content_bundles/qv/eng/1"_s);
    writeFileDurably(book + u"/manifest.json"_s, bytes);
    writeFileDurably(book + u"/book.json"_s, "{}");
    std::ignore = installedContentBundleEntry(book, false);
    for (const AdoptableBundle& bundle : adoptableBundlesIn(root.path())) {
        if (bundle.id != u"qv-eng-1"_s || bundle.version.isEmpty() || bundle.version.size() > 64) {
            std::abort();
        }
    }
}

} // namespace
} // namespace orvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    orvel::checkEntryName(QString::fromUtf8(bytes));
    orvel::checkManifest(bytes);
    orvel::checkInstalled(bytes);
    return 0;
}
