#pragma once

#include "utils/json_fwd.h"
#include "utils/ordered_map.h"
#include "utils/promise.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Readers of installed content build their indices from every bundle folder, which is slow, so they
// must tell cheaply whether the folders changed since their last load. A fingerprint lists every
// file below the tree with its size and modification time; it is empty for a tree that is missing,
// holds no file, or cannot be walked.

namespace orvel {

class AppFolders;
class PreferenceStore;
class ResourceStorageState;

/// Sent to a scan in place of a fingerprint, which the load then waits for separately. Both
/// markers begin with NUL, which no real fingerprint can.
inline const QString provisionalContentBundleFingerprint =
    QChar(0) + QStringLiteral("orvel:content-bundle-fingerprint-provisional");
/// Held by a reader whose fingerprint walk has not been adopted yet.
inline const QString pendingContentBundleFingerprint =
    QChar(0) + QStringLiteral("orvel:content-bundle-fingerprint-pending");

/// Blocks while it walks the tree. Links, and what they lead to, are left out.
[[nodiscard]] QString contentBundleFingerprint(const QString& folder);

/// What a reader's scan is given: the "content_bundles" folder, the reader's own selector (a
/// language or a content type) and the fingerprint to hand back.
struct ContentBundleScanMessage {
    QString contentRoot;
    QString selector;
    QString fingerprint;
};

/// A scan reads only its message and the disk, and answers with plain values.
using ContentBundleScan = Json (*)(const ContentBundleScanMessage& message);

/// Runs the scan on a worker of its own. Its object answer also carries "fingerprint", the one it
/// was given, and "decodeIsolateIdentity", the worker's. A failure of the scan is rethrown.
[[nodiscard]] QCoro::Task<Json> runContentBundleScan(ContentBundleScan scan,
                                                     ContentBundleScanMessage message);
/// Identifies the thread that runs the call.
[[nodiscard]] qint64 contentBundleDecodeIsolateIdentity();

/// Fingerprint walks on workers, shared by everyone who asks for the same tree at the same disk
/// generation. One per install; it lives on the interface thread.
class ContentBundleFingerprints : public QObject {
public:
    explicit ContentBundleFingerprints(ResourceStorageState& state) : _state(state) {}

    /// A walk that started before a bundle commit is never handed to a request made after it,
    /// since the key holds the generation.
    [[nodiscard]] QCoro::Task<QString> coalesced(QString root, qint64 diskGeneration);
    /// Each distinct non-empty root, as given, with its fingerprint, walked one after another at
    /// the generation of the call's start. A failed walk fails the call.
    [[nodiscard]] QCoro::Task<OrderedMap<QString, QString>>
    fingerprints(QList<std::optional<QString>> roots);

    /// Walks a load's content root and hands the fingerprint to `adopt`, unless another load or a
    /// bundle change came meanwhile or `owner` died. A failed walk is ignored. Returns at once.
    void scheduleDeferred(const QObject* owner, std::function<void(QString)> adopt,
                          std::function<qint64()> currentLoadToken, qint64 diskGenerationBeforeWalk,
                          qint64 loadToken, QString contentRoot);

    /// How many walks are under way.
    [[nodiscard]] qsizetype walksInFlight() const { return _inFlight.size(); }

private:
    struct Walk {
        quint64 id = 0;
        Promise<QString> result;
    };

    [[nodiscard]] QCoro::Task<> walk(QString key, QString root, Walk walk);
    [[nodiscard]] QCoro::Task<> adoptWhenWalked(const QObject* owner,
                                                std::function<void(QString)> adopt,
                                                std::function<qint64()> currentLoadToken,
                                                qint64 diskGenerationBeforeWalk, qint64 loadToken,
                                                QString contentRoot);

    ResourceStorageState& _state;
    QHash<QString, Walk> _inFlight;
    quint64 _lastWalkId = 0;
};

/// The resource root of a load, and the root generation that was read before it.
struct ResourceRootForLoad {
    QString directory;
    qint64 generation = 0;
};

/// Throws `FolderException` when the internal root cannot be made.
[[nodiscard]] ResourceRootForLoad readResourceRootForLoad(const ResourceStorageState& state,
                                                          const PreferenceStore& preferences,
                                                          const AppFolders& folders);

/// What a reader remembers of its last load, to decide whether to load again.
struct ContentBundleLoadState {
    bool hasLoaded = false;
    std::optional<QString> loadedContentRoot;
    /// A real fingerprint, the pending marker, empty for a missing root, or none after a failure.
    std::optional<QString> storedFingerprint;
    bool loadedRootPresent = false;
    qint64 loadedResourceRootGeneration = 0;
    qint64 loadedContentBundlesDiskGeneration = 0;
};

[[nodiscard]] bool contentBundleRootDirectoryExists(const std::optional<QString>& path);
[[nodiscard]] bool contentBundleRootPresenceChanged(bool loadedRootPresent,
                                                    const std::optional<QString>& path);

/// Whether a reader must load again, given a freshly walked fingerprint or none.
[[nodiscard]] bool contentBundleNeedsReload(const std::optional<QString>& freshFingerprint,
                                            const ContentBundleLoadState& load,
                                            const ResourceStorageState& state);
/// A fresh walk that proves the reader's indices current moves its disk generation forward to
/// the one sampled before the walk. Returns whether it did.
bool contentBundleCatchUpArrivalDiskGeneration(qint64 diskGenerationSampledBeforeWalk,
                                               ContentBundleLoadState& load,
                                               const ResourceStorageState& state,
                                               const std::optional<QString>& walkedFingerprint);

} // namespace orvel
