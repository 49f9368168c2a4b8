#pragma once

#include "services/content/install/content_bundle_fingerprint.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/readers/loading/content_bundle_reader.h"
#include "utils/literals.h"

#include <QStringList>

#include <functional>

namespace orvel::test {

/// The readers of the installed Bibles and study guides as one install has them: both read the
/// bundles of `folders` and share one cache of fingerprints. Nothing is read until a test loads
/// them, and they go only once no fingerprint walk still reads the folders.
struct InstalledReaders {
    /// English first, as a user of the fixture content has it.
    static QStringList english() { return {u"eng"_s}; }

    InstalledReaders(const PreferenceStore& preferences, const AppFolders& folders,
                     ResourceStorageState& storage, const EndUserTermsStore& terms,
                     std::function<QStringList()> contentLanguages = english);
    ~InstalledReaders();

    InstalledReaders(const InstalledReaders&) = delete;
    InstalledReaders& operator=(const InstalledReaders&) = delete;

    /// What another reader of the same bundles, such as the notes, is made with.
    [[nodiscard]] ContentBundleReaderDependencies dependencies();

    /// Waits until no fingerprint walk is under way. False if one outlasted the patience.
    [[nodiscard]] bool walksEnded() const;

    const PreferenceStore& preferences;
    const AppFolders& folders;
    ResourceStorageState& storage;
    ContentBundleFingerprints fingerprints;
    BibleService bible;
    FiaContentService guides;
};

} // namespace orvel::test
