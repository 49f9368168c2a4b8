#pragma once

#include "services/content/install/content_bundle_fingerprint.h"
#include "services/readers/loading/content_load_record.h"
#include "services/readers/loading/joined_loads.h"
#include "utils/json_fwd.h"
#include "utils/literals.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class AppFolders;
class PreferenceStore;
class ResourceStorageState;

struct ContentBundleReaderDependencies {
    const PreferenceStore& preferences;
    const AppFolders& folders;
    ResourceStorageState& storage;
    ContentBundleFingerprints& fingerprints;
};

/// The parsed form of each bundle folder a reader has read, kept with the fingerprint of the
/// folder's files, so that a load parses again only the folders whose files changed. Shared by the
/// reader's scans, which may overlap. The forms are kept packed: as trees of values they would take
/// several times the memory of what the reader publishes.
class ParsedBundleFolders {
public:
    /// The form kept under `key` while the files below `path` are unchanged; else `parse()`,
    /// which is kept. The key is the path where one folder is parsed in one way only.
    [[nodiscard]] Json folder(const QString& key, const QString& path,
                              const std::function<Json()>& parse);
    [[nodiscard]] Json folder(const QString& path, const std::function<Json()>& parse);
    /// Forgets the keys that a scan no longer met.
    void keepOnly(const QSet<QString>& keys);
    /// How many folders were parsed so far.
    [[nodiscard]] qint64 parses() const;

private:
    struct Parsed {
        QString fingerprint;
        /// The tree in its binary form, which keeps every value and the order of every object.
        std::shared_ptr<const std::vector<std::uint8_t>> packed;
    };

    mutable QMutex _mutex;
    QHash<QString, Parsed> _folders;
    qint64 _parses = 0;
};

/// Frees a library on a worker, apart from the window, and gives its memory back to the system:
/// the allocator would otherwise keep it for that worker for as long as the program runs.
void freeLibraryApart(std::any library);

/// A reader's scan: its message and the folders it parsed before.
using ParsedContentBundleScan = Json (*)(const ContentBundleScanMessage& message,
                                         ParsedBundleFolders& folders);

/// What every reader of installed content shares: a load reads the bundles on a worker and
/// publishes in one step; a newer load supersedes an older one, which drops its results; callers
/// of one language join the load under way; and the reader remembers enough of its load to tell
/// whether the disk has moved on since.
class ContentBundleReader : public QObject, public ContentLoadRecord {
public:
    [[nodiscard]] const ParsedBundleFolders& parsedFolders() const { return *_parsedFolders; }

protected:
    /// What a failed load leaves published.
    enum class OnFailure { keepContent, publishEmpty };

    /// Builds what `publish` takes from the scan's answer, or the empty content where there is
    /// no answer: on the worker, so that the interface thread only swaps it in, and for nothing
    /// on the interface thread. May throw for a malformed answer.
    using BuildPublished = std::any (*)(std::optional<Json> sendable, const QString& selector);

    ContentBundleReader(ContentBundleReaderDependencies dependencies, ParsedContentBundleScan scan,
                        BuildPublished build, OnFailure onFailure);

    /// The selector of the latest load: a content language, or a content type.
    [[nodiscard]] const QString& language() const { return _language; }

    /// Starts a load of `language`, or joins the one under way for it. Ends when the newest load
    /// has ended.
    [[nodiscard]] QCoro::Task<> startLoad(QString language);
    /// Forgets the load under way, so that the next `startLoad` starts afresh.
    void forgetLoadInFlight();
    [[nodiscard]] const std::optional<QString>& languageInFlight() const {
        return _loads.keyInFlight();
    }
    void setLanguage(QString language) { _language = std::move(language); }

    /// Replaces the published content with what `build` made, and gives back what it replaced.
    /// Must not throw.
    [[nodiscard]] virtual std::any publish(std::any built) = 0;

    /// What `build` made, for `publish` to keep.
    template <typename Content>
    [[nodiscard]] static Content taken(std::any& built) {
        return std::any_cast<Content&&>(std::move(built));
    }

private:
    [[nodiscard]] QCoro::Task<> load(QString language);
    /// Publishes `built`, and frees what it replaced apart from the window's thread.
    void replacePublished(std::any built);

    ContentBundleReaderDependencies _dependencies;
    ParsedContentBundleScan _scan;
    BuildPublished _build;
    std::shared_ptr<ParsedBundleFolders> _parsedFolders = std::make_shared<ParsedBundleFolders>();
    OnFailure _onFailure;
    QString _language = u"eng"_s;
    JoinedLoads _loads{*this};
    qint64 _loadToken = 0;
};

} // namespace orvel
