// Imports the input as a resource pack into a fresh resource root. It may be refused, but only by
// giving none; what it writes must stay in the content and cache folders, every bundle it
// installs must lie where the layout puts it with its manifest, and no staging folder, working
// folder or empty folder may be left.

#include "fuzz/fuzzing.h"
#include "platform/network/http_client.h"
#include "services/content/content_cache_service.h"
#include "services/content/packs/resource_pack_import.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"

#include <QDirIterator>

#include <cstdint>

namespace {

using namespace orvel;

/// Each book folder must hold its manifest, and nothing may be half made.
void checkBundleTree(const QString& bundles) {
    QDirIterator it(bundles, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        const QString relative = QDir(bundles).relativeFilePath(entry.filePath());
        if (relative.contains(u".orvel-extracting"_s) || relative.contains(u".orvel-replacing"_s)) {
            qFatal("A pack left a staging folder: %s", qPrintable(relative));
        }
        if (relative.count(u'/') == 2 && !QFile::exists(entry.filePath() + u"/manifest.json"_s)) {
            qFatal("A pack installed a bundle without its manifest: %s", qPrintable(relative));
        }
        if (relative.count(u'/') < 2 && entry.isDir() && listFolder(entry.filePath()).isEmpty()) {
            qFatal("A pack left an empty folder: %s", qPrintable(relative));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::startFileRun("resource_pack_archive_fuzzer");
    static test::TempProfile profile;
    static ResourceStorageState storage;
    static const SystemClock clock;
    static HttpClient http;
    static ContentCacheService cache{profile.preferences(), profile.folders(), storage, http,
                                     clock};
    static ResourcePackImportService service({.preferences = profile.preferences(),
                                              .folders = profile.folders(),
                                              .storage = storage,
                                              .cache = cache,
                                              .ledger = {}});

    const QString bundles = profile.supportPath(u"content_bundles"_s);
    const QString pack = profile.outsidePath(u"input.orvel"_s);
    fuzzing::writeInput(pack, data, size);
    const QStringList outside = fuzzing::everythingBelow(profile.outsidePath(u""_s));

    std::ignore = test::await(isResourcePack(pack));
    std::ignore = test::await(service.importPack(pack));
    checkBundleTree(bundles);
    for (const QString& path : fuzzing::everythingBelow(profile.supportPath())) {
        if (!path.startsWith(bundles) &&
            !path.startsWith(profile.supportPath(u"content_cache"_s)) &&
            !path.endsWith(u"/.nomedia"_s)) {
            qFatal("A pack wrote outside the content folders: %s", qPrintable(path));
        }
    }
    if (!fuzzing::everythingBelow(profile.folders().orvelTempDirectory()).isEmpty()) {
        qFatal("A pack left its working folder");
    }
    if (fuzzing::everythingBelow(profile.outsidePath(u""_s)) != outside) {
        qFatal("A pack changed files outside the resource root");
    }
    emptyFolderQuietly(bundles);
    return 0;
}
