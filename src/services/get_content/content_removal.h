#pragma once

#include "models/content/catalog_entry.h"
#include "services/get_content/get_content_view.h"
#include "utils/task.h"

#include <QObject>

#include <memory>
#include <optional>

namespace orvel {

struct ContentEngineContext;
class AudioDownloads;

/// What the removal sheet of some entries offers: the entries on the device, with export, removal
/// and, when one of them has book audio, removal of the audio alone; and the picture and video
/// entries, whose cached media may go.
struct RemovalOffer {
    QList<CatalogEntry> onDevice;
    QList<CatalogEntry> media;
    bool anyAudio = false;

    [[nodiscard]] bool isEmpty() const { return onDevice.isEmpty() && media.isEmpty(); }
};

/// Gives storage back: removal of entries, of their audio only or of their media only, with the
/// reference choices that point into removed content; removal of everything, or of every cached
/// file; and the reclaim of cached media that no installed content names. Each asks first and
/// ends with one snack bar.
class ContentRemoval : public QObject, public std::enable_shared_from_this<ContentRemoval> {
    Q_OBJECT

public:
    ContentRemoval(std::shared_ptr<const ContentEngineContext> context,
                   std::shared_ptr<AudioDownloads> audio);
    ~ContentRemoval() override;

    /// What the sheet of one entry or one section offers; nothing once the screen is gone.
    [[nodiscard]] RemovalOffer removalOffer(const QList<CatalogEntry>& entries) const;
    [[nodiscard]] QCoro::Task<> confirmFreeUpSpace();
    [[nodiscard]] QCoro::Task<> confirmRemoveAllContent();
    [[nodiscard]] QCoro::Task<> confirmRemoveMedia(QList<CatalogEntry> mediaEntries);
    [[nodiscard]] QCoro::Task<> confirmRemoveAudio(QList<CatalogEntry> entries);
    [[nodiscard]] QCoro::Task<> confirmRemoveEntries(QList<CatalogEntry> entries, QString label);
    [[nodiscard]] QCoro::Task<> removeEntries(QList<CatalogEntry> entries, QString label);

    /// Drops cached media that no installed entry names, right after a listing of the bundles.
    /// `listingComplete` is false when the listing passed over a bundle it could not read: then
    /// nothing is dropped, nor when bundles came or went since the listing began.
    [[nodiscard]] QCoro::Task<> reclaimOrphanCache(bool listingComplete);
    [[nodiscard]] bool isReclaiming() const { return _reclaiming; }

    [[nodiscard]] QCoro::Task<QStringList> ownAudioUrls(CatalogEntry entry);
    [[nodiscard]] QCoro::Task<QStringList> ownMediaUrls(CatalogEntry entry);

    /// The bytes the entry's installed bundle takes.
    [[nodiscard]] qint64 occupiedBundleBytes(const CatalogEntry& entry) const;

signals:
    /// Cached media or installed bundles were removed.
    void changed();

private:
    enum class CachedKind { audio, media };

    /// Removes the cached audio or media files that the entries, and no other installed entry, use.
    [[nodiscard]] QCoro::Task<> confirmRemoveCached(QList<CatalogEntry> entries, CachedKind kind);
    [[nodiscard]] QCoro::Task<bool> confirmDestructive(QString body, RemovedContent removes,
                                                       QString title);
    /// Reclaims after the listing read at `listedGeneration` of the bundles on the disk.
    [[nodiscard]] QCoro::Task<> runReclaim(qint64 listedGeneration);
    /// Drops every cached file but `referenced`, once no install is under way, unless bundles came
    /// or went since that listing. Nothing is referenced only where `nothingInstalled`; elsewhere
    /// nothing is dropped then.
    [[nodiscard]] QCoro::Task<> reclaimAllBut(QSet<QString> referenced, bool nothingInstalled,
                                              qint64 listedGeneration);
    [[nodiscard]] bool bundlesUnchangedSince(qint64 listedGeneration) const;
    [[nodiscard]] qint64 removalFreedBundleBytes(const CatalogEntry& entry) const;
    /// The entries installed on the disk; none when some of them cannot be read.
    [[nodiscard]] QCoro::Task<std::optional<QList<CatalogEntry>>> keptInstalled() const;

    std::shared_ptr<const ContentEngineContext> _context;
    std::shared_ptr<AudioDownloads> _audio;
    bool _reclaiming = false;
    /// Whether a listing that ended during the running reclaim read every bundle.
    std::optional<bool> _listingWhileReclaiming;
};

} // namespace orvel
