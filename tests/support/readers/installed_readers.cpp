/*
 * Builds the Bible and guide readers over the same borrowed stores and folders and one fingerprint
 * cache, and holds back their destruction while that cache's walks are running.
 */
#include "support/readers/installed_readers.h"

#include "support/waiting.h"

namespace orvel::test {

// The stores and folders are kept by reference and must outlive this object. `fingerprints` is
// declared before both readers, so it exists when they are given it, and `dependencies()` uses
// only members that are already set when `guides` calls it.
InstalledReaders::InstalledReaders(const PreferenceStore& preferences, const AppFolders& folders,
                                   ResourceStorageState& storage, const EndUserTermsStore& terms,
                                   std::function<QStringList()> contentLanguages)
    : preferences(preferences),
      folders(folders),
      storage(storage),
      fingerprints(storage),
      bible({.preferences = preferences,
             .folders = folders,
             .storage = storage,
             .fingerprints = fingerprints,
             .terms = terms,
             .contentLanguages = std::move(contentLanguages)}),
      guides(dependencies()) {}

InstalledReaders::~InstalledReaders() {
    // A walk reads the folders on a worker and reports to the fingerprints, which must outlive it.
    std::ignore = walksEnded();
}

ContentBundleReaderDependencies InstalledReaders::dependencies() {
    return {.preferences = preferences,
            .folders = folders,
            .storage = storage,
            .fingerprints = fingerprints};
}

bool InstalledReaders::walksEnded() const {
    return waitUntil([this] { return fingerprints.walksInFlight() == 0; });
}

} // namespace orvel::test
