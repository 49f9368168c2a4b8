#pragma once

#include "services/get_content/content_activity.h"

#include <QHash>
#include <QObject>

#include <memory>

namespace orvel {

class AudioDownloads;
class ContentDownloads;
class ContentRemoval;
class ContentTransfers;
class GetContentController;
struct ContentEngineContext;

/// The page's downloads, book audio, imports and removals, made on the page's own services, and
/// what the rows ask of them. Work under way holds its flow and the services it uses, so it
/// finishes after the page has closed.
class GetContentFlows : public QObject, public ContentActivity {
    Q_OBJECT

public:
    /// What another page installs makes `controller` list the disk again.
    GetContentFlows(std::shared_ptr<const ContentEngineContext> context,
                    GetContentController& controller);
    ~GetContentFlows() override;

    [[nodiscard]] const std::shared_ptr<ContentDownloads>& downloads() const { return _downloads; }
    [[nodiscard]] const std::shared_ptr<AudioDownloads>& audio() const { return _audio; }
    [[nodiscard]] const std::shared_ptr<ContentTransfers>& transfers() const { return _transfers; }
    [[nodiscard]] const std::shared_ptr<ContentRemoval>& removal() const { return _removal; }
    [[nodiscard]] const ContentEngineContext& context() const { return *_context; }

    /// After a listing of the disk: cached media that nothing installed names goes, unless the
    /// listing passed over a bundle it could not read.
    void reclaimAfterListing(bool listingComplete);

    /// Downloads the entry's text, or its book audio, as the user asked; the next download asks
    /// for the terms again if need be.
    void downloadEntry(const CatalogEntry& entry, bool audio);

    /// Forgets what it remembered of cached audio, before the rows ask again.
    void beginRows() { _audioCachedMemo.clear(); }

    bool hasWorkUnderWay() const override;
    std::optional<double> downloadProgress(const QString& entryId) const override;
    bool isSectionRunning(const QString& sectionId) const override;
    bool isSectionPaused(const QString& sectionId) const override;
    bool isSectionAudioRunning(const QString& sectionId) const override;
    bool isAudioBusy(const CatalogEntry& entry) const override;
    std::optional<double> audioProgress(const QString& entryId) const override;
    bool isAudioFullyCached(const QString& entryId) const override;
    bool hasMediaCache() const override;

signals:
    /// Something that the rows show changed.
    void changed();

private:
    std::shared_ptr<const ContentEngineContext> _context;
    std::shared_ptr<ContentDownloads> _downloads;
    std::shared_ptr<AudioDownloads> _audio;
    std::shared_ptr<ContentTransfers> _transfers;
    std::shared_ptr<ContentRemoval> _removal;
    /// Asked by every header and row of one build of the list.
    mutable QHash<QString, bool> _audioCachedMemo;
};

/// "category_audio:" and the section's id: the name of a section's audio download.
[[nodiscard]] QString sectionAudioId(const QString& sectionId);

} // namespace orvel
