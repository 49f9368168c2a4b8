#pragma once

#include "models/content/get_content_link.h"
#include "services/get_content/content_sections.h"
#include "services/get_content/get_content_listing.h"
#include "services/get_content/get_content_services.h"
#include "services/get_content/get_content_view.h"
#include "utils/promise.h"
#include "utils/task.h"

#include <QObject>
#include <QSet>

#include <memory>

namespace orvel {

/// What the list region of the page shows.
enum class ContentListRegion {
    loading,
    /// The sections of what is in scope and matches the search.
    list,
    /// Nothing at all for the project type: why, and how to get content.
    nothingAvailable,
    /// The search hid everything in scope.
    nothingFound,
    /// The scope holds nothing; other languages may.
    scopeEmpty,
};

/// The Get Content page without its widgets: the catalogue and the bundles on disk, indexed once
/// for each change of either; the language and book scopes with the search; and the page's
/// start-up, refreshes and connectivity. The page draws it and calls it, and its flows ask it what
/// it listed.
class GetContentController : public QObject, public GetContentListing {
    Q_OBJECT

public:
    /// `view` is the page's, which asks for the content terms when app-only content lies withheld
    /// on the device.
    GetContentController(GetContentServices services, GetContentLink link,
                         std::shared_ptr<GetContentView> view);
    ~GetContentController() override;

    /// Runs once, when the page is first shown.
    void start();

    [[nodiscard]] const GetContentServices& services() const { return _app; }
    [[nodiscard]] const GetContentLink& link() const { return _link; }
    /// What the page's flows ask of the page.
    [[nodiscard]] const std::shared_ptr<GetContentView>& view() const { return _view; }
    [[nodiscard]] const std::shared_ptr<CatalogService>& catalog() const { return _catalog; }
    [[nodiscard]] const std::shared_ptr<ContentBundleService>& bundles() const { return _bundles; }

    [[nodiscard]] bool isLoading() const { return _loading; }
    [[nodiscard]] bool isRefreshing() const { return _refreshing; }
    [[nodiscard]] bool isOnline() const { return _online; }
    /// Why the catalogue shows nothing, in the interface language of the moment; none when
    /// nothing failed.
    [[nodiscard]] std::optional<QString> error() const;
    /// There is a catalogue to ask again, so a refresh, and going online for one, can help.
    [[nodiscard]] bool canRefresh() const;

    [[nodiscard]] const ContentIndex& index() const { return _index; }
    [[nodiscard]] const QList<CatalogEntry>& installedEntries() const override {
        return _installed;
    }
    [[nodiscard]] bool isOnDevice(const CatalogEntry& entry) const override;
    [[nodiscard]] QString downloadLabel(const CatalogEntry& entry) const override;
    /// The sum of the bundles on disk, of whatever project type.
    [[nodiscard]] qint64 installedBytes() const { return _installedBytes; }
    /// The content language of the interface language.
    [[nodiscard]] QString contentLanguage() const;
    [[nodiscard]] QString uiLanguage() const;

    [[nodiscard]] const std::optional<QString>& selectedLanguage() const {
        return _selectedLanguage;
    }
    [[nodiscard]] const QStringList& recentLanguages() const { return _recentLanguages; }
    [[nodiscard]] const std::optional<int>& selectedBook() const { return _selectedBook; }
    [[nodiscard]] const QString& searchQuery() const { return _searchQuery; }
    [[nodiscard]] const QSet<QString>& expandedSections() const { return _expandedSections; }

    [[nodiscard]] ContentListRegion region() const;
    /// The entries in scope that match the search, by section.
    [[nodiscard]] const QList<ContentSection>& sections() const { return _sections; }
    /// The shown section of that id; none when none is.
    [[nodiscard]] const ContentSection* sectionById(const QString& sectionId) const;
    /// The entries of the shown section of that id.
    [[nodiscard]] QList<CatalogEntry> entriesOf(const QString& sectionId) const;
    /// In scope, before the search.
    [[nodiscard]] const QList<const IndexedEntry*>& scopedEntries() const { return _scoped; }
    /// The available languages in the order of the recent list.
    [[nodiscard]] QStringList orderedLanguages() const;
    /// Of those, the languages that hold something for the selected book.
    [[nodiscard]] QStringList languagesWithSelectedBook() const;

    void selectLanguage(const std::optional<QString>& code);
    void selectBook(std::optional<int> book);
    void setSearch(const QString& text);
    void toggleSection(const QString& sectionId);

    void refresh();
    /// Lists the bundles on disk again, once more after the listing under way if one is.
    void reloadInstalled();
    /// The same, ending with a listing begun after the call: the one under way may have read the
    /// disk before what the caller changed.
    [[nodiscard]] QCoro::Task<> reloadInstalledNow() override;
    /// Marks the catalogue seen, which clears the badge of new content.
    void syncBadgeCount() override;

signals:
    /// Loading, refreshing, connectivity or the error changed.
    void statusChanged();
    /// The scopes, the search or what they find changed: the sections are new.
    void contentChanged();
    /// Only which sections are open.
    void expansionChanged();
    /// A listing of the bundles on disk succeeded; `complete` unless it passed over a bundle that
    /// it could not read.
    void installedListed(bool complete);

private:
    [[nodiscard]] QCoro::Task<> initialize(std::shared_ptr<CatalogService> catalog);
    [[nodiscard]] QCoro::Task<> runRefresh(std::shared_ptr<CatalogService> catalog);
    [[nodiscard]] QCoro::Task<> listInstalled(std::shared_ptr<ContentBundleService> bundles);
    void scheduleTermsForWithheld();
    [[nodiscard]] QCoro::Task<> askForTerms();
    void loadLanguagePreference();
    void onConnectivityChanged();
    void scheduleReindex();
    void reindex();
    /// The scope changed, or what it holds.
    void rescope();
    /// Only the search changed.
    void applySearch();

    [[nodiscard]] const AppLocalizations& l10n() const;

    const GetContentServices _app;
    const GetContentLink _link;
    const std::shared_ptr<GetContentView> _view;
    std::shared_ptr<CatalogService> _catalog;
    std::shared_ptr<ContentBundleService> _bundles;

    bool _started = false;
    bool _loading = true;
    bool _refreshing = false;
    bool _online = true;
    bool _refreshSucceeded = false;
    /// Kept as a fact, not as words, so that its text follows the interface language.
    bool _refreshFailed = false;

    std::optional<QString> _selectedLanguage;
    bool _languageChosen = false;
    QStringList _recentLanguages;
    std::optional<int> _selectedBook;
    QString _searchQuery;
    QSet<QString> _expandedSections;

    QList<CatalogEntry> _installed;
    qint64 _installedBytes = 0;
    bool _loadingInstalled = false;
    bool _installedReloadPending = false;
    /// Settled when the listing that follows the one under way has ended.
    Promise<> _followingListingEnded;
    bool _termsScheduled = false;

    ContentIndex _index;
    bool _reindexScheduled = false;
    QList<const IndexedEntry*> _scoped;
    /// Of everything in scope, which a search narrows.
    QList<ContentSection> _scopeSections;
    qsizetype _shownCount = 0;
    QList<ContentSection> _sections;
};

} // namespace orvel
