#include "views/markdown/math_objects.h"

#include "utils/literals.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextDocument>

namespace orvel {
namespace {

/// How many lines of its text a formula may stand high at most.
constexpr int mostFormulaLines = 24;

enum Property {
    Drawing = QTextFormat::UserProperty + 0x4d00,
    Source,
    // Where the formula's own height starts and ends within the image, which is taller where the
    // layout's centring asks for room above or below.
    DrawingTop,
    DrawingHeight,
};

} // namespace

struct MathObjects::Drawing {
    QByteArray svg;
    std::unique_ptr<QSvgRenderer> renderer;
};

MathObjects::MathObjects(QTextDocument& document) : QObject(&document) {
    document.documentLayout()->registerHandler(QTextFormat::ImageObject, this);
}

MathObjects::~MathObjects() = default;

std::optional<QTextImageFormat> MathObjects::add(const MathGraphic& graphic, const QString& source,
                                                 const QFont& font) {
    // The layout centres an image on half the height of an x, as its own metrics round it; an
    // image tall enough above and below that centre puts the formula's baseline on the line's.
    const qreal halfX = QFontMetrics(font).xHeight() / 2.0;
    const auto imageHeightAt = [&graphic, halfX](qreal ex) {
        const qreal height = graphic.height * ex;
        const qreal depth = graphic.depth * ex;
        return std::max({height, 2 * (height - depth) - halfX, 2 * depth + halfX});
    };
    qreal ex = QFontMetricsF(font).xHeight();
    // A formula can be made as tall as its writer likes, which only a reply made to be hostile
    // does: one taller than a screenful shrinks to one, rather than make the reply thousands of
    // lines long.
    const qreal lineSpacing = QFontMetricsF(font).lineSpacing();
    const qreal mostHeight = mostFormulaLines * lineSpacing;
    if (const qreal natural = imageHeightAt(ex); natural > mostHeight) {
        ex *= mostHeight / natural;
    }
    const qreal width = graphic.width * ex;
    const qreal height = graphic.height * ex;
    const qreal depth = graphic.depth * ex;
    const qreal imageHeight = imageHeightAt(ex);
    // Each held to a screenful, thousands of formulas would still make a reply of thousands of
    // screenfuls: past some, the rest show as their source.
    const qreal linesAdded = std::max(0.0, imageHeight / lineSpacing - 1);
    // A shorter formula after one refused would still fit, but is refused all the same: which
    // formulas are drawn is then known before they are typeset.
    _full = _full || _linesAdded + linesAdded > mostFormulaLinesInAll;
    if (_full) {
        return std::nullopt;
    }
    _linesAdded += linesAdded;
    _drawings.push_back(std::make_unique<Drawing>(Drawing{.svg = graphic.svg, .renderer = {}}));

    QTextImageFormat format;
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    format.setName(u"math:%1"_s.arg(_drawings.size()));
    format.setWidth(width);
    format.setHeight(imageHeight);
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    format.setProperty(Property::Drawing, int(_drawings.size() - 1));
    format.setProperty(Property::Source, source);
    format.setProperty(Property::DrawingTop, (imageHeight + halfX) / 2 - (height - depth));
    format.setProperty(Property::DrawingHeight, height);
    return format;
}

std::optional<QString> MathObjects::sourceOf(const QTextFormat& format) {
    if (!format.isImageFormat() || !format.hasProperty(Property::Source)) {
        return std::nullopt;
    }
    return format.stringProperty(Property::Source);
}

void MathObjects::setColor(const QColor& color) {
    if (color != _color) {
        _color = color;
        for (const auto& drawing : _drawings) {
            drawing->renderer.reset();
        }
    }
}

void MathObjects::clear() {
    _drawings.clear();
    _linesAdded = 0;
    _full = false;
}

QSizeF MathObjects::intrinsicSize(QTextDocument* document, int, const QTextFormat& format) {
    const QTextImageFormat image = format.toImageFormat();
    const QSizeF size(image.width(), image.height());
    // A formula wider than the text shrinks to fit.
    const qreal room = document->textWidth();
    if (room > 0 && size.width() > room) {
        return size * (room / size.width());
    }
    return size;
}

void MathObjects::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                             const QTextFormat& format) {
    QSvgRenderer* renderer = rendererOf(format);
    if (!renderer) {
        return;
    }
    const qreal scale = rect.width() / format.toImageFormat().width();
    const QRectF drawing(rect.left(), rect.top() + format.doubleProperty(DrawingTop) * scale,
                         rect.width(), format.doubleProperty(DrawingHeight) * scale);
    renderer->render(painter, drawing);
}

QSvgRenderer* MathObjects::rendererOf(const QTextFormat& format) {
    const QVariant index = format.property(Property::Drawing);
    if (!index.isValid() || index.toInt() < 0 || std::size_t(index.toInt()) >= _drawings.size()) {
        return nullptr;
    }
    Drawing& drawing = *_drawings[std::size_t(index.toInt())];
    if (!drawing.renderer) {
        QByteArray svg = drawing.svg;
        svg.replace("currentColor", _color.name(QColor::HexRgb).toLatin1());
        drawing.renderer = std::make_unique<QSvgRenderer>(svg);
        drawing.renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
    }
    return drawing.renderer->isValid() ? drawing.renderer.get() : nullptr;
}

} // namespace orvel
