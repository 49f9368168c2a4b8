/*
 * Builds the text files of a project export in memory from one request. `ExportContext` indexes
 * the takes and chooses one for each passage and text type, `groupByChapter` spreads the markers
 * of those takes over chapters, and `VerseClaims` settles which text gets a contested verse.
 * `ExportBuilder` then joins the results into USFM, plain verse lines or titled blocks, and its
 * counts are complete only after the files are made. The queries at the end choose takes through
 * the same context, so they agree with the export on what has text. Much of this holds pointers
 * into the request, which must outlive it.
 */
#include "services/bundles/exports/project_text_export.h"

#include "models/formats/export_names.h"
#include "models/passages/project_pericope_id.h"
#include "models/verse_text/marker_text.h"
#include "scripture/book_codes.h"
#include "scripture/index_reference.h"
#include "scripture/usfm_writer.h"
#include "scripture/verse_text.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <algorithm>
#include <map>
#include <set>

namespace orvel {
namespace {

// The order here is the order of the files in the result, and a requested type that is not listed
// is passed over.
constexpr std::array allTextTypes = {backTranslationTextType, transcriptionTextType};

/// A marker value from the first on is a whole verse key, from the second on chapter × 1000 +
/// verse, and below that a verse of the take's first chapter; a bare end verse is in the chapter
/// of its start, as the marker's label reads.
constexpr int verseKeyThreshold = verseKeyBookUnit;
constexpr int chapterThreshold = verseKeyChapterUnit;

// Text of nothing but white space counts as none, so such a marker claims no verse.
bool hasTextOfType(const TranslationVerseMarker& marker, QStringView type) {
    return !isBlank(marker.textForType(type));
}

// Any type other than back translation is read as transcription, as in `zipFolderForType`.
bool hasTextOfType(const TranslationRecording& take, QStringView type) {
    return type == backTranslationTextType ? take.hasBackTranslation() : take.hasTranscription();
}

/// "GEN" for file names and archive paths, or "BOOK" outside the 66.
QString fileBookCode(int book) {
    return isBookNumber(book) ? usfmBookCode(book) : u"BOOK"_s;
}

QString zipFolderForType(QStringView type) {
    return type == backTranslationTextType ? u"backTranslation"_s : u"transcription"_s;
}

/// The verse key that the first bound of a range spells out with exactly 8 digits.
std::optional<VerseAddress> firstBound(const QString& range) {
    // Without a hyphen `indexOf` gives -1, and `left(-1)` is the whole range. "01001001-01001005"
    // gives "01001001", which passes the test for 8 digits and becomes the number 1001001.
    const QString bound = trim(QStringView(range).left(range.indexOf(u'-')));
    if (bound.size() != 8 || !std::ranges::all_of(bound, [](QChar c) { return c.isDigit(); })) {
        return std::nullopt;
    }
    return VerseAddress::fromKey(bound.toInt());
}

struct Contribution {
    TextExportMarkerPosition position;
    // Both pointers lead into the recordings of the request and own nothing.
    const TranslationVerseMarker* marker = nullptr;
    const TranslationRecording* take = nullptr;
    /// The take is its passage's published one; it has text of the type, being chosen for it.
    bool published = false;
};

using ChapterContributions = std::map<BookChapter, QList<Contribution>>;

/// One request with its takes indexed, and the chosen take of each passage and type kept.
class ExportContext {
public:
    // Keeps a reference to the request and pointers to its takes, so the request must neither go
    // nor change while the context is in use.
    explicit ExportContext(const ProjectTextExportRequest& request) : _request(request) {
        for (const auto& take : request.recordings) {
            // A take without a project id belongs to the export only when the request is a
            // coordinator's; otherwise its project must match.
            const bool ours = take.projectId == request.project.id ||
                              (take.projectId.isEmpty() && request.isCoordinator);
            if (take.isDeleted() || take.isSource() || !ours) {
                continue;
            }
            _byPassage[take.pericopeId].append(&take);
            if (!take.indexReference.isEmpty()) {
                _byReference[take.indexReference].append(&take);
                // A take that covers two ranges is filed under its whole reference and under each
                // range, so a passage that shares just one of them still finds it.
                for (const auto& range : splitIndexReferences(take.indexReference)) {
                    _byRange[range].append(&take);
                }
            }
        }
        // The loop goes over pointers so that the member indexes themselves are sorted, not
        // copies.
        for (auto* index : {&_byPassage, &_byReference, &_byRange}) {
            for (auto& takes : *index) {
                sortByCreation(takes);
            }
        }
    }

    [[nodiscard]] const ProjectTextExportRequest& request() const { return _request; }

    // Looks under the take's own passage, so a take borrowed from another passage counts as
    // published when it is the published one there.
    [[nodiscard]] bool isPublished(const TranslationRecording& take) const {
        const auto found = _request.publishedRecordings.constFind(take.pericopeId);
        return found != _request.publishedRecordings.cend() && *found == take.id;
    }

    /// The published take with text of the type, else the newest with text.
    [[nodiscard]] const TranslationRecording* chosenTake(const Pericope& passage,
                                                         QStringView type) {
        const auto key = std::pair(passage.id, type.toString());
        // A passage without text is remembered as null, so it is not searched again. The key owns
        // its copy of the type, since a view could outlive its string.
        if (const auto found = _chosen.find(key); found != _chosen.end()) {
            return found->second;
        }
        const TranslationRecording* published = nullptr;
        const TranslationRecording* newest = nullptr;
        for (const auto* take : takesOf(passage)) {
            if (!hasTextOfType(*take, type)) {
                continue;
            }
            // Several published takes can turn up, because `takesOf` adds those of other passages.
            // The newest of them wins.
            if (isPublished(*take) && (!published || isNewer(*take, *published))) {
                published = take;
            }
            if (!newest || isNewer(*take, *newest)) {
                newest = take;
            }
        }
        // A published take wins over a newer draft, but only if it has text of this type. The two
        // types of one passage may therefore come from different takes.
        return _chosen[key] = published ? published : newest;
    }

    [[nodiscard]] bool hasAnyText(const Pericope& passage) {
        return std::ranges::any_of(allTextTypes,
                                   [&](QStringView type) { return chosenTake(passage, type); });
    }

    static bool isNewer(const TranslationRecording& a, const TranslationRecording& b) {
        if (a.createdAt != b.createdAt) {
            return a.createdAt > b.createdAt;
        }
        // Takes created at the same moment are ordered by id, so the choice does not depend on the
        // order of the list.
        return a.id > b.id;
    }

private:
    using TakeIndex = QHash<QString, QList<const TranslationRecording*>>;

    static void sortByCreation(QList<const TranslationRecording*>& takes) {
        std::ranges::stable_sort(takes, {}, [](const auto* take) { return take->createdAt; });
    }

    /// Its own takes, then those of other passages filed under the same verses.
    [[nodiscard]] QList<const TranslationRecording*> takesOf(const Pericope& passage) const {
        QList<const TranslationRecording*> takes = _byPassage.value(passage.id);
        QSet<const TranslationRecording*> seen(takes.cbegin(), takes.cend());
        const auto addOthers = [&](const QList<const TranslationRecording*>& found) {
            for (const auto* take : found) {
                // The indexes also return the passage's own takes, already in the list, and the
                // same take once for each shared range. Both are left out here.
                if (take->pericopeId != passage.id && !seen.contains(take)) {
                    seen.insert(take);
                    takes.append(take);
                }
            }
        };
        if (!passage.indexReference.isEmpty()) {
            addOthers(_byReference.value(passage.indexReference));
            for (const auto& range : splitIndexReferences(passage.indexReference)) {
                addOthers(_byRange.value(range));
            }
        }
        // The borrowed takes were appended at the end, so the order by creation has to be
        // restored.
        sortByCreation(takes);
        return takes;
    }

    const ProjectTextExportRequest& _request;
    TakeIndex _byPassage;
    TakeIndex _byReference;
    TakeIndex _byRange;
    std::map<std::pair<QString, QString>, const TranslationRecording*> _chosen;
};

/// The texts of the passages' chosen takes, under the chapters that their markers name, each
/// chapter's in order of precedence.
ChapterContributions groupByChapter(ExportContext& context, const QList<Pericope>& passages,
                                    QStringView type, QSet<QString>* takesWithoutReference) {
    ChapterContributions chapters;
    QSet<const TranslationRecording*> seen;
    for (const auto& passage : passages) {
        const auto* take = context.chosenTake(passage, type);
        // Two passages on the same verses may choose the same take. Without this its markers would
        // be added twice, and each verse would conflict with itself.
        if (!take || seen.contains(take)) {
            continue;
        }
        seen.insert(take);
        const QStringList ranges = splitIndexReferences(take->indexReference);
        if (ranges.isEmpty()) {
            // The USFM export passes a set to count these takes; the plain export passes null.
            if (takesWithoutReference) {
                takesWithoutReference->insert(take->id);
            }
            continue;
        }
        const bool published = context.isPublished(*take);
        // Only the first range gives the start. If it has no 8-digit key, bare verses fall in
        // chapter 1 and the book is 0, unless the marker names its own.
        const auto start = firstBound(ranges.first());
        const int startChapter = start ? start->chapter : 1;
        const int takeBook = start ? start->book : 0;
        for (const auto& marker : take->verseMarkers) {
            if (!hasTextOfType(marker, type)) {
                continue;
            }
            const TextExportMarkerPosition position = decodeTextExportMarker(marker, startChapter);
            // A marker with a whole verse key brings its own book, so one take can feed chapters
            // of several books.
            chapters[{position.book.value_or(takeBook), position.chapter}].append(
                {position, &marker, take, published});
        }
    }
    // The published take first, then the newer.
    for (auto& [chapter, contributions] : chapters) {
        std::ranges::stable_sort(contributions, [](const Contribution& a, const Contribution& b) {
            if (a.published != b.published) {
                return a.published;
            }
            // Markers of one take compare as equal, and the stable sort leaves them in the take's
            // order.
            return a.take != b.take && ExportContext::isNewer(*a.take, *b.take);
        });
    }
    return chapters;
}

/// Lets the first of the contributions that claim a verse have it, and counts the others. The
/// verses are kept as runs: a damaged marker may span billions of them.
class VerseClaims {
public:
    // An object covers a single chapter, while the counter belongs to the caller and goes on
    // rising from chapter to chapter.
    explicit VerseClaims(int& conflicts) : _conflicts(conflicts) {}

    bool claim(const TextExportMarkerPosition& position) {
        const int first = position.verse;
        // A bridge that ends in another chapter claims only its first verse here.
        const int last = position.isSameChapterBridge() ? *position.endVerse : position.verse;
        // A range that runs backwards, such as 7 to 5, claims nothing and is still accepted, so
        // its text is kept and no conflict is counted.
        if (last < first) {
            return true;
        }
        // The runs do not overlap, so the last that starts by `last` reaches furthest.
        auto before = _claimed.upper_bound(last);
        // With 1-3 and 5-7 claimed, a claim on 4 finds 1-3 as the last run starting by 4; that
        // ends at 3, so 4 is free. A claim on 6-9 finds 5-7, which reaches 7, so it is refused.
        if (before != _claimed.begin() && std::prev(before)->second >= first) {
            // One conflict for the whole contribution, however many verses overlap. Its free
            // verses are not claimed either.
            ++_conflicts;
            return false;
        }
        // Reached only when nothing overlaps, which keeps the runs apart as the search above
        // requires.
        _claimed.emplace(first, last);
        return true;
    }

private:
    int& _conflicts;
    /// First verse to last of each run claimed.
    std::map<int, int> _claimed;
};

QList<UsfmVerseSlot> chapterSlots(const QList<Contribution>& contributions, QStringView type,
                                  int& conflicts) {
    // The contributions come in order of precedence, so the claims must be made in that order.
    // Sorting by verse has to wait until the winners are known.
    VerseClaims claims(conflicts);
    QList<UsfmVerseSlot> verseSlots;
    for (const auto& contribution : contributions) {
        const auto& position = contribution.position;
        if (claims.claim(position)) {
            verseSlots.append(
                {.verse = position.verse,
                 .endVerse = position.isSameChapterBridge() ? position.endVerse : std::nullopt,
                 .text = contribution.marker->textForType(type)});
        }
    }
    std::ranges::stable_sort(verseSlots, {}, &UsfmVerseSlot::verse);
    return verseSlots;
}

QString plainReference(int book, const TextExportMarkerPosition& position) {
    QString reference = usfmBookCode(book) + u' ' + QString::number(position.chapter) + u':' +
                        QString::number(position.verse);
    // A bridge within the chapter reads "GEN 1:3-5". One that ends in the next names that chapter
    // too, as in "GEN 1:31-2:3".
    if (position.endVerse) {
        reference += u'-';
        if (position.endChapter != position.chapter) {
            reference += QString::number(*position.endChapter) + u':';
        }
        reference += QString::number(*position.endVerse);
    }
    return reference;
}

QStringList plainChapterLines(const QList<Contribution>& contributions, int book, QStringView type,
                              int& conflicts) {
    VerseClaims claims(conflicts);
    QList<std::pair<int, QString>> lines;
    for (const auto& contribution : contributions) {
        // The verse is claimed before its text is flattened, so a text that comes out empty still
        // keeps later ones from the verse.
        if (!claims.claim(contribution.position)) {
            continue;
        }
        const QString text = flattenVerseText(contribution.marker->textForType(type));
        if (!text.isEmpty()) {
            // The verse number travels beside the line to sort by, because as text "GEN 1:10"
            // would come before "GEN 1:2".
            lines.append({contribution.position.verse,
                          plainReference(book, contribution.position) + u'\t' + text});
        }
    }
    std::ranges::stable_sort(lines, {}, &std::pair<int, QString>::first);
    QStringList result;
    for (auto& line : lines) {
        result.append(std::move(line.second));
    }
    return result;
}

/// A passage's title over the plain lines of its chosen take, or nothing when they are empty.
std::optional<QString> passageBlock(ExportContext& context, const Pericope& passage,
                                    QStringView type, QStringView indexReference) {
    const auto* take = context.chosenTake(passage, type);
    if (!take) {
        return std::nullopt;
    }
    const QString lines = serializePlainText(indexReference, take->verseMarkers, type);
    // Leaves out the title as well, so no passage appears in the file as a bare heading.
    if (isBlank(lines)) {
        return std::nullopt;
    }
    // A title is one line of the file: a line break in it would read as the passage's first line.
    // The isolate that orders a reference beside a book's name on screen is left out, as from
    // every text a file gives another program.
    return printableLine(withoutDirectionalFormatting(passage.title)) + u'\n' + lines;
}

QString linesOfFile(const QStringList& lines) {
    return lines.join(u'\n') + u'\n';
}

/// Builds one export: the counts go up as its files are made.
class ExportBuilder {
public:
    // The order of the three loops matters: the selected passages give the chapters, and the
    // chapters decide which other passages come in.
    explicit ExportBuilder(const ProjectTextExportRequest& request) : _context(request) {
        for (const auto& passage : request.pericopes) {
            if (request.selectedPassageIds.contains(passage.id)) {
                _chosen.append(passage);
            }
        }
        for (const auto& passage : _chosen) {
            // A passage without a reference touches no chapter, so it stays in `_chosen` but draws
            // in no others.
            if (!passage.indexReference.isEmpty()) {
                const auto touched = chaptersTouchedByIndexReference(
                    indexReferenceForExportChapterExpansion(passage));
                _chosenChapters.insert(touched.begin(), touched.end());
            }
        }
        // The choice grows to whole chapters.
        for (const auto& passage : request.pericopes) {
            // If the selected passage covers GEN 1:1-5, an unselected one on GEN 1:6-10 comes in
            // too when it has text of either type. A passage without a reference comes in only
            // when selected.
            const bool inExport =
                passage.indexReference.isEmpty()
                    ? request.selectedPassageIds.contains(passage.id)
                    : touchesChosenChapter(passage.indexReference) && _context.hasAnyText(passage);
            if (inExport) {
                _inExport.append(passage);
            }
        }
    }

    // Meant for one call per builder: the files are moved out at the end, and the counts would go
    // on from their old values.
    TextExportBuild build() {
        const auto& request = _context.request();
        for (const QStringView type : allTextTypes) {
            if (!request.textTypes.contains(type.toString())) {
                continue;
            }
            // The project type decides first. Outside ancient projects the result is one file of
            // passages per type, whatever format or files mode was asked for.
            if (request.project.projectType != ProjectType::ancient) {
                addPassageFile(type);
            } else if (request.format == ProjectTextExportFormat::usfm) {
                addUsfmFiles(type);
            } else {
                addAncientPlainFiles(type);
            }
        }
        // The passage count is that of the selected passages, not of those drawn in or written. A
        // verse contested in both types adds to the conflicts twice, while chapters, books and
        // skipped takes are sets and count once.
        return {.summary = {.passageCount = int(_chosen.size()),
                            .chapterCount = int(_writtenChapters.size()),
                            .bookCount = int(_writtenBooks.size()),
                            .conflictCount = _conflicts,
                            .skippedTakeCount = int(_skippedTakes.size())},
                .files = std::move(_files)};
    }

private:
    // Reads `_chosenChapters`, so it gives a true answer only once the constructor has filled that
    // set.
    [[nodiscard]] bool touchesChosenChapter(QStringView indexReference) const {
        return std::ranges::any_of(chaptersTouchedByIndexReference(indexReference),
                                   [this](BookChapter c) { return _chosenChapters.contains(c); });
    }

    [[nodiscard]] QString exportName(const QString& first, QStringView type) const {
        const auto& request = _context.request();
        // A type without a label in the request is named by its own code.
        const QString label = request.typeLabels.value(type.toString(), type.toString());
        return buildOrvelExportName({first, label}, {}, request.exportedAt, request.project.name);
    }

    // A file named after its first part (a book code, "parts", or nothing for the whole
    // project) and stored in the zip under the type's folder by that part alone.
    void addFile(QStringView type, const QString& first, const QString& extension,
                 QString content) {
        const QString name = exportName(first, type);
        // For the first part "GEN" and the extension ".usfm", a back translation is stored as
        // "backTranslation/GEN.usfm". With no first part the full export name is the stem.
        const QString& stem = first.isEmpty() ? name : first;
        _files.append({.fileName = name + extension,
                       .zipPath = zipFolderForType(type) + u'/' + stem + extension,
                       .content = std::move(content)});
    }

    // Both are sets, so a chapter written for both text types counts once.
    void noteWritten(BookChapter chapter) {
        _writtenChapters.insert(chapter);
        _writtenBooks.insert(chapter.book);
    }

    void addUsfmFiles(QStringView type) {
        for (const auto& passage : _chosen) {
            // Verses without a reference have no place in USFM, so the chosen take is reported as
            // skipped. `groupByChapter` may add the same take again, which the set absorbs.
            if (passage.indexReference.trimmed().isEmpty()) {
                if (const auto* take = _context.chosenTake(passage, type)) {
                    _skippedTakes.insert(take->id);
                }
            }
        }
        const auto contributions = groupByChapter(_context, _inExport, type, &_skippedTakes);
        std::map<int, QMap<int, QList<UsfmVerseSlot>>> books;
        // A take can reach beyond the chosen chapters. Going through the chosen ones leaves that
        // surplus out, and its conflicts are never counted.
        for (const BookChapter chapter : _chosenChapters) {
            const auto found = contributions.find(chapter);
            if (found == contributions.end()) {
                continue;
            }
            auto verseSlots = chapterSlots(found->second, type, _conflicts);
            if (!verseSlots.isEmpty()) {
                noteWritten(chapter);
                books[chapter.book][chapter.chapter] = std::move(verseSlots);
            }
        }
        // A type without any verse gives no file, rather than an empty one.
        if (books.empty()) {
            return;
        }
        const auto bookLines = [](int book, const QMap<int, QList<UsfmVerseSlot>>& chapters) {
            // Each book opens with its own \id line, also when several books share one file.
            return QStringList{u"\\id "_s + usfmBookCode(book)} +
                   serializeUsfmBookChapterLines(book, chapters);
        };
        if (_context.request().filesMode == ProjectTextFilesMode::onePerBook) {
            for (const auto& [book, chapters] : books) {
                addFile(type, fileBookCode(book), u".usfm"_s,
                        linesOfFile(bookLines(book, chapters)));
            }
            return;
        }
        QStringList lines;
        for (const auto& [book, chapters] : books) {
            lines += bookLines(book, chapters);
        }
        addFile(type, {}, u".usfm"_s, linesOfFile(lines));
    }

    void addAncientPlainFiles(QStringView type) {
        // No set for skipped takes is passed, because selected passages without a reference are
        // written as blocks further down.
        const auto contributions = groupByChapter(_context, _inExport, type, nullptr);
        std::map<int, QStringList> books;
        for (const BookChapter chapter : _chosenChapters) {
            const auto found = contributions.find(chapter);
            if (found == contributions.end()) {
                continue;
            }
            const auto lines = plainChapterLines(found->second, chapter.book, type, _conflicts);
            if (!lines.isEmpty()) {
                noteWritten(chapter);
                books[chapter.book] += lines;
            }
        }
        QStringList blocks;
        for (const auto& passage : _chosen) {
            if (passage.indexReference.trimmed().isEmpty()) {
                // The empty reference stands for a passage that has none. The block is left out
                // when the passage has no text of this type.
                if (auto block = passageBlock(_context, passage, type, {})) {
                    blocks.append(std::move(*block));
                }
            }
        }
        if (books.empty() && blocks.isEmpty()) {
            return;
        }
        if (_context.request().filesMode == ProjectTextFilesMode::onePerBook) {
            for (const auto& [book, lines] : books) {
                addFile(type, fileBookCode(book), u".txt"_s, linesOfFile(lines));
            }
            if (!blocks.isEmpty()) {
                // Blocks belong to no book, so with one file per book they get a file of their
                // own.
                addFile(type, u"parts"_s, u".txt"_s, blocks.join(u"\n\n"_s) + u'\n');
            }
            return;
        }
        QStringList lines;
        for (const auto& [book, bookLines] : books) {
            lines += bookLines;
        }
        // An empty line parts the verse lines from the first block. It is added only when both are
        // there, so the file never starts or ends with a stray one.
        if (!lines.isEmpty() && !blocks.isEmpty()) {
            lines.append(QString());
        }
        lines += blocks;
        addFile(type, {}, u".txt"_s, linesOfFile(lines));
    }

    void addPassageFile(QStringView type) {
        QStringList blocks;
        // Goes through the selected passages only: here the choice does not grow to whole
        // chapters, and the chapter and book counts stay at zero.
        for (const auto& passage : _chosen) {
            if (auto block = passageBlock(_context, passage, type, passage.indexReference)) {
                blocks.append(std::move(*block));
            }
        }
        if (blocks.isEmpty()) {
            return;
        }
        addFile(type, {}, u".txt"_s, blocks.join(u"\n\n"_s) + u'\n');
    }

    // Declared first and so built first; the constructor's body already asks it which passages
    // have text.
    ExportContext _context;
    QList<Pericope> _chosen;
    std::set<BookChapter> _chosenChapters;
    QList<Pericope> _inExport;
    QList<TextExportFile> _files;
    std::set<BookChapter> _writtenChapters;
    std::set<int> _writtenBooks;
    QSet<QString> _skippedTakes;
    int _conflicts = 0;
};

} // namespace

TextExportMarkerPosition decodeTextExportMarker(const TranslationVerseMarker& marker,
                                                int startChapter) {
    // With chapter 3 as the bare chapter, 7 is read as 3:7. 4012 is 4:12, since 4012 / 1000 is 4
    // and the remainder is 12.
    const auto decode = [](int value, int bareChapter) -> std::tuple<std::optional<int>, int, int> {
        // The larger threshold is tested first, because a whole verse key also passes the one for
        // chapters.
        if (value >= verseKeyThreshold) {
            const auto address = VerseAddress::fromKey(value);
            return {address.book, address.chapter, address.verse};
        }
        if (value >= chapterThreshold) {
            return {std::nullopt, value / chapterThreshold, value % chapterThreshold};
        }
        return {std::nullopt, bareChapter, value};
    };
    TextExportMarkerPosition decoded;
    std::tie(decoded.book, decoded.chapter, decoded.verse) =
        decode(marker.verseStart, startChapter);
    // An end equal to the start is no range, so the end fields stay empty.
    if (marker.verseEnd && *marker.verseEnd != marker.verseStart) {
        // A bare end takes the chapter just decoded and not `startChapter`: a start of 4012 with
        // an end of 15 reads 4:12-15. The book of the end is not kept.
        const auto [book, chapter, verse] = decode(*marker.verseEnd, decoded.chapter);
        decoded.endChapter = chapter;
        decoded.endVerse = verse;
    }
    return decoded;
}

ProjectTextExportRequestPtr ProjectTextExportRequest::withExportedAt(Timestamp time) const {
    // The request is copied and only the copy gets the new time, so whoever shares the original
    // sees no change.
    auto copy = std::make_shared<ProjectTextExportRequest>(*this);
    copy->exportedAt = time;
    return copy;
}

TextExportBuild buildProjectTextExport(const ProjectTextExportRequest& request) {
    // Each call gets a new builder, because files and counts gather in it.
    return ExportBuilder(request).build();
}

QSet<QString> textTypesWithText(const ProjectTextExportRequest& request) {
    ExportContext context(request);
    QSet<QString> types;
    for (const QStringView type : allTextTypes) {
        // Looks at all passages of the request, selected or not, and stops at the first one with a
        // take for the type.
        if (std::ranges::any_of(request.pericopes, [&](const Pericope& passage) {
                return context.chosenTake(passage, type) != nullptr;
            })) {
            types.insert(type.toString());
        }
    }
    return types;
}

QSet<QString> exportedTextTypes(const QSet<QString>& chosen, const QSet<QString>& withText) {
    const QSet<QString> exported = chosen & withText;
    // If none of the chosen types has text, every type that has some is exported. Choosing only
    // transcription where there is only back translation thus gives the back translation.
    return exported.isEmpty() ? withText : exported;
}

QList<Pericope> passagesWithText(const ProjectTextExportRequest& request) {
    ExportContext context(request);
    QList<Pericope> passages;
    for (const auto& passage : request.pericopes) {
        // The same test that lets unselected passages into an export, so text of either type is
        // enough. The order of the request is kept.
        if (context.hasAnyText(passage)) {
            passages.append(passage);
        }
    }
    return passages;
}

} // namespace orvel
