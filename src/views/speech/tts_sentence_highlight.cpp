#include "views/speech/tts_sentence_highlight.h"

#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "views/speech/auto_scroll_into_view.h"
#include "views/speech/sentence_text.h"

namespace orvel {
namespace {

constexpr int spaceAboveSentence = 28;
/// A text longer than this has its sentences found, and its first spans made, on a worker: a
/// report of tens of thousands of findings has as many sentences, which found here would hold the
/// window for frames. A shorter one shows in the turn that it is given.
constexpr qsizetype mostCharactersSpannedInPlace = 20'000;

} // namespace

TtsSentenceHighlight::TtsSentenceHighlight(const Ui& ui, const TtsService& tts, ReadAloudText text)
    : _tts(tts), _view(new SentenceText), _refresher(ui, this, [this] { refresh(); }) {
    content().add(aligned(Align::Fill, _view));
    connect(_view, &SentenceText::spanFocused, this, &TtsSentenceHighlight::scrollToOffset);
    _refresher.on(&tts, &TtsService::changed);
    setText(std::move(text));
}

void TtsSentenceHighlight::setText(ReadAloudText text) {
    if (text == _text) {
        return;
    }
    _text = std::move(text);
    const quint64 generation = ++_textGeneration;
    _shownSentence = -1;
    _spansAreStale = true;
    _spanning = _text.displayText.size() > mostCharactersSpannedInPlace;
    if (_spanning) {
        _sentences.clear();
        // Until its spans come, nothing is shown rather than the text that it replaces, whose
        // sentences would now be tapped as this one's.
        _view->setSpans({});
        launch(spanApart(generation, _tts.currentText(), _tts.sentences()));
        return;
    }
    _sentences =
        ttsSentenceRangesForDisplay(_tts.currentText(), _text.displayText, _tts.sentences());
    _refresher.request();
}

QCoro::Task<> TtsSentenceHighlight::spanApart(quint64 generation, QString spokenText,
                                              QList<SentenceRange> spokenSentences) {
    Spanned spanned;
    bool tappable = false;
    // Made again when taps came or went meanwhile: the spans tell whether the text can be tapped.
    do {
        tappable = bool(_onSentenceTap);
        // The spans' taps go through this view, which drops them with its text; none runs there.
        spanned = co_await guarded(
            this, offThreadPromptly([display = _text.displayText, spokenText, spokenSentences,
                                     options = spanOptions(-1)] {
                QList<SentenceRange> sentences =
                    ttsSentenceRangesForDisplay(spokenText, display, spokenSentences);
                QList<SentenceSpan> spans = buildSentenceAwareSpans(
                    type::bodyLarge, {SentenceTextPart{display}}, sentences, options);
                return Spanned{.sentences = std::move(sentences), .spans = std::move(spans)};
            }));
        if (generation != _textGeneration) {
            co_return;
        }
    } while (tappable != bool(_onSentenceTap));
    _spanning = false;
    _sentences = std::move(spanned.sentences);
    // Made for the text unread: shown as they are while nothing is being read from it.
    if (ttsActiveDisplaySentenceIndex(_text, _sentences, _tts) < 0) {
        _spansAreStale = false;
        _view->setSpans(std::move(spanned.spans));
    }
    _refresher.request();
}

void TtsSentenceHighlight::setTextDirection(Qt::LayoutDirection direction) {
    _view->setTextDirection(direction);
}

void TtsSentenceHighlight::setOnSentenceTap(std::function<void(int)> handler) {
    _spansAreStale |= bool(handler) != bool(_onSentenceTap);
    _onSentenceTap = std::move(handler);
    _refresher.request();
}

SentenceSpanOptions TtsSentenceHighlight::spanOptions(int activeSentence) {
    SentenceSpanOptions options{.activeSentenceIndex = activeSentence,
                                .dimInactive = activeSentence >= 0,
                                .highlightColor = colors::primaryContainer};
    if (_onSentenceTap) {
        options.onTapSentence = [this](int index) {
            ttsMapDisplayTapToSpoken(_text, _sentences, _onSentenceTap)(index);
        };
    }
    return options;
}

void TtsSentenceHighlight::refresh() {
    if (_spanning) {
        return;
    }
    const int active = ttsActiveDisplaySentenceIndex(_text, _sentences, _tts);
    const int shown = std::exchange(_shownSentence, active);
    const bool moved = shown != active;
    const bool stale = std::exchange(_spansAreStale, false);
    if (!stale && !moved) {
        return;
    }
    // Reading on from one sentence to the next changes the looks of those two alone, which in a
    // long text is far less than all of its spans.
    const SentenceSpanOptions options = spanOptions(active);
    const bool restyled = !stale && shown >= 0 && active >= 0 && restyleSentence(shown, options) &&
                          restyleSentence(active, options);
    if (!restyled && _text.displayText.size() > mostCharactersSpannedInPlace) {
        // Every sentence changes its look as a reading starts or stops: a long text's spans are
        // made again on a worker, as its first ones were.
        _spanning = true;
        launch(respan(_textGeneration, active));
    } else if (!restyled) {
        _view->setSpans(buildSentenceAwareSpans(
            type::bodyLarge, {SentenceTextPart{_text.displayText}}, _sentences, options));
    }
    if (moved && active >= 0) {
        // A view that is only just being shown has no width yet.
        QMetaObject::invokeMethod(
            this, [this, offset = _sentences[active].start] { scrollToOffset(offset); },
            Qt::QueuedConnection);
    }
}

QCoro::Task<> TtsSentenceHighlight::respan(quint64 generation, int activeSentence) {
    QList<SentenceSpan> spans = co_await guarded(
        this, offThreadPromptly([display = _text.displayText, sentences = _sentences,
                                 options = spanOptions(activeSentence)] {
            return buildSentenceAwareSpans(type::bodyLarge, {SentenceTextPart{display}}, sentences,
                                           options);
        }));
    if (generation != _textGeneration) {
        co_return;
    }
    _spanning = false;
    _view->setSpans(std::move(spans));
    // The reading may have moved on meanwhile, or taps come or gone: they are shown from these.
    _shownSentence = activeSentence;
    _refresher.request();
}

bool TtsSentenceHighlight::restyleSentence(int index, SentenceSpanOptions options) {
    if (index >= _sentences.size()) {
        return false;
    }
    const auto [start, end] = _sentences[index];
    const int span = _view->spanStartingAt(start);
    if (span < 0) {
        return start == end;
    }
    options.sentenceIndexOffset = index;
    return _view->restyleSpans(
        span, buildSentenceAwareSpans(type::bodyLarge,
                                      {SentenceTextPart{_text.displayText.mid(start, end - start)}},
                                      {{0, end - start}}, options));
}

void TtsSentenceHighlight::scrollToOffset(int offset) {
    settleLayouts();
    scrollTo(_view->characterRect(offset).top() - spaceAboveSentence, sentenceScrollDuration);
}

} // namespace orvel
