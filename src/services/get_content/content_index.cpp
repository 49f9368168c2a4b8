/*
 * Merges the catalogue with the listing of what is on the device into one list of entries, then
 * answers lookups, scope filters, counts and searches over it. The constructor settles which
 * entries are in, their status and the books and languages they cover; nothing is added or removed
 * afterwards. Labels are worked out only when an entry is first handed out, and const methods
 * write them into the entry, so even reads must not run on several threads at once. Search text is
 * filled by a separate call to prepareSearch(), which has to come before matchesSearch() is asked
 * about a needle that is not empty.
 */
#include "services/get_content/content_index.h"

#include "l10n/display_text.h"
#include "models/content/catalog_rules.h"
#include "scripture/book_names.h"
#include "services/content/labels/bundle_label.h"
#include "services/get_content/content_sections.h"
#include "utils/literals.h"

#include <QSet>

#include <algorithm>

namespace orvel {
namespace {

// A line break, which a query typed on one line does not hold, so a needle cannot match across the
// end of one name and the start of the next.
constexpr QChar searchSeparator = u'\n';

QString languageEndonym(const CatalogEntry& entry) {
    return catalogueNameShown(contentLanguageEndonym(entry.languageCode, entry.displayLanguage()));
}

/// The book's name in the interface language, else the one that the catalogue gives.
QString bookLabelOf(const CatalogEntry& entry, const QString& uiLanguage) {
    const QString name = localizedBookName(static_cast<int>(entry.bookNumber), uiLanguage);
    return name.isEmpty() ? catalogueNameShown(entry.bookName) : name;
}

/// A language's names, which every entry of it shares: worked out once for each language.
struct LanguageNames {
    QString native;
    QString display;
};

class LanguageNameMemo {
public:
    // The reference points into the hash and holds only until the next call, which may insert and
    // move the values.
    const LanguageNames& of(const CatalogEntry& entry) {
        const QString key = entry.languageCode + u'\n' + entry.languageName;
        auto found = _names.find(key);
        if (found == _names.end()) {
            found = _names.insert(key, {languageEndonym(entry), entry.displayLanguage()});
        }
        return *found;
    }

private:
    QHash<QString, LanguageNames> _names;
};

// With a book the label reads "source — book · language" and `withType` is ignored; without one it
// reads "withType · language" and `source` is ignored. Callers can therefore leave `withType`
// empty when there is a book.
QString labelOf(const QString& source, const QString& book, const QString& withType,
                const QString& nativeLanguage) {
    if (book.isEmpty()) {
        return withType + u" · "_s + nativeLanguage;
    }
    return source + u" — "_s + book + u" · "_s + nativeLanguage;
}

// Reads `indexed.downloadLabel`, so the entry must be labelled first. Book and language go in
// under several names, so that a query finds the entry by any of them.
QString searchTextOf(const IndexedEntry& indexed, const LanguageNames& language,
                     const AppLocalizations& l10n, const QString& uiLanguage) {
    const CatalogEntry& entry = indexed.entry;
    QStringList texts{entry.bookName,
                      localizedBookName(static_cast<int>(entry.bookNumber), uiLanguage),
                      entry.publisher, expandPublisherCode(entry.publisher)};
    texts << entry.searchableTranslationNames();
    texts << entry.translationAbbreviation << bundleTypeName(entry.contentType, l10n)
          << language.display
          << bundleSourceWithType(entry, l10n, uiLanguage) + u" · "_s + language.native
          << indexed.downloadLabel;
    texts.removeAll(QString());
    // Lower-cased as searchNeedle() does with the query; the two must stay alike, since the
    // comparison itself is case-sensitive.
    return texts.join(searchSeparator).toLower();
}

/// The entry as the page lists it, with `onDisk` as the disk's listing has it; none when the
/// project type does not take it, when no section of the list would show it, or when it is
/// app-only content on the device while the terms are not accepted.
std::optional<IndexedEntry> indexedEntry(const CatalogEntry& entry, const ContentIndexInput& input,
                                         const CatalogEntry* onDisk) {
    // What no section shows counts nowhere either: a language or book of such entries alone
    // would offer an empty list.
    if (!entry.supportsProjectType(input.projectType) || !isListedContentType(entry.contentType)) {
        return std::nullopt;
    }
    BundleStatus status = input.statusOf(entry);
    const bool installedLocally = status != BundleStatus::available;
    // Either source is enough: the disk's listing may have the entry while the status still says
    // available, or the other way round.
    const bool onDevice = onDisk || installedLocally;
    if (entry.isAppOnly() && !input.termsAccepted && onDevice) {
        return std::nullopt;
    }
    // An older version on the disk overrides the reported status: with 1.2 on the disk and 1.3 in
    // `entry`, the entry becomes updateAvailable even if it was reported as available.
    if (status != BundleStatus::updateAvailable && onDisk &&
        compareClientVersions(onDisk->version, entry.version) < 0) {
        status = BundleStatus::updateAvailable;
    }
    return IndexedEntry{.entry = entry,
                        .status = status,
                        .onDevice = onDevice,
                        .occupiedBytes = onDisk ? onDisk->sizeBytes : 0};
}

} // namespace

QString contentLanguageLabel(const QString& code) {
    return catalogueNameShown(contentLanguageEndonym(code));
}

QString contentLanguageForInterface(const QString& uiLanguage) {
    // Looked up by the whole code: "zh_Hant" gives "zht" and not the "zhs" of "zh", and a code
    // without a row, such as "de", gives "eng".
    static const QHash<QString, QString> languages{
        {u"en"_s, u"eng"_s},     {u"ar"_s, u"arb"_s}, {u"es"_s, u"spa"_s}, {u"fr"_s, u"fra"_s},
        {u"ha"_s, u"hau"_s},     {u"bi"_s, u"bis"_s}, {u"hi"_s, u"hin"_s}, {u"id"_s, u"ind"_s},
        {u"lo"_s, u"lao"_s},     {u"pt"_s, u"por"_s}, {u"th"_s, u"tha"_s}, {u"zh"_s, u"zhs"_s},
        {u"zh_Hant"_s, u"zht"_s}};
    return languages.value(uiLanguage, u"eng"_s);
}

QString contentDownloadLabel(const CatalogEntry& entry, const AppLocalizations& l10n,
                             const QString& uiLanguage) {
    const QString book = bookLabelOf(entry, uiLanguage);
    return labelOf(displayBundleSource(entry, uiLanguage), book,
                   book.isEmpty() ? bundleSourceWithType(entry, l10n, uiLanguage) : QString(),
                   languageEndonym(entry));
}

ContentIndex::ContentIndex(const ContentIndexInput& input, const AppLocalizations& l10n)
    : _uiLanguage(input.uiLanguage) {
    // label() runs later without the localizations, so the type names it needs are stored now.
    nameTypes(l10n);
    indexEntries(input);
    // Asked of the installed listing itself, because indexEntries() has already left such entries
    // out of `_entries`.
    _hasWithheldInstalled =
        !input.termsAccepted &&
        std::any_of(input.installed.begin(), input.installed.end(), [&](const CatalogEntry& entry) {
            return entry.isAppOnly() && entry.supportsProjectType(input.projectType);
        });
    collectScopes();
}

void ContentIndex::nameTypes(const AppLocalizations& l10n) {
    using enum ContentType;
    // A content type missing from this list gets an empty name in label(), so a new one has to be
    // added here too.
    for (const ContentType type :
         {bibleText, studyGuide, translatorNotes, keyTerms, glossary, dictionary, translationWords,
          translationNotes, images, videos, sourceRecordings, video, unknown}) {
        _typeNames.insert(type, bundleTypeName(type, l10n));
    }
}

void ContentIndex::indexEntries(const ContentIndexInput& input) {
    // The pointers lead into `input.installed` and are used only during this call. If an id occurs
    // twice, the later entry wins.
    QHash<QString, const CatalogEntry*> installedById;
    for (const CatalogEntry& entry : input.installed) {
        installedById.insert(entry.id, &entry);
    }
    const auto add = [&](const CatalogEntry& entry) {
        if (auto indexed = indexedEntry(entry, input, installedById.value(entry.id))) {
            // The size before the append is the position the entry is about to take: 0 for the
            // first. For an id repeated in the catalogue both entries are listed, and find() gives
            // the later one.
            _byId.insert(entry.id, _entries.size());
            _entries.append(std::move(*indexed));
        }
    };
    _entries.reserve(input.catalogue.size());
    for (const CatalogEntry& entry : input.catalogue) {
        add(entry);
    }
    // Adds what is on the device but not yet indexed. A catalogue entry that was turned down has
    // no place in `_byId` either, so its installed copy is judged again here by its own fields.
    for (const CatalogEntry& entry : input.installed) {
        if (!_byId.contains(entry.id)) {
            add(entry);
        }
    }
}

void ContentIndex::collectScopes() {
    QSet<int> books;
    QSet<QString> languages;
    for (const IndexedEntry& indexed : std::as_const(_entries)) {
        // Zero or less means the entry is tied to no single book, so it offers none to choose.
        if (indexed.entry.bookNumber > 0) {
            books.insert(static_cast<int>(indexed.entry.bookNumber));
        }
        languages.insert(indexed.entry.languageCode);
        // The first name that is not blank stands for the language; later spellings under the same
        // code are ignored.
        if (const QString name = indexed.entry.languageName.trimmed();
            !name.isEmpty() && !_languageNames.contains(indexed.entry.languageCode)) {
            _languageNames.insert(indexed.entry.languageCode, name);
        }
    }
    // A set has no fixed order, so both lists are sorted to come out the same each time.
    _bookNumbers = QList<int>(books.begin(), books.end());
    std::sort(_bookNumbers.begin(), _bookNumbers.end());
    _languages = QStringList(languages.begin(), languages.end());
    std::sort(_languages.begin(), _languages.end());
}

const QString& ContentIndex::nativeLanguageName(const CatalogEntry& entry) const {
    const QString key = entry.languageCode + u'\n' + entry.languageName;
    auto found = _nativeLanguageNames.find(key);
    if (found == _nativeLanguageNames.end()) {
        found = _nativeLanguageNames.insert(key, languageEndonym(entry));
    }
    return *found;
}

// Fills the entry's label fields once; later calls return at the flag. Every method that hands out
// entries calls this first, while the counting methods skip it because they read no label.
void ContentIndex::label(const IndexedEntry& indexed) const {
    if (indexed.isLabelled) {
        return;
    }
    const CatalogEntry& entry = indexed.entry;
    indexed.bookLabel = bookLabelOf(entry, _uiLanguage);
    indexed.sourceLabel = displayBundleSource(entry, _uiLanguage);
    indexed.sourceGroupKey = bundleSourceGroupKey(entry);
    QString withType;
    // The type is needed only where no book tells entries of one source apart. Bible text goes by
    // its source alone.
    if (indexed.bookLabel.isEmpty()) {
        withType =
            entry.contentType == ContentType::bibleText
                ? indexed.sourceLabel
                : bundleSourceCombined(indexed.sourceLabel, _typeNames.value(entry.contentType));
    }
    indexed.downloadLabel =
        labelOf(indexed.sourceLabel, indexed.bookLabel, withType, nativeLanguageName(entry));
    indexed.isLabelled = true;
}

const QList<IndexedEntry>& ContentIndex::entries() const {
    for (const IndexedEntry& indexed : _entries) {
        label(indexed);
    }
    return _entries;
}

void ContentIndex::prepareSearch(const AppLocalizations& l10n) {
    // Only the first call does the work, so a later one with other localizations changes nothing.
    if (std::exchange(_searchPrepared, true)) {
        return;
    }
    LanguageNameMemo languages;
    for (IndexedEntry& indexed : _entries) {
        label(indexed);
        indexed.searchText = searchTextOf(indexed, languages.of(indexed.entry), l10n, _uiLanguage);
    }
}

// Null for an unknown id and for an entry the index left out. The pointer leads into `_entries`,
// so it must not outlive the index.
const IndexedEntry* ContentIndex::find(const QString& id) const {
    const auto found = _byId.constFind(id);
    if (found == _byId.cend()) {
        return nullptr;
    }
    const IndexedEntry& indexed = _entries.at(*found);
    label(indexed);
    return &indexed;
}

QList<const IndexedEntry*> ContentIndex::inScope(std::optional<int> book,
                                                 const std::optional<QString>& language) const {
    QList<const IndexedEntry*> scoped;
    for (const IndexedEntry& indexed : _entries) {
        if (language && indexed.entry.languageCode != *language) {
            continue;
        }
        // Entries tied to no book pass under every book: for book 8, those numbered 8 and 0 stay
        // and 40 is dropped.
        if (book && indexed.entry.bookNumber > 0 && indexed.entry.bookNumber != *book) {
            continue;
        }
        label(indexed);
        scoped.append(&indexed);
    }
    return scoped;
}

// Applies the same conditions as inScope() without building labels. Change both together, or the
// count will differ from the list.
int ContentIndex::scopeCount(std::optional<int> book,
                             const std::optional<QString>& language) const {
    return static_cast<int>(std::count_if(_entries.begin(), _entries.end(), [&](const auto& item) {
        return (!language || item.entry.languageCode == *language) &&
               (!book || item.entry.bookNumber <= 0 || item.entry.bookNumber == *book);
    }));
}

// Unlike scopeCount(), leaves out entries tied to no book: with books 1, 1, 0 and 40, asking for 1
// gives 2 here and 3 there.
int ContentIndex::bookTiedCount(int book, const std::optional<QString>& language) const {
    return static_cast<int>(std::count_if(_entries.begin(), _entries.end(), [&](const auto& item) {
        return item.entry.bookNumber == book && (!language || item.entry.languageCode == *language);
    }));
}

QStringList ContentIndex::availableLanguages(const QString& contentLanguage) const {
    QStringList ordered = _languages;
    // Moves the content language to the front and keeps the rest sorted: eng, fra, spa with "fra"
    // becomes fra, eng, spa. A language that no entry has is not added.
    if (ordered.removeOne(contentLanguage)) {
        ordered.prepend(contentLanguage);
    }
    return ordered;
}

QString ContentIndex::catalogueLanguageName(const QString& code) const {
    return _languageNames.value(code);
}

QString searchNeedle(const QString& query) {
    return query.trimmed().toLower();
}

bool matchesSearch(const IndexedEntry& entry, const QString& needle) {
    // A blank query trims to an empty needle and so matches every entry. The needle must come from
    // searchNeedle(), as it is compared as it stands.
    return needle.isEmpty() || entry.searchText.contains(needle);
}

} // namespace orvel
