#include "views/speech/tts_sentence_highlight.h"

#include "services/speech/tts_service.h"
#include "views/speech/auto_scroll_into_view.h"
#include "views/speech/sentence_text.h"

namespace orvel {
namespace {

constexpr int spaceAboveSentence = 28;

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
    _sentences =
        ttsSentenceRangesForDisplay(_tts.currentText(), _text.displayText, _tts.sentences());
    _shownSentence = -1;
    _spansAreStale = true;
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

void TtsSentenceHighlight::refresh() {
    const int active = ttsActiveDisplaySentenceIndex(_text, _sentences, _tts);
    const bool moved = std::exchange(_shownSentence, active) != active;
    if (!std::exchange(_spansAreStale, false) && !moved) {
        return;
    }

    SentenceSpanOptions options{.activeSentenceIndex = active,
                                .dimInactive = active >= 0,
                                .highlightColor = colors::primaryContainer};
    if (_onSentenceTap) {
        options.onTapSentence = [this](int index) {
            ttsMapDisplayTapToSpoken(_text, _sentences, _onSentenceTap)(index);
        };
    }
    _view->setSpans(buildSentenceAwareSpans(type::bodyLarge, {SentenceTextPart{_text.displayText}},
                                            _sentences, options));
    if (moved && active >= 0) {
        // A view that is only just being shown has no width yet.
        QMetaObject::invokeMethod(
            this, [this, offset = _sentences[active].start] { scrollToOffset(offset); },
            Qt::QueuedConnection);
    }
}

void TtsSentenceHighlight::scrollToOffset(int offset) {
    settleLayouts();
    scrollTo(_view->characterRect(offset).top() - spaceAboveSentence, sentenceScrollDuration);
}

} // namespace orvel
