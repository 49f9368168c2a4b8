#pragma once

#include "utils/task.h"
#include "views/speech/sentence_spans.h"

#include <QHash>
#include <QTextLayout>
#include <QWidget>

#include <atomic>
#include <memory>

namespace orvel {

/// Wrapped text whose spans can be tinted, tapped and led by an icon. From the keyboard, the arrows
/// left and right choose a span and Enter taps it; Tab stops at it when it has a span to tap,
/// unless it is told not to. Offsets count a span's icon as one character. Inside a region that
/// selects, it draws the part of the selection that falls in it.
///
/// A long text is laid out on a worker, once for each width, and shows the layout it had until the
/// new one comes back: shaping a book's worth of words takes far longer than a frame.
class SentenceText : public QWidget {
    Q_OBJECT

public:
    SentenceText();
    /// Stops the laying out of its text, which nobody will see.
    ~SentenceText() override;

    [[nodiscard]] const QList<SentenceSpan>& spans() const { return _spans; }
    void setSpans(QList<SentenceSpan> spans);
    /// Gives the spans from `first` on, as many as `spans` holds, the looks and taps of `spans`,
    /// as a sentence read aloud moves on: only they are drawn anew, over the layout that the text
    /// has, which a long text takes long to make. False, changing nothing, where a span would not
    /// keep its text and font or has an icon: such a change needs all the spans.
    [[nodiscard]] bool restyleSpans(int first, QList<SentenceSpan> spans);
    /// The span that starts at `offset` in the laid-out text and is not empty, or -1.
    [[nodiscard]] int spanStartingAt(int offset) const;
    void setTextDirection(Qt::LayoutDirection direction);
    /// Whether Tab stops at it while it has a span to tap. Texts that read as one, as the blocks of
    /// a note, take one stop among them, and the arrows lead on from one to the next.
    void setTabStop(bool tabStop);
    /// Chooses the first span to tap, or the last when `step` is -1, as the keyboard comes to the
    /// text from the one before or after it.
    void chooseSpanFrom(int step);

    /// Where the character at `offset` is drawn.
    [[nodiscard]] QRect characterRect(int offset) const;

    /// Leaves the pointer's presses, moves and double clicks to the region around it, which
    /// selects; a click that does not travel still taps.
    void setSelectable(bool selectable);
    /// Drawn in the theme's selection colours over the tints, from `start` to `end`.
    void setSelection(int start, int end);
    [[nodiscard]] std::pair<int, int> selection() const { return _selection; }
    /// The text as it is laid out: an icon is one character, and line breaks are line separators.
    [[nodiscard]] QString laidOutText() const { return _text; }
    /// The offset between characters nearest to `position`, also above, below or beside the text.
    [[nodiscard]] int offsetAt(QPoint position) const;
    /// The word, or the run of spaces, under `position`.
    [[nodiscard]] std::pair<int, int> wordAt(QPoint position) const;
    /// The characters from `start` to `end` as they are copied: no icon, lines ended by new lines.
    [[nodiscard]] QString plainText(int start, int end) const;
    /// For spans that no text shows: the length of their laid-out text, and all of it as it is
    /// copied.
    [[nodiscard]] static int laidOutLength(const QList<SentenceSpan>& spans);
    [[nodiscard]] static QString plainTextOf(const QList<SentenceSpan>& spans);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    /// Whether the text is laid out at its width, with its spans as they are now. A long text is
    /// not for a moment after it arrives or changes.
    [[nodiscard]] bool isLaidOut() const;

signals:
    /// The keyboard moved on to the span that starts at `offset`.
    void spanFocused(int offset);
    /// The arrows went on past the last span to tap, or before the first when `step` is -1.
    void spansPassed(int step);
    /// A screen reader asks to select from `start` to `end`, which the region around decides.
    void selectionRequested(int start, int end);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class SentenceTextAccessibility;

    /// What a layout is made from, so that a worker can make one.
    struct LayoutInput {
        QString text;
        QFont font;
        QList<QTextLayout::FormatRange> formats;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        int lineHeight = 0;
    };

    /// Lays the text out at `width`, unless it is so already. A long text only starts to, and
    /// keeps the layout it has meanwhile. Null while there is none.
    const QTextLayout* layOut(int width) const;
    /// The height at `width`, or a guess from the layout that is shown.
    [[nodiscard]] int heightOrGuess(int width) const;
    [[nodiscard]] bool laysOutApart() const;
    void startLayingOut() const;
    [[nodiscard]] QCoro::Task<> layOutApart(LayoutInput input, int width, quint64 generation,
                                            std::shared_ptr<std::atomic<bool>> stopped) const;
    void forgetLayout();
    /// -1 where there is nothing to tap.
    [[nodiscard]] int tappableSpanAt(QPoint position) const;
    void tap(int span);
    /// False when there is no span to tap that way.
    bool moveFocus(int step);
    void takeFocusPolicy();

    /// Draws the spans given other looks since the layout was made over it, and then `selections`.
    void drawLaidOut(QPainter& painter, const QTextLayout& layout,
                     QList<QTextLayout::FormatRange> selections, const QRect& clip) const;
    /// Draws the span at `span` in `look` over the layout, or as the layout has it; `color` is its
    /// text's.
    void restyle(int span, const QTextCharFormat& look, const QColor& color);
    /// The look of the span at `index` as the layout holds it.
    [[nodiscard]] const QTextCharFormat& laidOutLook(int index) const;

    /// Where an icon stands in the laid-out text, and how it is drawn.
    struct IconPlace {
        int offset = 0;
        Icon icon = Icon::None;
        QColor color;
        int size = 0;

        bool operator==(const IconPlace&) const = default;
    };

    /// The spans set one after another as the text to lay out, with their looks and places.
    struct LinedUp {
        /// As the spans give it, for a screen reader.
        QString text;
        /// As it is laid out: a room for each icon, a line separator for each new line.
        QString lines;
        QList<QTextLayout::FormatRange> formats;
        QList<std::pair<int, int>> spanRanges;
        QList<IconPlace> icons;
        int lineHeight = 0;
    };
    [[nodiscard]] static LinedUp lineUp(const QList<SentenceSpan>& spans);

    QList<SentenceSpan> _spans;
    /// Where each span starts in the laid-out text, and how long it is there, its icon included.
    QList<std::pair<int, int>> _spanRanges;
    QList<IconPlace> _icons;
    Qt::LayoutDirection _direction = Qt::LeftToRight;
    int _lineHeight = 0;
    int _focusedSpan = -1;
    QPoint _pressedAt;
    /// Until a double click makes the press select a word.
    bool _tapPending = false;
    bool _selectable = false;
    bool _tabStop = true;
    std::pair<int, int> _selection;
    /// The look of each span and of each icon's room; the layout joins neighbours alike.
    QList<QTextLayout::FormatRange> _spanFormats;
    /// The spans whose looks differ from those that `_spanFormats` gives them, by index, with
    /// the look that they have now: drawn over the layout, which they leave as it is.
    QList<std::pair<int, QTextCharFormat>> _restyled;
    /// The laid-out text: an icon is one character, and line breaks are line separators.
    QString _text;
    QFont _textFont;
    /// The layout that is drawn. A long text's may be of its spans before they last changed.
    mutable std::unique_ptr<QTextLayout> _layout;
    mutable int _laidOutWidth = -1;
    /// Whether `_layout` shows the spans as they are now.
    mutable bool _layoutCurrent = false;
    /// Rises with each change of the text, its look or its direction: a layout made apart for an
    /// earlier one is not drawn.
    quint64 _generation = 0;
    /// The width that a long text is to be laid out at next, and the one being laid out.
    mutable int _wantedWidth = -1;
    mutable std::optional<int> _layingOutWidth;
    /// Set when what a worker is laying out is of no more use, so that it stops.
    mutable std::shared_ptr<std::atomic<bool>> _layingOutStopped =
        std::make_shared<std::atomic<bool>>(false);
    /// The height at each width laid out since the text last changed: the layout asks for several
    /// widths in turn, and a long text takes long to lay out again.
    mutable QHash<int, int> _heights;
};

} // namespace orvel
