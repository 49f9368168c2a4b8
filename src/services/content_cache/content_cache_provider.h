#pragma once

#include "platform/audio/audio_source.h"
#include "services/content/content_cache_service.h"
#include "utils/promise.h"

#include <QHash>
#include <QObject>
#include <QScopeGuard>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace orvel {

class BibleService;
class FiaContentService;
struct Pericope;
enum class FiaMediaKind;

/// Received bytes and total bytes of a measured operation; the total is 0 or less when unknown.
using ByteProgress = std::function<void(qint64, qint64)>;

/// A second measured operation was asked for under an id that is busy.
class DownloadTaskBusyError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// One tracked download, as its watchers see it.
struct DownloadTask {
    /// Addresses of a batch, or expected bytes of a measured operation; 0 when not given.
    qint64 total = 0;
    /// Addresses done (the ones already cached included), or bytes received.
    qint64 received = 0;
    bool cancelled = false;
    bool byteTracked = false;

    /// 0 while the total is unknown, else the share done, within 0 to 1.
    [[nodiscard]] double progress() const;

    bool operator==(const DownloadTask&) const = default;
};

/// The content media cache as the views use it: named downloads that several screens can watch,
/// join and cancel (the first-run download, a guide step's audio, a book's audio); the choice
/// between a local copy and a stream when playing; and the lists of remote media that installed
/// content names. It says `changed` on every change of the cache and every step of a task.
class ContentCacheProvider : public QObject {
    Q_OBJECT

public:
    explicit ContentCacheProvider(ContentCacheService& cache);
    ~ContentCacheProvider() override;

    /// Waits for the cache once, whether or not it could load, and then follows its changes.
    [[nodiscard]] QCoro::Task<> initialize();
    [[nodiscard]] bool isInitialized() const { return _initialized; }
    /// After this nothing more is said.
    void dispose();
    [[nodiscard]] bool isDisposed() const { return _disposed; }

    [[nodiscard]] ContentCacheService& service() const { return _cache; }
    [[nodiscard]] bool isCached(const QString& url) const { return _cache.isCached(url); }
    [[nodiscard]] bool allCached(const QStringList& urls) const { return _cache.allCached(urls); }
    /// Unpinned, without progress or cancel.
    [[nodiscard]] QCoro::Task<std::optional<QString>> downloadUrl(QString url);
    void markUsed(const QString& url) { _cache.markUsed(url); }
    [[nodiscard]] QCoro::Task<CacheRemoval> removeUrls(QStringList urls);
    [[nodiscard]] QCoro::Task<CacheRemoval> reclaimUnreferenced(QSet<QString> keep,
                                                                bool allowEmpty = false);
    [[nodiscard]] QCoro::Task<int> clearAll();
    [[nodiscard]] qint64 totalCachedBytes() const { return _cache.totalCachedBytes(); }
    [[nodiscard]] int cachedFileCount() const { return _cache.cachedFileCount(); }
    [[nodiscard]] qint64 cachedBytesFor(const QStringList& urls) const {
        return _cache.cachedBytesFor(urls);
    }

    /// Downloads the addresses into the cache, pinned, as the task `taskId`. A second call with
    /// the same id joins the batch under way, or waits for a measured operation of that id first.
    /// A failure counts every address as failed.
    [[nodiscard]] QCoro::Task<BatchDownloadResult> downloadWithProgress(QString taskId,
                                                                        QStringList urls);
    /// Runs `operation` as the measured task `taskId`, handing it the progress to report, and
    /// gives its result or passes its failure on. Throws `DownloadTaskBusyError` when the id is
    /// busy.
    template <typename T>
    [[nodiscard]] QCoro::Task<T> runTracked(QString taskId,
                                            std::function<QCoro::Task<T>(ByteProgress)> operation,
                                            qint64 expectedBytes);
    [[nodiscard]] bool isDownloading(const QString& taskId) const {
        return _tasks.contains(taskId);
    }
    [[nodiscard]] std::optional<double> downloadProgress(const QString& taskId) const;
    [[nodiscard]] std::optional<DownloadTask> task(const QString& taskId) const;
    /// A batch stops after the group of downloads under way; a measured operation is not stopped.
    void cancelDownload(const QString& taskId);

    /// A file path plays as itself, an address with a local copy plays the copy, and anything
    /// else is streamed as it is.
    [[nodiscard]] AudioSource audioSource(const QString& urlOrPath) const;
    /// Starts caching an uncached remote address, unpinned, without waiting for it.
    void cacheAudioInBackground(const QString& url);

    /// The guides' audio of the passage with their key terms' audio, then the passage's audio in
    /// the first translation that serves it.
    [[nodiscard]] static QStringList collectPericopeUrls(const BibleService& bible,
                                                         const FiaContentService& guides,
                                                         const Pericope& passage);
    /// An empty language lets the guides choose their preferred book.
    [[nodiscard]] static QStringList collectFiaGuideBookUrls(qint64 bookNumber,
                                                             const FiaContentService& guides,
                                                             const QString& language,
                                                             bool includeKeyTerms = true);
    [[nodiscard]] static QStringList collectKeyTermsUrls(const FiaContentService& guides,
                                                         const QString& language);
    [[nodiscard]] static QStringList collectFiaMediaUrls(const FiaContentService& guides,
                                                         FiaMediaKind kind,
                                                         const QString& language);
    [[nodiscard]] static QStringList collectTranslationBookUrls(const BibleService& bible,
                                                                int bookNumber,
                                                                const QString& language,
                                                                const QString& translationId);

signals:
    void changed();

private:
    struct Tracked {
        DownloadTask task;
        std::optional<Promise<BatchDownloadResult>> result;
        Promise<> done;
    };

    void notify();
    void beginTracked(const QString& taskId, qint64 expectedBytes);
    void endTracked(const QString& taskId);
    [[nodiscard]] ByteProgress trackedProgress(const QString& taskId);
    [[nodiscard]] QCoro::Task<BatchDownloadResult> runBatch(QString taskId, QStringList urls,
                                                            std::shared_ptr<Tracked> tracked);

    ContentCacheService& _cache;
    QHash<QString, std::shared_ptr<Tracked>> _tasks;
    std::optional<Promise<>> _initializing;
    QMetaObject::Connection _subscription;
    bool _initialized = false;
    bool _disposed = false;
};

template <typename T>
QCoro::Task<T> ContentCacheProvider::runTracked(
    QString taskId, std::function<QCoro::Task<T>(ByteProgress)> operation, qint64 expectedBytes) {
    beginTracked(taskId, expectedBytes);
    const auto end = qScopeGuard([this, taskId] { endTracked(taskId); });
    co_return co_await operation(trackedProgress(taskId));
}

} // namespace orvel
