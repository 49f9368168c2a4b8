/*
 * Turns the tree of installed Bible bundles into translations, and turns those into passages and
 * section lists. A scan walks publisher, language and book folders, takes over reads whose
 * fingerprint is unchanged, parses the rest, and then merges the books folder by folder in sorted
 * order. To compose a passage, each range is cut into one piece per chapter, and text, formatted
 * lines, audio segments and verse markers are drawn from those pieces. Places are compared as
 * integer keys made of book, chapter and verse. No results are remembered between calls: the
 * caller hands the last scan's bundles back in.
 */
#include "services/readers/bible/bible_library.h"

#include "l10n/app_localizations.h"
#include "models/passages/usage_restriction.h"
#include "scripture/index_reference.h"
#include "scripture/reference_format.h"
#include "scripture/verse_key.h"
#include "services/content/install/content_bundle_fingerprint.h"
#include "services/content/install/content_bundle_layout.h"
#include "services/readers/loading/bundle_subfolders.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/literals.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logBibleReader, "orvel.bible.reader")

constexpr qint64 maxBookBytes = 64 << 20;

BibleVerse readVerse(const Json& json) {
    const JsonReader reader(json);
    BibleVerse verse{.number = reader.require<int>("number"),
                     .endNumber = reader.optional<int>("endNumber"),
                     .text = reader.get<QString>("text"),
                     .start = reader.optional<double>("start"),
                     .end = reader.optional<double>("end")};
    // A bridge must end after its first verse and within three digits. Verse 4 with an end of 4 or
    // of 1000 becomes plain verse 4; an end of 1000 added to the chapter's key would reach into
    // the next chapter.
    if (verse.endNumber &&
        (*verse.endNumber <= verse.number || *verse.endNumber >= verseKeyChapterUnit)) {
        verse.endNumber.reset();
    }
    return verse;
}

/// A heading or title belongs to no verse: its key is 0, or names no verse of its chapter.
bool isHeadingLine(const UsfmLineData& line) {
    // The remainder drops any chapter part of the key: with a unit of 1000, both 0 and 3000 leave
    // 0 and are headings, while 16 and 3016 both mean verse 16.
    return line.verseKey % verseKeyChapterUnit == 0;
}

/// Only a section heading ("s", "s1", "s2", ...) opens a section; titles, major headings and
/// psalm superscriptions are shown but divide nothing.
bool opensSection(const UsfmLineData& line) {
    const QStringView format = line.format;
    // The order of the tests matters: `sliced(1)` needs a first character, which `startsWith` has
    // just proved. A bare "s" passes because `all_of` holds for no characters; "sp" fails on its
    // letter.
    return isHeadingLine(line) && format.startsWith(u's') &&
           std::ranges::all_of(format.sliced(1), [](QChar c) { return c.isDigit(); }) &&
           !line.text.trimmed().isEmpty();
}

/// Chapter and verse numbers have three digits in a verse key.
bool fitsVerseKey(int number) {
    return number >= 1 && number < verseKeyChapterUnit;
}

/// A verse told in parts, as "\v 4a" and "\v 4b", is packed once for each part, each with the
/// whole verse's text and times, and a padded book may repeat one verse a million times: each
/// number is read as one verse, which holds the texts of its entries that differ, in their order.
/// `verses` are in the order of their numbers.
QList<BibleVerse> withEachNumberOnce(QList<BibleVerse> verses) {
    QList<BibleVerse> once;
    // The text last taken into the verse being built, compared instead of the joined text. Entries
    // "a", "a", "b" become "a b", but "a", "b", "a" keep all three.
    QString previousText;
    for (BibleVerse& verse : verses) {
        // Looks just at the verse before, which is enough because equal numbers stand side by side
        // in sorted input.
        if (once.isEmpty() || once.back().number != verse.number) {
            // Copied before the move below, which may leave `verse.text` empty.
            previousText = verse.text;
            once.append(std::move(verse));
            continue;
        }
        BibleVerse& first = once.back();
        // An absent optional compares less than one with a value, so none and 6 give 6, and two
        // absent ends stay absent.
        first.endNumber = std::max(first.endNumber, verse.endNumber);
        if (!verse.text.isEmpty() && verse.text != previousText) {
            first.text += (first.text.isEmpty() ? QString() : u" "_s) + verse.text;
            previousText = verse.text;
        }
        // The start stays that of the first entry. A first entry without an end keeps none, so the
        // merged verse then counts as untimed.
        if (first.end && verse.end) {
            first.end = std::max(*first.end, *verse.end);
        }
    }
    return once;
}

// The key is kept as the file gives it. Later steps use its verse remainder and add the key of the
// chapter that holds the line, so a wrong chapter part in it does no harm.
UsfmLineData readLine(const Json& json) {
    const JsonReader reader(json);
    return {.verseKey = reader.require<int>("r"),
            .format = reader.get<QString>("f", u"m"_s),
            .text = reader.get<QString>("t")};
}

BibleChapter readChapter(const Json& json) {
    const JsonReader reader(json);
    BibleChapter chapter{.number = reader.require<int>("number"),
                         .audioUrl = reader.get<QString>("audio_url").trimmed()};
    for (const Json& verseJson : reader.array("verses")) {
        BibleVerse verse = readVerse(verseJson);
        // Verse 0 would share the chapter's own key, and verse 1000 would share that of the next
        // chapter, so both are dropped.
        if (fitsVerseKey(verse.number)) {
            chapter.verses.append(std::move(verse));
        }
    }
    // Must come before the merge, which joins neighbours. It must also be stable: the parts of a
    // verse share one number, and their texts are joined in file order.
    std::ranges::stable_sort(chapter.verses, {}, &BibleVerse::number);
    chapter.verses = withEachNumberOnce(std::move(chapter.verses));
    // File order is kept, because a heading belongs to the verse line that follows it.
    for (const Json& line : reader.array("lines")) {
        chapter.lines.append(readLine(line));
    }
    return chapter;
}

// The id and language are handed in from the bundle's keys. `allBooksOpenlyLicensed` is not set
// here, since it depends on all the translation's books and is worked out at the end of a scan.
BibleTranslationInfo readTranslationInfo(const JsonReader& manifest, const QString& id,
                                         const QString& language) {
    return {.id = id,
            .name = manifest.has("translationName")
                        ? manifest.lenient<QString>("translationName")
                        : manifest.lenient<QString>("translationNameEnglish"),
            .nameLocal = manifest.lenient<QString>("translationNameLocal"),
            .abbreviation = manifest.lenient<QString>("translationAbbreviation"),
            .language = language,
            .license = manifest.lenient<QString>("license"),
            .licenseUrl = manifest.lenient<QString>("licenseUrl"),
            .rightsNotice = manifest.lenient<QString>("rightsNotice"),
            .source = manifest.lenient<QString>("source"),
            .usageRestriction = manifest.lenient<QString>("usageRestriction")};
}

/// Reads one installed bundle; throws for a bundle that cannot be read.
BibleBundleRead readBundle(const QString& folder, QString fingerprint) {
    BibleBundleRead read{.fingerprint = std::move(fingerprint)};
    const Json manifestJson =
        parseJson(readFile(folder + u"/manifest.json"_s, maxContentBundleManifestBytes));
    const JsonReader manifest(manifestJson);
    if (manifest.lenient<QString>("contentType") != u"bible_text") {
        // A bundle of another type is returned with its fingerprint but no book, so the scan can
        // cache it and need not parse its manifest again while its files stay the same.
        return read;
    }
    const ContentBundleManifestKeys keys = readContentBundleManifestKeys(manifestJson);
    BibleBook book = readBibleBook(
        parseJson(readFile(folder + u"/book.json"_s, maxBookBytes), mostOutsideJsonValues));
    // The licence stands in the manifest, not in "book.json", so `readBibleBook` leaves it empty.
    // It is kept per book because one unlisted licence decides for the whole translation.
    book.license = manifest.lenient<QString>("license");
    read.info = readTranslationInfo(manifest, keys.publisher, keys.languageCode);
    read.book = std::move(book);
    return read;
}

// `read.book` must hold a value; the scan checks this before the call. The first folder merged
// sets the translation's name, language and other details, so the result depends on the order of
// the calls.
void addToTranslation(const QString& folder, const BibleBundleRead& read,
                      QMap<QString, BibleTranslation>& translations) {
    const auto found = translations.find(read.info.id);
    if (found == translations.end()) {
        translations.insert(read.info.id,
                            {.info = read.info, .books = {{read.book->bookNumber, *read.book}}});
        return;
    }
    BibleTranslation& translation = *found;
    // A translation has one language: its id alone names it wherever it is shown or stored.
    if (read.info.language != translation.info.language) {
        qCWarning(logBibleReader) << "Skipping the Bible book" << folder << "in"
                                  << read.info.language << "of a translation in"
                                  << translation.info.language;
        return;
    }
    // The first restriction found in any of the books applies to the whole translation, even when
    // the book that set up the translation had none.
    if (translation.info.usageRestriction.isEmpty()) {
        translation.info.usageRestriction = read.info.usageRestriction;
    }
    // A second folder with the same book number replaces the book merged before it.
    translation.books.insert(read.book->bookNumber, *read.book);
}

bool isBookFolderName(const QString& name) {
    bool ok = false;
    const int number = name.toInt(&ok);
    // Turning the number back into text rejects other spellings such as "01", so a book has one
    // folder name below its language.
    return ok && isBookNumber(number) && name == QString::number(number);
}

QString verseLine(const BibleVerse& verse) {
    const QString label = verse.endNumber ? u"%1-%2"_s.arg(verse.number).arg(*verse.endNumber)
                                          : QString::number(verse.number);
    return label + u' ' + verse.text;
}

/// The verses of one chapter that a range covers, as the keys of that chapter.
struct ChapterPiece {
    // This pointer and those in `verses` point into the translation, so a piece must not outlive
    // it or be kept while it changes.
    const BibleChapter* chapter = nullptr;
    int bookNumber = 0;
    QList<const BibleVerse*> verses;
    int firstKey = 0;
    int lastKey = 0;
};

/// Verses heard in another order than they are read cannot be followed on one timeline.
bool isTimedInOrder(const QList<const BibleVerse*>& verses) {
    // The times are tested first because the sort check reads `start` without looking whether it
    // is set. Equal starts count as in order.
    return std::ranges::all_of(verses, &BibleVerse::isTimed) &&
           std::ranges::is_sorted(verses, {},
                                  [](const BibleVerse* verse) { return *verse->start; });
}

// Pieces come in book order, then chapter order. Books that the translation lacks and chapters
// without a matching verse give no piece, so each piece holds at least one verse.
QList<ChapterPiece> piecesOf(const BibleTranslation& translation, const IndexRange& range) {
    QList<ChapterPiece> pieces;
    const VerseAddress first = VerseAddress::fromKey(range.start);
    const VerseAddress last = VerseAddress::fromKey(range.end);
    for (int bookNumber = first.book; bookNumber <= last.book; ++bookNumber) {
        const auto book = translation.books.constFind(bookNumber);
        if (book == translation.books.cend()) {
            continue;
        }
        // Only the chapters that the range can reach are looked at.
        const int firstChapter = bookNumber == first.book ? first.chapter : 0;
        // The books between the first and the last are taken whole. For a range from chapter 50 of
        // book 1 to chapter 2 of book 3, book 2 runs from 0 to the unit, which is above any
        // chapter number that `readBibleBook` keeps.
        const int lastChapter = bookNumber == last.book ? last.chapter : verseKeyChapterUnit;
        for (auto chapterAt = book->chapters.lowerBound(firstChapter);
             chapterAt != book->chapters.cend() && chapterAt.key() <= lastChapter; ++chapterAt) {
            const BibleChapter& chapter = *chapterAt;
            ChapterPiece piece{.chapter = &chapter, .bookNumber = bookNumber};
            for (const BibleVerse& verse : chapter.verses) {
                const int key =
                    bookNumber * verseKeyBookUnit + chapter.number * verseKeyChapterUnit;
                // Overlap is enough: a range that asks for verse 5 alone takes in a bridge of 4 to
                // 6, whose text cannot be divided.
                if (range.overlaps({key + verse.number, key + verse.lastNumber()})) {
                    piece.verses.append(&verse);
                }
            }
            if (!piece.verses.isEmpty()) {
                const int key =
                    bookNumber * verseKeyBookUnit + chapter.number * verseKeyChapterUnit;
                // The bounds come from the verses found, not from the range asked for. When verse
                // 5 brings in the bridge 4-6, the piece runs from 4 to 6 and `appendPieceLines`
                // shows the lines of that whole span.
                piece.firstKey = key + piece.verses.first()->number;
                piece.lastKey = key + piece.verses.last()->lastNumber();
                pieces.append(std::move(piece));
            }
        }
    }
    return pieces;
}

/// The chapter's lines of the piece's verses, each heading with the verse it comes before.
void appendPieceLines(const ChapterPiece& piece, QList<UsfmLineData>& lines) {
    const int chapterKey =
        piece.bookNumber * verseKeyBookUnit + piece.chapter->number * verseKeyChapterUnit;
    // Headings wait here until the next verse line shows whether they belong to the piece. Those
    // after the chapter's last verse line are not shown.
    QList<const UsfmLineData*> headings;
    for (const UsfmLineData& line : piece.chapter->lines) {
        if (isHeadingLine(line)) {
            headings.append(&line);
            continue;
        }
        const int key = chapterKey + line.verseKey % verseKeyChapterUnit;
        if (key >= piece.firstKey && key <= piece.lastKey) {
            for (const UsfmLineData* heading : headings) {
                // Key 0 keeps the line recognisable as a heading, whatever key the file gave it.
                lines.append({.verseKey = 0, .format = heading->format, .text = heading->text});
            }
            lines.append({.verseKey = key, .format = line.format, .text = line.text});
        }
        // Runs for verses outside the piece as well; otherwise a heading above verse 3 would
        // appear above verse 4 in a piece that starts there.
        headings.clear();
    }
}

/// Each range with the book's name as the translation gives it, else as unknown.
std::optional<QString> displayReference(const BibleTranslation& translation,
                                        const QList<IndexRange>& ranges,
                                        const QString& uiLanguage) {
    QStringList parts;
    for (const IndexRange& range : ranges) {
        const int book = range.book();
        const auto verses = referenceOnlyFromIndexReference(range.indexReference(), uiLanguage);
        // One range that crosses into another book, or has no chapter-and-verse form, discards the
        // parts built so far: the whole list is then shown as a single span from the first start
        // to the last end.
        if (!verses || range.end / verseKeyBookUnit != book) {
            return formatIndexReferences(
                IndexRange{ranges.first().start, ranges.last().end}.indexReference(), uiLanguage);
        }
        const auto found = translation.books.constFind(book);
        const QString name =
            found == translation.books.cend() ? QString() : found->bookName.trimmed();
        parts.append((name.isEmpty() ? l10nForUiLanguage(uiLanguage).unknownBookLabel() : name) +
                     u' ' + *verses);
    }
    // No ranges give no reference, and the caller then shows the index reference as it was passed
    // in.
    return parts.isEmpty() ? std::nullopt : std::optional(parts.join(u"; "_s));
}

} // namespace

bool BibleTranslation::isAppOnly() const {
    return isAppOnlyUsage(info.usageRestriction);
}

BibleBook readBibleBook(const Json& json) {
    const JsonReader reader(json);
    BibleBook book{.bookNumber =
                       static_cast<int>(parseContentBundleBookNumber(reader.raw("book_number"))),
                   .bookCode = reader.get<QString>("book_code"),
                   .bookName = reader.get<QString>("book_name")};
    // Thrown out of the whole read, so a scan logs and skips the bundle, while a bad chapter or
    // verse number costs just that chapter or verse.
    if (!isBookNumber(book.bookNumber)) {
        throw JsonError("book_number is not a book of the Bible");
    }
    for (const Json& chapterJson : reader.array("chapters")) {
        BibleChapter chapter = readChapter(chapterJson);
        if (fitsVerseKey(chapter.number)) {
            const int number = chapter.number;
            // When a chapter number is repeated, the later chapter replaces the earlier one.
            book.chapters[number] = std::move(chapter);
        }
    }
    return book;
}

BibleScan scanBibleBundles(const QString& contentRoot, const BibleBundleCache& previous) {
    // Translations are built anew from the folders found now, so a bundle that was removed drops
    // out even if `previous` still holds it.
    BibleScan scan;
    for (const QString& publisher : bundleSubfolders(contentRoot)) {
        for (const QString& language : bundleSubfolders(contentRoot + u'/' + publisher)) {
            const QString languageFolder = contentRoot + u'/' + publisher + u'/' + language;
            for (const QString& book : bundleSubfolders(languageFolder)) {
                const QString folder = languageFolder + u'/' + book;
                if (!isBookFolderName(book) || !QFileInfo::exists(folder + u"/book.json"_s)) {
                    continue;
                }
                // Taken before the files are read: if they change during the read, the stored
                // fingerprint is the older one and the next scan reads the folder again.
                const QString fingerprint = contentBundleFingerprint(folder);
                if (const auto kept = previous.constFind(folder);
                    kept != previous.cend() && kept->fingerprint == fingerprint) {
                    scan.bundles.insert(folder, *kept);
                    continue;
                }
                try {
                    // A throw here leaves the folder out of both `bundles` and `parsedFolders`, so
                    // the next scan tries it again.
                    scan.bundles.insert(folder, readBundle(folder, fingerprint));
                    scan.parsedFolders.append(folder);
                } catch (const std::exception& error) {
                    qCWarning(logBibleReader)
                        << "Skipping the unreadable Bible book" << folder << ":" << error.what();
                }
            }
        }
    }
    QStringList folders = scan.bundles.keys();
    // A hash has no dependable order, and the first folder of a translation decides its details
    // and language. Sorting gives the same result for the same folders.
    folders.sort();
    for (const QString& folder : folders) {
        if (const BibleBundleRead& read = scan.bundles[folder]; read.book) {
            addToTranslation(folder, read, scan.translations);
        }
    }
    // Has to follow the merge, as both the usage restriction and the set of books are final only
    // then. The test for no books is needed because `all_of` holds for an empty map.
    for (BibleTranslation& translation : scan.translations) {
        translation.info.allBooksOpenlyLicensed =
            !translation.isAppOnly() && !translation.books.isEmpty() &&
            std::ranges::all_of(translation.books, [](const BibleBook& book) {
                return isOpenBibleLicense(book.license);
            });
    }
    return scan;
}

bool isOpenBibleLicense(const QString& license) {
    // Entries must be in lower case, since the licence is lower-cased before an exact comparison.
    // "CC BY 4.0" matches, while the same name with a word added does not.
    static const QStringList open{
        u"cc0"_s,           u"cc by-sa 4.0"_s, u"cc by-nc-nd 4.0"_s, u"public domain cc0"_s,
        u"public domain"_s, u"cc by 4.0"_s};
    return open.contains(license.trimmed().toLower());
}

std::optional<ScripturePassage> composeBiblePassage(const BibleTranslation& translation,
                                                    const QString& indexReference,
                                                    const QString& uiLanguage) {
    const QList<IndexRange> ranges = parseIndexRanges(indexReference);
    ScripturePassage passage{
        .translation = translation.info.id,
        .reference = displayReference(translation, ranges, uiLanguage).value_or(indexReference)};
    QStringList lines;
    double offsetSeconds = 0;
    // After chapter audio of unknown length, later offsets cannot be known.
    bool offsetsKnown = true;
    for (const IndexRange& range : ranges) {
        for (const ChapterPiece& piece : piecesOf(translation, range)) {
            for (const BibleVerse* verse : piece.verses) {
                lines.append(verseLine(*verse));
            }
            appendPieceLines(piece, passage.usfmLines);
            // A chapter without audio adds its text but no segment and no time, so the offsets of
            // later chapters still hold.
            if (piece.chapter->audioUrl.isEmpty()) {
                continue;
            }
            if (!isTimedInOrder(piece.verses)) {
                // Played whole: from the start to the end of the file.
                passage.audioSegments.append({.audioUrl = piece.chapter->audioUrl});
                offsetsKnown = false;
                continue;
            }
            // `isTimedInOrder` has proved that both times are set and that the last verse starts
            // no earlier than the first, so `end - start` is not negative.
            const double start = *piece.verses.first()->start;
            const double end = *piece.verses.last()->end;
            passage.audioSegments.append(
                {.audioUrl = piece.chapter->audioUrl, .startSeconds = start, .endSeconds = end});
            // Marker offsets count from the start of the joined segments, not of one file. After a
            // first segment of 30 seconds, a verse at 12.5 in a segment that starts at 5 gets (30
            // + 12.5 - 5) * 1000 = 37500 ms.
            if (offsetsKnown) {
                const int chapterKey = piece.bookNumber * verseKeyBookUnit +
                                       piece.chapter->number * verseKeyChapterUnit;
                for (const BibleVerse* verse : piece.verses) {
                    passage.verseMarkers.append(
                        {.verseNumber = verse->number,
                         .offsetMs = std::llround((offsetSeconds + *verse->start - start) * 1000),
                         .text = verseLine(*verse),
                         .reference = chapterKey + verse->number});
                }
            }
            offsetSeconds += end - start;
        }
    }
    if (lines.isEmpty()) {
        return std::nullopt;
    }
    passage.text = lines.join(u'\n');
    return passage;
}

QList<Pericope> bibleSections(const BibleTranslation& translation) {
    struct Opening {
        int key = 0;
        QString title;
    };
    QList<Pericope> sections;
    for (const BibleBook& book : translation.books) {
        // Collected anew for each book, so a section cannot run on into the next book.
        QList<Opening> openings;
        // The last verse key of every verse, in order, to end a section before the next one.
        QList<int> verseEnds;
        for (const BibleChapter& chapter : book.chapters) {
            const int chapterKey =
                book.bookNumber * verseKeyBookUnit + chapter.number * verseKeyChapterUnit;
            // Lives for one chapter: a heading after the chapter's last verse line opens no
            // section in the next.
            std::optional<QString> heading;
            for (const UsfmLineData& line : chapter.lines) {
                // The first of several headings before a verse gives the title: "s1" followed by
                // "s2" opens one section, named by the "s1" line.
                if (opensSection(line) && !heading) {
                    heading = line.text.trimmed();
                } else if (!isHeadingLine(line) && heading) {
                    openings.append({chapterKey + line.verseKey % verseKeyChapterUnit, *heading});
                    heading.reset();
                }
            }
            for (const BibleVerse& verse : chapter.verses) {
                verseEnds.append(chapterKey + verse.lastNumber());
            }
        }
        for (qsizetype index = 0; index < openings.size(); ++index) {
            // The last opening has no successor, so the largest integer stands in and its section
            // runs to the book's last verse.
            const int next = index + 1 < openings.size() ? openings[index + 1].key
                                                         : std::numeric_limits<int>::max();
            // Finds the first verse end at or past the next opening; the one before it closes this
            // section. With openings at verses 1 and 6 of a chapter with single verses, the search
            // stops at 6 and the section is 1 to 5.
            const auto after = std::ranges::lower_bound(verseEnds, next);
            // Skips an opening with no verse end of its own, as when its lines name a verse that
            // the chapter does not hold. The comparison with `cbegin` must come first, because
            // `std::prev` may not step before the beginning.
            if (after == verseEnds.cbegin() || *std::prev(after) < openings[index].key) {
                continue;
            }
            const IndexRange range{openings[index].key, *std::prev(after)};
            // The id is made from the bounds alone, so it changes when a heading moves but not
            // when its title is reworded.
            sections.append(
                {.id = u"bsb-"_s + verseKeyText(range.start) + u'-' + verseKeyText(range.end),
                 .book = book.bookName,
                 .reference =
                     referenceOnlyFromIndexReference(range.indexReference()).value_or(QString()),
                 .title = openings[index].title,
                 .indexReference = range.indexReference()});
        }
    }
    return sections;
}

} // namespace orvel
