#pragma once

#include "models/guides/fia_records.h"
#include "utils/task.h"
#include "views/kit/controls/chip.h"
#include "views/kit/overlays/paged_sheet.h"
#include "views/kit/ui.h"

#include <QPointer>
#include <QWidget>

namespace orvel {

class ContentCacheProvider;
class Label;
class PlaybackCoordinator;
class ScreenWakeService;

/// What the picture and video sheets reach.
struct MediaSheetServices {
    ContentCacheProvider& cache;
    ScreenWakeService& screenWake;
    /// The one claim on playback, which a video takes from whatever played.
    PlaybackCoordinator& coordinator;
    /// A guide's address as the guide reader resolves it: a file of its own, a web address or
    /// empty.
    std::function<QString(const QString&)> resolve;
    /// The folder of installed content; no other local file is opened. None while unknown.
    std::function<std::optional<QString>()> resourceRoot;
    std::function<void()> onDownloadPack;
};

/// The connection, as the sheets are told it.
struct MediaConnection {
    bool online = true;
    bool unmetered = true;

    bool operator==(const MediaConnection&) const = default;
};

/// Where media may come from: a web address, or a file under the root of installed content. Gives
/// the web address or the file's clean path, else none.
[[nodiscard]] std::optional<QString> openableMediaAddress(const QString& address,
                                                          const std::optional<QString>& root);

/// A sheet of a guide's media over a dark ground, one page at a time: a close button, the page's
/// title and, for more than one page, a pager, over the area that shows the page.
class MediaSheet : public QWidget {
    Q_OBJECT

public:
    void setConnection(const MediaConnection& connection);
    [[nodiscard]] PagedSheetState& pages() const { return *_pages; }
    /// What the area shows, as the first word of its key.
    [[nodiscard]] QString shownState() const { return _shown; }

signals:
    void closeRequested();

protected:
    /// `onLeavePage` is awaited before each turn of the page.
    MediaSheet(const Ui& ui, MediaSheetServices services, qsizetype pageCount, int index,
               MediaConnection connection, PagedSheetState::LeavePage onLeavePage, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    /// Sizes the area for the window's height.
    virtual void fitArea() = 0;
    /// Shows the page again for the connection that `_connection` now holds.
    virtual void refreshForConnection() = 0;

    /// A guide's media address that may be opened, as `openableMediaAddress` says.
    [[nodiscard]] std::optional<QString> openable(const QString& address) const;
    /// Counts the cache's copy of a web address as used now. A local file has no such copy.
    void markUsed(const QString& address);
    /// Takes `key` ("kind:detail") as what the area shows, and says whether the area must be made
    /// again for it, as it must for another key or when its view has gone.
    [[nodiscard]] bool showsAnew(const QString& key);
    /// Puts `next` in the area, in place of what it showed.
    void showInArea(QWidget* next);
    [[nodiscard]] QWidget* shownInArea() const { return _inArea; }

    Ui _ui;
    MediaSheetServices _services;
    MediaConnection _connection;
    PagedSheetState* _pages;
    Label* _title;
    QWidget* _area;

private:
    QWidget* _pager;
    QPointer<QWidget> _inArea;
    QString _areaKey;
    QString _shown;
};

/// The pictures of one guide language, one page at a time with pan and zoom. A picture that the
/// cache does not hold is fetched while it shows. Its area shows a "file", "loading", a "gate" or
/// "none".
class MediaPreviewSheet : public MediaSheet {
    Q_OBJECT

public:
    MediaPreviewSheet(const Ui& ui, MediaSheetServices services, QList<FiaMediaItem> items,
                      int index, MediaConnection connection, QWidget* parent = nullptr);
    ~MediaPreviewSheet() override;

protected:
    void fitArea() override;
    void refreshForConnection() override;

private:
    void showPage();
    void markCurrentUsed();
    void refreshPicture();
    /// Makes the view of what the area now shows.
    [[nodiscard]] QWidget* pictureView(const std::optional<QString>& file);
    QCoro::Task<> fetch(QString address, int generation);

    QList<FiaMediaItem> _items;
    std::optional<int> _lastMarked;
    /// Whether a fetch of the page's picture runs, or ended without a file.
    bool _fetchFailed = false;
    bool _fetching = false;
    int _generation = 0;
};

/// The videos of one guide language, one page at a time. A video plays only from a file: one the
/// cache holds plays at once, another is fetched first, after asking on a metered connection. Its
/// area shows a "gate", a "confirm", "downloading", "loading" or the "video".
class VideoPlayerSheet : public MediaSheet {
    Q_OBJECT

public:
    VideoPlayerSheet(const Ui& ui, MediaSheetServices services, QList<FiaVideoItem> items,
                     int index, MediaConnection connection, double playbackRate,
                     QWidget* parent = nullptr);
    ~VideoPlayerSheet() override;

    [[nodiscard]] std::optional<double> progress() const { return _video.progress; }
    [[nodiscard]] const QString& localFile() const { return _video.localFile; }

protected:
    void fitArea() override;
    void refreshForConnection() override;

private:
    void prepare();
    QCoro::Task<> downloadThenPlay(QString address, int generation);
    void startPlayer(const QString& file, const QString& address);
    void confirmMeteredFetch();
    void retry();
    QCoro::Task<> leavePage();
    void refreshArea();
    /// Makes the view of what the area now shows.
    [[nodiscard]] QWidget* videoView();

    QList<FiaVideoItem> _items;
    double _playbackRate = 1;
    /// What the area knows of the page's video, which goes when the page does.
    struct PageVideo {
        QString localFile;
        bool ready = false;
        bool failed = false;
        bool offlineGate = false;
        bool meteredConfirm = false;
        bool downloading = false;
        std::optional<double> progress;
    };
    PageVideo _video;
    int _generation = 0;
};

/// A compact chip of a guide's picture or video, on a faint fill of its colour.
class MediaChip : public Chip {
    Q_OBJECT

public:
    /// `fill` tints the ground; the icon is blue.
    MediaChip(const QString& title, Icon icon, const QColor& fill, Callback onTap);

protected:
    [[nodiscard]] Look look() const override;

private:
    QColor _fill;
};

/// A video's chip: its small thumbnail, fetched in the background while online, and its title.
class FiaVideoChip : public QWidget {
    Q_OBJECT

public:
    /// `online` tells whether the thumbnail may be fetched from the start.
    FiaVideoChip(ContentCacheProvider& cache, std::function<QString(const QString&)> resolve,
                 FiaVideoItem item, bool online, std::function<void()> onTap,
                 QWidget* parent = nullptr);

    void setOnline(bool online);
    /// The thumbnail's file, once there is one.
    [[nodiscard]] std::optional<QString> thumbnailFile() const;
    /// The thumbnail stands in the place of the chip's icon.
    [[nodiscard]] bool showsThumbnail() const { return _showsThumbnail; }

private:
    void refresh();
    QCoro::Task<> showThumbnail(QString path, int decode);
    void showPlaceholder();

    ContentCacheProvider& _cache;
    QString _thumbnail;
    bool _online;
    QString _lastRequested;
    MediaChip* _chip;
    /// The file last decoded, and the count of decodes, of which only the last may show.
    std::optional<QString> _decodedFrom;
    int _decodes = 0;
    bool _showsThumbnail = false;
};

} // namespace orvel
