// Imports the input as a bundle into a fresh folder. It may fail only with a `BundleException`,
// must write nothing outside that folder, and must leave nothing behind when it fails.

#include "fuzz/fuzzing.h"
#include "services/bundles/bundle_service.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/literals.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    fuzzing::startFileRun("bundle_archive_fuzzer");
    static QTemporaryDir root;
    static const SystemClock clock;
    static BundleService service(
        AppFolders({.profile = root.filePath(u"profile"_s), .systemTemporary = root.path()}),
        clock);

    // The parent folder exists before the first listing, so making it never counts as a change;
    // import_1 is left for the import to make.
    static const bool prepared = QDir().mkpath(root.filePath(u"profile/recordings"_s));
    Q_ASSERT(prepared);
    const QString bundle = root.filePath(u"input.orvel"_s);
    fuzzing::writeInput(bundle, data, size);
    const QString folder = root.filePath(u"profile/recordings/import_1"_s);
    const QStringList before = fuzzing::everythingBelow(root.path());
    // An exception other than a BundleException leaves this function and ends the run.
    try {
        const BundleImportResult result =
            test::await(service.importBundle(bundle, {.extractDir = folder}));
        for (const QString& file : result.extractedFiles()) {
            // The slash matters: without it, a file in recordings/import_10 would pass as inside
            // recordings/import_1.
            if (!QDir::cleanPath(file).startsWith(folder + u'/')) {
                qFatal("An import wrote outside its folder: %s", qPrintable(file));
            }
        }
    } catch (const BundleException&) {
        // Checked before the removal below, which would hide what a failed import left.
        if (QFile::exists(folder)) {
            qFatal("A failed import left its folder behind");
        }
    }
    // Removed after success and failure alike: the comparison then sees only other changes, and
    // the next input finds no import_1, as root is kept between runs.
    QDir(folder).removeRecursively();
    if (fuzzing::everythingBelow(root.path()) != before) {
        qFatal("An import changed files outside its folder");
    }
    return 0;
}
