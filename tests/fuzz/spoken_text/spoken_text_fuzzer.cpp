// The input is a note, a study step or a report as a content bundle may carry it. What is read
// aloud of it must be cut into sentences that lie within it, and every place in the spoken form
// must lead back to a place in the shown one, whatever the text holds.

#include "l10n/display_text.h"
#include "models/content_text/html_text.h"
#include "models/spoken_text/display_sentences.h"
#include "models/spoken_text/sentences.h"
#include "models/spoken_text/speech_rewrites.h"
#include "models/spoken_text/speech_timeline.h"
#include "scripture/speech_citations.h"
#include "utils/literals.h"

#include <cstdint>

namespace orvel {
namespace {

// Treats one input both as markup and as plain text. Sentences cut from it must lie in order
// within it, estimated times must lead to places inside it, and each offset of a spoken form must
// map back to the shown form without ever going backwards. `check` runs these for markup with and
// without original scripts, and for several content languages. A broken rule ends the process
// through `qFatal`.
void require(bool condition, const char* what) {
    if (!condition) {
        qFatal("%s", what);
    }
}

// Ranges may touch or leave gaps, but may not be empty or overlap: 0 to 4 then 4 to 9 passes for
// length 9, 0 to 4 then 3 to 9 doesn't. For an empty text only an empty list passes.
void requireOrderedWithin(const QList<SentenceRange>& ranges, int length, const char* what) {
    int end = 0;
    for (const SentenceRange& range : ranges) {
        require(end <= range.start && range.start < range.end && range.end <= length, what);
        end = range.end;
    }
}

void checkSentences(const QString& text) {
    const int length = static_cast<int>(text.size());
    const QList<SentenceRange> sentences = computeSentences(text);
    requireOrderedWithin(sentences, length, "The sentences overlap or leave the text");
    // Offsets one before the start and one past the end must still give a real sentence; -1 is
    // allowed only when there are none.
    for (const int offset : {-1, 0, length / 2, length, length + 1}) {
        const auto [index, start] = trackingStateForOffset(sentences, offset);
        require(sentences.isEmpty() ? index == -1 : (index >= 0 && index < sentences.size()),
                "The sentence of an offset is not one of the text's");
    }

    // What a speech service reports is not trusted to fit the text it shows.
    QList<SentenceRange> reported = sentences;
    // For length 12 this adds 4 to 17 at the end and -4 to 6 at the front, so the reported ranges
    // leave the text on both sides, overlap and are out of order.
    reported.append({length / 3, length + 5});
    reported.prepend({-4, length / 2});
    requireOrderedWithin(ttsSentenceRangesForDisplay(text, text, reported), length,
                         "The shown sentences overlap or leave the text");

    const SpeechTimeline timeline = computeEstimatedSentenceTimelineForRanges(text, sentences, 1.0);
    // Times and sentences are matched by index, so the lists must be equally long.
    require(timeline.size() == sentences.size(), "A sentence has no time");
    if (!timeline.isEmpty()) {
        // Covers a time before the start and one past the end; both must still land on a
        // character, not on the end of the text.
        for (const qint64 elapsed : {qint64(-1), qint64(0), timeline.last().endMs() / 2,
                                     timeline.last().endMs(), timeline.last().endMs() + 1}) {
            const int offset = estimatedTextOffsetForElapsedMs(elapsed, sentences, timeline);
            require(offset >= 0 && offset < length, "A time leads outside the text");
        }
    }
    std::ignore = sentenceIndexForBlockText(text, text.mid(length / 2));
}

void checkMapping(const QString& displayText, const QString& language) {
    const QString connector = rangeConnectorFor(bookNameLanguageForContent(language));
    // Each rewrite works on the result of the one before. The map is then built from the shown and
    // final texts alone, without the steps between.
    const QString dashed = expandNumericDashRanges(displayText, connector).text;
    const QString booked =
        expandBibleBookNamesForSpeechMapped(dashed, bookNameLanguageForContent(language)).text;
    const QString spoken = speechSafeReferencesMapped(booked).text;
    const auto map = speechRewriteMapAlign(language, displayText, spoken);
    require(map.has_value(), "The rewrites that made the spoken text are not found again");

    const int length = static_cast<int>(displayText.size());
    int previous = 0;
    // Includes the offset just past the last character, so the end of the spoken text must map
    // too.
    for (int offset = 0; offset <= spoken.size(); ++offset) {
        const int shown = map->displayOffsetForSpoken(offset);
        require(shown >= 0 && shown <= length, "A spoken offset leads outside the shown text");
        require(shown >= previous, "Spoken offsets lead back out of order");
        previous = shown;
    }

    const ReadAloudText text{displayText, spoken, language, map};
    const QList<SentenceRange> shown = ttsSentenceRangesForDisplay(spoken, displayText, {});
    const qsizetype spokenSentences = computeSentences(spoken).size();
    // Goes from one before the first shown sentence to one past the last. With no spoken
    // sentences, the result must be negative.
    for (int index = -1; index <= shown.size(); ++index) {
        const int spokenIndex = ttsSpokenSentenceIndexForDisplay(text, shown, index);
        require(spokenIndex < spokenSentences, "A shown sentence leads past the spoken ones");
    }
}

void checkHtml(const QString& html, bool dropOriginalScripts) {
    static const ShortLinkSpeech links(u"orvel.link"_s);
    const QString shown = htmlToPlainText(
        html, {.dropOriginalScripts = dropOriginalScripts, .forSpeech = false}, links);
    // Both forms and the map must get the same `dropOriginalScripts` and links, or they would
    // describe different texts.
    const QString spoken = htmlToPlainText(
        html, {.contentLanguage = u"eng"_s, .dropOriginalScripts = dropOriginalScripts}, links);
    const auto map =
        htmlToSpokenRewriteMap(u"eng"_s, shown, html, spoken, dropOriginalScripts, links);
    // A link's words are looked for by their text, which the text before it may also hold.
    require(map.has_value() || html.contains(u"<a", Qt::CaseInsensitive),
            "The spoken form of the markup is not found from the shown one");
    // A missing map gets this far only for markup containing `<a`; there are then no offsets to
    // check.
    if (map) {
        int previous = 0;
        for (int offset = 0; offset <= spoken.size(); ++offset) {
            const int at = map->displayOffsetForSpoken(offset);
            require(previous <= at && at <= shown.size(),
                    "A spoken offset of the markup leads astray");
            previous = at;
        }
    }
}

void check(const QString& text) {
    checkHtml(text, false);
    checkHtml(text, true);
    checkSentences(text);
    // The empty string stands for content without a language.
    for (const QString& language : {QString(), u"es"_s, u"ar"_s}) {
        checkMapping(text, language);
    }
}

} // namespace
} // namespace orvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Invalid UTF-8 becomes replacement characters, and lengths and offsets from here on count
    // UTF-16 units, not input bytes.
    const auto input = QString::fromUtf8(QByteArrayView(data, static_cast<qsizetype>(size)));
    orvel::check(input);
    return 0;
}
