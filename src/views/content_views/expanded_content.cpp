/*
 * Turns a study step's HTML into the blocks on screen and keeps them current.
 * expandedContentBlocks() chooses between blocks that follow a reading sentence by sentence,
 * blocks tapped as a whole, and one plain run of text. In the widget, new options and changes of
 * the speech service both go through the refresher to refresh(), which builds a short step at once
 * and leaves a long one to buildBlocks(). That coroutine alternates between the window's thread
 * and a worker; _building, _buildAgain and _buildGeneration decide whether it takes another round
 * and whether its result is still wanted.
 */
#include "views/content_views/expanded_content.h"

#include "models/content_text/html_text.h"
#include "models/spoken_text/sentences.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "utils/pattern.h"
#include "views/content_views/notes_html_blocks.h"
#include "views/kit/layout/flex_layout.h"

#include <QPainter>

namespace orvel {
namespace {

constexpr double borderOpacity = 0.2;
constexpr double highlightOpacity = 0.22;
/// Finding the blocks and sentences of a step takes about as long as those of a note: a longer
/// step than this is worked out on a worker, so that however long it is, the window stays free.
constexpr qsizetype mostCharactersBuiltInPlace = 100'000;

const TextStyle& bodyStyle() {
    // Made on first use, which may be on the window's thread or on a worker; the language has a
    // local static initialised once, whichever comes first.
    static const TextStyle style = type::bodyMedium.withLeading(1.5);
    return style;
}

/// Paragraphs, headings, quotations and list items, each through its first closing tag: a
/// paragraph inside a quotation belongs to the quotation.
QList<ClosedHtmlElement> stepBlocks(const QString& html) {
    // The word boundary keeps longer tag names out: "<p class=...>" matches, while "<pre>" and
    // "<link>" do not.
    static const Pattern opening(uR"(<(p|h[1-5]|blockquote|li)\b[^>]*>)", {.ignoreCase = true});
    return closedHtmlElements(html, opening, {.caseSensitivity = Qt::CaseInsensitive});
}

QString spokenTextOf(const QString& html, const QString& contentLanguage) {
    return htmlToPlainText(html, {.contentLanguage = contentLanguage});
}

/// The whole step as one text, as a step without blocks shows.
QList<SentenceSpan> wholeStepSpans(const ExpandedContentOptions& options) {
    return plainRichSpans(bodyStyle(), keyTermRichParts(options.step.html, options.keyTerms));
}

/// A tap anywhere on `spans`, except on a link, reads `spoken`.
QList<SentenceSpan> readingOnTap(QList<SentenceSpan> spans, const ExpandedContentOptions& options,
                                 const QString& spoken) {
    // The handler and the text are captured by value, because the spans outlive the options they
    // were built from, above all those copied for a worker.
    return tappableAsOne(std::move(spans),
                         [onBlockTap = options.onBlockTap, spoken] { onBlockTap(spoken); });
}

QList<RichBlock> tappableBlocks(const ExpandedContentOptions& options) {
    const QList<ClosedHtmlElement> elements = stepBlocks(options.step.html);
    // A step without block elements becomes one block that reads the whole step on a tap. If
    // nothing in it can be spoken, it is still shown, but without a tap.
    if (elements.isEmpty()) {
        const QString spoken = spokenTextOf(options.step.html, options.contentLanguage).trimmed();
        const QList<SentenceSpan> spans = wholeStepSpans(options);
        return {{.spans = spoken.isEmpty() ? spans : readingOnTap(spans, options, spoken)}};
    }
    QList<RichBlock> blocks;
    for (const ClosedHtmlElement& element : elements) {
        const QList<SentenceSpan> spans =
            plainRichSpans(bodyStyle(), keyTermRichParts(element.innerHtml, options.keyTerms));
        const QString spoken = spokenTextOf(element.innerHtml, options.contentLanguage).trimmed();
        if (!spans.isEmpty() && !spoken.isEmpty()) {
            blocks.append({.spans = readingOnTap(spans, options, spoken)});
        }
    }
    return blocks;
}

QList<RichBlock> sentenceAwareBlocks(const ExpandedContentOptions& options,
                                     const std::optional<TtsReading>& tts) {
    const QString& html = options.step.html;
    const QString spoken = options.spokenText.value_or(spokenTextOf(html, options.contentLanguage));
    const QString display =
        options.displayText.value_or(htmlToPlainText(html, {.forSpeech = false}));
    // Without a reading, an empty text and no sentences are passed, and the active index below is
    // -1, which stands for no sentence.
    const QList<SentenceRange> ranges = ttsSentenceRangesForDisplay(
        tts ? tts->text : QString(), display, tts ? tts->sentences : QList<SentenceRange>());
    const ReadAloudText text{
        .displayText = display,
        .spokenText = spoken,
        .contentLanguage = options.contentLanguage,
        .rewriteMap = htmlToSpokenRewriteMap(options.contentLanguage, display, html, spoken)};
    const int active = tts ? ttsActiveDisplaySentenceIndex(text, ranges, *tts) : -1;
    const BlockReading reading = blockReading(text, ranges, active, options.onSentenceTap,
                                              faded(options.color, highlightOpacity));

    const QList<ClosedHtmlElement> elements = stepBlocks(html);
    if (elements.isEmpty()) {
        return {{.spans = wholeStepSpans(options)}};
    }
    QList<RichBlock> blocks;
    // Where the search for the next block starts in the display text. It moves past each block
    // found, so that repeated text is matched in order: with "Amen. Pray. Amen." in three blocks,
    // the first is found at 0 and the second at 6, which leaves the cursor at 11, so the third is
    // found at 12 and not at 0 again.
    qsizetype cursor = 0;
    for (const ClosedHtmlElement& element : elements) {
        const QString& inner = element.innerHtml;
        const QList<SentenceRichPart> parts = keyTermRichParts(inner, options.keyTerms);
        const QString blockText = sentenceRichPlainText(parts);
        if (parts.isEmpty() || blockText.trimmed().isEmpty()) {
            continue;
        }
        const qsizetype found = display.indexOf(blockText, cursor);
        // The display text may be the owner's own and need not contain this block. The block is
        // then shown without following the reading, and a tap can still read it whole if there is
        // a handler for that. The cursor stays where it was, so that later blocks can still be
        // found.
        if (found < 0) {
            const QList<SentenceSpan> spans = plainRichSpans(bodyStyle(), parts);
            blocks.append({.spans = options.onBlockTap
                                        ? readingOnTap(spans, options,
                                                       spokenTextOf(inner, options.contentLanguage))
                                        : spans});
            continue;
        }
        // One past the block's last character: together with the start it bounds the block's part
        // of the display text, in which the sentence ranges are counted too.
        cursor = found + blockText.size();
        const int start = static_cast<int>(found);
        RichBlock block;
        followReading(block, bodyStyle(), parts, reading, start, static_cast<int>(cursor));
        blocks.append(block);
    }
    return blocks;
}

} // namespace

QList<RichBlock> expandedContentBlocks(const ExpandedContentOptions& options) {
    return expandedContentBlocks(options, options.ttsService
                                              ? std::optional(TtsReading::of(*options.ttsService))
                                              : std::nullopt);
}

QList<RichBlock> expandedContentBlocks(const ExpandedContentOptions& options,
                                       const std::optional<TtsReading>& reading) {
    // A reading or a sentence handler takes precedence over onBlockTap, which the sentence-aware
    // form uses only for blocks it cannot find in the display text.
    if (!reading && !options.onSentenceTap) {
        if (options.onBlockTap) {
            return tappableBlocks(options);
        }
        return {{.spans = wholeStepSpans(options)}};
    }
    return sentenceAwareBlocks(options, reading);
}

ExpandedContent::ExpandedContent(const Ui& ui, Options options)
    : _blocks(new RichBlockColumn), _refresher(ui, this, [this] { refresh(); }) {
    setLayout(padded({16, 12, 16, 16}, _blocks));
    setOptions(std::move(options));
}

void ExpandedContent::setOptions(Options options) {
    // This comparison and the one of the HTML below need the previous options, so both must come
    // before the new ones are moved in.
    if (options.ttsService != _options.ttsService || !_ttsConnection) {
        disconnect(_ttsConnection);
        if (options.ttsService != nullptr) {
            _ttsConnection =
                connect(options.ttsService, &TtsService::changed, &_refresher, &Refresher::request);
        }
    }
    // Only a new text makes a running build's result useless. After a change of colour or key
    // terms alone, that result may still be shown until the next round replaces it.
    if (options.step.html != _options.step.html) {
        ++_buildGeneration;
    }
    _options = std::move(options);
    _blocks->setTextDirection(_options.textDirection);
    _refresher.request();
}

void ExpandedContent::refresh() {
    if (_options.step.html.size() <= mostCharactersBuiltInPlace) {
        _blocks->setBlocks(expandedContentBlocks(_options));
    } else if (std::exchange(_building, true)) {
        _buildAgain = true;
    } else {
        launch(buildBlocks());
    }
}

QCoro::Task<> ExpandedContent::buildBlocks() {
    // Set to true for the first round and cleared as each round starts, before the options are
    // copied. A request made during one of the waits below therefore sets it again and gets a
    // round with the newer options.
    for (_buildAgain = true; std::exchange(_buildAgain, false);) {
        // Remembered before the first wait. If the step is replaced meanwhile, perhaps by a short
        // one that refresh() has already shown, the numbers differ and the old blocks do not
        // overwrite the new.
        const quint64 generation = _buildGeneration;
        Options options = _options;
        // The guides and the speech service belong to the window's thread: the worker is given
        // the terms that the step marks, looked up here, and what is being read now.
        const QList<KeyTermMention> mentions = co_await guarded(
            this,
            offThreadInBackground([html = options.step.html] { return keyTermMentions(html); }));
        options.keyTerms = keyTermLinksFor(mentions, options.keyTerms);
        // Taken after the first wait, so that the blocks start from the latest reading and not
        // from the one at the start of the round.
        const std::optional<TtsReading> reading =
            options.ttsService ? std::optional(TtsReading::of(*options.ttsService)) : std::nullopt;
        // The reading above stands in for the service, so the copy handed to the worker carries no
        // pointer to it.
        options.ttsService = nullptr;
        const QList<RichBlock> blocks =
            co_await guarded(this, offThreadInBackground([options = std::move(options), reading] {
                                 return expandedContentBlocks(options, reading);
                             }));
        // A reading that moved on meanwhile shows at the next turn; another step's text not at all.
        if (generation == _buildGeneration) {
            _blocks->setBlocks(blocks);
        }
    }
    // There is no wait between the loop's last look at _buildAgain and this line, so a refresh on
    // the same thread cannot ask for another round from a build that has already finished.
    _building = false;
}

void ExpandedContent::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A line one pixel high across the top edge, in the step's colour at a fifth of its strength.
    painter.fillRect(QRect(0, 0, width(), 1), faded(_options.color, borderOpacity));
}

} // namespace orvel
