/*
 * Gathers the audio addresses of the passages that the guides and the Bible know, groups them by
 * book and downloads the chosen books as one batch. prepare comes first: it fills the book lists
 * and raises the flag without which startDownload does nothing. In between, setSelected and
 * toggleAll change the selection, which stays within the offered books and is locked while work
 * runs. Outcomes are spoken through say, which keeps the last one for replayPrompt. Progress is
 * read from the cache under the task id, and the cache's change signal is passed on.
 */
#include "services/welcome/starter_download.h"

#include "l10n/localization.h"
#include "models/passages/pericope.h"
#include "platform/desktop/network_monitor.h"
#include "scripture/book_names.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "utils/async.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logStarter, "orvel.welcome.download")

constexpr qint64 megabytesPerFile = 2;
constexpr int largestEstimateMb = 99999;

// Doubt counts as offline: without a monitor, after a failed query, or when no kind other than
// none is reported, the answer is false.
bool isOnline(NetworkMonitor* network) {
    if (!network) {
        return false;
    }
    try {
        const QList<ConnectionKind> kinds = network->currentKinds();
        return std::ranges::any_of(
            kinds, [](ConnectionKind kind) { return kind != ConnectionKind::none; });
    } catch (const std::exception& error) {
        qCWarning(logStarter) << "The connection could not be checked:" << error.what();
        return false;
    }
}

} // namespace

int estimateStarterSizeMb(qint64 fileCount) {
    // The product is formed and clamped in 64 bits, so the narrowing to int cannot overflow: 0
    // files give 1, 10 give 20, and 60000 would give 120000 but are held at 99999.
    return int(std::clamp<qint64>(fileCount * megabytesPerFile, 1, largestEstimateMb));
}

StarterDownload::StarterDownload(StarterDownloadServices services, const Localization& localization,
                                 std::function<void(const QString&)> speak)
    : _services(services), _localization(localization), _speak(std::move(speak)) {
    if (_services.cache) {
        connect(_services.cache, &ContentCacheProvider::changed, this, &StarterDownload::changed);
    }
}

QCoro::Task<bool> StarterDownload::prepare(QString uiLanguage) {
    _isPreparing = true;
    emit changed();
    const bool online = isOnline(_services.network);
    if (online && _services.cache && _services.bible && _services.guides) {
        try {
            // Both loads are started before either is awaited, so the second need not wait for the
            // first to end.
            auto bible = _services.bible->initialize();
            auto guides =
                _services.guides->initialize(FiaContentService::fiaLanguageFor(uiLanguage));
            co_await guarded(this, std::move(bible));
            co_await guarded(this, std::move(guides));
            // Set only here, where cache, bible and guides are known to exist; startDownload
            // relies on it when it uses the cache without a check of its own.
            _contentReady = true;
            collectPerBookUrls();
        } catch (const std::exception& error) {
            qCWarning(logStarter) << "The content for the starter download did not load:"
                                  << error.what();
            // The failure may come halfway through the collecting, so half-filled lists are
            // dropped too, and the empty check below then answers false.
            _contentReady = false;
            _bookUrls.clear();
            _bookOrder.clear();
            _selectedBooks.clear();
        }
    }
    if (_bookUrls.isEmpty()) {
        co_return false;
    }
    _isPreparing = false;
    emit changed();
    say(entryPrompt());
    co_return true;
}

// Rebuilds the book lists in three passes: passages without duplicate ranges, passages by book,
// then addresses by book. Both content services must be present and loaded, which prepare sees to.
void StarterDownload::collectPerBookUrls() {
    QSet<QString> taken;
    QList<Pericope> passages;
    // A guide's passage wins over a Bible section of the same range.
    for (const QList<Pericope>* list :
         {&_services.guides->allPericopes(), &_services.bible->bsbPericopes()}) {
        for (const Pericope& passage : *list) {
            if (!taken.contains(passage.indexReference)) {
                taken.insert(passage.indexReference);
                passages.append(passage);
            }
        }
    }
    // A QHash keeps no order, so the order in which books first appear is kept beside it: passages
    // from Mark, Luke and Mark again give Mark, Luke.
    QStringList order;
    QHash<QString, QList<Pericope>> byBook;
    for (const Pericope& passage : passages) {
        if (!byBook.contains(passage.book)) {
            order.append(passage.book);
        }
        byBook[passage.book].append(passage);
    }
    _bookUrls.clear();
    _bookOrder.clear();
    _selectedBooks.clear();
    for (const QString& book : order) {
        QStringList urls;
        // Renewed for each book, so a file that two books share stays in both lists, and either
        // book is complete when chosen alone.
        QSet<QString> seen;
        for (const Pericope& passage : byBook.value(book)) {
            for (const QString& url : ContentCacheProvider::collectPericopeUrls(
                     *_services.bible, *_services.guides, passage)) {
                if (!seen.contains(url)) {
                    seen.insert(url);
                    urls.append(url);
                }
            }
        }
        // A book without remote audio is left out altogether, so an offered book has at least one
        // file. Those offered start out selected.
        if (!urls.isEmpty()) {
            _bookUrls.insert(book, urls);
            _bookOrder.append(book);
            _selectedBooks.append(book);
        }
    }
}

QStringList StarterDownload::books() const {
    QStringList sorted = _bookOrder;
    // The sort is stable, so books with the same index keep their order of first appearance. It
    // works on a copy, and _bookOrder stays as collected.
    std::ranges::stable_sort(sorted, {},
                             [](const QString& book) { return canonicalBookIndex(book); });
    return sorted;
}

bool StarterDownload::allSelected() const {
    return std::ranges::all_of(_bookOrder,
                               [this](const QString& book) { return isSelected(book); });
}

QStringList StarterDownload::selectedUrls() const {
    QStringList urls;
    for (const QString& book : _selectedBooks) {
        urls.append(_bookUrls.value(book));
    }
    return urls;
}

std::optional<double> StarterDownload::progress() const {
    return _services.cache ? _services.cache->downloadProgress(taskId.toString()) : std::nullopt;
}

void StarterDownload::setSelected(const QString& book, bool selected) {
    // An unknown book must not enter the selection, as it has no addresses, and a running batch
    // has already taken its list.
    if (!_bookUrls.contains(book) || isBusy()) {
        return;
    }
    if (selected && !_selectedBooks.contains(book)) {
        _selectedBooks.append(book);
    } else if (!selected) {
        _selectedBooks.removeAll(book);
    }
    emit changed();
}

void StarterDownload::toggleAll() {
    if (isBusy()) {
        return;
    }
    if (allSelected()) {
        _selectedBooks.clear();
    } else {
        // Only the missing books are appended, in canonical order: with Luke selected out of
        // Matthew, Mark and Luke, the selection becomes Luke, Matthew, Mark.
        for (const QString& book : books()) {
            if (!_selectedBooks.contains(book)) {
                _selectedBooks.append(book);
            }
        }
    }
    emit changed();
}

QString StarterDownload::entryPrompt() const {
    return _localization.l10n().welcomeDownloadOnlineTts(
        _bookUrls.size(), QString::number(estimateStarterSizeMb(selectedUrls().size())));
}

void StarterDownload::say(const QString& text) {
    _lastSpoken = text;
    _speak(text);
}

// Runs the batch at most once to its end: _downloadFinished is never set back, so a later call
// returns at once, also after a failure or a cancel.
QCoro::Task<> StarterDownload::startDownload() {
    if (!_contentReady || isBusy() || _downloadFinished) {
        co_return;
    }
    const QStringList urls = selectedUrls();
    if (urls.isEmpty()) {
        co_return;
    }
    _isDownloading = true;
    _cancelled = false;
    emit changed();
    say(_localization.l10n().welcomeDownloadingTts(
        urls.size(), QString::number(estimateStarterSizeMb(urls.size()))));
    bool failed = false;
    try {
        const BatchDownloadResult result =
            co_await guarded(this, _services.cache->downloadWithProgress(taskId.toString(), urls));
        _downloadedCount = result.downloaded;
        _failedCount = result.failed;
    } catch (const std::exception& error) {
        qCWarning(logStarter) << "The starter download failed:" << error.what();
        // An exception leaves no result to count, so the whole batch is taken as failed: 12
        // addresses give 0 downloaded and 12 failed.
        _downloadedCount = 0;
        _failedCount = int(urls.size());
        failed = true;
    }
    _isDownloading = false;
    _downloadFinished = true;
    emit changed();
    // After a cancel, its own prompt is what the user hears, and hears again.
    if (_cancelled) {
        co_return;
    }
    // Asked before the count, because an exception also leaves _failedCount above zero and would
    // otherwise be spoken as a partial success.
    if (failed) {
        say(_localization.l10n().welcomeDownloadFailedTts());
    } else if (_failedCount > 0) {
        say(_localization.l10n().welcomeDownloadPartialTts(_downloadedCount, _failedCount));
    } else {
        say(_localization.l10n().welcomeDownloadCompleteTts());
    }
}

void StarterDownload::cancelDownload() {
    if (!_isDownloading || _cancelled || !_services.cache) {
        return;
    }
    // Set before the cache is told, so that startDownload finds it however soon the batch ends,
    // and leaves the cancel prompt as the last one spoken. _isDownloading stays true until the
    // batch itself returns.
    _cancelled = true;
    _services.cache->cancelDownload(taskId.toString());
    say(_localization.l10n().welcomeDownloadCancelledTts());
    emit changed();
}

void StarterDownload::replayPrompt() {
    if (isBusy()) {
        return;
    }
    // Before a download has ended, the prompt is built afresh, so its size follows the present
    // selection.
    _speak(_downloadFinished ? _lastSpoken : entryPrompt());
}

} // namespace orvel
