// Installs the input as a content bundle into a fresh resource root. It may be refused, but only
// through the import's own result; what it writes must stay in the content folder, an accepted
// bundle must lie where the layout puts it with its manifest, and a refusal leaves nothing behind.

#include "fuzz/fuzzing.h"
#include "services/content/install/content_bundle_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    fuzzing::startFileRun("content_bundle_archive_fuzzer");
    static test::TempProfile profile;
    static ResourceStorageState storage;
    static ContentBundleService service({.preferences = profile.preferences(),
                                         .folders = profile.folders(),
                                         .storage = storage,
                                         .termsAccepted = [] { return true; }});

    const QString bundles = profile.supportPath(u"content_bundles"_s);
    const QString archive = profile.outsidePath(u"input.zip"_s);
    fuzzing::writeInput(archive, data, size);
    const QStringList outside = fuzzing::everythingBelow(profile.outsidePath(u""_s));

    const auto result = test::await(service.importContentBundle(archive));
    if (result) {
        if (!QDir::cleanPath(result->path).startsWith(bundles + u'/') ||
            !QFile::exists(result->path + u"/manifest.json"_s)) {
            qFatal("An accepted bundle is not where the layout puts it: %s",
                   qPrintable(result->path));
        }
    } else if (!service.lastImportError()) {
        qFatal("A refused bundle gave no reason");
    } else if (QFileInfo::exists(bundles) && !listFolder(bundles).isEmpty()) {
        qFatal("A refused bundle left folders behind");
    }
    for (const QString& path : fuzzing::everythingBelow(profile.supportPath())) {
        if (!path.startsWith(bundles) && !path.endsWith(u"/.nomedia"_s)) {
            qFatal("An install wrote outside the content folder: %s", qPrintable(path));
        }
    }
    if (fuzzing::everythingBelow(profile.outsidePath(u""_s)) != outside) {
        qFatal("An install changed files outside the resource root");
    }
    emptyFolderQuietly(bundles);
    return 0;
}
