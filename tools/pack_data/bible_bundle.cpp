/*
 * Turns the USFM text of one book into JSON chapters with verses, display lines, recording
 * addresses and verse times. `bibleBookFromUsfm` settles the book number, runs the tokens through
 * `BookReader`, and passes each chapter that has verses to `chapterJson`. The reader is a state
 * machine: a marker decides where the text after it goes, and that decision holds until a later
 * marker changes it. Verses and display lines are collected side by side, and a verse's full text
 * is joined from its lines only when the JSON is written.
 */
#include "bible_bundle.h"

#include "scripture/book_codes.h"
#include "scripture/book_names.h"
#include "scripture/usfm_markers.h"
#include "scripture/verse_key.h"
#include "usfm_sections.h"
#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/text.h"

#include <QMap>

#include <algorithm>
#include <stdexcept>

namespace orvel {
namespace {

// One displayed line. A heading has the key 0, and a verse broken over several paragraphs has
// several lines with the same key.
struct Line {
    int verseKey = 0;
    QString format;
    QString text;
};

// For a joined verse such as "4-6", `number` is 4 and `last` is 6; for a single verse both are the
// same.
struct Verse {
    int number = 0;
    int last = 0;
    std::optional<std::pair<double, double>> seconds;
};

struct Chapter {
    int number = 0;
    QList<Verse> verses;
    QList<Line> lines;
};

/// Headings that are shown with the text; the other heading markers (running headers, tables of
/// contents, introductions, remarks) are not part of it.
bool isShownHeading(QStringView name) {
    return name == u"s" || name == u"ms" || name == u"mt" || name == u"d";
}

/// Verse number to its start and end seconds, from a label track.
QHash<int, std::pair<double, double>> verseTimings(const QString& labels) {
    // The closing `\s*` also takes the carriage return that splitting at line feeds leaves behind.
    // "0.5 4.25 verse 3" gives verse 3 the times 0.5 to 4.25.
    static const Pattern line(uR"(^\s*(\d+(?:\.\d+)?)\s+(\d+(?:\.\d+)?)\s*(.*?)\s*$)"_s);
    static const Pattern number(uR"(\d+)"_s);
    QHash<int, std::pair<double, double>> timings;
    for (const QString& text : labels.split(u'\n')) {
        const auto match = line.firstMatch(text);
        if (!match) {
            continue;
        }
        // The first run of digits in the label is the verse number. A label without digits, or one
        // whose end lies before its start, is skipped; when a verse is labelled twice, the later
        // line replaces the earlier one.
        const auto verse = number.firstMatch(match->captured(3));
        const double start = match->capturedView(1).toDouble();
        const double end = match->capturedView(2).toDouble();
        if (verse && end >= start) {
            timings.insert(verse->capturedView(0).toInt(), {start, end});
        }
    }
    return timings;
}

/// Walks the markers of one book into chapters of verses and display lines.
class BookReader {
public:
    explicit BookReader(int book) : _book(book) {}

    // While `_aside` is set, tokens are dropped until its closing marker or a token that ends it
    // by force. The chapters are moved out at the end, so a reader is good for one call;
    // `closedAsides` can still be asked afterwards.
    QMap<int, Chapter> read(const QList<UsfmToken>& tokens) {
        for (const UsfmToken& token : tokens) {
            if (token.closes) {
                // What follows the end of a style inside a note is still the note's.
                if (token.name == _aside) {
                    _aside = QStringView();
                }
                // The text of a closing token is what follows the marker. In "\f a note\f* and he
                // went", the words " and he went" go back to the line that the note interrupted.
                if (_aside.isEmpty()) {
                    addText(token.text);
                }
            } else if (_aside.isEmpty() || endsUnclosedAside(token)) {
                // A token that ended an open note has already cleared `_aside` in the check above,
                // so it is handled here like any other marker.
                take(token);
            }
        }
        return std::move(_chapters);
    }

    /// Where a note or the like that the text never closed was ended, one line each.
    [[nodiscard]] const QStringList& closedAsides() const { return _closedAsides; }

private:
    // Published texts leave a note open now and then. Running on to the next note's end would
    // take chapters of text for the note's words, so a note ends where its verse or paragraph
    // does; a sidebar has paragraphs of its own.
    bool endsUnclosedAside(const UsfmToken& token) {
        const UsfmMarkerKind kind = token.kind();
        const bool endsVerse = kind == UsfmMarkerKind::book || kind == UsfmMarkerKind::chapter ||
                               kind == UsfmMarkerKind::verse;
        const bool endsParagraph =
            kind == UsfmMarkerKind::paragraph || kind == UsfmMarkerKind::heading;
        // A sidebar, `esb`, ends only at a book, chapter or verse marker, and other asides end at
        // paragraphs and headings too. Styles and further asides leave the open one as it is.
        if (!endsVerse && !(endsParagraph && _aside != u"esb")) {
            return false;
        }
        // The place is worked out before the token is taken, so it names where the note stood, not
        // where the new marker leads. Before a chapter's first verse the verse is left out, and
        // before the first chapter the number is 0.
        const QString place =
            _chapter && !_chapter->verses.isEmpty()
                ? u"%1 %2:%3"_s.arg(usfmBookCode(_book))
                      .arg(_chapter->number)
                      .arg(_chapter->verses.last().number)
                : u"%1 %2"_s.arg(usfmBookCode(_book)).arg(_chapter ? _chapter->number : 0);
        const bool numbered = kind == UsfmMarkerKind::chapter || kind == UsfmMarkerKind::verse;
        const QString marker =
            numbered ? u"\\%1 %2"_s.arg(token.name).arg(usfmLeadingNumbers(token.text).first)
                     : u"\\"_s + token.name.toString();
        _closedAsides.append(
            u"%1: \\%2 is not closed; it ends at %3"_s.arg(place, _aside.toString(), marker));
        _aside = QStringView();
        return true;
    }

    void take(const UsfmToken& token) {
        switch (token.kind()) {
        case UsfmMarkerKind::book:
            _target = Target::none;
            break;
        case UsfmMarkerKind::chapter:
            // A repeated chapter number goes on in the same entry. The pointer stays good while
            // more chapters are inserted because map nodes do not move, but sharing a copy of
            // `_chapters` during the walk could make it detach and leave the pointer on the other
            // copy.
            _chapter = &_chapters[usfmLeadingNumbers(token.text).first];
            _chapter->number = usfmLeadingNumbers(token.text).first;
            _paragraph.reset();
            _inParagraph = false;
            _target = Target::none;
            break;
        case UsfmMarkerKind::verse:
            startVerse(token.text);
            break;
        case UsfmMarkerKind::paragraph:
            _paragraph = token.name.toString();
            // No line is written yet. If a verse marker comes next, `startVerse` uses this format
            // for the new verse; if text comes first, `addText` opens a line that continues the
            // last verse. Before the chapter's first verse, such text is dropped.
            _target = _chapter && !_chapter->verses.isEmpty() ? Target::pendingLine : Target::none;
            addText(token.text);
            break;
        case UsfmMarkerKind::heading:
            if (_chapter && isShownHeading(token.name)) {
                _chapter->lines.append({.verseKey = 0, .format = token.name.toString()});
                _target = Target::line;
                // A verse after the heading without a paragraph marker of its own then gets the
                // format "m" instead of "v".
                _inParagraph = false;
                addText(token.text);
            } else {
                _target = Target::none;
            }
            break;
        case UsfmMarkerKind::aside:
        case UsfmMarkerKind::publishedVerse:
            // `_target` is left alone, so the text after the closing marker carries on in the same
            // line.
            _aside = token.name;
            break;
        case UsfmMarkerKind::style:
            addText(token.text);
            break;
        }
    }

    void startVerse(QStringView text) {
        const auto [first, last] = usfmLeadingNumbers(text);
        // A verse without a usable chapter or number is dropped together with its text.
        if (!_chapter || _chapter->number < 1 || first < 1) {
            _target = Target::none;
            return;
        }
        // "\v 4b" goes on in the verse that "\v 4a" began: the book lists each verse once.
        if (_chapter->verses.isEmpty() || _chapter->verses.last().number != first) {
            _chapter->verses.append({.number = first, .last = last});
        } else {
            _chapter->verses.last().last = std::max(_chapter->verses.last().last, last);
        }
        // A waiting paragraph marker is used once and then emptied. In "\p \v 1 ... \v 2 ..."
        // verse 1 gets "p" and verse 2 gets "v".
        const QString format = _paragraph     ? *std::exchange(_paragraph, std::nullopt)
                               : _inParagraph ? u"v"_s
                                              : u"m"_s;
        _chapter->lines.append({.verseKey = verseKey(first), .format = format});
        _inParagraph = true;
        _target = Target::line;
        // Cuts off the number that was already read: "4b-5 And" leaves " And". There is a match to
        // dereference because the check above made sure that the text starts with a number.
        static const Pattern number(uR"(^\s*\d+[a-z]?(?:[\u200E\u200F]?[-–,]\d+[a-z]?)?)"_s);
        addText(text.sliced(number.firstMatch(text.toString())->capturedLength(0)));
    }

    void addText(QStringView text) {
        // Blank text between markers does not open a line, so a verse marker right after a
        // paragraph marker still finds the format waiting. `pendingLine` is set only together with
        // `_paragraph` and after a verse exists, which makes both accesses below valid.
        if (_target == Target::pendingLine && !trim(text).isEmpty()) {
            _chapter->lines.append({.verseKey = verseKey(_chapter->verses.last().number),
                                    .format = *std::exchange(_paragraph, std::nullopt)});
            _inParagraph = true;
            _target = Target::line;
        }
        if (_target == Target::line) {
            _chapter->lines.last().text += text;
        }
    }

    [[nodiscard]] int verseKey(int verse) const {
        return VerseAddress{_book, _chapter->number, verse}.key();
    }

    // `none` drops text, `line` adds it to the chapter's last line, and `pendingLine` waits for
    // the first text that is not blank. `line` is set only after a line was appended.
    enum class Target { none, line, pendingLine };

    int _book = 0;
    QMap<int, Chapter> _chapters;
    Chapter* _chapter = nullptr;
    std::optional<QString> _paragraph;
    /// Whether a verse line of the present paragraph was written.
    bool _inParagraph = false;
    Target _target = Target::none;
    // The name of the open note, sidebar or published verse number; empty when none is open.
    QStringView _aside;
    QStringList _closedAsides;
};

Json chapterJson(const Chapter& chapter, const ChapterRecording* recording) {
    QHash<int, QStringList> texts;
    Json lines = Json::array();
    for (const Line& line : chapter.lines) {
        const QString text = collapseWhitespace(line.text);
        // Headings without words are left out, but a verse without words keeps its line.
        if (text.isEmpty() && line.verseKey == 0) {
            continue;
        }
        // The remainder serves as the verse number. Headings gather under 0, a number that
        // `startVerse` never accepts, so their words stay out of the verse texts.
        texts[line.verseKey % verseKeyChapterUnit].append(text);
        lines.push_back(
            JsonWriter().set("r", line.verseKey).set("f", line.format).set("t", text).take());
    }
    const auto timings = recording && recording->labels ? verseTimings(*recording->labels)
                                                        : QHash<int, std::pair<double, double>>();
    Json verses = Json::array();
    for (const Verse& verse : chapter.verses) {
        JsonWriter writer;
        writer.set("number", verse.number);
        if (verse.last > verse.number) {
            writer.set("endNumber", verse.last);
        }
        // The space keeps the last word of one line apart from the first word of the next.
        writer.set("text", collapseWhitespace(texts.value(verse.number).join(u' ')));
        // A joined verse is looked up by its first number, so "4-6" takes the times labelled 4.
        if (const auto found = timings.constFind(verse.number); found != timings.cend()) {
            writer.set("start", found->first).set("end", found->second);
        }
        verses.push_back(writer.take());
    }
    return JsonWriter()
        .set("number", chapter.number)
        .set("audio_url", recording ? recording->url : QString())
        .set("verses", std::move(verses))
        .set("lines", std::move(lines))
        .take();
}

/// The book's name as the text's running header gives it.
std::optional<QString> usfmHeader(QStringView usfm) {
    for (const UsfmToken& token : tokenizeUsfm(usfm)) {
        // A header without words is passed over, so a later one can still give the name.
        if (token.name == u"h" && !token.closes) {
            const QString name = collapseWhitespace(token.text);
            if (!name.isEmpty()) {
                return name;
            }
        }
    }
    return std::nullopt;
}

} // namespace

int canonicalUsfmBook(QStringView usfm) {
    for (const UsfmToken& token : tokenizeUsfm(usfm)) {
        if (token.kind() == UsfmMarkerKind::book) {
            // Only the first three letters count, in either case, so "isa Some title" is read as
            // "ISA". The first book marker decides: the function returns or throws there.
            const QString code = trim(token.text).left(3).toUpper();
            if (const auto book = bookNumberFromUsfmCode(code)) {
                return *book;
            }
            throw std::runtime_error(
                (u'"' + code +
                 u"\" is not one of the 66 books of the Bible; deuterocanonical books, front "
                 u"matter and glossaries are not packed"_s)
                    .toStdString());
        }
    }
    throw std::runtime_error("The text has no \\id line naming its book");
}

PackedBibleBook bibleBookFromUsfm(QStringView usfm,
                                  const QHash<int, ChapterRecording>& recordings) {
    const int book = canonicalUsfmBook(usfm);
    BookReader reader(book);
    const QMap<int, Chapter> chapters = reader.read(tokenizeUsfm(usfm));
    Json list = Json::array();
    // The map is ordered by key, so chapters come out in ascending order even if the text has them
    // otherwise. One without verses is left out, and its recording is not mentioned either.
    for (const Chapter& chapter : chapters) {
        if (chapter.number < 1 || chapter.verses.isEmpty()) {
            continue;
        }
        const auto recording = recordings.constFind(chapter.number);
        list.push_back(
            chapterJson(chapter, recording == recordings.cend() ? nullptr : &*recording));
    }
    return {.book = JsonWriter()
                        .set("book_number", book)
                        .set("book_code", usfmBookCode(book))
                        .set("book_name", usfmHeader(usfm).value_or(localizedBookName(book)))
                        .set("chapters", std::move(list))
                        .take(),
            .closedAsides = reader.closedAsides()};
}

} // namespace orvel
