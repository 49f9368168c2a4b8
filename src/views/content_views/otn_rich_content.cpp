#include "views/content_views/otn_rich_content.h"

#include "l10n/display_text.h"
#include "models/content_text/html_text.h"
#include "models/content_text/notes_text_cache.h"
#include "models/content_text/original_scripts.h"
#include "models/spoken_text/sentences.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "views/content_views/notes_html_blocks.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {
namespace {

constexpr QColor spokenHighlight = colors::yellow;
constexpr double spokenHighlightOpacity = 0.28;
/// Placing the blocks converts the text once and each block once more, but a block that its own
/// text cannot place takes the display text of all the HTML up to its end, so the work can grow
/// with the number of blocks times the length of the HTML, about ten nanoseconds for each (twice
/// that when quotations are dropped). A text that could take more than a moment is placed apart
/// from the window's thread, and shows its sentences once that has ended.
constexpr qint64 mostPlacingWorkInPlace = 1'000'000;
/// Marking the sentences of a text takes its display and spoken texts and the map between them,
/// about a tenth of a microsecond for each character of the HTML: a longer text than this is
/// marked on a worker.
constexpr qsizetype mostCharactersMarkedInPlace = 100'000;

/// Whether `blocks` blocks of `html` are placed without waiting for a background worker.
bool placesInPlace(qsizetype blocks, const QString& html) {
    return qint64(blocks) * html.size() <= mostPlacingWorkInPlace;
}

QString displayTextOf(const OtnRichContentOptions& options, const QString& html) {
    const NotesTextOptions textOptions{.cache = options.textCache != nullptr,
                                       .contentLanguage = options.contentLanguage,
                                       .dropOriginalScripts = options.dropOriginalScripts,
                                       .forSpeech = false};
    if (options.textCache != nullptr) {
        return options.textCache->notesPlainText(html, textOptions);
    }
    return htmlToPlainText(html, {.contentLanguage = options.contentLanguage,
                                  .dropOriginalScripts = options.dropOriginalScripts,
                                  .forSpeech = false});
}

/// What the links of a text resolve to, looked up on the window's thread, whose lookups they are.
struct ResolvedLinks {
    QHash<QString, std::optional<LocalReferenceHit>> passages;
    QHash<QString, std::optional<DictionaryEntry>> resources;

    [[nodiscard]] static QString keyOf(const ResourceReferenceSpan& span) {
        return (span.resourceId ? QString::number(*span.resourceId) : QStringLiteral("-")) + u'/' +
               span.resourceType;
    }
};

/// `links` that only note what they are asked to resolve, and resolve nothing: a worker may use
/// them.
NotesLinks notingLinks(const NotesLinks& links, QStringList& addresses,
                       QList<ResourceReferenceSpan>& spans) {
    NotesLinks noting = links;
    if (noting.passages) {
        noting.passages->resolve = [&addresses](const QString& address) {
            addresses.append(address);
            return std::optional<LocalReferenceHit>();
        };
    }
    if (noting.resources) {
        noting.resources->resolve = [&spans](const ResourceReferenceSpan& span) {
            spans.append(span);
            return std::optional<DictionaryEntry>();
        };
    }
    return noting;
}

/// What `links` resolve the noted `addresses` and `spans` to, each looked up once.
std::shared_ptr<ResolvedLinks> resolveNoted(const NotesLinks& links, const QStringList& addresses,
                                            const QList<ResourceReferenceSpan>& spans) {
    const auto resolved = std::make_shared<ResolvedLinks>();
    for (const QString& address : addresses) {
        if (!resolved->passages.contains(address)) {
            resolved->passages.insert(address, links.passages->resolve(address));
        }
    }
    for (const ResourceReferenceSpan& span : spans) {
        const QString key = ResolvedLinks::keyOf(span);
        if (!resolved->resources.contains(key)) {
            resolved->resources.insert(key, links.resources->resolve(span));
        }
    }
    return resolved;
}

/// `links` that resolve as they did when `resolved` was looked up.
NotesLinks resolvedLinks(const NotesLinks& links, const std::shared_ptr<ResolvedLinks>& resolved) {
    NotesLinks replaying = links;
    if (replaying.passages) {
        replaying.passages->resolve = [resolved](const QString& address) {
            return resolved->passages.value(address);
        };
    }
    if (replaying.resources) {
        replaying.resources->resolve = [resolved](const ResourceReferenceSpan& span) {
            return resolved->resources.value(ResolvedLinks::keyOf(span));
        };
    }
    return replaying;
}

QString spokenBlockText(const OtnRichContentOptions& options, const QString& innerHtml) {
    return htmlToPlainText(innerHtml, {.contentLanguage = options.contentLanguage,
                                       .dropOriginalScripts = options.dropOriginalScripts})
        .trimmed();
}

} // namespace

QList<RichBlock> otnRichBlocks(const OtnRichContentOptions& options,
                               const QList<NotesBlock>& blocks,
                               const QList<std::optional<int>>& starts, const TtsService& tts) {
    return otnRichBlocks(options, blocks, starts, TtsReading::of(tts));
}

QList<RichBlock> otnRichBlocks(const OtnRichContentOptions& options,
                               const QList<NotesBlock>& blocks,
                               const QList<std::optional<int>>& starts, const TtsReading& tts) {
    const QString html = withoutDivisionTags(options.html);
    const QString display = displayTextOf(options, html);
    const QList<SentenceRange> ranges =
        ttsSentenceRangesForDisplay(tts.text, display, tts.sentences);
    const ReadAloudText text{.displayText = display,
                             .spokenText = options.spokenText,
                             .contentLanguage = options.contentLanguage,
                             .rewriteMap = htmlToSpokenRewriteMap(options.contentLanguage, display,
                                                                  html, options.spokenText,
                                                                  options.dropOriginalScripts)};
    const int active =
        ttsActiveDisplaySentenceIndex(text, ranges, tts, options.spokenIndexOverride);
    const BlockReading reading = blockReading(text, ranges, active, options.onSentenceTap,
                                              faded(spokenHighlight, spokenHighlightOpacity));

    QList<RichBlock> shown;
    for (qsizetype index = 0; index < blocks.size(); ++index) {
        const NotesBlock& block = blocks.at(index);
        // Every block takes its start, even an empty one, so that the later ones stay aligned.
        std::optional<int> start = index < starts.size() ? starts.at(index) : std::nullopt;
        RichBlock look = block.layout;
        const QString blockText = sentenceRichPlainText(block.parts);
        if (blockText.trimmed().isEmpty()) {
            shown.append(look);
            continue;
        }
        if (options.dropOriginalScripts && stripOriginalScripts(blockText) != blockText) {
            start.reset();
        }
        if (start && !ranges.isEmpty()) {
            const int origin = renderedBlockOrigin(blockText, *start, display);
            followReading(look, block.baseStyle, block.parts, reading, origin,
                          origin + static_cast<int>(blockText.size()));
        } else {
            look.spans =
                buildSentenceAwareSpans(block.baseStyle, block.parts, computeSentences(blockText));
            if (options.onBlockTap) {
                look.spans =
                    tappableAsOne(look.spans, [onBlockTap = options.onBlockTap,
                                               spoken = spokenBlockText(options, block.innerHtml)] {
                        onBlockTap(spoken);
                    });
            }
        }
        shown.append(look);
    }
    return shown;
}

OtnRichContent::OtnRichContent(const Ui& ui, const TtsService& tts, Options options)
    : _tts(tts), _column(new RichBlockColumn), _refresher(ui, this, [this] { refresh(); }) {
    setLayout(column({_column}));
    _refresher.on(&tts, &TtsService::changed);
    setOptions(std::move(options));
}

OtnRichContent::~OtnRichContent() {
    _placingStopped->store(true);
}

void OtnRichContent::setOptions(Options options) {
    const bool textChanged = options.html != _options.html ||
                             options.dropOriginalScripts != _options.dropOriginalScripts ||
                             options.escapedMarkupIsText != _options.escapedMarkupIsText ||
                             !_startsKnown;
    _options = std::move(options);
    const QString html = withoutDivisionTags(_options.html);
    // The links may resolve differently now; finding the blocks in the text is what costs, and a
    // long text's are found on a worker.
    ++_blocksGeneration;
    _blocksFound = !buildsApart();
    _blocks = _blocksFound ? notesBlocks(html, _options.links, _options.escapedMarkupIsText)
                           : QList<NotesBlock>();
    if (textChanged) {
        ++_startsGeneration;
        ++_buildGeneration;
        // The placing of the text before, if any, is of no more use.
        _placingStopped->store(true);
        _placingStopped = std::make_shared<std::atomic<bool>>(false);
        _startsKnown = true;
        if (_blocksFound && placesInPlace(_blocks.size(), html)) {
            _starts = notesBlockDisplayStarts(html, _options.dropOriginalScripts);
            _placing = false;
        } else {
            _starts.clear();
            _placing = true;
            launch(placeBlocks(html, _options.dropOriginalScripts, _startsGeneration,
                               _placingStopped));
        }
    }
    _refresher.request();
}

void OtnRichContent::setReading(const Options& options) {
    _options.spokenText = options.spokenText;
    _options.spokenIndexOverride = options.spokenIndexOverride;
    _options.onSentenceTap = options.onSentenceTap;
    _refresher.request();
}

std::optional<QList<std::optional<int>>> OtnRichContent::blockStarts() const {
    return _placing ? std::nullopt : std::optional(_starts);
}

QCoro::Task<> OtnRichContent::placeBlocks(QString html, bool dropOriginalScripts,
                                          quint64 generation,
                                          std::shared_ptr<std::atomic<bool>> stopped) {
    QList<std::optional<int>> starts =
        co_await guarded(this, offThreadInBackground([html, dropOriginalScripts, stopped] {
                             return notesBlockDisplayStarts(html, dropOriginalScripts, *stopped);
                         }));
    if (generation != _startsGeneration) {
        co_return;
    }
    _starts = std::move(starts);
    _placing = false;
    _refresher.request();
}

std::optional<Qt::LayoutDirection> OtnRichContent::textDirectionOf(const Options& options,
                                                                   const QString& html) {
    if (options.textDirection) {
        return options.textDirection;
    }
    if (!options.contentLanguage.trimmed().isEmpty()) {
        return contentTextDirection(options.contentLanguage, displayTextOf(options, html));
    }
    return std::nullopt;
}

bool OtnRichContent::buildsApart() const {
    return _options.html.size() > mostCharactersMarkedInPlace;
}

void OtnRichContent::refresh() {
    if (!buildsApart()) {
        show(otnRichBlocks(_options, _blocks, _starts, _tts),
             textDirectionOf(_options, withoutDivisionTags(_options.html)));
    } else if (std::exchange(_building, true)) {
        _buildAgain = true;
    } else {
        launch(buildBlocks());
    }
}

void OtnRichContent::show(const QList<RichBlock>& blocks,
                          std::optional<Qt::LayoutDirection> direction) {
    // The surroundings', which the window takes from the interface language before this refreshes.
    _column->setTextDirection(direction.value_or(layoutDirection()));
    _column->setBlocks(blocks);
}

QCoro::Task<> OtnRichContent::findBlocks() {
    const quint64 generation = _blocksGeneration;
    const QString html = withoutDivisionTags(_options.html);
    const bool escaped = _options.escapedMarkupIsText;
    const NotesLinks links = _options.links;
    // The text is read once to learn what its links are, which are looked up here, and once more
    // with what they resolved to.
    auto [addresses, spans] =
        co_await guarded(this, offThread([html, escaped, links] {
                             QStringList addresses;
                             QList<ResourceReferenceSpan> spans;
                             std::ignore =
                                 notesBlocks(html, notingLinks(links, addresses, spans), escaped);
                             return std::pair(addresses, spans);
                         }));
    if (generation != _blocksGeneration) {
        co_return;
    }
    const quint64 startsGeneration = _startsGeneration;
    auto [blocks, starts] = co_await guarded(
        this, offThread([html, escaped, drop = _options.dropOriginalScripts,
                         links = resolvedLinks(links, resolveNoted(links, addresses, spans))] {
            QList<NotesBlock> blocks = notesBlocks(html, links, escaped);
            // Few blocks are placed at once, as those of a shorter text are.
            std::optional<QList<std::optional<int>>> starts;
            if (placesInPlace(blocks.size(), html)) {
                starts = notesBlockDisplayStarts(html, drop);
            }
            return std::pair(std::move(blocks), std::move(starts));
        }));
    if (generation == _blocksGeneration) {
        _blocks = std::move(blocks);
        _blocksFound = true;
    }
    if (starts && startsGeneration == _startsGeneration) {
        _starts = std::move(*starts);
        _placing = false;
    }
}

QCoro::Task<> OtnRichContent::buildBlocks() {
    for (_buildAgain = true; std::exchange(_buildAgain, false);) {
        if (!_blocksFound) {
            co_await findBlocks();
            // Another text, or other links, came meanwhile: their refresh asked to build again.
            if (!_blocksFound) {
                continue;
            }
        }
        Options options = _options;
        // The cache belongs to the window's thread; the worker works the texts out afresh.
        options.textCache = nullptr;
        const quint64 generation = _buildGeneration;
        // The window waits for these, so they do not queue behind the placing of the blocks,
        // which takes far longer.
        auto [blocks, direction] = co_await guarded(
            this, offThread([options = std::move(options), blocks = _blocks, starts = _starts,
                             reading = TtsReading::of(_tts)] {
                return std::pair(otnRichBlocks(options, blocks, starts, reading),
                                 textDirectionOf(options, withoutDivisionTags(options.html)));
            }));
        if (generation == _buildGeneration) {
            show(blocks, direction);
        }
    }
    _building = false;
}

} // namespace orvel
