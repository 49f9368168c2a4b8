/*
 * Paints a stage in two forms: a tile to pick it by, and a heading that names the picked one. Both
 * draw their disc through `drawStageDisc` and derive their height from the wrapped name, so a
 * layout must ask `heightForWidth` for it. The tile's look depends on its checked state, which its
 * owner sets, while the heading changes through `setStage`.
 */
#include "views/passages/stage_tile.h"

#include "models/projects/stage_labels.h"
#include "utils/literals.h"
#include "views/kit/theme/text_block.h"

#include <QPainter>

namespace orvel {
namespace {

constexpr int tilePadding = 8;
constexpr int tileRadius = 12;
constexpr int tileDisc = 48;
// The name starts at 8 + 48 + 4 = 60, which both measuring and painting use.
constexpr int tileNameTop = tilePadding + tileDisc + 4;
constexpr int headingDisc = 28;
constexpr int headingGap = 8;
constexpr int nameLines = 2;
constexpr TextStyle tileName = type::bodySmall;
constexpr TextStyle headingName = type::titleMedium.bold();

// Only one of the two sizes takes effect, depending on whether the stage has a mark.
struct DiscStyle {
    bool inverted = false;
    int markSize = 0;
    double numberSize = 0;
};

// Inverted, the disc is solid with white content; otherwise it is a faint tint with dark content.
void drawStageDisc(QPainter& painter, const QRectF& disc, const StageLook& stage, DiscStyle style) {
    const QColor content = style.inverted ? colors::white : colors::slate;
    drawBox(painter, disc,
            {.color = style.inverted ? colors::slate : faded(colors::slate, 0.12),
             .radius = fullyRound});
    if (stage.mark != Icon::None) {
        drawIcon(painter, disc, stage.mark, content, style.markSize);
    } else {
        drawText(painter, disc, QString::number(stage.number),
                 type::bodyLarge.sized(style.numberSize).bold().colored(content),
                 {.align = TextAlign::Center});
    }
}

} // namespace

StageTile::StageTile(const StageLook& stage) : _stage(stage) {
    setObjectName(u"stage-tile-semantics-%1"_s.arg(stage.number));
    setText(stage.name);
    // The tile shows two lines of the name at most, so the tooltip carries the whole of it.
    setTooltip(stage.name);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// At a width of 96 the name wraps within 88. If it measures 16 high, the tile is 60 + 16 + 8 = 84
// high.
int StageTile::heightForWidth(int width) const {
    // Measured bold, so that picking a stage moves nothing.
    return tileNameTop + textHeight(_stage.name, tileName.bold(), width - tilePadding, nameLines) +
           tilePadding;
}

void StageTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawBox(painter, rect(),
            isChecked() ? Decoration{faded(colors::slate, 0.08), tileRadius, colors::slate, 2}
                        : Decoration{{}, tileRadius, colors::outlineVariant});
    drawInk(painter, rect(), tileRadius, colors::onSurface);

    const QRectF disc((width() - tileDisc) / 2.0, tilePadding, tileDisc, tileDisc);
    drawStageDisc(painter, disc, _stage, {isChecked(), 26, 16});
    // A mark takes the number's place in the disc, so the number moves to a badge.
    if (_stage.mark != Icon::None) {
        drawNumberBadge(painter, disc);
    }
    // Has to be the width that `heightForWidth` measures with, or the name could wrap differently
    // from the room kept for it. The padding is split, 4 on each side.
    const int nameWidth = width() - tilePadding;
    const TextStyle style = isChecked() ? tileName.bold() : tileName;
    drawText(painter,
             QRect(tilePadding / 2, tileNameTop, nameWidth,
                   textHeight(_stage.name, style, nameWidth, nameLines)),
             _stage.name, style, {nameLines, TextAlign::Center, stageNameDirection(_stage.name)});
}

void StageTile::drawNumberBadge(QPainter& painter, const QRectF& disc) const {
    // Overlaps the disc's top left corner, 2 beyond it both ways; a radius of half its 16 makes it
    // round.
    const QRectF badge(disc.topLeft() - QPointF(2, 2), QSizeF(16, 16));
    drawBox(painter, badge, {colors::white, 8, colors::slate});
    drawText(painter, badge, QString::number(_stage.number),
             type::labelSmall.sized(9).bold().colored(colors::slate), {.align = TextAlign::Center});
}

StageStatusHeading::StageStatusHeading() {
    setObjectName(u"stage-status-heading"_s);
}

void StageStatusHeading::setStage(const StageLook& stage) {
    _stage = stage;
    setAccessibleName(stage.name);
    // A new name may wrap onto another number of lines, so the layout has to ask for the height
    // again; repainting alone would keep the old one.
    updateGeometry();
    update();
}

// Never lower than the disc. The name has what is left beside it: 300 - 28 - 8 = 264 in a heading
// 300 wide.
int StageStatusHeading::heightForWidth(int width) const {
    return std::max(headingDisc, textHeight(_stage.name, headingName,
                                            width - headingDisc - headingGap, nameLines));
}

void StageStatusHeading::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    RowCursor line(rect(), layoutDirection());
    drawStageDisc(painter,
                  centeredIn(line.takeStart(headingDisc, headingGap), {headingDisc, headingDisc}),
                  _stage, {true, 16, 13});
    // The name reads in its own direction, but stays next to the disc.
    const Qt::LayoutDirection direction = stageNameDirection(_stage.name);
    // The alignment counts from the name's own direction. A right-to-left name in a left-to-right
    // window ends on the left, which is where the disc is, so it is aligned to its end.
    drawText(
        painter, line.rest(), _stage.name, headingName,
        {nameLines, direction == layoutDirection() ? TextAlign::Start : TextAlign::End, direction});
}

} // namespace orvel
