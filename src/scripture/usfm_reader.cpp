/*
 * Turns a stream of USFM markers into verses with their words. readUsfmVerses passes each token to
 * a VerseCollector, where a verse marker opens or continues an entry and later tokens append to
 * the newest one, but only while a verse is open and no heading or aside is. Book, chapter and
 * verse markers reset that state. finish then flattens the gathered texts, and parseUsfm fits each
 * verse into a passage and counts those it cannot place.
 */
#include "scripture/usfm_reader.h"

#include "scripture/book_codes.h"
#include "scripture/usfm_markers.h"
#include "utils/pattern.h"
#include "utils/text.h"

#include <algorithm>

namespace orvel {
namespace {

// No value means that the line names no book; 0 means a code for which no book number is found.
std::optional<int> bookOfIdLine(QStringView line) {
    static const Pattern code(uR"(^\s*(\w{3})(?:\s|$))");
    const auto match = code.firstMatch(line.toString());
    if (!match || match->capturedView(1) == unknownBookCode) {
        return std::nullopt;
    }
    return bookNumberFromUsfmCode(match->captured(1)).value_or(0);
}

// A longer number such as 1234 gives 0, since the lookahead rejects its shorter starts too.
int chapterOfLine(QStringView line) {
    static const Pattern number(uR"(^\s*(\d{1,3})(?!\d))");
    const auto match = number.firstMatch(line.toString());
    return match ? match->capturedView(1).toInt() : 0;
}

/// Follows the markers of a text and gathers the words of each verse.
class VerseCollector {
public:
    void read(const UsfmToken& token);
    [[nodiscard]] qsizetype verseCount() const { return _found.verses.size(); }
    [[nodiscard]] UsfmVerses finish();

private:
    void open(const UsfmToken& token);
    void beginVerse(const QString& line);
    void readPublishedNumber(QStringView number);
    void addWords(QStringView words);
    void endVerse();

    UsfmVerses _found;
    std::optional<int> _book;
    std::optional<int> _chapter;
    bool _inVerse = false;
    bool _inHeading = false;
    /// The name of the marker whose closing is awaited.
    QStringView _aside;
};

void VerseCollector::read(const UsfmToken& token) {
    if (!token.closes) {
        open(token);
        return;
    }
    // A closing marker of another name, such as a style inside a note, leaves the aside open, and
    // addWords goes on dropping text.
    if (token.name == _aside) {
        _aside = {};
    }
    addWords(token.text);
}

void VerseCollector::open(const UsfmToken& token) {
    const auto kind = token.kind();
    switch (kind) {
    case UsfmMarkerKind::book:
        endVerse();
        _book = bookOfIdLine(token.text);
        // Otherwise verses before the new book's first chapter marker would carry the old book's
        // chapter.
        _chapter.reset();
        break;
    case UsfmMarkerKind::chapter:
        endVerse();
        _chapter = chapterOfLine(token.text);
        break;
    case UsfmMarkerKind::verse:
        endVerse();
        beginVerse(token.text.toString());
        break;
    case UsfmMarkerKind::paragraph:
    case UsfmMarkerKind::heading:
        // A sidebar has paragraphs of its own; a note that was never closed ends with its
        // paragraph.
        if (_aside != u"esb") {
            _aside = {};
            _inHeading = kind == UsfmMarkerKind::heading;
            // readToken has removed the blank after the marker, so words on either side of a
            // paragraph break could run together.
            addWords(u" ");
            addWords(token.text);
        }
        break;
    case UsfmMarkerKind::publishedVerse:
        readPublishedNumber(token.text);
        [[fallthrough]];
    case UsfmMarkerKind::aside:
        // The outermost aside wins: a marker nested in a note must not replace the name whose
        // closing ends it.
        if (_aside.isEmpty()) {
            _aside = token.name;
        }
        break;
    case UsfmMarkerKind::style:
        addWords(token.text);
        break;
    }
}

void VerseCollector::beginVerse(const QString& line) {
    // Right-to-left texts put a direction mark before the hyphen of a bridge.
    static const Pattern numbers(
        uR"(^\s*(\d{1,9})([a-z]?)(?:[\u200E\u200F]?[-–,](?:(\d{1,3}):)?(\d{1,9})[a-z]?)?(?:\s|$|(?=[^\w\-–,:.])))");
    const auto match = numbers.firstMatch(line);
    const int verse = match ? match->capturedView(1).toInt() : 0;
    // A text with no chapter marker at all passes here, as _chapter then has no value; only an
    // unreadable or zero chapter is refused. The verse stays closed, so its words are dropped too.
    if (verse < 1 || _chapter == 0) {
        ++_found.unreadable;
        return;
    }
    const CitedVerses cited{_book, _chapter, verse, parseInt(match->capturedView(3)),
                            parseInt(match->capturedView(4))};

    // "\v 4b" goes on where "\v 4a" ended.
    auto* last = _found.verses.isEmpty() ? nullptr : &_found.verses.back().cited;
    // After "\v 3-4a", a "\v 4b-5" matches the end verse 4 and extends the same entry to 3-5.
    if (match->capturedLength(2) > 0 && last && last->book == _book && last->chapter == _chapter &&
        last->endVerse.value_or(last->verse) == verse) {
        last->endVerse = cited.endVerse ? cited.endVerse : last->endVerse;
    } else {
        _found.verses.append({cited, {}});
    }
    _inVerse = true;
    addWords(u" ");
    addWords(QStringView(line).sliced(match->capturedEnd()));
}

// The writer keeps the end of a bridge into another chapter here.
void VerseCollector::readPublishedNumber(QStringView number) {
    static const Pattern bridge(uR"(^\d+-(\d{1,3}):(\d{1,3})$)");
    // For "\vp 30-2:3" the end becomes chapter 2, verse 3. _inVerse also guarantees that there is
    // a last verse to change.
    if (const auto match = bridge.firstMatch(trim(number)); match && _inVerse) {
        auto& cited = _found.verses.back().cited;
        cited.endChapter = parseInt(match->capturedView(1));
        cited.endVerse = parseInt(match->capturedView(2));
    }
}

void VerseCollector::addWords(QStringView words) {
    if (_inVerse && !_inHeading && _aside.isEmpty()) {
        _found.verses.back().text.append(words);
    }
}

void VerseCollector::endVerse() {
    _inVerse = false;
    _inHeading = false;
    _aside = {};
}

// Moves the verses out, so it has to be the last call on the collector.
UsfmVerses VerseCollector::finish() {
    for (auto& verse : _found.verses) {
        verse.text = flattenVerseText(verse.text);
    }
    return std::move(_found);
}

} // namespace

UsfmVerses readUsfmVerses(QStringView usfm, UsfmReadBounds bounds) {
    VerseCollector collector;
    bool isCut = false;
    qsizetype markers = 0;
    forEachUsfmToken(usfm, [&](const UsfmToken& token) {
        if (++markers > bounds.mostMarkers) {
            isCut = true;
            return false;
        }
        collector.read(token);
        // One verse beyond the bound must be opened to know that the text has more; the resize
        // below drops it again.
        isCut = collector.verseCount() > bounds.mostVerses;
        return !isCut;
    });
    UsfmVerses found = collector.finish();
    // The marker that broke the bound was counted but not read.
    found.markers = std::min(markers, bounds.mostMarkers);
    if (isCut) {
        found.verses.resize(std::min(found.verses.size(), bounds.mostVerses));
        found.isCut = true;
    }
    return found;
}

VerseTextImportResult parseUsfm(QStringView usfm, QStringView indexReference) {
    const auto found = readUsfmVerses(usfm);
    if (found.isCut) {
        return {.isCut = true};
    }
    PassageFitter fitter(indexReference);
    // Adds up verse markers without a usable number and verses that the fitter does not place.
    VerseTextImportResult result{.skipped = found.unreadable};
    for (const auto& [cited, text] : found.verses) {
        if (const auto verse = fitter.fit(cited, text)) {
            result.verses.append(*verse);
        } else {
            ++result.skipped;
        }
    }
    return result;
}

} // namespace orvel
