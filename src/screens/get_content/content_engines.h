#pragma once

#include "screens/get_content/content_rows.h"

#include <QHash>
#include <QObject>

#include <memory>

namespace orvel {

class AudioDownloads;
class ContentDownloads;
class ContentReaders;
class ContentRemoval;
class ContentTransfers;
class GetContentController;
class GetContentView;
struct ContentEngineContext;
struct GetContentContext;

/// The page's downloads, book audio and imports, made on the page's own services, and what the
/// rows ask of them. Work under way holds its engine and the services it uses, so it finishes
/// after the page has closed.
class GetContentEngines : public QObject, public ContentActivity {
    Q_OBJECT

public:
    GetContentEngines(const GetContentContext& app, GetContentController& controller, QWidget& view,
                      std::shared_ptr<GetContentView> dialogs);
    ~GetContentEngines() override;

    [[nodiscard]] ContentDownloads& downloads() const { return *_downloads; }
    [[nodiscard]] AudioDownloads& audio() const { return *_audio; }
    [[nodiscard]] ContentTransfers& transfers() const { return *_transfers; }
    [[nodiscard]] ContentRemoval& removal() const { return *_removal; }

    /// The title bar's sheet of what the catalogue offers besides its rows.
    void showCatalogActions(QObject* owner, std::function<void()> generateDownloadLinks,
                            std::function<void()> refresh);
    /// The sheet of one entry or one section: export, remove, remove audio, remove media.
    void showRemoveEntriesSheet(const QList<CatalogEntry>& entries, const QString& title);
    /// After a listing of the disk: cached media that nothing installed names goes, unless the
    /// listing passed over a bundle it could not read.
    void reclaimAfterListing(bool listingComplete);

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
    const GetContentContext& _app;
    QWidget* _view;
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
