#pragma once

#include "models/content/catalog_entry.h"
#include "utils/promise.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <optional>

namespace orvel {

class RunningContentWork;

/// A download's hold on the name of its file in the downloads folder, given up as it goes out of
/// scope, unless the application went first.
class DownloadFileClaim {
public:
    DownloadFileClaim(RunningContentWork& work, QString fileName);
    DownloadFileClaim(DownloadFileClaim&& other) noexcept;
    DownloadFileClaim& operator=(DownloadFileClaim&&) = delete;
    Q_DISABLE_COPY(DownloadFileClaim)
    ~DownloadFileClaim();

private:
    QPointer<RunningContentWork> _work;
    QString _fileName;
};

/// What the Get Content page has under way, kept for as long as the application runs: a download
/// or an install goes on after its page closed, and a page opened later shows it with its
/// progress, can pause the run of its section, and hears when it ends. Every page's engines
/// register their work here, and every page's rows read it.
class RunningContentWork : public QObject {
    Q_OBJECT

public:
    /// Whether anything at all is under way, which spares the rows their questions.
    [[nodiscard]] bool isIdle() const;

    /// An entry's bundle is downloaded and installed; false when it already is.
    [[nodiscard]] bool beginDownload(const QString& entryId);
    void setDownloadProgress(const QString& entryId, double fraction);
    void endDownload(const QString& entryId);
    [[nodiscard]] bool isDownloading(const QString& entryId) const {
        return _downloads.contains(entryId);
    }
    /// The share of the entry's bundle downloaded, while it downloads or installs.
    [[nodiscard]] std::optional<double> downloadProgress(const QString& entryId) const;
    [[nodiscard]] bool hasDownloads() const { return !_downloads.isEmpty(); }

    /// A section's entries download one after another; false when they already do.
    [[nodiscard]] bool beginSection(const QString& sectionId);
    void endSection(const QString& sectionId);
    [[nodiscard]] bool isSectionRunning(const QString& sectionId) const {
        return _sections.contains(sectionId);
    }
    /// The section's run stops before its next entry; starting the section again resumes it.
    void pauseSection(const QString& sectionId);
    void unpauseSection(const QString& sectionId);
    [[nodiscard]] bool isSectionPaused(const QString& sectionId) const {
        return _pausedSections.contains(sectionId);
    }

    /// An entry's book audio is being prepared or downloaded; false when it already is.
    [[nodiscard]] bool beginAudio(const QString& entryId);
    void endAudio(const QString& entryId);
    [[nodiscard]] bool isAudioRunning(const QString& entryId) const {
        return _audio.contains(entryId);
    }
    [[nodiscard]] bool hasAudio() const { return !_audio.isEmpty(); }

    /// `sectionAudioId` is "category_audio:" and the section's id.
    [[nodiscard]] bool beginSectionAudio(const QString& sectionAudioId);
    void endSectionAudio(const QString& sectionAudioId);
    [[nodiscard]] bool isSectionAudioRunning(const QString& sectionAudioId) const {
        return _sectionAudio.contains(sectionAudioId);
    }

    /// A file is imported into, or a pack exported from, the content on the device.
    void setImporting(bool importing);
    void setExporting(bool exporting);
    [[nodiscard]] bool isImporting() const { return _importing; }
    [[nodiscard]] bool isExporting() const { return _exporting; }

    /// Waits until no clearing runs in the downloads folder and no other download writes a file
    /// of this name there, then holds the name for as long as the claim lives.
    [[nodiscard]] QCoro::Task<DownloadFileClaim> claimDownloadFile(QString fileName);
    /// The downloads folder is cleared of what cut work left behind, until
    /// `endClearingDownloads`; false while a download holds a file there or a clearing runs.
    [[nodiscard]] bool beginClearingDownloads();
    void endClearingDownloads();

    /// A page shows the work from now until it is destroyed; while one does, work begun on a page
    /// that has closed reports how it went there.
    void addPage(QObject* page);
    [[nodiscard]] bool isShownOnAPage() const { return _pages > 0; }

    /// Tells every page that a download on the page of catalogue `by` installed the entry at its
    /// version.
    void reportInstalled(const CatalogEntry& entry, const QObject* by);

signals:
    /// An entry's progress changed, or whether it downloads.
    void entryChanged(const QString& entryId);
    /// Some work started or ended, or a section was paused.
    void changed();
    void entryInstalled(const CatalogEntry& entry, const QObject* by);

private:
    friend class DownloadFileClaim;

    void releaseDownloadFile(const QString& fileName);
    /// Adds `id` to the set and says so; false when it is there already.
    [[nodiscard]] bool begin(QSet<QString>& running, const QString& id);
    void end(QSet<QString>& running, const QString& id);
    /// Lets the downloads that wait for the folder look again.
    void wakeDownloadFileWaiters();

    QHash<QString, double> _downloads;
    QSet<QString> _sections;
    QSet<QString> _pausedSections;
    QSet<QString> _audio;
    QSet<QString> _sectionAudio;
    bool _importing = false;
    bool _exporting = false;
    /// Case-folded, as a memory card's file system tells no case apart.
    QSet<QString> _claimedDownloadFiles;
    bool _clearingDownloads = false;
    Promise<> _downloadFileReleased;
    int _pages = 0;
};

} // namespace orvel
