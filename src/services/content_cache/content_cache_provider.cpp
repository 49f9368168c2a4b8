/*
 * Tracks media downloads by task id and works out which remote files belong to a passage, book or
 * language. A batch and a byte-counted download share one task map, so an id holds one task at a
 * time, and the entry is dropped when the work ends. Batches run through the cache service, while
 * byte-counted work is done by the caller, who opens the task, feeds its progress callback and
 * closes it. Changes of state reach listeners through one signal, which falls silent after
 * disposal. The collectors read the guide and Bible services and return URL lists without
 * downloading anything.
 */
#include "services/content_cache/content_cache_provider.h"

#include "models/guides/fia_records.h"
#include "models/passages/pericope.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "utils/async.h"
#include "utils/remote_url.h"

#include <QDir>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logCacheTasks, "orvel.content_cache.tasks")

/// Appends what is not in the list yet, keeping the order found.
class UrlList {
public:
    // Drops empty texts and exact repeats. Two spellings of one address count as different here
    // unless the caller normalizes them first.
    void add(const QString& url) {
        if (!url.isEmpty() && !_seen.contains(url)) {
            _seen.insert(url);
            _urls.append(url);
        }
    }
    void add(const QStringList& urls) {
        for (const QString& url : urls) {
            add(url);
        }
    }
    // Filtering waits until here, so the list may hold local paths or other texts while it is
    // being filled.
    [[nodiscard]] QStringList remote() const { return onlyRemoteHttpUrls(_urls); }

private:
    QStringList _urls;
    // Mirrors the list for quick lookup. Both must grow together, or a URL would be repeated or
    // lost.
    QSet<QString> _seen;
};

// Key terms are looked up in the pericope's own language, and a name without an entry there is
// skipped.
void addPericopeAudio(UrlList& urls, const FiaContentService& guides, const FiaPericope& pericope,
                      bool includeKeyTerms) {
    urls.add(pericope.audioMp3);
    if (!includeKeyTerms) {
        return;
    }
    for (const QString& name : pericope.keyTerms) {
        if (const auto term = guides.lookupKeyTerm(name, pericope.language)) {
            urls.add(term->audioMp3);
        }
    }
}

} // namespace

// A total below 1 means the size is not known and gives 0, which also avoids dividing by zero. The
// clamp covers a transfer that outgrows its expected size: 3 of 4 gives 0.75, 5 of 4 gives 1.
double DownloadTask::progress() const {
    if (total < 1) {
        return 0;
    }
    return std::clamp(double(received) / double(total), 0.0, 1.0);
}

ContentCacheProvider::ContentCacheProvider(ContentCacheService& cache) : _cache(cache) {}

ContentCacheProvider::~ContentCacheProvider() = default;

QCoro::Task<> ContentCacheProvider::initialize() {
    if (_initialized) {
        co_return;
    }
    // A call that arrives during the first load waits for that same load instead of starting a
    // second one.
    if (_initializing) {
        co_await _initializing->task();
        co_return;
    }
    // The member and this local share one state: waiters await the member's copy, and resolving
    // the local wakes them even though the member has been reset by then.
    const Promise<> initializing;
    _initializing = initializing;
    try {
        co_await guarded(this, _cache.initialize());
    } catch (const std::exception& error) {
        // The cache then answers from an empty manifest until a later load succeeds.
        qCWarning(logCacheTasks) << "The media cache did not load:" << error.what();
    }
    // Disposal may have happened during the load. Subscribing then would leave a connection that
    // nothing disconnects.
    if (!_disposed) {
        _subscription =
            connect(&_cache, &ContentCacheService::changed, this, &ContentCacheProvider::notify);
    }
    // Set after a failed load too, so later calls return at once. It comes before the promise is
    // resolved, so that a resumed waiter already finds the provider initialized.
    _initialized = true;
    _initializing.reset();
    initializing.resolve();
    notify();
}

// Silences the provider but leaves running tasks alone: they go on, and their later notifications
// do nothing.
void ContentCacheProvider::dispose() {
    _disposed = true;
    disconnect(_subscription);
    disconnect(this, &ContentCacheProvider::changed, nullptr, nullptr);
}

void ContentCacheProvider::notify() {
    if (!_disposed) {
        emit changed();
    }
}

// Creates no task entry, so this download has no progress to query and cannot be cancelled by id.
QCoro::Task<std::optional<QString>> ContentCacheProvider::downloadUrl(QString url) {
    co_return co_await _cache.downloadUrl(std::move(url));
}

QCoro::Task<CacheRemoval> ContentCacheProvider::removeUrls(QStringList urls) {
    co_return co_await _cache.removeUrls(std::move(urls));
}

QCoro::Task<CacheRemoval> ContentCacheProvider::reclaimUnreferenced(QSet<QString> keep,
                                                                    bool allowEmpty) {
    co_return co_await _cache.reclaimUnreferenced(std::move(keep), allowEmpty);
}

QCoro::Task<int> ContentCacheProvider::clearAll() {
    co_return co_await _cache.clearAll();
}

// A second call with the id of a running batch joins it and gets its result; the URLs of the
// second call are not used. A byte-counted task has no batch result to share, so the call waits
// for its end and then looks again, because another task may have taken the id in the meantime.
QCoro::Task<BatchDownloadResult> ContentCacheProvider::downloadWithProgress(QString taskId,
                                                                            QStringList urls) {
    while (const auto existing = _tasks.value(taskId)) {
        if (existing->result) {
            co_return co_await existing->result->task();
        }
        co_await existing->done.task();
    }
    // The task is known before the cache has started, so that a cancel pressed meanwhile is kept
    // and the batch then downloads nothing.
    auto tracked = std::make_shared<Tracked>();
    // A batch counts files, not bytes: with 8 URLs and 2 done, progress is 0.25.
    tracked->task.total = urls.size();
    tracked->result = Promise<BatchDownloadResult>();
    _tasks.insert(taskId, tracked);
    notify();
    if (!_initialized) {
        co_await initialize();
    }
    co_return co_await runBatch(std::move(taskId), std::move(urls), std::move(tracked));
}

QCoro::Task<BatchDownloadResult> ContentCacheProvider::runBatch(QString taskId, QStringList urls,
                                                                std::shared_ptr<Tracked> tracked) {
    BatchDownloadResult outcome;
    const QPointer<ContentCacheProvider> self(this);
    try {
        // Both callbacks hold the task itself, so the cancel flag and the count stay valid even if
        // the map entry goes. The provider is held weakly, since a report may come after its
        // destruction.
        outcome = co_await guarded(this, _cache.downloadUrls(
                                             urls, [tracked] { return tracked->task.cancelled; },
                                             [self, tracked](int done, int) {
                                                 tracked->task.received = done;
                                                 if (self) {
                                                     self->notify();
                                                 }
                                             }));
    } catch (const Cancelled&) {
        // A cancelled coroutine must unwind, not be reported as a batch whose files failed.
        throw;
    } catch (const std::exception& error) {
        qCWarning(logCacheTasks) << "A batch of media failed:" << error.what();
        // The whole batch counts as failed, whatever progress was reported before: 5 URLs give a
        // total of 5 and 5 failed.
        outcome = {.total = int(urls.size()), .failed = int(urls.size())};
    }
    tracked->result->resolve(outcome);
    tracked->done.resolve();
    // The id may have been released and taken again during the download, and a newer task must not
    // be removed by an older batch.
    if (_tasks.value(taskId) == tracked) {
        _tasks.remove(taskId);
    }
    notify();
    co_return outcome;
}

// Throws before changing anything when the id is taken, by a batch or otherwise. Each successful
// call needs a matching endTracked, on failure too, or the id stays busy and a batch waiting for
// it never starts. A negative size is stored as 0, meaning unknown.
void ContentCacheProvider::beginTracked(const QString& taskId, qint64 expectedBytes) {
    if (_tasks.contains(taskId)) {
        throw DownloadTaskBusyError("download task " + taskId.toStdString() + " is already active");
    }
    auto tracked = std::make_shared<Tracked>();
    tracked->task.byteTracked = true;
    tracked->task.total = std::max<qint64>(expectedBytes, 0);
    _tasks.insert(taskId, tracked);
    notify();
}

void ContentCacheProvider::endTracked(const QString& taskId) {
    // The entry leaves the map before waiters are woken, so that they find the id free. An unknown
    // id has nothing to resolve.
    if (const auto tracked = _tasks.take(taskId)) {
        tracked->done.resolve();
    }
    notify();
}

// Call it after beginTracked, since the callback is bound to the task that holds the id now. With
// no such task it does nothing, and a late report cannot touch a newer task under the same id.
ByteProgress ContentCacheProvider::trackedProgress(const QString& taskId) {
    const std::weak_ptr<Tracked> weak = _tasks.value(taskId);
    return [self = QPointer(this), weak](qint64 received, qint64 total) {
        const auto tracked = weak.lock();
        if (!self || !tracked) {
            return;
        }
        tracked->task.received = received;
        // An unknown total keeps the size given at the start: after beginTracked with 1000, a
        // report of (250, -1) gives 0.25. A report of (1, 1) gives 1.
        if (total > 0) {
            tracked->task.total = total;
        }
        self->notify();
    };
}

// No value means that no task is active, which includes finished ones; 0 means active without
// progress or of unknown size.
std::optional<double> ContentCacheProvider::downloadProgress(const QString& taskId) const {
    if (const auto tracked = _tasks.value(taskId)) {
        return tracked->task.progress();
    }
    return std::nullopt;
}

// Returns a snapshot, so ask again after each change signal.
std::optional<DownloadTask> ContentCacheProvider::task(const QString& taskId) const {
    if (const auto tracked = _tasks.value(taskId)) {
        return tracked->task;
    }
    return std::nullopt;
}

// Merely raises a flag and leaves the entry in place. A batch hands the flag to the cache service,
// while the owner of a byte-counted task has to read it through task().
void ContentCacheProvider::cancelDownload(const QString& taskId) {
    if (const auto tracked = _tasks.value(taskId)) {
        tracked->task.cancelled = true;
        notify();
    }
}

// Prefers a file on the disk: an absolute path is used as it stands, then a cached copy, and
// otherwise the address is played directly.
AudioSource ContentCacheProvider::audioSource(const QString& urlOrPath) const {
    if (QDir::isAbsolutePath(urlOrPath) && !isRemoteHttpUrl(urlOrPath)) {
        return AudioSource::file(urlOrPath);
    }
    if (const auto local = _cache.localPath(urlOrPath)) {
        return AudioSource::file(*local);
    }
    return AudioSource::url(urlOrPath);
}

// Does nothing before the cache has loaded, and does not trigger the load. The caller learns
// nothing of the outcome.
void ContentCacheProvider::cacheAudioInBackground(const QString& url) {
    if (!_cache.isInitialized()) {
        return;
    }
    const auto remote = normalizedRemoteHttpUrl(url);
    if (!remote || _cache.isCached(*remote)) {
        return;
    }
    launch(_cache.downloadUrl(*remote));
}

QStringList ContentCacheProvider::collectPericopeUrls(const BibleService& bible,
                                                      const FiaContentService& guides,
                                                      const Pericope& passage) {
    QList<FiaPericope> pericopes = guides.findOverlappingPericopes(passage.indexReference);
    if (const auto matched = guides.findForPericope(passage)) {
        // The best match may already be among the overlapping pericopes, so it is compared by
        // index reference before being appended.
        const bool known = std::ranges::any_of(pericopes, [&matched](const FiaPericope& pericope) {
            return pericope.indexReference == matched->indexReference;
        });
        if (!known) {
            pericopes.append(*matched);
        }
    }
    UrlList urls;
    for (const FiaPericope& pericope : pericopes) {
        addPericopeAudio(urls, guides, pericope, true);
    }
    if (const auto scripture = bible.findPassage(passage.indexReference)) {
        for (const ScriptureAudioSegment& segment : scripture->audioSegments) {
            urls.add(segment.audioUrl);
        }
    }
    return urls.remote();
}

QStringList ContentCacheProvider::collectFiaGuideBookUrls(qint64 bookNumber,
                                                          const FiaContentService& guides,
                                                          const QString& language,
                                                          bool includeKeyTerms) {
    // An empty language is passed on as no choice, not as a language with an empty name.
    const std::optional<QString> chosen =
        language.isEmpty() ? std::nullopt : std::optional<QString>(language);
    UrlList urls;
    for (const FiaPericope& pericope : guides.getPericopesForBook(bookNumber, chosen)) {
        addPericopeAudio(urls, guides, pericope, includeKeyTerms);
    }
    return urls.remote();
}

QStringList ContentCacheProvider::collectKeyTermsUrls(const FiaContentService& guides,
                                                      const QString& language) {
    UrlList urls;
    for (const FiaKeyTerm& term : guides.keyTermsForLanguage(language)) {
        // Normalizing before adding lets different spellings of one address collapse into a single
        // entry.
        if (const auto remote = normalizedRemoteHttpUrl(term.audioMp3)) {
            urls.add(*remote);
        }
    }
    return urls.remote();
}

QStringList ContentCacheProvider::collectFiaMediaUrls(const FiaContentService& guides,
                                                      FiaMediaKind kind, const QString& language) {
    if (language.isEmpty()) {
        return {};
    }
    UrlList urls;
    for (const FiaBookContent& book : guides.books()) {
        if (book.language != language) {
            continue;
        }
        for (const FiaPericope& pericope : book.pericopes) {
            // A pericope without a language of its own counts as being in its book's language.
            if (!pericope.language.isEmpty() && pericope.language != language) {
                continue;
            }
            if (kind == FiaMediaKind::images) {
                for (const FiaMediaItem& item : pericope.maps) {
                    urls.add(item.imageUrl);
                }
                for (const FiaMediaItem& item : pericope.images) {
                    urls.add(item.imageUrl);
                }
            } else {
                // Reached for every kind other than images. Thumbnails go along with their videos.
                for (const FiaVideoItem& item : pericope.videos) {
                    urls.add(item.videoUrl);
                    urls.add(item.thumbnailUrl);
                }
            }
        }
    }
    return urls.remote();
}

QStringList ContentCacheProvider::collectTranslationBookUrls(const BibleService& bible,
                                                             int bookNumber,
                                                             const QString& language,
                                                             const QString& translationId) {
    // The id is matched trimmed and in lower case, so " ABC " finds "abc".
    const QString id = translationId.trimmed().toLower();
    if (!bible.presentableTranslations().contains(id)) {
        return {};
    }
    if (!language.isEmpty()) {
        const auto info = bible.translationInfo(id);
        // Only a known, different language rules the translation out; one without language details
        // is still collected.
        if (info && !info->language.isEmpty() && info->language != language) {
            return {};
        }
    }
    UrlList urls;
    for (const int chapter : bible.chaptersInBook(id, bookNumber)) {
        if (const auto passage = bible.getChapter(id, bookNumber, chapter)) {
            for (const ScriptureAudioSegment& segment : passage->audioSegments) {
                urls.add(segment.audioUrl);
            }
        }
    }
    return urls.remote();
}

} // namespace orvel
