#pragma once

#include "models/content/catalog.h"

#include <QHash>

#include <functional>
#include <optional>

namespace orvel {

class AppLocalizations;

/// One entry of the Get Content page, with what its lists, counts and searches ask of it worked
/// out once.
struct IndexedEntry {
    CatalogEntry entry;
    /// Of the catalogue, or an update when the copy on disk is older.
    BundleStatus status = BundleStatus::available;
    /// On the disk listing, or installed by the catalogue's ledger.
    bool onDevice = false;
    /// The size of the copy on disk, from the listing; 0 when it is not listed.
    qint64 occupiedBytes = 0;
    // The names below are worked out when the index first hands the entry out, since a page
    // shows a few hundred of thousands of entries: whatever reaches an entry through the index
    // finds them set.
    /// The book's name in the interface language, else the entry's own.
    mutable QString bookLabel;
    /// The translation or publisher that it comes from.
    mutable QString sourceLabel;
    /// What tells the sources of Bible text apart.
    mutable QString sourceGroupKey;
    /// The entry's title in sheets, links and searches.
    mutable QString downloadLabel;
    mutable bool isLabelled = false;
    /// Every text a search looks in, lower-cased, one to a line. Made by the first search.
    QString searchText;

    [[nodiscard]] bool isDownloadable() const { return !entry.url.isEmpty(); }
    /// Nothing more to fetch: no update waits, and it is here or cannot be downloaded.
    [[nodiscard]] bool isSatisfied() const {
        return status != BundleStatus::updateAvailable && (onDevice || !isDownloadable());
    }
};

struct ContentIndexInput {
    /// The catalogue's entries that this version may show, in catalogue order.
    QList<CatalogEntry> catalogue;
    /// The bundles on disk, in listing order.
    QList<CatalogEntry> installed;
    /// The catalogue's status of an entry.
    std::function<BundleStatus(const CatalogEntry&)> statusOf;
    ProjectType projectType = ProjectType::tradition;
    bool termsAccepted = false;
    QString uiLanguage;
};

/// The entries of the active project type that the page may show, in their order: the catalogue's
/// first, then bundles on disk that the catalogue lacks. App-only content on the device stays out
/// until the content terms are accepted. Built once for each change of the catalogue, the disk or
/// the language; every scope, count and search answers from it.
class ContentIndex {
public:
    ContentIndex() = default;
    ContentIndex(const ContentIndexInput& input, const AppLocalizations& l10n);

    [[nodiscard]] const QList<IndexedEntry>& entries() const;
    [[nodiscard]] bool isEmpty() const { return _entries.isEmpty(); }
    [[nodiscard]] qsizetype size() const { return _entries.size(); }
    /// Where one of its entries stands in `entries()`.
    [[nodiscard]] qsizetype positionOf(const IndexedEntry& entry) const {
        return &entry - _entries.constData();
    }
    [[nodiscard]] const IndexedEntry* find(const QString& id) const;

    /// Those of the language, when one is given, and with a book, those of the book or of none.
    [[nodiscard]] QList<const IndexedEntry*> inScope(std::optional<int> book,
                                                     const std::optional<QString>& language) const;
    [[nodiscard]] int scopeCount(std::optional<int> book,
                                 const std::optional<QString>& language) const;
    /// Entries of exactly that book, of the language when one is given.
    [[nodiscard]] int bookTiedCount(int book, const std::optional<QString>& language) const;
    /// Ascending.
    [[nodiscard]] const QList<int>& bookNumbers() const { return _bookNumbers; }
    /// `contentLanguage` first when present, the others by code.
    [[nodiscard]] QStringList availableLanguages(const QString& contentLanguage) const;
    /// The first name that the catalogue gives the language, else "".
    [[nodiscard]] QString catalogueLanguageName(const QString& code) const;
    /// Whether an app-only bundle of this project type is on disk while the terms are not
    /// accepted.
    [[nodiscard]] bool hasWithheldInstalled() const { return _hasWithheldInstalled; }

    /// Makes what searches look in, the first time that one is made: a page opened only to look
    /// at a book need not pay for it.
    void prepareSearch(const AppLocalizations& l10n);

private:
    void nameTypes(const AppLocalizations& l10n);
    /// The catalogue's entries, then those found only on the disk.
    void indexEntries(const ContentIndexInput& input);
    /// The books and languages that the entries offer.
    void collectScopes();
    /// Sets the entry's names, once.
    void label(const IndexedEntry& indexed) const;
    [[nodiscard]] const QString& nativeLanguageName(const CatalogEntry& entry) const;

    QList<IndexedEntry> _entries;
    /// The name of each kind of content in the interface language, for the names of entries.
    QHash<ContentType, QString> _typeNames;
    /// By code and catalogue name.
    mutable QHash<QString, QString> _nativeLanguageNames;
    QHash<QString, qsizetype> _byId;
    QList<int> _bookNumbers;
    QStringList _languages;
    QHash<QString, QString> _languageNames;
    QString _uiLanguage;
    bool _hasWithheldInstalled = false;
    bool _searchPrepared = false;
};

/// The query as searches compare it: trimmed and lower-cased.
[[nodiscard]] QString searchNeedle(const QString& query);
/// Whether an entry's search text holds the needle. An empty needle matches everything.
[[nodiscard]] bool matchesSearch(const IndexedEntry& entry, const QString& needle);

/// A content language's own name, else its code as the catalogue writes it, as a label shows it.
[[nodiscard]] QString contentLanguageLabel(const QString& code);

/// The content language of an interface language, such as "spa" for "es".
[[nodiscard]] QString contentLanguageForInterface(const QString& uiLanguage);

/// The title of an entry in removal sheets, download links and searches: "Source — Book ·
/// Language", or without a book "Source — Type · Language".
[[nodiscard]] QString contentDownloadLabel(const CatalogEntry& entry, const AppLocalizations& l10n,
                                           const QString& uiLanguage);

} // namespace orvel
