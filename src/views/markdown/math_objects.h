#pragma once

#include "views/kit/theme/colors.h"
#include "views/markdown/math_graphic.h"

#include <QColor>
#include <QObject>
#include <QTextImageFormat>
#include <QTextObjectInterface>

#include <memory>
#include <optional>
#include <vector>

class QSvgRenderer;

namespace orvel {

/// How many lines of their text the formulas of one document may add to it in all, beyond a line
/// each: sixteen formulas or so held to a screenful.
inline constexpr int mostFormulaLinesInAll = 400;

/// Draws the formulas of one document. Each stands in the text as an image, drawn from its SVG in
/// the colour of the text and so sharp at every scale, and sits on the baseline as the typesetter
/// placed it. Being the document's only drawer of images, it loads nothing.
class MathObjects : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit MathObjects(QTextDocument& document);
    ~MathObjects() override;

    /// The image that stands for `graphic` in text of `font`; copying it gives `source`. None
    /// once the document's formulas would stand taller in all than `mostFormulaLinesInAll`, and
    /// for every formula after.
    [[nodiscard]] std::optional<QTextImageFormat> add(const MathGraphic& graphic,
                                                      const QString& source, const QFont& font);
    /// Whether a formula has been refused: those after it show as their source, and so need not
    /// be typeset.
    [[nodiscard]] bool isFull() const { return _full; }
    /// The source of a formula's image, for any other format none.
    [[nodiscard]] static std::optional<QString> sourceOf(const QTextFormat& format);

    void setColor(const QColor& color);
    void clear();

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

private:
    struct Drawing;

    [[nodiscard]] QSvgRenderer* rendererOf(const QTextFormat& format);

    std::vector<std::unique_ptr<Drawing>> _drawings;
    /// How much taller than a line of their text the drawn formulas stand, in lines.
    qreal _linesAdded = 0;
    bool _full = false;
    QColor _color = colors::onSurface;
};

} // namespace orvel
