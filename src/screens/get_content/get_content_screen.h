#pragma once

#include "models/content/catalog_entry.h"
#include "models/content/get_content_link.h"
#include "views/kit/overlays/page.h"

#include <QBasicTimer>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace orvel {

class Button;
class ContentActivity;
class ContentList;
class ContentScopePickerRow;
class FlexLayout;
class GetContentController;
class GetContentDialogs;
class GetContentFlows;
class IconView;
class Label;
class ProgressBar;
class ScrollColumn;
class TextField;
struct ContentRow;
struct ContentSection;
struct GetContentContext;
enum class ContentRowZone;

/// The page on which the user browses the content catalogue by language, book and search, and
/// sees what of it is on the device.
class GetContentScreen final : public Page {
    Q_OBJECT

public:
    /// Opens the page over everything; `onClosed` runs once it has gone.
    static GetContentScreen& push(const GetContentContext& app, const GetContentLink& link,
                                  std::function<void()> onClosed = {});

    GetContentScreen(const GetContentContext& app, const GetContentLink& link);
    ~GetContentScreen() override;

    [[nodiscard]] GetContentController& controller() const { return *_controller; }
    [[nodiscard]] ContentList& list() const { return *_list; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    /// The regions that take turns below the scope pickers and the search.
    void layOutRegions();
    void setTexts(const AppLocalizations& l10n);
    void followController();
    /// The title bar's button that opens the catalogue's other actions.
    void addCatalogActions();
    void showStatus();
    void showContent();
    /// Repaints the rows whose state changed, at most ten times a second.
    void scheduleRows();
    void showRows();
    void showRegion();
    void showNothingAvailable(bool searching);
    void showScopeEmpty();
    /// In a short window the pickers scroll with the region that shows, and the search shrinks.
    void placePickers();
    void scrollToCategoryOnce();
    void openLanguageSheet();
    void openBookSheet();
    void onHeaderTapped(const ContentRow& row);
    void onZoneTapped(const ContentRow& row, ContentRowZone zone);
    void showRemoval(const ContentRow& row);

    [[nodiscard]] QString languageButtonLabel() const;
    [[nodiscard]] QString bookButtonLabel() const;

    void downloadEntry(const QString& entryId, bool audio);
    /// Of the media cache, none where there is none.
    [[nodiscard]] qint64 cachedBytes() const;

    const GetContentContext& _app;
    /// What the page's flows ask, which they may keep after the page closed.
    std::shared_ptr<GetContentDialogs> _dialogs;
    GetContentController* _controller;
    GetContentFlows* _flows;

    ProgressBar* _refreshing;
    ContentScopePickerRow* _pickers;
    TextField* _search;
    /// Holds the pickers above the search while the window is tall enough.
    FlexLayout* _controls;
    /// Holds the pickers after the list's last row while the window is short.
    FlexLayout* _listFooting;
    QWidget* _loading;
    ScrollColumn* _shortLoading;
    ContentList* _list;
    ScrollColumn* _nothing;
    IconView* _nothingIcon;
    Label* _nothingTitle;
    Label* _nothingHint;
    Button* _import;
    /// The control of the empty explanation that had the keyboard when the loading took its place.
    QPointer<QWidget> _nothingKeyboard;
    Label* _importHint;
    Button* _refresh;
    ScrollColumn* _scopeEmpty;
    /// The empty scope view without the pickers, which a short window adds after it.
    FlexLayout* _scopeEmptyBody = nullptr;
    /// What the empty scope view says, and the languages that it offers.
    QStringList _scopeEmptyShown;
    QBasicTimer _rowsTimer;
    bool _rowsPending = false;
    bool _categoryScrolled = false;
    bool _compact = false;
};

} // namespace orvel
