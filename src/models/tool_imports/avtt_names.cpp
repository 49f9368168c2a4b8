/*
 * Works out which Bible passage an exported file holds from its name and, when given, its
 * timecodes text. A stem is first stripped of tool word, time stamp and version words and cut down
 * to the part that reads as a passage; that part is split into a book and a list of ranges, which
 * become an index reference, a display reference and a title. Timecodes lines decide the book when
 * they can be read, and supply the range when the name has none. The patterns and the table of
 * book names are built on first use and shared by later calls; the rest works on its arguments
 * alone.
 */
#include "models/tool_imports/avtt_names.h"

#include "models/tool_imports/exported_text.h"

#include "scripture/book_codes.h"
#include "scripture/book_name_table.h"
#include "scripture/book_names.h"
#include "scripture/index_reference.h"
#include "scripture/verse_key.h"
#include "scripture/versification.h"
#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/text.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <algorithm>

namespace orvel {
namespace {

/// Compiled when a name is first read rather than as the program loads, since most runs read none.
struct NamePatterns {
    // Matches only at the start and in this case; the next pattern finds the same words anywhere
    // and in any case.
    Pattern passagePrefixPattern{uR"(^\s*Passage\s+\d+\s*[_:]\s*)"};
    Pattern passageNameInExport{uR"(Passage\s+\d+\s*[_:]\s*)", {.ignoreCase = true}};
    // "1.5" and "1_5" both become "1:5". The digits are looked at but not consumed, so
    // neighbouring separators in "1.5.7" are both found.
    Pattern chapterVerseSeparatorPattern{uR"((?<=\d)[._](?=\d))"};
    Pattern avttExportTimestamp{uR"([-_ ]*\d{4}_\d{2}_\d{2}T\d{2}_\d{2}_\d{2}(\.\d+)?Z?$)"};
    // The repeated group takes several words at once, as in "-FT-V2", but only at the very end of
    // the text.
    Pattern avttExportFlavorSuffix{uR"((?:[-_ ]+(?:Version[-_ ]*\d+|V\d+|FT|Shadow|BT))+$)",
                                   {.ignoreCase = true}};
    Pattern leadingToolWord{uR"(^AVTT[-_ ]*)", {.ignoreCase = true}};
    // Takes an optional leading digit and then everything up to the next digit: "1 John 2:3" gives
    // "1 John" and leaves "2:3". Text with no digit after the book does not match.
    Pattern bookPartPattern{uR"(^(\d?\s*[^\d]+?)\s*(?=\d))"};
    Pattern rangeListSeparator{uR"(\s*(?:;|,|\band\b)\s*)"};
    Pattern leadingChapter{uR"(^\s*(\d+))"};
    Pattern usfmRefPattern{uR"(([0-9A-Za-z]{2,4})\s+(\d+)\s*:\s*(\d+))"};
    // Needs a space or the end after the "s", so "Luke's" becomes "Luke" while an apostrophe
    // inside a longer word stays.
    Pattern possessive{uR"(['’]s(?=\s|$))"};
    Pattern ordinalWord{uR"(\b(first|1st|second|2nd|third|3rd|iii|ii|i)\b)"};
    Pattern notLetterOrNumber{uR"([^\p{L}\p{N}\s])"};
};

const NamePatterns& namePatterns() {
    static const NamePatterns patterns;
    return patterns;
}

// A verse key packs book, chapter and verse into one number: book 42, 1:5 is 42001005. Keys then
// sort in reading order, as long as chapter and verse stay below 1000.
constexpr int chapterUnit = 1000;
constexpr int bookUnit = 1000000;

struct Range {
    int startChapter = 0;
    int startVerse = 0;
    int endChapter = 0;
    int endVerse = 0;

    // Puts the earlier verse first, so a range written backwards, such as 1:7 to 1:5 (1007 against
    // 1005), comes out as 1:5 to 1:7.
    static Range ordered(int chapterA, int verseA, int chapterB, int verseB) {
        if (chapterA * chapterUnit + verseA <= chapterB * chapterUnit + verseB) {
            return {chapterA, verseA, chapterB, verseB};
        }
        return {chapterB, verseB, chapterA, verseA};
    }
};

// A book with no ranges is a valid result: the name told the book but no readable verses, and the
// timecodes may still supply them.
struct NameRanges {
    std::optional<int> book;
    QList<Range> ranges;
};

struct TimecodesInfo {
    int book = 0;
    Range range;
};

struct FullBookNames {
    QHash<QString, int> numbers;
    /// The most words of any name: a run of more words names no book.
    qsizetype mostWords = 1;
};

// Maps lower-case names to book numbers. A name's place in its list gives the number, so each list
// has to be in book order. If two lists share a name, the one added later wins.
const FullBookNames& fullBookNames() {
    static const FullBookNames names = [] {
        FullBookNames table;
        const auto add = [&table](const QString& name, qsizetype index) {
            const QString key = name.toLower();
            table.numbers.insert(key, int(index) + 1);
            table.mostWords = std::max(table.mostWords, key.count(u' ') + 1);
        };
        const QStringList& english = englishBookNames();
        for (qsizetype index = 0; index < english.size(); ++index) {
            add(english[index], index);
        }
        for (const BookNameList& list : bookNameTable()) {
            for (qsizetype index = 0; index < qsizetype(list.names.size()); ++index) {
                add(list.names[index].toString(), index);
            }
        }
        return table;
    }();
    return names;
}

/// A chapter or verse of a name or a timecodes line; none when no verse key could hold it.
std::optional<int> chapterOrVerse(QStringView digits) {
    // Zero is accepted, so "3:0" can be an endpoint; a negative or too large number is not.
    const auto number = parseInt(trim(digits));
    return number && *number >= 0 && *number <= highestChapterOrVerse ? number : std::nullopt;
}

QString removeMatch(const Pattern& pattern, const QString& text) {
    return pattern.replaceFirst(text, u"");
}

// Tries the whole label first, then its words: an ordinal paired with each other word, then runs
// of words from longest to shortest, so a long name is found before a shorter one inside it.
// "First John's letter" is reduced to "1 john letter", and "1 john" is looked up.
std::optional<int> resolveBookInLabel(const QString& label) {
    if (const auto book = canonicalBookNumber(trim(label))) {
        return book;
    }
    // Must come before punctuation turns into spaces, or "john's" would leave a stray word "s" in
    // the middle of the label.
    QString normal = namePatterns().possessive.replaceAll(label.toLower(), u"");
    normal =
        namePatterns().ordinalWord.replaceAll(normal, [](const Pattern::Match& match) -> QString {
            const QString word = match.captured(1);
            if (word == u"first" || word == u"1st" || word == u"i") {
                return u"1"_s;
            }
            if (word == u"second" || word == u"2nd" || word == u"ii") {
                return u"2"_s;
            }
            return u"3"_s;
        });
    normal = namePatterns().notLetterOrNumber.replaceAll(normal, u" ");
    const QStringList tokens = splitWords(normal);
    if (tokens.isEmpty()) {
        return std::nullopt;
    }
    const auto& names = fullBookNames().numbers;
    // Only the first ordinal counts. The loop below skips it by address, not by text, so an equal
    // word elsewhere in the label is still tried.
    const auto ordinal = std::find_if(tokens.begin(), tokens.end(), [](const QString& token) {
        return token == u"1" || token == u"2" || token == u"3";
    });
    // Pairs the ordinal with words that need not stand next to it. Without this step "1 letter
    // john" would fall through to the single word "john", which is another book.
    if (ordinal != tokens.end()) {
        for (const QString& token : tokens) {
            if (&token == &*ordinal) {
                continue;
            }
            if (const auto found = names.constFind(*ordinal + u' ' + token);
                found != names.cend()) {
                return *found;
            }
        }
    }
    // Longest first, but no longer than a name can be: a name of hundreds of words would otherwise
    // be joined again for every window of it.
    for (qsizetype length = std::min(tokens.size(), fullBookNames().mostWords); length >= 1;
         --length) {
        for (qsizetype start = 0; start + length <= tokens.size(); ++start) {
            const QString window = tokens.mid(start, length).join(u' ');
            if (const auto found = names.constFind(window); found != names.cend()) {
                return *found;
            }
        }
    }
    return std::nullopt;
}

/// Reads the pieces of a name's list of ranges in order: a piece may name its chapter, or only
/// verses of the chapter named last.
class RangeListReader {
public:
    explicit RangeListReader(int book) : _book(book) {}

    /// Adds the piece's range. False when the piece is no range.
    bool read(const QString& piece, QList<Range>& ranges) {
        // With book 42, the pieces "1:5-7", "9" and "2:1" give 1:5–7, 1:9 and 2:1. Pieces have to
        // be read in order by one reader, since "9" takes its chapter from the piece before it.
        const QStringList parts = piece.split(u'-');
        if (parts.size() > 2) {
            return false;
        }
        if (parts.size() == 1 && readWholeChapter(piece, ranges)) {
            return true;
        }
        // The start has to be read before the end: in "1:5-7" it sets the chapter that the bare 7
        // belongs to.
        const auto start = endpoint(parts[0]);
        const auto end = parts.size() == 2 ? endpoint(parts[1]) : start;
        if (!start || !end) {
            return false;
        }
        ranges.append(Range::ordered(start->first, start->second, end->first, end->second));
        return true;
    }

private:
    /// A bare number before any chapter is known names a whole chapter.
    bool readWholeChapter(const QString& piece, QList<Range>& ranges) {
        // Once a chapter is known, a bare number is a verse of it and is left to endpoint().
        if (_lastChapter || piece.contains(u':')) {
            return false;
        }
        const auto match = namePatterns().leadingChapter.firstMatch(piece);
        const auto chapter = match ? chapterOrVerse(match->captured(1)) : std::nullopt;
        // The book's verse count gives the end of the range: a count of 80 for chapter 1 makes
        // 1:1–80. A chapter without a positive count is refused.
        const int verses = chapter ? staticVerseCount(_book, *chapter) : 0;
        if (verses <= 0) {
            return false;
        }
        ranges.append({*chapter, 1, *chapter, verses});
        _lastChapter = chapter;
        return true;
    }

    /// Chapter and verse, or a verse of the chapter named last.
    std::optional<std::pair<int, int>> endpoint(const QString& part) {
        if (const qsizetype colon = part.indexOf(u':'); colon >= 0) {
            const auto chapter = chapterOrVerse(part.first(colon));
            const auto verse = chapterOrVerse(part.mid(colon + 1));
            if (!chapter || !verse) {
                return std::nullopt;
            }
            // Remembered only when both numbers are good, so a broken piece does not change the
            // chapter for later ones.
            _lastChapter = chapter;
            return std::pair(*chapter, *verse);
        }
        const auto verse = chapterOrVerse(part);
        if (!verse || !_lastChapter) {
            return std::nullopt;
        }
        return std::pair(*_lastChapter, *verse);
    }

    int _book;
    // None until a piece has named a chapter; before that, a bare verse cannot be placed.
    std::optional<int> _lastChapter;
};

// "Passage 12_Luke 1.5-7" loses its prefix, splits into "Luke" and "1.5-7", and gives book 42 with
// 1:5–7.
NameRanges rangesFromFilename(const QString& name) {
    // A name longer than a file's can be is no file's name, and names no passage.
    if (name.size() > longestExportedName) {
        return {};
    }
    // The prefix has to go first, as its own number would otherwise end the book part at
    // "Passage".
    const QString text = trim(removeMatch(namePatterns().passagePrefixPattern, name));
    const auto bookMatch =
        text.isEmpty() ? std::nullopt : namePatterns().bookPartPattern.firstMatch(text);
    const auto book = bookMatch ? resolveBookInLabel(bookMatch->captured(1)) : std::nullopt;
    if (!book) {
        return {};
    }
    const QString rest = namePatterns().chapterVerseSeparatorPattern.replaceAll(
        text.mid(bookMatch->capturedEnd(0)), u":");
    NameRanges result{.book = book};
    RangeListReader reader(*book);
    for (const QString& piece : namePatterns().rangeListSeparator.split(rest)) {
        // Blank pieces, as after a trailing comma, are skipped. One unreadable piece discards the
        // ranges already read, so a name is never taken for just part of what it lists; the book
        // is kept.
        if (!isBlank(piece) && !reader.read(piece, result.ranges)) {
            return {.book = book};
        }
    }
    return result;
}

struct UsfmRef {
    int book = 0;
    int chapter = 0;
    int verse = 0;
};

// Looks for a book code and reference anywhere in the line, such as "LUK 1:5", and tries the first
// match only. An unknown code or a number out of range gives none.
std::optional<UsfmRef> usfmRefInLine(const QString& line) {
    const auto match = namePatterns().usfmRefPattern.firstMatch(line);
    if (!match) {
        return std::nullopt;
    }
    const auto book = bookNumberFromUsfmCode(trim(match->captured(1)).toUpper());
    const auto chapter = chapterOrVerse(match->captured(2));
    const auto verse = chapterOrVerse(match->captured(3));
    if (!book || !chapter || !verse) {
        return std::nullopt;
    }
    return UsfmRef{*book, *chapter, *verse};
}

// Gives one range from the lowest to the highest verse mentioned, whatever the order of the lines.
// The first readable line settles the book, and lines of other books are passed over.
std::optional<TimecodesInfo> readTimecodes(const QString& text) {
    std::optional<int> book;
    std::optional<qint64> lowest;
    std::optional<qint64> highest;
    for (const QString& rawLine : text.split(u'\n')) {
        const QString line = trim(rawLine);
        if (line.isEmpty()) {
            continue;
        }
        const auto ref = usfmRefInLine(line);
        if (!ref) {
            continue;
        }
        if (!book) {
            book = ref->book;
        } else if (*book != ref->book) {
            continue;
        }
        // Packed this way, 1:80 (1080) sorts below 2:1 (2001). The division and remainder at the
        // end take the pair apart again.
        const qint64 value = qint64(ref->chapter) * chapterUnit + ref->verse;
        lowest = std::min(lowest.value_or(value), value);
        highest = std::max(highest.value_or(value), value);
    }
    if (!book || !lowest || !highest) {
        return std::nullopt;
    }
    return TimecodesInfo{.book = *book,
                         .range = {int(*lowest / chapterUnit), int(*lowest % chapterUnit),
                                   int(*highest / chapterUnit), int(*highest % chapterUnit)}};
}

QString pad3(int value) {
    return zeroPadded(value, 3);
}

// The end chapter is written only when it differs: "1:5", "1:5–7", "1:5–2:3".
QString rangeDisplay(const Range& range) {
    if (range.startChapter == range.endChapter && range.startVerse == range.endVerse) {
        return u"%1:%2"_s.arg(range.startChapter).arg(range.startVerse);
    }
    if (range.startChapter == range.endChapter) {
        return u"%1:%2–%3"_s.arg(range.startChapter).arg(range.startVerse).arg(range.endVerse);
    }
    return u"%1:%2–%3:%4"_s.arg(range.startChapter)
        .arg(range.startVerse)
        .arg(range.endChapter)
        .arg(range.endVerse);
}

/// Whether names read as passages: the tails of a name's parts share their words, and each is read
/// once.
class PassageNameTest {
public:
    bool namesRanges(const QString& text) {
        auto known = _answers.constFind(text);
        if (known == _answers.cend()) {
            known = _answers.insert(text, !rangesFromFilename(text).ranges.isEmpty());
        }
        return *known;
    }

    /// The text, or one of its tails of whole words, names a range.
    bool suffixIdentifiesPassage(const QString& text) {
        if (namesRanges(text)) {
            return true;
        }
        const QStringList words = splitWords(text);
        // Dropping leading words helps when a number stands before the book: "Take 3 Luke 1:5"
        // ends its book part at "Take", but the tail "3 Luke 1:5" finds Luke.
        for (qsizetype start = 1; start < words.size(); ++start) {
            if (namesRanges(words.mid(start).join(u' '))) {
                return true;
            }
        }
        return false;
    }

private:
    QHash<QString, bool> _answers;
};

// "Passage 3_Luke 1.5" becomes "Luke 1:5". A name that is nothing but the prefix is kept as it is,
// rather than leaving an empty title.
QString cleanTitle(const QString& stemName) {
    const QString text = exportedName(stemName);
    QString title = removeMatch(namePatterns().passagePrefixPattern, text);
    title = collapseWhitespace(namePatterns().chapterVerseSeparatorPattern.replaceAll(title, u":"));
    return title.isEmpty() ? trim(text) : title;
}

/// The spans of verse keys of an index reference, read once for all the lines they filter.
class PackedVerseRanges {
public:
    // "42001005-42001007" becomes a span of two numbers, both ends included. Parts that are not
    // two numbers are skipped, and with no span left contains() is false for every reference.
    explicit PackedVerseRanges(const QString& indexReference) {
        for (const QString& range : splitIndexReferences(indexReference)) {
            const QStringList parts = range.split(u'-');
            if (parts.size() != 2) {
                continue;
            }
            const auto low = parseInt64(parts[0]);
            const auto high = parseInt64(parts[1]);
            if (low && high) {
                _spans.append({*low, *high});
            }
        }
    }

    [[nodiscard]] bool contains(const UsfmRef& ref) const {
        const qint64 packed =
            qint64(ref.book) * bookUnit + qint64(ref.chapter) * chapterUnit + ref.verse;
        return std::ranges::any_of(_spans, [packed](const auto& span) {
            return span.first <= packed && packed <= span.second;
        });
    }

private:
    QList<std::pair<qint64, qint64>> _spans;
};

} // namespace

// "Luke 1-audio.mp3" and "Luke 1-timecodes.txt" both give "Luke 1". A dot in first place does not
// count as the start of an extension, so such a name is not emptied.
QString avttPassageStem(const QString& fileName) {
    QString text = fileName;
    if (const qsizetype dot = text.lastIndexOf(u'.'); dot > 0) {
        text.truncate(dot);
    }
    for (const QStringView suffix : {u"-audio", u"-timecodes"}) {
        if (text.endsWith(suffix)) {
            return trim(text.first(text.size() - suffix.size()));
        }
    }
    return trim(text);
}

QString avttPassageNameFromExportStem(const QString& stem) {
    // The order matters: the time stamp and the version words are both matched at the end of the
    // text, and the version words come into reach only once the stamp behind them is gone.
    QString text = removeMatch(namePatterns().leadingToolWord, trim(stem));
    text = trim(removeMatch(namePatterns().avttExportTimestamp, text));
    text = trim(removeMatch(namePatterns().avttExportFlavorSuffix, text));
    // Nothing but tool words was there, so the stem itself serves as the name.
    if (text.isEmpty()) {
        return trim(stem);
    }
    if (const auto match = namePatterns().passageNameInExport.firstMatch(text)) {
        return trim(text.mid(match->capturedStart(0)));
    }
    // Each tail of a name is read as a passage, word by word: a name longer than a file's can be
    // would hold the import for minutes, and names no passage.
    if (text.size() > longestExportedName) {
        return text;
    }
    const QStringList parts = text.split(u'-');
    PassageNameTest test;
    // Tries the shortest tail first and grows it leftwards, because a hyphen may also sit inside a
    // range. For "Project-Luke 1:5-7" the tail "7" names no book, then "Luke 1:5-7" does and is
    // returned without the project.
    for (qsizetype first = parts.size() - 1; first >= 0; --first) {
        const QString candidate = trim(parts.mid(first).join(u'-'));
        if (!candidate.isEmpty() && test.suffixIdentifiesPassage(candidate)) {
            return candidate;
        }
    }
    return text;
}

QString avttTitleFromStem(const QString& stem) {
    return cleanTitle(avttPassageNameFromExportStem(stem));
}

std::optional<AvttPassageRef> deriveAvttPassageRef(const QString& stem,
                                                   const std::optional<QString>& timecodes) {
    const QString name = avttPassageNameFromExportStem(stem);
    const NameRanges fromName = rangesFromFilename(name);
    const auto info = timecodes ? readTimecodes(*timecodes) : std::nullopt;
    // The timecodes win for the book, the name wins for the ranges. The timecodes range spans
    // lowest to highest verse and would lose the gaps of a list, so it is used only when the name
    // gives none.
    const std::optional<int> book = info ? std::optional(info->book) : fromName.book;
    if (!book) {
        return std::nullopt;
    }
    QList<Range> ranges = fromName.ranges;
    if (ranges.isEmpty() && info) {
        ranges.append(info->range);
    }
    if (ranges.isEmpty()) {
        return std::nullopt;
    }
    QStringList index;
    QStringList display;
    const QString bookCode = zeroPadded(*book, 2);
    // For book 42 with 1:5–7 and 1:9, the index reference is "42001005-42001007;42001009-42001009"
    // and the display reference "1:5–7; 1:9".
    for (const Range& range : ranges) {
        index.append(bookCode + pad3(range.startChapter) + pad3(range.startVerse) + u'-' +
                     bookCode + pad3(range.endChapter) + pad3(range.endVerse));
        display.append(rangeDisplay(range));
    }
    return AvttPassageRef{.bookName = englishBookNames().value(*book - 1),
                          .indexReference = index.join(u';'),
                          .displayReference = display.join(u"; "),
                          .title = cleanTitle(name)};
}

QString avttTimecodesInsideIndexReference(const QString& timecodes, const QString& indexReference) {
    // With no reference there is nothing to filter by, so the text is returned whole.
    if (indexReference.isEmpty()) {
        return timecodes;
    }
    const PackedVerseRanges ranges(indexReference);
    const QStringList lines = timecodes.split(u'\n');
    QStringList kept;
    for (const QString& line : lines) {
        const auto ref = usfmRefInLine(line);
        // Lines in which no reference can be read are kept; a line is dropped only when its verse
        // lies outside the ranges.
        if (!ref || ranges.contains(*ref)) {
            kept.append(line);
        }
    }
    return kept.size() == lines.size() ? timecodes : kept.join(u'\n');
}

QString avttProjectNameFromZip(const QString& fileName) {
    const QString shown = exportedName(fileName);
    QString name = shown;
    // Searched in lower case, so ".ZIP" is found too. Whatever follows the last ".zip" is cut off
    // with it.
    if (const qsizetype zip = name.toLower().lastIndexOf(u".zip"); zip > 0) {
        name.truncate(zip);
    }
    // The tool word and the time stamp come off before hyphens turn into spaces, so
    // "AVTT-My-Project" followed by a stamp becomes "My Project".
    name = collapseWhitespace(removeMatch(namePatterns().avttExportTimestamp,
                                          removeMatch(namePatterns().leadingToolWord, name))
                                  .replace(u'-', u' '));
    // What is left may be only dashes, or a zero-width space or a joiner: a name that shows
    // nothing.
    return hasVisibleText(name) ? name : shown;
}

} // namespace orvel
