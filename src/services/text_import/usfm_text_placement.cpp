/*
 * Matches imported verse texts to the verse markers of a project's takes and works out the edits,
 * without storing anything. The takes that qualify are ranked and indexed by chapter; each verse
 * then goes to the first of them that covers it and has its marker, and the verses left over are
 * reported as references. Because takes can change between placing and storing, an edit keeps the
 * markers it was based on, and a second step carries it over to the current ones.
 */
#include "services/text_import/usfm_text_placement.h"

#include "scripture/book_codes.h"
#include "scripture/index_reference.h"
#include "scripture/verse_text.h"
#include "services/bundles/exports/project_text_export.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace orvel {
namespace {

/// Where a marker of a take stands, as the export reads it.
struct MarkerPlace {
    int book = 0;
    int chapter = 0;
    int verse = 0;
    std::optional<int> endVerse;

    bool operator==(const MarkerPlace&) const = default;
};

// A bridge that ends where it starts becomes a single verse, so that 5-5 equals a marker for 5.
MarkerPlace placeOf(const ImportedVerseText& verse) {
    return {.book = verse.book,
            .chapter = verse.chapter,
            .verse = verse.verse,
            .endVerse =
                verse.endVerse && *verse.endVerse != verse.verse ? verse.endVerse : std::nullopt};
}

int keyOf(int book, int chapter, int verse) {
    return VerseAddress{.book = book, .chapter = chapter, .verse = verse}.key();
}

/// A take that may receive text, with its markers read as the export reads them.
struct Candidate {
    // Points into the caller's list of takes, which must stay unchanged while candidates are in
    // use.
    const TranslationRecording* take = nullptr;
    QList<IndexRange> ranges;
    QList<MarkerPlace> places;
    bool published = false;

    [[nodiscard]] bool covers(int key) const {
        return std::ranges::any_of(ranges, [key](IndexRange range) { return range.contains(key); });
    }
};

// Needs at least one range, as the first supplies the book and chapter that markers are read
// against. Places are appended in the order of the take's markers, so an index into one list is
// valid in the other.
Candidate candidateFor(const TranslationRecording& take, QList<IndexRange> ranges, bool published) {
    const VerseAddress start = VerseAddress::fromKey(ranges.first().start);
    Candidate candidate{.take = &take, .ranges = std::move(ranges), .published = published};
    for (const TranslationVerseMarker& marker : take.verseMarkers) {
        const TextExportMarkerPosition position = decodeTextExportMarker(marker, start.chapter);
        candidate.places.append(
            {.book = position.book.value_or(start.book),
             .chapter = position.chapter,
             .verse = position.verse,
             .endVerse = position.isSameChapterBridge() ? position.endVerse : std::nullopt});
    }
    return candidate;
}

/// The export's precedence: the published take, then the newer.
bool precedes(const Candidate& a, const Candidate& b) {
    if (a.published != b.published) {
        return a.published;
    }
    if (a.take->createdAt != b.take->createdAt) {
        return a.take->createdAt > b.take->createdAt;
    }
    // The id settles equal times, so the choice of take does not depend on the order of the list.
    return a.take->id > b.take->id;
}

/// The project's takes that may receive text, in the export's precedence; a take without a range
/// is counted and passed over.
QList<Candidate> candidatesFor(const Project& project, const QList<TranslationRecording>& takes,
                               UsfmTextImportResult& result) {
    QList<Candidate> candidates;
    for (const TranslationRecording& take : takes) {
        if (take.isDeleted() || take.isSource() || take.projectId != project.id) {
            continue;
        }
        QList<IndexRange> ranges = parseIndexRanges(take.indexReference);
        if (ranges.isEmpty()) {
            ++result.recordingsWithoutRange;
            continue;
        }
        const bool published = project.publishedRecordings.value(take.pericopeId) == take.id;
        candidates.append(candidateFor(take, std::move(ranges), published));
    }
    // Must come before the chapters are indexed, as the index and the delivery refer to candidates
    // by their position in this order.
    std::ranges::stable_sort(candidates, precedes);
    return candidates;
}

/// Each chapter's candidates, by index, in precedence.
using ChapterCandidates = std::map<BookChapter, QList<qsizetype>>;

ChapterCandidates chaptersOf(const QList<Candidate>& candidates) {
    ChapterCandidates byChapter;
    for (qsizetype index = 0; index < candidates.size(); ++index) {
        for (const IndexRange range : candidates[index].ranges) {
            for (const BookChapter chapter :
                 chaptersTouchedByIndexReference(range.indexReference())) {
                auto& list = byChapter[chapter];
                // Two ranges of one take may touch the same chapter. Candidates are visited in
                // rising order, so a repeat can only be the last entry: with 0 and 3 listed, a
                // second 3 is skipped.
                if (list.isEmpty() || list.back() != index) {
                    list.append(index);
                }
            }
        }
    }
    return byChapter;
}

/// Where the incoming verses go: candidate index to marker index to the text of each type, and
/// the verses that no take covers or whose marker no covering take has.
struct Delivery {
    // In each pair the back translation comes first and the transcription second; an empty string
    // means that none came.
    std::map<qsizetype, std::map<qsizetype, std::pair<QString, QString>>> received;
    QList<ImportedVerseText> missing;
    QList<ImportedVerseText> unmarked;
};

/// A verse goes to the first covering take, in precedence, that has its marker.
Delivery deliver(const QList<ImportedVerseText>& verses, const QList<Candidate>& candidates,
                 const ChapterCandidates& byChapter) {
    Delivery delivery;
    for (const ImportedVerseText& verse : verses) {
        const int key = keyOf(verse.book, verse.chapter, verse.verse);
        // Coverage looks at the first verse only, but the marker must match the whole bridge. For
        // 3-4, a take over verses 1 to 10 with separate markers for 3 and 4 covers the verse, yet
        // does not receive it.
        const MarkerPlace wanted = placeOf(verse);
        bool covered = false;
        bool placed = false;
        const auto found = byChapter.find({verse.book, verse.chapter});
        for (const qsizetype index :
             found == byChapter.end() ? QList<qsizetype>{} : found->second) {
            const Candidate& candidate = candidates[index];
            // The chapter index only narrows the search: a take may hold just part of the chapter.
            if (!candidate.covers(key)) {
                continue;
            }
            // Set before the marker is looked up, as this tells an unmarked verse from a missing
            // one. The search goes on, since a take of lower precedence may have the marker.
            covered = true;
            const qsizetype marker = candidate.places.indexOf(wanted);
            if (marker < 0) {
                continue;
            }
            // When the same place and type come twice, the later text replaces the earlier.
            auto& texts = delivery.received[index][marker];
            (verse.textType == backTranslationTextType ? texts.first : texts.second) = verse.text;
            placed = true;
            break;
        }
        if (!covered) {
            delivery.missing.append(verse);
        } else if (!placed) {
            delivery.unmarked.append(verse);
        }
    }
    return delivery;
}

/// A marker takes only a text that differs from its own, once both are flattened.
VerseTextEdit editFor(const TranslationRecording& take,
                      const std::map<qsizetype, std::pair<QString, QString>>& markers) {
    // Starts from all the take's markers, so that the edited list keeps their order and length.
    VerseTextEdit edit{.markers = take.verseMarkers};
    for (const auto& [markerIndex, texts] : markers) {
        TranslationVerseMarker& marker = edit.markers[markerIndex];
        // An empty text stands for a type that did not come, so an import never clears what a
        // marker holds.
        if (!texts.first.isEmpty() && flattenVerseText(marker.backTranslation) != texts.first) {
            marker.backTranslation = texts.first;
            edit.backTranslationEdited = true;
        }
        if (!texts.second.isEmpty() && flattenVerseText(marker.transcription) != texts.second) {
            marker.transcription = texts.second;
            edit.transcriptionEdited = true;
        }
    }
    return edit;
}

} // namespace

UsfmTextPlacement placeImportedVerseTexts(const Project& project,
                                          const QList<TranslationRecording>& takes,
                                          const QList<ImportedVerseText>& verses) {
    UsfmTextPlacement placement;
    const QList<Candidate> candidates = candidatesFor(project, takes, placement.result);
    Delivery delivery = deliver(verses, candidates, chaptersOf(candidates));
    for (const auto& [index, markers] : delivery.received) {
        const TranslationRecording& take = *candidates[index].take;
        VerseTextEdit edit = editFor(take, markers);
        // Counts each take that received a verse, even when its texts were the same already and no
        // edit follows.
        ++placement.result.recordingsUpdated;
        if (edit.backTranslationEdited || edit.transcriptionEdited) {
            placement.edits.append(
                {.takeId = take.id, .placedOn = take.verseMarkers, .edit = std::move(edit)});
        }
    }
    // Edits in the order of the project's takes, so that they are stored as a person would. Each
    // take's place is looked up once: an export of a whole Bible edits thousands of them.
    QHash<QString, qsizetype> order;
    order.reserve(takes.size());
    // Runs backwards because an insert replaces the earlier value: should an id occur twice, its
    // first place counts.
    for (qsizetype index = takes.size() - 1; index >= 0; --index) {
        order.insert(takes[index].id, index);
    }
    std::ranges::stable_sort(placement.edits, {},
                             [&order](const auto& edit) { return order.value(edit.takeId); });
    placement.result.missingReferences = formatImportedReferences(std::move(delivery.missing));
    placement.result.unmarkedReferences = formatImportedReferences(std::move(delivery.unmarked));
    return placement;
}

std::optional<VerseTextEdit> carryPlacedVerseTexts(const PlacedVerseTextEdit& placed,
                                                   const QList<TranslationVerseMarker>& current) {
    // Nothing has changed since the placing, so the edit fits as it is.
    if (current == placed.placedOn) {
        return placed.edit;
    }
    // Built on the current markers, so that other changes made to them meanwhile are kept.
    VerseTextEdit carried{.markers = current};
    // What was typed in a verse meanwhile is newer than the file, which can be imported again.
    const auto carry = [](const QString& before, const QString& placed, QString& now) {
        // Writes only where the import changed the text and nobody has since. With "a" before and
        // "b" placed, a current "a" becomes "b", while a current "c" stays.
        if (placed == before || now != before || flattenVerseText(now) == placed) {
            return false;
        }
        now = placed;
        return true;
    };
    const qsizetype count = std::min(placed.placedOn.size(), placed.edit.markers.size());
    for (qsizetype index = 0; index < count; ++index) {
        const TranslationVerseMarker& before = placed.placedOn[index];
        const TranslationVerseMarker& after = placed.edit.markers[index];
        // Looks the marker up by its verses, not its index, which shifts when markers are added or
        // removed. A marker that is gone or has other verses now takes no text.
        const auto now = std::ranges::find_if(carried.markers, [&before](const auto& marker) {
            return marker.verseStart == before.verseStart && marker.verseEnd == before.verseEnd;
        });
        if (now == carried.markers.end()) {
            continue;
        }
        carried.backTranslationEdited |=
            carry(before.backTranslation, after.backTranslation, now->backTranslation);
        carried.transcriptionEdited |=
            carry(before.transcription, after.transcription, now->transcription);
    }
    // None tells the caller that there is nothing to store, so the take is not saved for no
    // reason.
    if (!carried.backTranslationEdited && !carried.transcriptionEdited) {
        return std::nullopt;
    }
    return carried;
}

// Joins verses that touch or overlap into runs. Verses 3, 4, 4 again for the other text type, and
// 6-7 give two references, one ending in 3-4 and one in 6-7.
QStringList formatImportedReferences(QList<ImportedVerseText> verses) {
    const auto first = [](const ImportedVerseText& verse) {
        return keyOf(verse.book, verse.chapter, verse.verse);
    };
    // The merging below compares a verse only with the latest run, so it needs them sorted by
    // first verse.
    std::ranges::stable_sort(verses, {}, first);
    QStringList references;
    std::optional<std::pair<int, int>> run;
    const auto close = [&] {
        if (!run) {
            return;
        }
        const VerseAddress start = VerseAddress::fromKey(run->first);
        const VerseAddress end = VerseAddress::fromKey(run->second);
        QString text = usfmBookCode(start.book) + u' ' + QString::number(start.chapter) + u':' +
                       QString::number(start.verse);
        if (end.verse != start.verse) {
            text += u'-' + QString::number(end.verse);
        }
        references.append(text);
        run.reset();
    };
    for (const ImportedVerseText& verse : verses) {
        const int start = first(verse);
        const int end = keyOf(verse.book, verse.chapter, verse.endVerse.value_or(verse.verse));
        if (run && start <= run->second + 1) {
            // A bridge may reach past the verses that follow it: after 3-7, verse 5 must not
            // shorten the run.
            run->second = std::max(run->second, end);
            continue;
        }
        close();
        run = {start, end};
    }
    // The last run has no successor to close it; with no verses this does nothing and the list
    // stays empty.
    close();
    return references;
}

} // namespace orvel
