/*
 * Turns a path into words in two ways: as one whole reference, or as a bare list of book names.
 * Both first settle a single language for the path, and then look up each token through
 * `spokenBookName`. The whole reference fails as soon as one part cannot be read, while the list
 * skips unknown tokens and carries on. Book numbers come from a token's place in a fixed list,
 * which `shortLinkBookNumber` also offers to callers elsewhere.
 */
#include "models/content_text/short_link_path.h"

#include "models/spoken_text/speech_rewrites.h"
#include "scripture/book_names.h"
#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/text.h"

#include <QHash>

#include <algorithm>

namespace orvel {
namespace {

using Language = std::optional<QString>;

// Captures the token, chapter and verse, so "1Sam3:10" gives "1Sam", "3" and "10". Callers rely on
// this group order.
const Pattern& versePattern() {
    static const Pattern pattern(uR"(([123]?[A-Z][a-z]+)(\d+):(\d+))");
    return pattern;
}

} // namespace

int shortLinkBookNumber(const QString& token) {
    // The order is the numbering: "Gen" at index 0 is book 1 and "Rev" is book 66. An unknown
    // token has index -1 and so becomes 0. Letter case counts.
    static const QStringList tokens = splitWords(
        u"Gen Exod Lev Num Deut Josh Judg Ruth 1Sam 2Sam 1Kgs 2Kgs 1Chr 2Chr Ezra Neh Esth Job Ps "
        u"Prov Eccl Song Isa Jer Lam Ezek Dan Hos Joel Amos Obad Jonah Mic Nah Hab Zeph Hag Zech "
        u"Mal Matt Mark Luke John Acts Rom 1Cor 2Cor Gal Eph Phil Col 1Thess 2Thess 1Tim 2Tim "
        u"Titus "
        u"Phlm Heb Jas 1Pet 2Pet 1John 2John 3John Jude Rev");
    return static_cast<int>(tokens.indexOf(token)) + 1;
}

namespace {

/// Empty for an unknown token.
QString spokenBookName(const QString& token, const Language& language) {
    static const QHash<QString, QString> deuterocanon = {
        {u"Bar"_s, u"Baruch"_s},
        {u"Bel"_s, u"Bel and the Dragon"_s},
        {u"Jdt"_s, u"Judith"_s},
        {u"Sir"_s, u"Sirach"_s},
        {u"Tob"_s, u"Tobit"_s},
        {u"Wis"_s, u"Wisdom of Solomon"_s},
        {u"EsthGr"_s, u"Esther (Greek)"_s},
    };
    const int book = shortLinkBookNumber(token);
    return book > 0 ? localizedBookName(book, language.value_or(u"en"_s))
                    : deuterocanon.value(token);
}

/// One book without a translated name makes the whole path English.
Language languageOfPath(const QString& path, const Language& language) {
    // In "Gen1:1,Tob2:3" the token "Tob" has number 0, so "Gen" loses the requested language too
    // and the spoken reference does not mix two languages. A path without any verse keeps the
    // language as given.
    const bool translatable = std::ranges::all_of(versePattern().allMatches(path), [](auto& match) {
        return shortLinkBookNumber(match.captured(1)) > 0;
    });
    return translatable ? language : std::nullopt;
}

struct Verse {
    QString book;
    qint64 chapter = 0;
    qint64 verse = 0;
};

std::optional<Verse> parseVerse(const QString& piece, const Language& language) {
    const auto match = versePattern().firstMatch(piece);
    if (!match) {
        return std::nullopt;
    }
    const QString book = spokenBookName(match->captured(1), language);
    const auto chapter = parseInt64(match->capturedView(2));
    const auto verse = parseInt64(match->capturedView(3));
    // The pattern sets no limit on the digits, so a number may still fail to parse as 64 bits.
    if (book.isEmpty() || !chapter || !verse) {
        return std::nullopt;
    }
    return Verse{book, *chapter, *verse};
}

/// Leaves out the book and chapter where the listener has just heard them.
QString say(const Verse& verse, const std::optional<Verse>& heard) {
    if (!heard || heard->book != verse.book) {
        return u"%1 %2:%3"_s.arg(verse.book).arg(verse.chapter).arg(verse.verse);
    }
    return heard->chapter == verse.chapter ? QString::number(verse.verse)
                                           : u"%1:%2"_s.arg(verse.chapter).arg(verse.verse);
}

} // namespace

std::optional<QString> formatShortLinkPathForSpeech(const QString& path,
                                                    const Language& bookNameLanguage) {
    const Language language = languageOfPath(path, bookNameLanguage);
    QStringList segments;
    std::optional<Verse> first;
    // `split` returns at least one item even for empty text, so `first` and `last` below are
    // valid. An empty segment, as after a trailing comma, then fails in `parseVerse` and refuses
    // the whole path.
    for (const QString& segment : path.split(u',')) {
        const QStringList pieces = segment.split(u'-');
        const auto start = parseVerse(pieces.first(), language);
        const auto end = parseVerse(pieces.last(), language);
        if (pieces.size() > 2 || !start || !end) {
            return std::nullopt;
        }
        // "Gen1:1-Gen1:5,Gen2:3" gives "Genesis 1:1 to 5, 2:3": the second segment is shortened
        // against the first verse of the path. A range that crosses into another book names both,
        // so "Gen1:1,Gen50:1-Exod1:5" ends in "Genesis 50:1 to Exodus 1:5".
        QString spoken = say(*start, start->book == end->book ? first : std::nullopt);
        if (pieces.size() == 2) {
            spoken += u" %1 %2"_s.arg(rangeConnectorFor(language), say(*end, start));
        }
        segments.append(spoken);
        if (!first) {
            first = start;
        }
    }
    return segments.join(u", ");
}

QStringList spokenBooksFromPath(const QString& path, const Language& bookNameLanguage) {
    const Language language = languageOfPath(path, bookNameLanguage);
    QStringList books;
    // Both ends of a range count, so "Gen1:1-Gen1:5" lists Genesis twice.
    for (const auto& match : versePattern().allMatches(path)) {
        if (const QString name = spokenBookName(match.captured(1), language); !name.isEmpty()) {
            books.append(name);
        }
    }
    return books;
}

} // namespace orvel
