#pragma once

#include "services/get_content/content_activity.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

namespace orvel {

class AudioDownloads;
class ContentDownloads;
class ContentRemoval;
class ContentTransfers;
class GetContentController;
struct ContentEngineContext;
struct ContentSection;

/// The page's downloads, book audio, imports and removals, made on the page's own services, and
/// what the rows ask of them. Work under way holds its flow and the services it uses, so it
/// finishes after the page has closed.
class GetContentFlows : public QObject, public ContentActivity {
    Q_OBJECT

public:
    /// On the controller's services and its page's own, asking it what it listed. What another
    /// page installs makes it list the disk again.
    explicit GetContentFlows(GetContentController& controller);
    ~GetContentFlows() override;

    [[nodiscard]] const std::shared_ptr<ContentDownloads>& downloads() const { return _downloads; }
    [[nodiscard]] const std::shared_ptr<AudioDownloads>& audio() const { return _audio; }
    [[nodiscard]] const std::shared_ptr<ContentTransfers>& transfers() const { return _transfers; }
    [[nodiscard]] const std::shared_ptr<ContentRemoval>& removal() const { return _removal; }

    /// After a listing of the disk: cached media that nothing installed names goes, unless the
    /// listing passed over a bundle it could not read, and so do the downloads that a cut install
    /// left.
    void reclaimAfterListing(bool listingComplete);

    /// Downloads the entry's text, or its book audio, as the user asked; the next download asks
    /// for the terms again if need be.
    void downloadEntry(const CatalogEntry& entry, bool audio);

    /// Finds the audio addresses of the installed books with recorded audio among the sections.
    void findAudioAddresses(const QList<ContentSection>& sections);

    /// Writes the page of download links to every entry of the catalogue that may leave the
    /// application, for another computer, and hands it on.
    void generateDownloadLinks(bool rightToLeft);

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
    GetContentFlows(std::shared_ptr<const ContentEngineContext> context,
                    GetContentController& controller);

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
