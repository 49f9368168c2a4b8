/*
 * Lays out and paints one passage row from plain values, and gives the hit zones, name and
 * description of the same row. `draw` and `zones` both start from `contentOf` and take the status
 * and badges off its ends by the same widths, so a change to one belongs in the other too. What is
 * left between them goes to the painter of the row's form. `titledHeight` estimates how tall a
 * titled row should be before it is painted, and `drawTitled` works its number of lines back out
 * of that height.
 */
#include "views/passages/passage_row_tile.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "l10n/pericope_labels.h"
#include "models/passages/pericope.h"
#include "models/projects/stage_labels.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/controls/pills.h"
#include "views/status/recording_status_visuals.h"

#include <QPainter>

namespace orvel {
namespace {

constexpr int startPadding = 16;
constexpr int endPadding = 8;
constexpr int statusGap = 11;
constexpr int titledPadding = 12;
constexpr int referenceGap = 4;
constexpr int leastTitleWidth = 24;
/// Left for the badges when a row is measured, which must not have to look them up.
constexpr int usualBadgesWidth = 80;

constexpr TextStyle chipStyle = type::labelMedium.semiBold().colored(colors::onPrimaryContainer);
constexpr TextStyle largeTitle = type::bodyLarge.weighted(500);
constexpr TextStyle referenceStyle = type::bodySmall.colored(colors::outline);
constexpr TextStyle detailStyle = type::labelSmall.muted();

struct ChipMetrics {
    QSize padding;
    int radius = 0;
    int gapAfter = 0;
    int titleLines = 1;
};

// Start and end follow the reading direction, so the padding of 16 and 8 is mirrored in a
// right-to-left row.
RowCursor contentOf(const QRect& rect, Qt::LayoutDirection direction) {
    RowCursor line(rect, direction);
    line.takeStart(startPadding);
    line.takeEnd(endPadding);
    return line;
}

void drawChipAndTitle(QPainter& painter, const QRect& rect, const PassageRowTile& tile,
                      const ChipMetrics& metrics) {
    RowCursor line(rect, directionOf(painter));
    if (const QString reference = printableLine(tile.reference); !reference.isEmpty()) {
        // Where space is short the title gives way: a reference that is cut says nothing.
        const QSize size(
            std::min(rect.width(), textWidth(reference, chipStyle) + 2 * metrics.padding.width()),
            chipStyle.lineHeight() + 2 * metrics.padding.height());
        const QRectF chip = centeredIn(line.takeStart(size.width(), metrics.gapAfter), size);
        drawBox(painter, chip,
                {.color = colors::primaryContainer, .radius = static_cast<double>(metrics.radius)});
        drawText(painter, chip.adjusted(4, 0, -4, 0), reference, chipStyle,
                 {.align = TextAlign::Center});
    }
    // In a chip row 120 wide, a reference 70 wide makes a chip of 70 + 2 * 10 = 90, and its gap
    // takes 12. The 18 left are under 24, so the title is dropped.
    if (!tile.title.isEmpty() && line.rest().width() >= leastTitleWidth) {
        drawText(painter, line.rest(), isolatedName(tile.title), type::bodyMedium,
                 {.maxLines = metrics.titleLines});
    }
}

void drawWork(QPainter& painter, const QRect& rect, const PassageRowTile& tile) {
    constexpr int headHeight = 25;
    const int detailHeight = tile.detail.isEmpty() ? 0 : 3 + detailStyle.lineHeight();
    const QRect head(rect.x(), rect.y() + (rect.height() - headHeight - detailHeight) / 2,
                     rect.width(), headHeight);
    drawChipAndTitle(painter, head, tile, {.padding = {9, 4}, .radius = 9, .gapAfter = 10});
    // `bottom()` is the last pixel inside the head, so adding 4 leaves the gap of 3 counted above.
    drawText(painter, QRect(rect.x(), head.bottom() + 4, rect.width(), detailStyle.lineHeight()),
             printableLine(tile.detail), detailStyle);
}

/// What a row shows of a title: cut, and without the marks that steer direction. Most titles show
/// whole, and looking one through costs less than cutting it.
QString shownTitle(const QString& title) {
    const bool isPlain =
        title.size() <= longestShownName && std::ranges::none_of(title, [](QChar unit) {
            return isDirectionMark(unit) || unit.category() == QChar::Other_Control;
        });
    return isPlain ? title : readableName(title);
}

// Allows as many whole title lines as the height holds, but at least one. The block is centred by
// the height the title really takes, so the reference follows a short title closely.
void drawTitled(QPainter& painter, const QRect& rect, const PassageRowTile& tile) {
    const int below = tile.reference.isEmpty() ? 0 : referenceGap + referenceStyle.lineHeight();
    const int lines =
        std::max(1, (rect.height() - 2 * titledPadding - below) / largeTitle.lineHeight());
    const QString shownTitle = isolatedName(tile.title);
    const int height = textHeight(shownTitle, largeTitle, rect.width(), lines);
    const QRect title(rect.x(), rect.y() + (rect.height() - height - below) / 2, rect.width(),
                      height);
    drawText(painter, title, shownTitle, largeTitle, {.maxLines = lines});
    drawText(painter,
             QRect(rect.x(), title.y() + height + referenceGap, rect.width(),
                   referenceStyle.lineHeight()),
             printableLine(tile.reference), referenceStyle);
}

} // namespace

// The rule is the last line of pixels inside the row, inset by 16 on both sides.
void drawRowRule(QPainter& painter, const QRect& row) {
    painter.fillRect(row.x() + startPadding, row.bottom(), row.width() - 2 * startPadding, 1,
                     colors::surfaceContainerHigh);
}

int PassageRowTile::titledHeight(const QString& title, bool hasReference, int width) {
    // Every row of a long list is measured, so the length of what shows of the title stands in
    // for its width.
    const QString shown = shownTitle(title);
    // The first character decides for the whole title: a Han one counts as wide as the type size,
    // others as 0.56 of it. At a size of 16, 40 Latin letters come to 358.4; a row 400 wide leaves
    // 400 - 16 - 8 - 80 = 296, so the title gets two lines.
    const double titleWidth =
        static_cast<double>(shown.size()) * largeTitle.size *
        (!shown.isEmpty() && shown[0].script() == QChar::Script_Han ? 1 : 0.56);
    const int lines = titleWidth > width - startPadding - endPadding - usualBadgesWidth ? 2 : 1;
    const int below = hasReference ? referenceGap + referenceStyle.lineHeight() : 0;
    // `drawTitled` subtracts the same paddings and gap, so it finds room for the lines counted
    // here.
    return std::max(chipHeight, 2 * titledPadding + lines * largeTitle.lineHeight() + below);
}

// A title equal to the localized reference is left out, or the row would show the same words
// twice.
PassageRowTile PassageRowTile::ofWork(const Pericope& pericope, const AppLocalizations& l10n) {
    const QString reference = formatPericopeBookReference(pericope.book, l10n, pericope.reference);
    return {.reference = reference,
            .title = pericope.title == reference ? QString() : pericope.title};
}

// A titled row goes by its title alone, even when it has a reference. Other rows put the reference
// first and leave out whichever part is empty.
QString PassageRowTile::name() const {
    const QString said = readableName(title);
    if (form == Form::titled || reference.isEmpty()) {
        return said;
    }
    return said.isEmpty() ? reference : reference + u" · "_s + said;
}

// Status, detail and badge tooltips, in that order. The actions button says nothing about the
// passage, so it is skipped; a row with none of these gives an empty string.
QString PassageRowTile::description(const AppLocalizations& l10n) const {
    QStringList parts;
    if (status) {
        parts.append(localizedStatusLabel(l10n, *status));
    }
    if (!detail.isEmpty()) {
        parts.append(detail);
    }
    for (const PassageBadge& badge : trailing) {
        if (!badge.tooltip.isEmpty() && badge.zone != PassageZone::actions) {
            parts.append(badge.tooltip);
        }
    }
    return parts.join(l10n.listSeparator());
}

void PassageRowTile::draw(QPainter& painter, const QRect& rect, int endRoom) const {
    if (selected) {
        // A row that starts at the left edge gets square corners, an inset one corners of 8.
        drawBox(painter, rect, {.color = selectedRowColor, .radius = rect.x() > 0 ? 8.0 : 0.0});
    } else {
        drawRowRule(painter, rect);
    }
    // Both ends are taken off before a form reads `line.rest()`, so the text gets only what the
    // status and badges leave. `endRoom` comes off first and so lies outside the badges.
    RowCursor line = contentOf(rect, directionOf(painter));
    line.takeEnd(endRoom);
    if (status) {
        const RecordingStatusVisuals look = recordingStatusVisualsFor(*status);
        drawStatusBadge(painter, line.takeStart(statusBadgeSize, statusGap), look.icon, look.color);
    }
    drawPassageBadges(painter, line, trailing);
    switch (form) {
    case Form::work:
        drawWork(painter, line.rest(), *this);
        break;
    case Form::chip:
        drawChipAndTitle(painter, line.rest(), *this,
                         {.padding = {10, 6}, .radius = 8, .gapAfter = 12, .titleLines = 2});
        break;
    case Form::titled:
        drawTitled(painter, line.rest(), *this);
        break;
    }
}

// The places are those of `draw` with an `endRoom` of 0. The status zone leaves out the gap after
// the badge and, like a badge that is no button, has the id -1.
QList<RowZone> PassageRowTile::zones(const QRect& rect, Qt::LayoutDirection direction,
                                     const AppLocalizations& l10n) const {
    RowCursor line = contentOf(rect, direction);
    QList<RowZone> found = passageBadgeZones(line, trailing);
    if (status) {
        found.append({.id = -1,
                      .rect = line.takeStart(statusBadgeSize),
                      .tooltip = localizedStatusLabel(l10n, *status),
                      .isButton = false});
    }
    return found;
}

} // namespace orvel
