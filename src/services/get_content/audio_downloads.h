#pragma once

#include "services/get_content/content_downloads.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

namespace orvel {

/// What the pack step did: whether every file of the pack is now in the cache, and why not.
struct AudioPackOutcome {
    std::optional<CatalogDownloadError> error;
    bool ok = false;

    bool operator==(const AudioPackOutcome&) const = default;
};

/// The audio task id of an entry, under which the media cache tracks its book audio.
[[nodiscard]] QString audioTaskId(const QString& entryId);
/// The bytes that a book's audio needs at its peak: a pack and its unpacked files side by side.
[[nodiscard]] qint64 audioInstallPeakBytes(const CatalogEntry& entry);
[[nodiscard]] bool hasBookAudio(const CatalogEntry& entry);
[[nodiscard]] bool catalogAdvertisesAudio(const CatalogEntry& entry);

/// Takes a book's recorded audio into the media cache, so that it plays offline: the entry's text
/// first when it is not installed, then its audio pack when it has one, then each address that is
/// still missing. Also knows each entry's audio addresses, which the rows use to tell whether the
/// audio is cached, and runs the audio of a whole section.
class AudioDownloads : public QObject, public std::enable_shared_from_this<AudioDownloads> {
    Q_OBJECT

public:
    AudioDownloads(std::shared_ptr<const ContentEngineContext> context,
                   std::shared_ptr<ContentDownloads> downloads);
    ~AudioDownloads() override;

    /// With `announce`, failures are shown, and a text download of the entry under way is
    /// waited for.
    [[nodiscard]] QCoro::Task<DownloadResult> downloadBookAudio(CatalogEntry entry,
                                                                bool announce = true);
    /// `sectionAudioId` is "category_audio:" and the section id.
    [[nodiscard]] QCoro::Task<> downloadAllAudio(QList<CatalogEntry> entries,
                                                 QString sectionAudioId, QString sectionLabel);
    [[nodiscard]] QCoro::Task<AudioPackOutcome> downloadAndImportAudioPack(CatalogEntry entry);

    /// The entry's audio addresses, remembered once known.
    [[nodiscard]] QCoro::Task<QStringList> resolveAudioUrls(CatalogEntry entry);
    /// Finds the shown entries whose advertised audio has no address. Called with each build of
    /// the list.
    void ensureAudioUrls(QList<CatalogEntry> entries);
    void invalidateAudioServices(const CatalogEntry& entry);
    void invalidateAllAudioServices();

    /// Being prepared or downloaded by a screen's engine, this or an earlier screen's.
    [[nodiscard]] bool isAudioDownloading(const QString& entryId) const;
    [[nodiscard]] bool isSectionAudioDownloading(const QString& sectionAudioId) const;
    [[nodiscard]] bool knowsAudioUrls(const QString& entryId) const {
        return _audioUrlsByEntry.contains(entryId);
    }
    /// The remembered addresses; none while unknown.
    [[nodiscard]] std::optional<QStringList> knownAudioUrls(const QString& entryId) const;
    [[nodiscard]] bool isAudioUnavailable(const QString& entryId) const {
        return _audioUrlsUnavailable.contains(entryId);
    }
    /// Known addresses, every one of them cached.
    [[nodiscard]] bool isAudioFullyCached(const QString& entryId) const;

signals:
    /// Which entries' audio has no address changed.
    void changed();

private:
    [[nodiscard]] QCoro::Task<DownloadResult> runBookAudio(CatalogEntry entry, bool announce);
    /// Room for the audio at its peak, and for the text when it comes first: ends the download
    /// when the user declined the card that would give it.
    [[nodiscard]] QCoro::Task<std::optional<DownloadResult>>
    makeRoomFor(CatalogEntry entry, bool textNeeded, bool announce);
    /// The entry's addresses, asked again of fresh readers when advertised audio has none and no
    /// pack brings it; none once the screen is gone.
    [[nodiscard]] QCoro::Task<std::optional<QStringList>> findAudioUrls(CatalogEntry entry);
    /// The addresses that are still missing, into the media cache; `packError` says why the pack
    /// before them failed.
    [[nodiscard]] QCoro::Task<DownloadResult>
    fetchEachAddress(CatalogEntry entry, QStringList urls,
                     std::optional<CatalogDownloadError> packError, bool announce);
    [[nodiscard]] QCoro::Task<std::optional<DownloadResult>> installTextFirst(CatalogEntry entry,
                                                                              bool announce);
    [[nodiscard]] QCoro::Task<bool> waitForEntryTextDownload(QString entryId);
    [[nodiscard]] QCoro::Task<AudioPackOutcome> runPackStep(CatalogEntry entry);
    [[nodiscard]] QCoro::Task<> runEnsure(QList<CatalogEntry> entries);
    void fail(const QString& message, bool announce) const;

    std::shared_ptr<const ContentEngineContext> _context;
    std::shared_ptr<ContentDownloads> _downloads;
    QHash<QString, QStringList> _audioUrlsByEntry;
    QSet<QString> _audioUrlsUnavailable;
    bool _resolvingAudioUrls = false;
};

} // namespace orvel
