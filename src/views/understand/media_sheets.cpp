/*
 * Shows a guide's pictures and videos in paged sheets, and makes the chips that stand for them. An
 * address is resolved, checked by `openableMediaAddress` and looked up in the cache; what is
 * missing is downloaded or replaced by a gate. Each sheet boils its state down to a key, and
 * `showsAnew` and `showInArea` rebuild the area only when that key changes, so repeated notices
 * leave a zoomed picture or a playing video alone. Downloads and decodes carry a number taken at
 * their start, and a result whose number is no longer current is dropped.
 */
#include "views/understand/media_sheets.h"

#include "l10n/display_text.h"
#include "models/comments/image_asset.h"
#include "models/media/media_fetch.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/images/image_codec.h"
#include "services/system/screen_wake_service.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/remote_url.h"
#include "utils/text.h"
#include "views/images/image_pager.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/theme/painting.h"
#include "views/media/desktop_video_view.h"
#include "views/media/media_gate.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

namespace orvel {
namespace {

constexpr double pictureShare = 0.65;
constexpr double videoShare = 0.5;
constexpr int areaGap = 16;
constexpr double maxPictureZoom = 4;
constexpr int closeButtonSize = 48;
/// Of a chip's icon, and of a video's round thumbnail in its place.
constexpr int chipIconSize = 16;
constexpr int confirmIconSize = 56;
constexpr double chipFillOpacity = 0.08;

QColor dimmedWhite(double opacity) {
    return faded(colors::white, opacity);
}

/// The close button, the title and, for more than one page, the pager of a media sheet.
FlexLayout* sheetHeader(const Ui& ui, Label* title, QWidget* pager, Callback onClose) {
    auto* close = new IconButton({.icon = Icon::Close,
                                  .tooltip = ui.l10n().closeButton(),
                                  .color = colors::white,
                                  .size = closeButtonSize,
                                  .onTap = std::move(onClose)});
    return row({.padding = {8, 8, 8, 0}, .spacing = 8}, {close, expanded(title), pager});
}

QWidget* whitePager(PagedSheetState& pages, qsizetype count) {
    if (count < 2) {
        return nullptr;
    }
    auto* pager = new PagerButtons(pages);
    pager->setColor(colors::white);
    return pager;
}

Label* sheetTitle() {
    return new Label({.style = type::titleMedium.bold().colored(colors::white), .maxLines = 2});
}

// An absolute path is taken as it is, without a look at the disk or the cache; any other address
// has a copy only if the cache knows one.
std::optional<QString> localCopy(const ContentCacheProvider& cache, const QString& address) {
    if (QDir::isAbsolutePath(address)) {
        return address;
    }
    return cache.service().localPath(address);
}

/// The mobile-data question of a video that is not downloaded yet.
QWidget* meteredConfirm(const AppLocalizations& l10n, Callback onConfirm) {
    auto* confirm = new Button({.text = l10n.streamVideoOnMobileConfirm(),
                                .icon = Icon::Download,
                                .kind = ButtonKind::Tonal,
                                .height = 48,
                                .minWidth = 64,
                                .onTap = std::move(onConfirm)});
    return boxed(
        column({.padding = 24, .spacing = 12, .align = Align::Center, .justify = Align::Center},
               {iconView(Icon::SignalCellularAlt, confirmIconSize, dimmedWhite(0.7)),
                new Label({.text = l10n.streamVideoOnMobileTitle(),
                           .style = type::titleMedium.bold().colored(colors::white),
                           .align = TextAlign::Center}),
                new Label({.text = l10n.streamVideoOnMobileBody(),
                           .style = type::bodyMedium.colored(dimmedWhite(0.85)),
                           .align = TextAlign::Center}),
                FlexItem(confirm)}));
}

/// A small round picture of a video, or none when the file is missing or holds no whole picture of
/// a plain format. Made off the interface's thread: a thumbnail may be any size.
std::optional<QImage> roundThumbnail(const QString& path) {
    // Drawn at twice its size, so that it stays sharp on a dense screen.
    constexpr int side = chipIconSize * 2;
    const QImage middle = loadThumbnail(path, {side, side});
    if (middle.isNull()) {
        return std::nullopt;
    }
    // The alpha channel keeps the corners outside the circle see-through.
    QImage round(side, side, QImage::Format_ARGB32_Premultiplied);
    round.fill(colors::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, side, side));
    painter.setClipPath(circle);
    painter.drawImage(0, 0, middle);
    // Painting ends before the image is handed out, since a paint device must not be moved or
    // destroyed under an active painter.
    painter.end();
    return round;
}

} // namespace

std::optional<QString> openableMediaAddress(const QString& address,
                                            const std::optional<QString>& root) {
    const QString trimmed = address.trimmed();
    // Web addresses are tried first, so they open even while the root is unknown.
    if (const auto remote = normalizedRemoteHttpUrl(trimmed)) {
        return remote;
    }
    if (!root || root->isEmpty() || !QDir::isAbsolutePath(trimmed)) {
        return std::nullopt;
    }
    // Both paths are cleaned before they are compared. With the root /data/packs, the path
    // /data/packs/../b.mp4 becomes /data/b.mp4 and gives none.
    const QString file = QDir::cleanPath(trimmed);
    // The closing slash makes the match end at a folder's name: without it /data/packs-old/a.mp4
    // would pass for a file under /data/packs.
    const QString folder = QDir::cleanPath(*root) + u'/';
    if (!file.startsWith(folder) || file.size() == folder.size()) {
        return std::nullopt;
    }
    return file;
}

// What every media sheet has.

MediaSheet::MediaSheet(const Ui& ui, MediaSheetServices services, qsizetype pageCount, int index,
                       MediaConnection connection, PagedSheetState::LeavePage onLeavePage,
                       QWidget* parent)
    : QWidget(parent),
      _ui(ui),
      _services(std::move(services)),
      _connection(connection),
      _pages(new PagedSheetState([pageCount] { return int(pageCount); }, std::move(onLeavePage),
                                 this)),
      _title(sheetTitle()),
      _area(boxed(column({.justify = Align::Center}, {}))),
      _pager(whitePager(*_pages, pageCount)) {
    // The pager has already been built from `_pages`, so that field must stay declared before
    // `_pager`.
    _pages->initPageIndex(index);
    setLayout(
        column({.spacing = 8}, {sheetHeader(ui, _title, _pager, [this] { emit closeRequested(); }),
                                _area, gap(areaGap)}));
}

void MediaSheet::setConnection(const MediaConnection& connection) {
    // The new connection is stored before the refresh, which reads `_connection`. Being told the
    // same connection again does nothing.
    if (std::exchange(_connection, connection) != connection) {
        refreshForConnection();
    }
}

void MediaSheet::showEvent(QShowEvent*) {
    // The area is sized here and not in the constructor, where a call of the virtual `fitArea`
    // would not reach the subclass.
    fitArea();
}

void MediaSheet::resizeEvent(QResizeEvent*) {
    fitArea();
}

std::optional<QString> MediaSheet::openable(const QString& address) const {
    // The root is asked for at each call, so installed content opens as soon as its folder becomes
    // known.
    return openableMediaAddress(_services.resolve(address), _services.resourceRoot());
}

void MediaSheet::markUsed(const QString& address) {
    if (!address.isEmpty() && !QDir::isAbsolutePath(address)) {
        _services.cache.markUsed(address);
    }
}

// After a true result the caller must call `showInArea`, because the key is already stored. The
// key "gate:offline" gives the shown state "gate"; going from there to "gate:online" still asks
// for a new view, as the whole keys differ. `_inArea` turns null by itself when its widget is
// destroyed, which also asks for one.
bool MediaSheet::showsAnew(const QString& key) {
    _shown = key.section(u':', 0, 0);
    if (key == _areaKey && _inArea) {
        return false;
    }
    _areaKey = key;
    return true;
}

void MediaSheet::showInArea(QWidget* next) {
    if (_inArea) {
        // Not deleted at once: the old view may be the gate whose retry callback is still running
        // further up the stack.
        _inArea->deleteLater();
    }
    _inArea = next;
    // A placeholder of its own height, as the ring of a picture on its way, stands in the middle
    // of the area; the rest fill it.
    const bool ownHeight = next->minimumHeight() == next->maximumHeight();
    // The cast is unchecked, so the layout of `_area` must stay a FlexLayout.
    static_cast<FlexLayout*>(_area->layout())->add(ownHeight ? FlexItem(next) : expanded(next));
}

// The picture sheet.

MediaPreviewSheet::MediaPreviewSheet(const Ui& ui, MediaSheetServices services,
                                     QList<FiaMediaItem> items, int index,
                                     MediaConnection connection, QWidget* parent)
    : MediaSheet(ui, std::move(services), items.size(), index, connection, {}, parent),
      _items(std::move(items)) {
    connect(_pages, &PagedSheetState::pageChanged, this, &MediaPreviewSheet::showPage);
    // A change in the cache may bring the page's file or take it away. If neither happened the key
    // stays the same and the viewer keeps its zoom.
    connect(&_services.cache, &ContentCacheProvider::changed, this,
            &MediaPreviewSheet::refreshPicture);
    // The base set the first index before `pageChanged` was connected, so the first page has to be
    // shown by hand.
    showPage();
}

MediaPreviewSheet::~MediaPreviewSheet() = default;

void MediaPreviewSheet::refreshForConnection() {
    refreshPicture();
}

void MediaPreviewSheet::showPage() {
    // Makes a fetch of the page just left out of date. Its flags are cleared with it, so that the
    // new page can start a fetch of its own.
    ++_generation;
    _fetching = false;
    _fetchFailed = false;
    _title->setText(_items.isEmpty() ? QString()
                                     : printableName(_items.at(_pages->pageIndex()).title));
    markCurrentUsed();
    refreshPicture();
}

void MediaPreviewSheet::markCurrentUsed() {
    const int index = _pages->pageIndex();
    // A page is marked once while it stays the last one marked; coming back to it after another
    // page marks it again.
    if (_items.isEmpty() || _lastMarked == index) {
        return;
    }
    _lastMarked = index;
    markUsed(_services.resolve(_items.at(index).imageUrl));
}

// Picks the area's key from the file, the fetch and the connection. Online without a file, the
// first call starts a fetch, and calls during it find `_fetching` set and stay on "loading". A
// failure leads to "gate:online", and `_fetchFailed` then keeps further notices from fetching
// until a retry or a new page clears it. Offline, the key is "gate:offline"; when the connection
// returns, a picture that has not failed is fetched without a tap.
void MediaPreviewSheet::refreshPicture() {
    if (_items.isEmpty()) {
        return;
    }
    const auto address = openable(_items.at(_pages->pageIndex()).imageUrl);
    const std::optional<QString> file =
        address ? localCopy(_services.cache, *address) : std::nullopt;
    QString key;
    bool startsFetch = false;
    if (!address) {
        key = u"none"_s;
    } else if (file) {
        key = u"file:"_s + *file;
    } else if (_fetching) {
        key = u"loading"_s;
    } else if (!_fetchFailed && _connection.online) {
        _fetching = true;
        startsFetch = true;
        key = u"loading"_s;
    } else {
        key = _connection.online ? u"gate:online"_s : u"gate:offline"_s;
    }
    if (showsAnew(key)) {
        showInArea(pictureView(file));
    }
    // Only now: a download that ends at once shows its outcome over the loading placeholder.
    if (startsFetch) {
        launch(fetch(*address, _generation));
    }
}

// Reads `shownState`, so `showsAnew` must have taken the new key first.
QWidget* MediaPreviewSheet::pictureView(const std::optional<QString>& file) {
    if (file) {
        // A fresh viewer for each page, so that the zoom starts again.
        auto* pager = new ImagePager(_ui, {ImageAsset{.path = *file}}, 0, maxPictureZoom);
        // The keyboard stops at the picture to zoom it: a reader hears which picture it is.
        pager->setAccessibleName(_title->text());
        return pager;
    }
    if (shownState() == u"loading") {
        return new MediaLoading;
    }
    if (shownState() == u"none") {
        return new MediaPlaceholder;
    }
    // Retry is offered only online. Offline there is no need of it, because `setConnection`
    // refreshes the area when the connection changes.
    return new MediaGate(_ui.l10n(), {.kind = MediaKind::image,
                                      .online = _connection.online,
                                      .onRetry = _connection.online ? Callback([this] {
                                          _fetchFailed = false;
                                          refreshPicture();
                                      })
                                                                    : Callback(),
                                      .onDownloadPack = _services.onDownloadPack});
}

void MediaPreviewSheet::fitArea() {
    _area->setFixedHeight(int(window()->height() * pictureShare));
}

// The address is taken by value, because the coroutine goes on after the caller's own copy is
// gone.
QCoro::Task<> MediaPreviewSheet::fetch(QString address, int generation) {
    const std::optional<QString> path =
        co_await guarded(this, _services.cache.downloadUrl(address));
    // If the page turned during the download, say from generation 3 to 4, the flags now belong to
    // the new page and must not be touched.
    if (generation != _generation) {
        co_return;
    }
    _fetching = false;
    _fetchFailed = !path.has_value();
    // The path served only as the sign of success; the file to show is looked up in the cache
    // again.
    refreshPicture();
}

// The video sheet.

VideoPlayerSheet::VideoPlayerSheet(const Ui& ui, MediaSheetServices services,
                                   QList<FiaVideoItem> items, int index, MediaConnection connection,
                                   double playbackRate, QWidget* parent)
    : MediaSheet(
          ui, std::move(services), items.size(), index, connection, [this] { return leavePage(); },
          parent),
      _items(std::move(items)),
      _playbackRate(playbackRate) {
    // Keeps the screen awake for as long as the sheet exists; the destructor's `release` is the
    // counterpart and must name the same holder.
    _services.screenWake.hold(this, true);
    connect(_pages, &PagedSheetState::pageChanged, this, &VideoPlayerSheet::prepare);
    prepare();
}

VideoPlayerSheet::~VideoPlayerSheet() {
    _services.screenWake.release(this);
}

void VideoPlayerSheet::refreshForConnection() {
    // Unlike a picture, a video is not fetched by itself when the connection returns: the gate
    // merely gains its retry button, which leads to `prepare`.
    refreshArea();
}

// Expects `_video` without leftover flags: it is fresh at construction, `leavePage` resets it
// before a turn, and `retry` clears the flags that led to the gate.
void VideoPlayerSheet::prepare() {
    if (_items.isEmpty()) {
        return;
    }
    const FiaVideoItem& video = _items.at(_pages->pageIndex());
    _title->setText(printableName(video.title));
    const auto address = openable(video.videoUrl);
    if (!address) {
        // An address that may not be opened ends at the same gate as a failed download.
        _video.failed = true;
        refreshArea();
        return;
    }
    const std::optional<QString> local = localCopy(_services.cache, *address);
    // Each outcome either sets the flag that `refreshArea` turns into a view, or starts the step
    // that will set it.
    switch (mediaFetchActionFor({.hasLocalCopy = local.has_value(),
                                 .online = _connection.online,
                                 .unmetered = _connection.unmetered})) {
    case MediaFetchAction::useLocalFile:
        startPlayer(*local, *address);
        break;
    case MediaFetchAction::fetch:
        launch(downloadThenPlay(*address, _generation));
        break;
    case MediaFetchAction::confirmMetered:
        _video.meteredConfirm = true;
        refreshArea();
        break;
    case MediaFetchAction::gate:
        _video.offlineGate = true;
        refreshArea();
        break;
    }
}

QCoro::Task<> VideoPlayerSheet::downloadThenPlay(QString address, int generation) {
    _video.downloading = true;
    // Without a value the progress is unknown, which it stays until a notice arrives with a total.
    _video.progress.reset();
    refreshArea();
    // The callbacks are handed to the cache's service and may be called after the sheet is gone,
    // so they reach it through a QPointer. The generation also tells them when the page has been
    // left.
    const QPointer<VideoPlayerSheet> self(this);
    const auto isCurrent = [self, generation] { return self && self->_generation == generation; };
    const std::optional<QString> path =
        co_await guarded(this, _services.cache.service().downloadUrl(
                                   address, {.onProgress =
                                                 [self, isCurrent](qint64 received, qint64 total) {
                                                     // A total of zero or less gives no share to show and
                                                     // is passed over; 25 of 100 bytes gives 0.25.
                                                     if (isCurrent() && total > 0) {
                                                         self->_video.progress =
                                                             double(received) / double(total);
                                                         self->refreshArea();
                                                     }
                                                 },
                                             .isCancelled = [isCurrent] { return !isCurrent(); }}));
    // Checked before any member is touched: the sheet may have been closed or its page turned
    // during the wait, and `_video` would then describe another video.
    if (!isCurrent()) {
        co_return;
    }
    _video.downloading = false;
    if (path) {
        startPlayer(*path, address);
    } else {
        _video.failed = true;
        refreshArea();
    }
}

// The common end of a video found in the cache and one just downloaded. `ready` makes
// `refreshArea` choose the key with the file's path, and that builds the player.
void VideoPlayerSheet::startPlayer(const QString& file, const QString& address) {
    markUsed(address);
    _video.localFile = file;
    _video.ready = true;
    refreshArea();
}

void VideoPlayerSheet::confirmMeteredFetch() {
    // Cleared first, since `refreshArea` ranks the question above the download and would otherwise
    // go on showing it.
    _video.meteredConfirm = false;
    const auto address = openable(_items.at(_pages->pageIndex()).videoUrl);
    if (address) {
        launch(downloadThenPlay(*address, _generation));
    }
}

void VideoPlayerSheet::retry() {
    // Both flags outrank every other state in `refreshArea`, so the gate would stay up if either
    // were left set.
    _video.offlineGate = false;
    _video.failed = false;
    prepare();
}

QCoro::Task<> VideoPlayerSheet::leavePage() {
    // Runs before the page turns. The new number makes a running download report itself as
    // cancelled, and the reset lets `prepare` start clean on the next page. Nothing is awaited
    // here; it is a coroutine because the base expects a task.
    ++_generation;
    _video = {};
    co_return;
}

void VideoPlayerSheet::refreshArea() {
    QString next;
    // The order of the tests is the rank of the states. The gate's key follows the present
    // connection and not the reason for the gate, so one raised offline turns into the online one
    // with its retry button.
    if (_video.offlineGate || _video.failed) {
        next = _connection.online ? u"gate:online"_s : u"gate:offline"_s;
    } else if (_video.meteredConfirm) {
        next = u"confirm"_s;
    } else if (_video.downloading) {
        next = u"downloading"_s;
    } else if (!_video.ready) {
        next = u"loading"_s;
    } else {
        next = u"video:"_s + _video.localFile;
    }
    if (showsAnew(next)) {
        // A progress notice leaves the key at "downloading", so the placeholder already there is
        // updated instead of being made again for each notice.
        showInArea(videoView());
    } else if (auto* loading = qobject_cast<MediaLoading*>(shownInArea())) {
        loading->setProgress(_video.progress);
    }
}

QWidget* VideoPlayerSheet::videoView() {
    const AppLocalizations& l10n = _ui.l10n();
    const QString shown = shownState();
    if (shown == u"gate") {
        return new MediaGate(
            l10n, {.kind = MediaKind::video,
                   .online = _connection.online,
                   .onRetry = _connection.online ? Callback([this] { retry(); }) : Callback(),
                   .onDownloadPack = _services.onDownloadPack});
    }
    if (shown == u"confirm") {
        return meteredConfirm(l10n, [this] { confirmMeteredFetch(); });
    }
    if (shown == u"downloading") {
        return new MediaLoading(_video.progress);
    }
    if (shown == u"loading") {
        return new MediaLoading;
    }
    // What remains is the "video" state, in which `startPlayer` has set `localFile`.
    return new DesktopVideoView(l10n, _services.screenWake, _services.coordinator,
                                {.path = _video.localFile, .rate = _playbackRate});
}

void VideoPlayerSheet::fitArea() {
    // The part of the window's height that the video may take, while the window is its parent.
    const int height = int(window()->height() * videoShare);
    // The lower bound is capped by the upper one, so they cannot cross in a low window. At a
    // window height of 800 the area is at most 400 high, and at least the smaller of 400 and the
    // placeholder's height.
    _area->setMinimumHeight(std::min(height, MediaLoading::height));
    _area->setMaximumHeight(height);
}

// Installed content is written elsewhere: no override in a title turns its words around, and a
// title of megabytes would be measured whole by each chip.
MediaChip::MediaChip(const QString& title, Icon icon, const QColor& fill, Callback onTap)
    : Chip({.text = plainName(title),
            .icon = icon,
            .iconSize = chipIconSize,
            .style = type::labelMedium.sized(12),
            .tooltip = plainName(title),
            .onTap = std::move(onTap)}),
      _fill(fill) {}

Chip::Look MediaChip::look() const {
    return {{.color = faded(_fill, chipFillOpacity), .radius = 8},
            colors::onSurface,
            colors::blue,
            isEnabled() ? 1 : opacity::disabled};
}

// The video chip.

FiaVideoChip::FiaVideoChip(ContentCacheProvider& cache,
                           std::function<QString(const QString&)> resolve, FiaVideoItem item,
                           bool online, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _cache(cache), _online(online) {
    const QString thumbnail = item.thumbnailUrl.trimmed();
    // Stays empty without a thumbnail or a resolver; `thumbnailFile` then gives none.
    _thumbnail = thumbnail.isEmpty() || !resolve ? QString() : resolve(thumbnail).trimmed();
    _chip = new MediaChip(item.title, Icon::Videocam, colors::red, std::move(onTap));
    setLayout(column({_chip}));
    connect(&_cache, &ContentCacheProvider::changed, this, &FiaVideoChip::refresh);
    refresh();
}

void FiaVideoChip::setOnline(bool online) {
    // Coming online may start the download that was held back; going offline leaves a thumbnail
    // that is already shown in place.
    if (std::exchange(_online, online) != online) {
        refresh();
    }
}

std::optional<QString> FiaVideoChip::thumbnailFile() const {
    if (_thumbnail.isEmpty()) {
        return std::nullopt;
    }
    return localCopy(_cache, _thumbnail);
}

// Runs at construction, on a change of connection and on each notice of the cache. A missing
// thumbnail is requested here, and the notice that follows its arrival leads back here to decode
// it.
void FiaVideoChip::refresh() {
    const auto file = thumbnailFile();
    if (!file) {
        const auto remote = normalizedRemoteHttpUrl(_thumbnail);
        // A cache that has not loaded turns every download down; it says when it has.
        if (remote && _online && _cache.isInitialized() && *remote != _lastRequested) {
            // Noted before the launch, so that a notice during the download does not request the
            // same address again.
            _lastRequested = *remote;
            launch(_cache.downloadUrl(*remote));
        }
    }
    // Every notice of the cache comes here; the same file is decoded only once.
    if (file == _decodedFrom) {
        return;
    }
    _decodedFrom = file;
    // Puts any decode still running out of date, so that the placeholder set next is replaced only
    // by a picture of the present file.
    ++_decodes;
    showPlaceholder();
    if (file) {
        launch(showThumbnail(*file, _decodes));
    }
}

// The worker thread makes a QImage and not a QPixmap, which belongs to the interface's thread; the
// conversion waits until the coroutine is back there.
QCoro::Task<> FiaVideoChip::showThumbnail(QString path, int decode) {
    const std::optional<QImage> round =
        co_await guarded(this, offThread([path] { return roundThumbnail(path); }));
    // If file A started decode 1 and file B decode 2, a late end of 1 is dropped. A picture that
    // could not be read leaves the placeholder in place.
    if (decode != _decodes || !round) {
        co_return;
    }
    _chip->setAvatar(QIcon(QPixmap::fromImage(*round)));
    _showsThumbnail = true;
}

void FiaVideoChip::showPlaceholder() {
    _chip->setAvatar({});
    _chip->setIcon(Icon::Videocam);
    _showsThumbnail = false;
}

} // namespace orvel
