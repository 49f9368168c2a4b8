#pragma once

#include "views/kit/theme/text_style.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QTextCursor>
#include <QTextOption>
#include <memory>
#include <optional>

class QPainter;
class QTextLayout;

namespace orvel {

/// A run of text in a style of its own.
struct TextSpan {
    QString text;
    TextStyle style;

    bool operator==(const TextSpan&) const = default;
};

enum class TextAlign { Start, Center, End };

struct TextFlow {
    /// What does not fit on this many lines is cut with an ellipsis. 0 is no limit.
    int maxLines = 1;
    TextAlign align = TextAlign::Start;
    /// For content that has a direction of its own. Otherwise the text aligns with the interface.
    std::optional<Qt::LayoutDirection> direction;
};

inline constexpr int unboundedWidth = 1 << 20;

/// The direction in which a paragraph's words are ordered, for a column that reads in
/// `columnDirection`. A Latin sentence in an Arabic column, or an Arabic one in an English column,
/// keeps its punctuation where its own readers expect it; the column still decides the alignment.
[[nodiscard]] Qt::LayoutDirection paragraphDirection(const QString& text,
                                                     Qt::LayoutDirection columnDirection);

/// How a text of lines that wrap is broken into them: at words, or anywhere where it holds a word
/// of more than ten thousand letters, as a pasted blob of code or data may. Before it breaks a word
/// too long for the line, a layout reads on to the word's end, at every line, so that a million
/// letters in a row would take it minutes.
[[nodiscard]] QTextOption::WrapMode wrapModeFor(const QString& text);
/// Keeps `wrapModeFor` the text of a document that is edited, found from what each change touched,
/// so that an edit of a long text costs no more than one of a short text.
class WrapModeFollower {
public:
    explicit WrapModeFollower(QTextDocument& document);

    [[nodiscard]] QTextOption::WrapMode mode() const;
    /// The mode once `added` units changed at `at`, before the change is laid out.
    [[nodiscard]] QTextOption::WrapMode afterChange(int at, int added);

private:
    QTextDocument* _document;
    /// Within the word too long to break at its end, while the text holds one: a word lies within
    /// a paragraph, so only a change of that paragraph can end it.
    std::optional<QTextCursor> _longWord;
};

/// Plain text, wrapped and elided for one width.
class TextBlock {
public:
    TextBlock(const QList<TextSpan>& spans, double width, const TextFlow& flow,
              Qt::LayoutDirection interfaceDirection);
    ~TextBlock();

    [[nodiscard]] QSize size() const;
    [[nodiscard]] bool isElided() const { return _elided; }

    /// Draws the lines, centred vertically in `rect`.
    void draw(QPainter& painter, const QRectF& rect) const;

private:
    void layOut(const QString& text, double width);
    void elide(const QString& text, double width);

    std::unique_ptr<QTextLayout> _layout;
    TextFlow _flow;
    Qt::LayoutDirection _alignDirection;
    QColor _color;
    int _lineHeight = 0;
    double _baseline = 0;
    bool _elided = false;
};

/// Draws `text`, centred vertically in `rect`.
void drawText(QPainter& painter, const QRectF& rect, const QString& text, const TextStyle& style,
              const TextFlow& flow = {});

/// The width of `text` on one line.
[[nodiscard]] int textWidth(const QString& text, const TextStyle& style);
/// The size at which `text` fits `room` on one line: that of `style`, or smaller down to the
/// smallest body text.
[[nodiscard]] double fittingTextSize(const QString& text, const TextStyle& style, int room);
[[nodiscard]] int textHeight(const QString& text, const TextStyle& style, int width,
                             int maxLines = 0);
/// What `textHeight` gives for at most `maxLines` lines, but found from how wide the text is
/// wherever that settles how many lines it takes: the rows of a long list are all asked their
/// height at once, and laying out thousands of long texts, each cut with an ellipsis, would hold
/// the window for seconds.
[[nodiscard]] int rowTextHeight(const QString& text, const TextStyle& style, int width,
                                int maxLines);

} // namespace orvel
