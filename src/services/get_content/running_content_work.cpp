#include "services/get_content/running_content_work.h"

namespace orvel {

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

bool RunningContentWork::beginSection(const QString& sectionId) {
    if (_sections.contains(sectionId)) {
        return false;
    }
    _sections.insert(sectionId);
    emit changed();
    return true;
}

void RunningContentWork::endSection(const QString& sectionId) {
    if (_sections.remove(sectionId)) {
        emit changed();
    }
}

void RunningContentWork::pauseSection(const QString& sectionId) {
    if (!_pausedSections.contains(sectionId)) {
        _pausedSections.insert(sectionId);
        emit changed();
    }
}

void RunningContentWork::unpauseSection(const QString& sectionId) {
    if (_pausedSections.remove(sectionId)) {
        emit changed();
    }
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
    if (_sectionAudio.contains(sectionAudioId)) {
        return false;
    }
    _sectionAudio.insert(sectionAudioId);
    emit changed();
    return true;
}

void RunningContentWork::endSectionAudio(const QString& sectionAudioId) {
    if (_sectionAudio.remove(sectionAudioId)) {
        emit changed();
    }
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

void RunningContentWork::addPage(QObject* page) {
    ++_pages;
    connect(page, &QObject::destroyed, this, [this] { --_pages; });
}

void RunningContentWork::reportInstalled(const CatalogEntry& entry, const QObject* by) {
    emit entryInstalled(entry, by);
}

} // namespace orvel
