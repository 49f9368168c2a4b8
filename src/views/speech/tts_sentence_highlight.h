#pragma once

#include "models/spoken_text/display_sentences.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/refresher.h"
#include "views/speech/sentence_spans.h"

#include <qcorotask.h>

namespace orvel {

class SentenceText;
class TtsService;

/// Shows a text, with the sentence being spoken highlighted and scrolled into view. It is as tall
/// as the text, up to its maximum height.
class TtsSentenceHighlight : public ScrollColumn {
    Q_OBJECT

public:
    TtsSentenceHighlight(const Ui& ui, const TtsService& tts, ReadAloudText text = {});

    void setText(ReadAloudText text);
    void setTextDirection(Qt::LayoutDirection direction);
    /// The handler is given the index of a spoken sentence. Without one, taps do nothing.
    void setOnSentenceTap(std::function<void(int)> handler);

private:
    /// A long text's sentences and the spans that show it unread.
    struct Spanned {
        QList<SentenceRange> sentences;
        QList<SentenceSpan> spans;
    };

    void refresh();
    [[nodiscard]] SentenceSpanOptions spanOptions(int activeSentence);
    /// Gives the spans of the sentence at `index` the looks that `options` give them, leaving the
    /// others as they are. False where the text shown is not cut so.
    [[nodiscard]] bool restyleSentence(int index, SentenceSpanOptions options);
    [[nodiscard]] QCoro::Task<> spanApart(quint64 generation, QString spokenText,
                                          QList<SentenceRange> spokenSentences);
    /// Gives a long text spans for `activeSentence` being read, made on a worker.
    [[nodiscard]] QCoro::Task<> respan(quint64 generation, int activeSentence);
    void scrollToOffset(int offset);

    const TtsService& _tts;
    ReadAloudText _text;
    QList<SentenceRange> _sentences;
    std::function<void(int)> _onSentenceTap;
    /// The sentence that is highlighted and was scrolled to, or -1.
    int _shownSentence = -1;
    bool _spansAreStale = true;
    /// Counts the texts given, so that the spans of one that was replaced meanwhile are dropped.
    quint64 _textGeneration = 0;
    /// A long text's sentences are being found, or its spans made, on a worker.
    bool _spanning = false;
    SentenceText* _view;
    Refresher _refresher;
};

} // namespace orvel
