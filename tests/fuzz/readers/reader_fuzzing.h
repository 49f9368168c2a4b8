#pragma once

// What the fuzzers of the content readers share: one install for the whole run, whose installed
// content each input replaces, and the checks that hold for whatever a bundle holds.

// The reader's header needs the whole JSON type, which it does not include itself.
#include "utils/json.h"

#include "fuzz/fuzzing.h"
#include "services/content/install/content_bundle_fingerprint.h"
#include "services/readers/loading/content_bundle_reader.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QDir>

#include <cstdlib>
#include <utility>

namespace orvel::fuzzing {

class ReaderInstall {
public:
    /// The one of this process, made with the application object it needs.
    static ReaderInstall& instance() {
        startFileRun("reader_fuzzer");
        static ReaderInstall install;
        return install;
    }

    [[nodiscard]] QString bundles() const { return _profile.supportPath(u"content_bundles"_s); }
    [[nodiscard]] const ContentBundleReaderDependencies& dependencies() const {
        return _dependencies;
    }

    /// Replaces the installed content with these files, by their paths below "content_bundles".
    void install(const QList<std::pair<QString, QByteArray>>& files) {
        QDir(bundles()).removeRecursively();
        for (const auto& [path, bytes] : files) {
            test::makeFile(bundles() + u'/' + path, bytes);
        }
        _storage.bumpContentBundlesDiskGeneration();
    }

    /// Waits for the fingerprint walks that the last load left, which would otherwise pile up.
    void settle() {
        if (!test::waitUntil([this] { return _fingerprints.walksInFlight() == 0; })) {
            std::abort();
        }
    }

private:
    ReaderInstall() = default;

    test::TempProfile _profile;
    ResourceStorageState _storage;
    ContentBundleFingerprints _fingerprints{_storage};
    ContentBundleReaderDependencies _dependencies{.preferences = _profile.preferences(),
                                                  .folders = _profile.folders(),
                                                  .storage = _storage,
                                                  .fingerprints = _fingerprints};
};

/// A media reference that a reader hands on must be empty, a web address, or a path inside the
/// installed bundles: anything else would let a bundle open a file that is not its own.
inline void expectSafeMedia(const QString& reference, const QString& bundles) {
    if (reference.isEmpty()) {
        return;
    }
    // A web address that cannot be fetched harms nothing: it is never opened as a file. Its scheme
    // is read without regard to case, as every user of the address reads it.
    if (reference.startsWith(u"https://"_s, Qt::CaseInsensitive) ||
        reference.startsWith(u"http://"_s, Qt::CaseInsensitive)) {
        return;
    }
    const QString path = QDir::fromNativeSeparators(reference);
    if (!path.startsWith(bundles + u'/') || QDir::cleanPath(path) != path) {
        qCritical() << "Unsafe media reference" << reference;
        std::abort();
    }
}

/// Takes the first byte of the input as a choice among `count`, and gives the rest.
inline std::pair<int, QByteArray> splitChoice(const std::uint8_t* data, std::size_t size,
                                              int count) {
    if (size == 0) {
        return {0, {}};
    }
    return {data[0] % count,
            QByteArray(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1))};
}

} // namespace orvel::fuzzing
