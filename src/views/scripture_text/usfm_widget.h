#pragma once

#include "views/scripture_text/scripture_selection_controller.h"
#include "views/scripture_text/usfm_text_layout.h"

#include <QHash>
#include <QTimer>
#include <QWidget>

namespace orvel {

class LongPressRecognizer;

struct UsfmWidgetOptions {
    /// The style of each paragraph format; the usual ones over the body text by default.
    UsfmStyleFor styleFor;
    /// A tap, a click or Enter on a word. Without one the text only shows its selection.
    std::function<void(ScriptureWordId)> onWordTap;
    /// Behind selected words; the chapter numbers take it without its transparency.
    QColor selectionColor;
    /// The direction of the text's language. Otherwise that of its first line.
    std::optional<Qt::LayoutDirection> direction;
    /// The copy shortcut. Without one the selected words go to the clipboard.
    std::function<void()> onCopy;
};

/// Scripture lines as paragraphs of words: verse numbers, headings and poetry as their formats
/// set them, and the selection that its controller holds. While it has a tap handler the reader
/// selects words: by dragging with the mouse, by holding a finger on a word and sliding, by
/// Shift-clicking, and by the arrow keys with Shift. It is as tall as its text, for a scroll area
/// around it, and draws only what is exposed, so a whole long chapter stays quick.
class UsfmWidget : public QWidget {
    Q_OBJECT

public:
    using Options = UsfmWidgetOptions;

    explicit UsfmWidget(ScriptureSelectionController& controller, Options options = {});
    ~UsfmWidget() override;

    /// Lines equal to those shown change nothing; others start afresh, without a cursor.
    void setLines(QList<UsfmLine> lines);
    [[nodiscard]] const QList<UsfmLine>& lines() const { return _lines; }
    void setWordTapHandler(std::function<void(ScriptureWordId)> onWordTap);
    void setTextDirection(std::optional<Qt::LayoutDirection> direction);

    [[nodiscard]] ScriptureSelectionController& controller() const { return _controller; }
    /// Where a word is drawn, or none for an id that is not in the text.
    [[nodiscard]] std::optional<QRect> wordRect(ScriptureWordId id) const;
    [[nodiscard]] std::optional<ScriptureWordId> wordAt(QPoint position) const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return {48, 0}; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class ScriptureTextAccessibility;

    /// A press that may become a tap or a drag.
    struct Press {
        QPointF position;
        std::optional<qsizetype> word;
        bool isTouch = false;
        bool drags = false;
    };

    [[nodiscard]] bool isInteractive() const { return bool(_options.onWordTap); }
    [[nodiscard]] Qt::LayoutDirection textDirection() const;
    void rebuild();
    void ensureLaidOut() const;
    void showSelection();
    void select(qsizetype from, qsizetype to);
    /// The first and last of the words that the selection holds. Its ends need not be words: a
    /// whole passage is selected from the first id that its verses can have to the last.
    [[nodiscard]] std::optional<std::pair<qsizetype, qsizetype>> selectedWords() const;
    /// Where a selection that the reader extends from `cursor` stays fixed: the selection's other
    /// end, or the cursor itself when it is outside the selection.
    [[nodiscard]] std::optional<qsizetype> anchorFor(std::optional<qsizetype> cursor) const;
    /// Where the keyboard begins: at the selection, else at the first word.
    [[nodiscard]] qsizetype startingCursor() const;
    void dragTo(QPointF position);
    void endPress();
    void stepAutoScroll();
    void moveCursor(qsizetype word, bool extends);
    [[nodiscard]] std::optional<qsizetype> keyTarget(const QKeyEvent& event) const;
    void copySelection();
    void repaintWord(qsizetype word);
    void revealWord(qsizetype word);

    ScriptureSelectionController& _controller;
    Options _options;
    QList<UsfmLine> _lines;
    mutable UsfmTextLayout _layout;
    mutable QHash<int, int> _heights;
    /// The range that is painted, to repaint only what a change touches.
    std::optional<std::pair<ScriptureWordId, ScriptureWordId>> _painted;
    /// Where the reader's own selection began; forgotten when the owner selects instead.
    std::optional<qsizetype> _anchor;
    bool _selecting = false;
    std::optional<qsizetype> _cursor;
    bool _showsRing = false;
    std::optional<Press> _press;
    QPoint _lastGlobal;
    QTimer _autoScroll;
    LongPressRecognizer* _longPress;
};

} // namespace orvel
