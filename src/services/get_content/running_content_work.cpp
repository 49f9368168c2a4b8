/*
 * Registers running work by id in sets and a progress map, and signals as ids come and go.
 * Beginning an id already present is refused, and ending one signals only when it was there, so a
 * second end does nothing. File names in the downloads folder are guarded separately: a claim
 * holds one name, claims and clearing exclude each other, and waiting claims suspend on a shared
 * promise that is replaced at each wake.
 */
#include "services/get_content/running_content_work.h"

namespace orvel {

// Paused sections, file claims and clearing do not count, so a section left paused after its run
// still reads as idle.
bool RunningContentWork::isIdle() const {
    return _downloads.isEmpty() && _sections.isEmpty() && _audio.isEmpty() &&
           _sectionAudio.isEmpty() && !_importing && !_exporting;
}

bool RunningContentWork::beginDownload(const QString& entryId) {
    if (_downloads.contains(entryId)) {
        return false;
    }
    _downloads.insert(entryId, 0.0);
    emit entryChanged(entryId);
    emit changed();
    return true;
}

// An id that is not downloading is ignored, so a report arriving after `endDownload` cannot bring
// the entry back.
void RunningContentWork::setDownloadProgress(const QString& entryId, double fraction) {
    const auto found = _downloads.find(entryId);
    if (found == _downloads.end() || *found == fraction) {
        return;
    }
    *found = fraction;
    emit entryChanged(entryId);
}

void RunningContentWork::endDownload(const QString& entryId) {
    if (_downloads.remove(entryId) > 0) {
        emit entryChanged(entryId);
        emit changed();
    }
}

std::optional<double> RunningContentWork::downloadProgress(const QString& entryId) const {
    if (const auto found = _downloads.constFind(entryId); found != _downloads.cend()) {
        return *found;
    }
    return std::nullopt;
}

bool RunningContentWork::begin(QSet<QString>& running, const QString& id) {
    if (running.contains(id)) {
        return false;
    }
    running.insert(id);
    emit changed();
    return true;
}

void RunningContentWork::end(QSet<QString>& running, const QString& id) {
    if (running.remove(id)) {
        emit changed();
    }
}

bool RunningContentWork::beginSection(const QString& sectionId) {
    return begin(_sections, sectionId);
}

void RunningContentWork::endSection(const QString& sectionId) {
    end(_sections, sectionId);
}

// The section stays among the running ones until `endSection`, and the pause mark until
// `unpauseSection`; neither clears the other.
void RunningContentWork::pauseSection(const QString& sectionId) {
    std::ignore = begin(_pausedSections, sectionId);
}

void RunningContentWork::unpauseSection(const QString& sectionId) {
    end(_pausedSections, sectionId);
}

bool RunningContentWork::beginAudio(const QString& entryId) {
    if (_audio.contains(entryId)) {
        return false;
    }
    _audio.insert(entryId);
    emit entryChanged(entryId);
    emit changed();
    return true;
}

void RunningContentWork::endAudio(const QString& entryId) {
    if (_audio.remove(entryId)) {
        emit entryChanged(entryId);
        emit changed();
    }
}

bool RunningContentWork::beginSectionAudio(const QString& sectionAudioId) {
    return begin(_sectionAudio, sectionAudioId);
}

void RunningContentWork::endSectionAudio(const QString& sectionAudioId) {
    end(_sectionAudio, sectionAudioId);
}

void RunningContentWork::setImporting(bool importing) {
    if (std::exchange(_importing, importing) != importing) {
        emit changed();
    }
}

void RunningContentWork::setExporting(bool exporting) {
    if (std::exchange(_exporting, exporting) != exporting) {
        emit changed();
    }
}

DownloadFileClaim::DownloadFileClaim(RunningContentWork& work, QString fileName)
    : _work(&work), _fileName(std::move(fileName)) {}

// Empties the source's pointer, so a claim that was moved from releases nothing.
DownloadFileClaim::DownloadFileClaim(DownloadFileClaim&& other) noexcept
    : _work(std::exchange(other._work, nullptr)), _fileName(std::move(other._fileName)) {}

DownloadFileClaim::~DownloadFileClaim() {
    if (_work) {
        _work->releaseDownloadFile(_fileName);
    }
}

QCoro::Task<DownloadFileClaim> RunningContentWork::claimDownloadFile(QString fileName) {
    const QString key = fileName.toCaseFolded();
    // One release wakes the waiters for every name, so each checks again; the first to take a name
    // leaves its rivals waiting.
    while (_clearingDownloads || _claimedDownloadFiles.contains(key)) {
        co_await _downloadFileReleased.task();
    }
    _claimedDownloadFiles.insert(key);
    // Passes the folded key, since release removes by exact match: "Gen.zip" is held and freed as
    // "gen.zip".
    co_return DownloadFileClaim(*this, key);
}

void RunningContentWork::releaseDownloadFile(const QString& fileName) {
    if (_claimedDownloadFiles.remove(fileName)) {
        wakeDownloadFileWaiters();
    }
}

// Refuses instead of waiting. After true, new claims wait until `endClearingDownloads` is called.
bool RunningContentWork::beginClearingDownloads() {
    if (_clearingDownloads || !_claimedDownloadFiles.isEmpty()) {
        return false;
    }
    _clearingDownloads = true;
    return true;
}

void RunningContentWork::endClearingDownloads() {
    if (std::exchange(_clearingDownloads, false)) {
        wakeDownloadFileWaiters();
    }
}

void RunningContentWork::wakeDownloadFileWaiters() {
    // The new promise is in place before the old one resolves, so a waiter resumed at once that
    // must wait again does not await one already resolved.
    std::exchange(_downloadFileReleased, Promise<>()).resolve();
}

void RunningContentWork::addPage(QObject* page) {
    ++_pages;
    connect(page, &QObject::destroyed, this, [this] { --_pages; });
}

void RunningContentWork::reportInstalled(const CatalogEntry& entry, const QObject* by) {
    emit entryInstalled(entry, by);
}

} // namespace orvel
