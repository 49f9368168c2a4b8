#pragma once

#include "views/scripture_text/scripture_words.h"
#include "views/scripture_text/usfm_paragraph_style.h"

#include <QHash>
#include <QRectF>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QTextLayout;

namespace orvel {

struct VerseAddress;

using UsfmStyleFor = std::function<UsfmParagraphStyle(ParagraphFormat)>;

/// Scripture lines set as paragraphs for one width: verse numbers before the verses, the chapter's
/// number large beside its first lines, and where each word lies. Positions have their origin at
/// the top left of the text.
class UsfmTextLayout {
public:
    /// What `draw` marks besides the text.
    struct Marks {
        std::optional<ScriptureWordId> selectionStart;
        std::optional<ScriptureWordId> selectionEnd;
        QColor selectionColor;
        /// The word that the keyboard is at.
        std::optional<qsizetype> ringed;
        QColor ringColor;
    };

    UsfmTextLayout();
    ~UsfmTextLayout();
    UsfmTextLayout(const UsfmTextLayout&) = delete;
    UsfmTextLayout& operator=(const UsfmTextLayout&) = delete;

    void setText(const QList<UsfmLine>& lines, const UsfmStyleFor& styleFor,
                 Qt::LayoutDirection direction, const QColor& accent);

    /// Does nothing when it is laid out for this width already.
    void layOut(double width);
    [[nodiscard]] double width() const { return _width; }
    [[nodiscard]] double height() const { return _height; }

    /// The words that can be selected, in the order of the text.
    [[nodiscard]] const QList<ScriptureWord>& words() const { return _words; }
    [[nodiscard]] std::optional<qsizetype> indexOf(ScriptureWordId id) const;

    /// The box of a word's glyphs.
    [[nodiscard]] QRectF wordRect(qsizetype word) const;
    /// The box that a selection of the word paints.
    [[nodiscard]] QRectF markRect(qsizetype word) const;
    /// The word that a tap at the point means: within its line and half the spaces around it.
    [[nodiscard]] std::optional<qsizetype> wordAt(QPointF point) const;
    /// The word closest to the point, for a drag that goes beyond the words.
    [[nodiscard]] std::optional<qsizetype> nearestWord(QPointF point) const;
    /// On the row above (`step` -1) or below (+1), the word closest to it across; the word
    /// itself on the first or last row.
    [[nodiscard]] qsizetype wordOnAdjacentRow(qsizetype word, int step) const;
    /// The first and last word of the word's row, in reading order.
    [[nodiscard]] std::pair<qsizetype, qsizetype> rowEnds(qsizetype word) const;

    /// The text as a reader reads it: each paragraph's, the chapter's number before the chapter's
    /// first paragraph and verse numbers before their verses, ended by a line break.
    [[nodiscard]] const QString& plainText() const { return _plainText; }
    /// The paragraph that holds a character of `plainText()`, with where its text begins there.
    struct TextPlace {
        const QTextLayout* layout = nullptr;
        qsizetype start = 0;
        /// What it reads, with the break that ends it.
        qsizetype length = 0;
        /// What it reads before its layout's text: the chapter's number and a space.
        qsizetype lead = 0;
    };
    [[nodiscard]] TextPlace paragraphAtOffset(qsizetype offset) const;
    /// The character of `plainText()` at a point, or -1 between paragraphs.
    [[nodiscard]] qsizetype offsetAt(QPointF point) const;
    /// The box of a character of `plainText()` that a paragraph reads before its layout's text.
    [[nodiscard]] QRectF leadRect(qsizetype offset) const;
    /// Where a word begins in `plainText()`.
    [[nodiscard]] qsizetype textOffsetOf(qsizetype word) const;

    void draw(QPainter& painter, const QRectF& exposed, const Marks& marks) const;
    /// What must be painted again within `visible` when the words that `changed` names change
    /// their marks. Paragraphs out of view are not looked at.
    [[nodiscard]] QRegion markRegion(const QRectF& visible,
                                     const std::function<bool(ScriptureWordId)>& changed) const;

private:
    struct Paragraph;
    struct Row {
        double top = 0;
        double bottom = 0;
        int line = 0;
        qsizetype firstWord = 0;
        qsizetype wordCount = 0;
    };
    /// Where a word is, past what `ScriptureWord` says.
    struct Place {
        qsizetype paragraph = 0;
        qsizetype start = 0;
        qsizetype length = 0;
        qsizetype row = 0;
    };

    /// The room that a chapter's number takes beside the lines that follow it.
    struct Drop {
        double bottom = 0;
        double start = 0;
        double width = 0;
    };

    /// Where each line's text begins, and in which paragraph.
    struct LinePlaces {
        QList<qsizetype> offsets;
        QList<qsizetype> paragraphs;
    };

    /// Joins the lines into paragraphs, each verse's number before its text.
    LinePlaces joinLines(const QList<UsfmLine>& lines, const UsfmStyleFor& styleFor);
    static void numberVerse(Paragraph& paragraph, const VerseAddress& address);
    void placeWords(const LinePlaces& lines);
    void prepareLayout(Paragraph& paragraph) const;
    void layOutParagraph(Paragraph& paragraph, Drop& drop);
    void ensureRects(qsizetype paragraph) const;
    [[nodiscard]] std::optional<qsizetype> rowNear(double y) const;
    [[nodiscard]] qsizetype closestOnRow(const Row& row, double x) const;
    /// The paragraph that reads the character of `plainText()` at `offset`.
    [[nodiscard]] const Paragraph* readParagraphAt(qsizetype offset) const;
    /// The paragraphs that lie across the band from `top` to `bottom`.
    [[nodiscard]] std::pair<qsizetype, qsizetype> paragraphsAcross(double top, double bottom) const;

    std::vector<Paragraph> _paragraphs;
    QString _plainText;
    /// The paragraphs that have text, in the order of `plainText()`.
    QList<qsizetype> _readParagraphs;
    QList<ScriptureWord> _words;
    QHash<ScriptureWordId, qsizetype> _indexById;
    QList<Place> _places;
    QList<Row> _rows;
    mutable QList<QRectF> _rects;
    mutable QList<bool> _rectsReady;
    Qt::LayoutDirection _direction = Qt::LeftToRight;
    QColor _accent;
    double _width = -1;
    double _height = 0;
};

} // namespace orvel
