/*
 * Finds the book that a name stands for, and gives book names in a chosen language.
 * `canonicalBookNumber` tries the whole names of the interface language, then the aliases of all
 * languages, then an unambiguous beginning, while the exact and the English lookup stop after one
 * map. Both maps are built on first use and stay constant afterwards. Their keys are lower case,
 * so a name must go through `aliasKey` before it is looked up.
 */
#include "scripture/book_names.h"

#include "scripture/book_name_table.h"
#include "utils/text.h"

#include <QStringTokenizer>

#include <algorithm>
#include <map>

namespace orvel {
namespace {

/// Lower-case name to book number. Sorted, so that the names with one beginning lie together.
using Aliases = std::map<QString, int>;

const BookNameList& englishList() {
    return bookNameTable().front();
}

QString aliasKey(const QString& name) {
    return collapseWhitespace(name).toLower();
}

/// Adds "1 sam" also as "1sam". A name that is already taken keeps its book.
void addAlias(Aliases& aliases, QStringView name, int book) {
    auto key = name.toString().toLower();
    aliases.emplace(key, book);
    if (key.front().isDigit()) {
        aliases.emplace(key.remove(1, 1), book);
    }
}

const Aliases& englishAliases() {
    static const auto table = [] {
        Aliases aliases;
        for (int book = 1; book <= bookCount; ++book) {
            addAlias(aliases, englishList().names[book - 1], book);
            for (const auto abbreviation : qTokenize(englishBookAbbreviations()[book - 1], u'|')) {
                addAlias(aliases, abbreviation, book);
            }
        }
        return aliases;
    }();
    return table;
}

// Whole names win over abbreviations, since passages store them: "Jon" is John in Bislama.
const Aliases& allAliases() {
    static const auto table = [] {
        Aliases aliases;
        for (const auto& list : bookNameTable()) {
            for (int book = 1; book <= bookCount; ++book) {
                aliases.emplace(list.names[book - 1].toString().toLower(), book);
            }
        }
        // `insert` leaves existing keys alone, so "jon" stays John (43) from the Bislama list
        // here, while `englishAliases` has it as Jonah (32).
        aliases.insert(englishAliases().begin(), englishAliases().end());
        return aliases;
    }();
    return table;
}

std::optional<int> bookOfAlias(const Aliases& aliases, const QString& key) {
    const auto found = aliases.find(key);
    return found == aliases.end() ? std::nullopt : std::optional(found->second);
}

std::optional<int> bookInList(const BookNameList& list, const QString& key) {
    const auto found = std::ranges::find_if(
        list.names, [&](QStringView name) { return name.compare(key, Qt::CaseInsensitive) == 0; });
    if (found == list.names.end()) {
        return std::nullopt;
    }
    return static_cast<int>(found - list.names.begin()) + 1;
}

// `key` must not be empty, since every alias begins with the empty string. The count is of
// aliases, not of distinct books: "roman" finds "romanos" and "romans", so the full English names
// decide and give 45. "jo" begins Joshua, Job and other English names, so it gives no book.
std::optional<int> bookBeginningWith(const QString& key) {
    const auto& aliases = allAliases();
    QList<int> books;
    QList<int> booksByEnglishName;
    // In a sorted map the aliases that begin with `key` follow its lower bound without a gap, so
    // the walk can stop at the first that does not.
    for (auto it = aliases.lower_bound(key); it != aliases.end() && it->first.startsWith(key);
         ++it) {
        books.append(it->second);
        if (englishList().names[it->second - 1].compare(it->first, Qt::CaseInsensitive) == 0) {
            booksByEnglishName.append(it->second);
        }
    }
    const auto& candidates = books.size() == 1 ? books : booksByEnglishName;
    return candidates.size() == 1 ? std::optional(candidates.front()) : std::nullopt;
}

} // namespace

const QStringList& englishBookNames() {
    static const auto names = [] {
        QStringList list;
        for (const auto name : englishList().names) {
            list.append(name.toString());
        }
        return list;
    }();
    return names;
}

bool hasBookNames(QStringView language) {
    return findBookNames(language) != nullptr;
}

QString localizedBookName(int book, QStringView uiLanguage) {
    if (!isBookNumber(book)) {
        return {};
    }
    return bookNamesOrEnglish(uiLanguage).names[book - 1].toString();
}

std::optional<int> canonicalBookNumber(const QString& name, QStringView uiLanguage) {
    const auto key = aliasKey(name);
    if (key.isEmpty()) {
        return std::nullopt;
    }
    // Without a list for the tag this step is skipped, and the aliases of all languages decide.
    if (const auto* list = findBookNames(uiLanguage)) {
        if (const auto book = bookInList(*list, key)) {
            return book;
        }
    }
    const auto book = bookOfAlias(allAliases(), key);
    return book ? book : bookBeginningWith(key);
}

std::optional<int> exactBookNumber(const QString& name) {
    return bookOfAlias(allAliases(), aliasKey(name));
}

std::optional<int> englishBookNumber(const QString& name) {
    return bookOfAlias(englishAliases(), aliasKey(name));
}

int canonicalBookIndex(const QString& name) {
    const auto book = canonicalBookNumber(name);
    return book ? *book - 1 : unknownBookIndex;
}

// The lookup also takes abbreviations and beginnings, so "gen" becomes "Génesis" for "es".
QString localizeBookName(const QString& name, QStringView uiLanguage) {
    const auto book = canonicalBookNumber(name, uiLanguage);
    return book ? localizedBookName(*book, uiLanguage) : name;
}

} // namespace orvel
