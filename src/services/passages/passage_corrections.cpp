/*
 * Prepares a recorded passage for having its reference corrected: it fills the form's starting
 * values, tells whether two references cover the same verses, and collects the verse texts that a
 * correction would remove. References are compared by the addresses they cover, but takes are
 * picked by their exact reference text.
 */
#include "services/passages/passage_corrections.h"

#include "l10n/app_localizations.h"
#include "providers/takes/take_store.h"
#include "scripture/book_names.h"
#include "scripture/index_reference.h"
#include "scripture/reference_format.h"
#include "scripture/versification.h"
#include "utils/literals.h"
#include "utils/text.h"

namespace orvel {
namespace {

QList<IndexRange> rangesToRealEnds(const QString& indexReference) {
    QList<IndexRange> ranges = parseIndexRanges(indexReference);
    for (IndexRange& range : ranges) {
        // An open end is stored as `lastVerseOfChapter`. In a chapter of 36 verses it becomes 36,
        // so that 3:1 to the end equals 3:1–36.
        if (VerseAddress end = VerseAddress::fromKey(range.end); end.verse == lastVerseOfChapter) {
            end.verse = staticVerseCount(end.book, end.chapter);
            range.end = end.key();
        }
    }
    return ranges;
}

} // namespace

CustomPassage passageToCorrect(const Pericope& pericope) {
    // Book name and reference come from the first range alone. `PassageForm` uses them when there
    // is a single range and lists several from `indexReference`, which is kept whole.
    const QString first = splitIndexReferences(pericope.indexReference).value(0);
    return {.id = pericope.id,
            .title = pericope.title,
            .bookName = localizedBookName(bookNumberFromIndexReference(first).value_or(0)),
            .reference = referenceOnlyFromIndexReference(first).value_or(QString()),
            .indexReference = pericope.indexReference};
}

bool isSameReference(const QString& first, const QString& second) {
    return rangesToRealEnds(first) == rangesToRealEnds(second);
}

QString verseTextForClipboard(const QList<TranslationRecording>& takes,
                              const AppLocalizations& l10n) {
    QStringList blocks;
    for (const TranslationRecording& take : takes) {
        for (const TranslationVerseMarker& marker : take.verseMarkers) {
            QStringList lines{marker.label()};
            if (const QString text = trim(marker.backTranslation); !text.isEmpty()) {
                lines.append(l10n.backTranslationLabel() + ": "_L1 + text);
            }
            if (const QString text = trim(marker.transcription); !text.isEmpty()) {
                lines.append(l10n.transcriptionLabel() + ": "_L1 + text);
            }
            // The label is always the first line, so a marker with neither text has a size of 1
            // and is left out.
            if (lines.size() > 1) {
                blocks.append(lines.join(u'\n'));
            }
        }
    }
    return blocks.join("\n\n"_L1);
}

QString verseTextLostByCorrection(const TakeStore& takes, const Pericope& pericope,
                                  const AppLocalizations& l10n) {
    TakeList affected = takes.recordingsForPericope(pericope);
    affected.removeIf([&](const TranslationRecording& take) {
        return take.indexReference != pericope.indexReference;
    });
    return verseTextForClipboard(affected, l10n);
}

} // namespace orvel
