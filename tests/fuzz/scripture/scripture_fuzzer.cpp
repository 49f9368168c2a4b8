// The first line of the input is an index reference; the rest is a text for that passage. The
// inputs in seeds/ are a good corpus to start from.

#include "scripture/bible_reference.h"
#include "scripture/label_track.h"
#include "scripture/plain_text.h"
#include "scripture/reference_format.h"
#include "scripture/speech_citations.h"
#include "scripture/usfm_reader.h"
#include "scripture/usfm_writer.h"
#include "scripture/verse_chip_layout.h"
#include "scripture/verse_set.h"
#include "utils/literals.h"

#include <cstdint>

namespace orvel {
namespace {

// Splits the input into a reference and a text, then checks three things: that two ways of
// counting a reference's verses agree, that verses parsed from the text survive being written and
// read as plain text and as USFM, and that rewriting book names for speech accounts for its change
// in length. A broken rule ends the process through `qFatal`; other results are discarded.
void require(bool condition, const char* what) {
    if (!condition) {
        qFatal("%s", what);
    }
}

void checkReference(const QString& reference) {
    require(VerseChipLayout::forPassage(reference).verses.size() ==
                VerseSet(parseIndexRanges(reference)).size(),
            "The chips are not the verses that coverage counts");
    std::ignore = VerseChipLayout::bookAbbreviations(reference, u"hi");
    std::ignore = formatIndexReferences(reference);
    std::ignore = usfmPassageReferenceForFilename(reference);
}

// Compares against the verses as `placeVerseTexts` gives them back, not as they came in. One verse
// without a usable book gives up the whole comparison, since the lists are compared as wholes.
void checkRoundTrip(const QString& reference, const QList<VerseText>& verses) {
    QList<VerseText> written;
    for (const auto& placed : placeVerseTexts(VerseNumbering(reference), verses)) {
        // Books outside the 66 share one code, and so cannot be told apart again.
        if (placed.span.start.book > bookCount ||
            (placed.span.start.book == 0 && !parseIndexRanges(reference).isEmpty())) {
            return;
        }
        written.append(placed.verse);
    }
    require(parsePlainText(serializePlainText(reference, verses), reference).verses == written,
            "Plain text does not read back");
    // A backslash opens a marker in USFM, so it can't come back as text: `a\b` is expected as
    // `ab`. This alters `written`, so the plain text comparison has to come first.
    for (auto& verse : written) {
        verse.text = flattenVerseText(verse.text.remove(u'\\'));
    }
    require(parseUsfm(serializeUsfm(reference, verses), reference).verses == written,
            "USFM does not read back");
}

// Both parsers read the same text whatever its format, and the verses of each go through both
// writers.
void checkText(const QString& reference, const QString& text) {
    checkRoundTrip(reference, parseUsfm(text, reference).verses);
    checkRoundTrip(reference, parsePlainText(text, reference).verses);
    for (const auto& label : parseLabelTrack(text, reference)) {
        std::ignore = indexReferenceForVerseMarker(reference, label.verseStart, label.verseEnd);
        std::ignore = formatVerseLabel(label.verseStart);
    }
    std::ignore = parseBibleReference(text);
}

void checkSpeech(const QString& text) {
    const auto spoken = expandBibleBookNamesForSpeechMapped(text, u"es"_s);
    // Text after the last span is only shifted, so that span's shift is the whole growth. If it
    // ends at 2 in the source and 5 in the result, a text of 4 must become 7.
    const int growth =
        spoken.spans.isEmpty() ? 0 : spoken.spans.back().dstEnd - spoken.spans.back().srcEnd;
    require(spoken.text.size() == text.size() + growth, "The spans do not explain the rewrite");
    std::ignore = isBookAbbreviationPeriod(text, text.indexOf(u'.'));
    // The cut falls just after the first semicolon: `a;b` gives 0 to 2 and 2 to 3. Without one, it
    // is 0 and the first range is empty.
    const auto cut = static_cast<int>(text.indexOf(u';')) + 1;
    std::ignore =
        mergeCitationListSentenceRanges(text, {{0, cut}, {cut, static_cast<int>(text.size())}});
}

} // namespace
} // namespace orvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = QString::fromUtf8(QByteArrayView(data, static_cast<qsizetype>(size)));
    // Without a line break the whole input is the reference and the text is empty.
    const auto reference = input.section(u'\n', 0, 0);
    const auto text = input.section(u'\n', 1);
    orvel::checkReference(reference);
    orvel::checkText(reference, text);
    orvel::checkSpeech(text);
    return 0;
}
