/*
 * Downloads the audio of single steps through the content cache, each under a key. A running entry
 * spans the wait for the cache and blocks a second download of the same key, while a cancelled
 * mark, set by cancel during that wait, keeps the ended download from being reported as failed.
 */
#include "services/reference_playback/step_audio_downloads.h"

#include "services/content_cache/content_cache_provider.h"
#include "services/reference_playback/reference_audio_sources.h"
#include "services/system/connectivity_provider.h"
#include "utils/async.h"
#include "utils/remote_url.h"

namespace orvel {

StepAudioDownloads::StepAudioDownloads(ContentCacheProvider& cache, ReferenceAudioSources& sources,
                                       const ConnectivityProvider& connectivity, QObject* parent)
    : QObject(parent), _cache(cache), _sources(sources), _connectivity(connectivity) {
    connect(&_cache, &ContentCacheProvider::changed, this, [this] {
        // The cache's signal is taken without a key, so every running step is announced. keys()
        // gives a separate list, which stays valid if a listener starts or cancels a download
        // meanwhile.
        for (const QString& key : _running.keys()) {
            emit downloadChanged(key);
        }
    });
}

bool StepAudioDownloads::canDownload(const QString& key, const QString& audioUrl) const {
    const auto remote = normalizedRemoteHttpUrl(audioUrl);
    return remote && !_sources.isCached(*remote) && _connectivity.isOnline() && !isDownloading(key);
}

bool StepAudioDownloads::isDownloading(const QString& key) const {
    return _running.contains(key) || _cache.isDownloading(key);
}

std::optional<double> StepAudioDownloads::progress(const QString& key) const {
    // A step is one file, counted only once it is in: until then the share is not known, and
    // the ring spins rather than stand empty.
    const std::optional<double> share = _cache.downloadProgress(key);
    // An absent share compares as not greater than 0.0, so both it and 0.0 give no value.
    return share > 0.0 ? share : std::nullopt;
}

// Taken by value, because the key is still needed after the coroutine has been suspended.
QCoro::Task<> StepAudioDownloads::download(QString key, QString audioUrl) {
    const auto remote = normalizedRemoteHttpUrl(audioUrl);
    if (!remote || _running.contains(key)) {
        co_return;
    }
    // A mark left from an earlier cancel would silence a failure of this run.
    _cancelled.remove(key);
    _running.insert(key, *remote);
    emit downloadChanged(key);
    const BatchDownloadResult result =
        co_await guarded(this, _cache.downloadWithProgress(key, {*remote}));
    // Removed before the signals, so listeners that ask again no longer find the step among the
    // running ones.
    _running.remove(key);
    const bool cancelled = _cancelled.contains(key);
    _cancelled.remove(key);
    emit downloadChanged(key);
    emit downloadEnded();
    if (!cancelled && result.failed > 0) {
        emit downloadFailed(result.failed, result.total);
    }
}

void StepAudioDownloads::cancel(const QString& key) {
    // The cache may be downloading a key that has no entry here; then no single transfer is
    // cancelled below, and the mark stays until the next download of that key.
    if (isDownloading(key)) {
        _cancelled.insert(key);
        // A batch stops only between its files; the one file of a step must stop now.
        _cache.cancelDownload(key);
        if (const QString url = _running.value(key); !url.isEmpty()) {
            _cache.service().cancelTransfer(url);
        }
    }
}

} // namespace orvel
