/*
 * Reads a passage that a user or a link gives in one of several notations and writes it as an
 * index reference. Each notation has its own reader, which turns verses into integer keys, has
 * `forwardRange` check the pairs and formats the result. A reader gives none for text it does not
 * accept, which lets `parsePassageReference` move on to the next. One bad part rejects the whole
 * text, so a list is never read in part.
 */
#include "models/content_text/passage_reference.h"

#include "models/content_text/short_link_path.h"
#include "scripture/book_names.h"
#include "scripture/index_reference.h"
#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/text.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace orvel {
namespace {

std::optional<int> verseKey(int book, QStringView chapterText, QStringView verseText) {
    const auto chapter = parseInt(chapterText);
    const auto verse = parseInt(verseText);
    // Chapter and verse must be 1 to 999; whether the book really has such a verse is not checked
    // here.
    if (!isBookNumber(book) || !chapter || !verse || *chapter < 1 || *chapter > 999 || *verse < 1 ||
        *verse > 999) {
        return std::nullopt;
    }
    return VerseAddress{book, *chapter, *verse}.key();
}

bool isVerse(int key) {
    const VerseAddress address = VerseAddress::fromKey(key);
    return isBookNumber(address.book) && address.chapter >= 1 && address.verse >= 1;
}

std::optional<IndexRange> forwardRange(std::optional<int> start, std::optional<int> end) {
    if (!start || !end) {
        return std::nullopt;
    }
    const IndexRange range{*start, *end};
    // A range may be a single verse, with start equal to end, but it may not run backwards or
    // cross into another book.
    if (range.end < range.start || range.book() != range.end / verseKeyBookUnit) {
        return std::nullopt;
    }
    return range;
}

QString joined(const QList<IndexRange>& ranges) {
    QStringList texts;
    for (const IndexRange& range : ranges) {
        texts.append(range.indexReference());
    }
    return texts.join(u';');
}

std::optional<int> shortLinkVerse(const QString& piece) {
    static const Pattern pattern(uR"(^([123]?[A-Z][a-z]+)(\d+):(\d+)$)");
    const auto match = pattern.firstMatch(piece);
    if (!match) {
        return std::nullopt;
    }
    // A name that is no known book is left to `verseKey`, which rejects numbers that are not those
    // of a book.
    return verseKey(shortLinkBookNumber(match->captured(1)), match->capturedView(2),
                    match->capturedView(3));
}

std::optional<QString> fromShortLinkPath(const QString& path) {
    QList<IndexRange> ranges;
    for (const QString& segment : path.split(u',')) {
        const QStringList pieces = segment.split(u'-');
        if (pieces.size() > 2) {
            return std::nullopt;
        }
        // A segment without a dash has one piece, which is both first and last, so it becomes a
        // range of one verse. Both ends must be complete: "Rom8:28-Rom8:30" has the right form,
        // while "Rom8:28-30" fails at "30".
        const auto range =
            forwardRange(shortLinkVerse(pieces.first()), shortLinkVerse(pieces.last()));
        if (!range) {
            return std::nullopt;
        }
        ranges.append(*range);
    }
    return joined(ranges);
}

std::optional<QString> fromIndexReference(const QString& text) {
    static const Pattern pattern(uR"(^\d{8}(-\d{8})?(;\d{8}(-\d{8})?)*$)");
    if (!pattern.hasMatch(text)) {
        return std::nullopt;
    }
    QList<IndexRange> ranges;
    for (const QString& piece : text.split(u';')) {
        const QStringList bounds = piece.split(u'-');
        const auto start = parseInt(bounds.first());
        const auto end = parseInt(bounds.last());
        const auto range = forwardRange(start, end);
        // The pattern proves only that there are eight digits; this rejects keys whose book,
        // chapter or verse is out of range.
        if (!range || !isVerse(range->start) || !isVerse(range->end)) {
            return std::nullopt;
        }
        ranges.append(*range);
    }
    return joined(ranges);
}

std::optional<QString> fromChapterAndVerse(const QString& text) {
    static const Pattern pattern(
        uR"(^(.+?) ?(\d{1,3})[:.](\d{1,3})(?: ?[-–—] ?(?:(\d{1,3})[:.])?(\d{1,3}))?$)");
    const auto match = pattern.firstMatch(text);
    if (!match) {
        return std::nullopt;
    }
    // The lazy first group grows only until the rest fits, so "1 John 3:16" yields "1 John" and
    // not the leading "1".
    const auto book = canonicalBookNumber(match->captured(1).trimmed());
    if (!book) {
        return std::nullopt;
    }
    const auto start = verseKey(*book, match->capturedView(2), match->capturedView(3));
    // Group 5 is the end verse and group 4 its optional chapter. "John 3:16-18" has no group 4 and
    // ends at 3:18 in the starting chapter; "John 3:16-4:2" ends at 4:2.
    const bool range = match->hasCaptured(5);
    const auto end =
        range ? verseKey(*book,
                         match->hasCaptured(4) ? match->capturedView(4) : match->capturedView(2),
                         match->capturedView(5))
              : start;
    const auto bounds = forwardRange(start, end);
    return bounds ? std::optional(bounds->indexReference()) : std::nullopt;
}

} // namespace

bool isShortLinkAddress(const QString& address, const QString& host) {
    // Each text starts with an empty host, so the prefix test below would prove nothing.
    if (host.isEmpty()) {
        return false;
    }
    static const Pattern scheme(uR"(^https?://)", PatternOptions{.ignoreCase = true});
    const auto match = scheme.firstMatch(address);
    if (!match) {
        return false;
    }
    const QStringView rest = QStringView(address).mid(match->capturedLength());
    // The slash must follow the host directly, which keeps out longer host names that merely begin
    // with it. The size test comes first because it makes the index valid.
    return rest.size() > host.size() && rest.startsWith(host, Qt::CaseInsensitive) &&
           rest[host.size()] == u'/';
}

std::optional<QString> parsePassageReference(const QString& text, const QString& shortLinkHost) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    if (isShortLinkAddress(trimmed, shortLinkHost)) {
        // Skips the scheme, the host and the slash that `isShortLinkAddress` has found. With
        // "https" and a host of 11 characters, 5 + 3 + 11 + 1 puts the path at 20.
        QString path = trimmed.mid(trimmed.indexOf(u"://") + 3 + shortLinkHost.size() + 1);
        // The query and the fragment are no part of the passage.
        path.truncate(std::ranges::find_if(path, [](QChar c) { return c == u'?' || c == u'#'; }) -
                      path.begin());
        // Decoding follows the cut, so an encoded "?" or "#" is not mistaken for the start of a
        // query or fragment. An address that fails here is not tried in the other notations.
        return fromShortLinkPath(QUrl::fromPercentEncoding(path.toUtf8()));
    }
    if (const auto reference = fromIndexReference(trimmed)) {
        return reference;
    }
    if (const auto reference = fromShortLinkPath(trimmed)) {
        return reference;
    }
    // The pattern allows at most one space between parts, so runs of white space are collapsed
    // first.
    return fromChapterAndVerse(collapseWhitespace(trimmed));
}

QString configuredShortLinkHost() {
    return QString::fromUtf8(ORVEL_SHORT_LINK_HOST);
}

} // namespace orvel
