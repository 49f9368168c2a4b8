#pragma once

#include "models/spoken_text/display_sentences.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/refresher.h"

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
    void refresh();
    void scrollToOffset(int offset);

    const TtsService& _tts;
    ReadAloudText _text;
    QList<SentenceRange> _sentences;
    std::function<void(int)> _onSentenceTap;
    /// The sentence that is highlighted and was scrolled to, or -1.
    int _shownSentence = -1;
    bool _spansAreStale = true;
    SentenceText* _view;
    Refresher _refresher;
};

} // namespace orvel
