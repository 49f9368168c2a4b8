/*
 * Lays out and paints the coverage list, whose rows are either a book's heading with its bar or a
 * single passage. A row with an `entry` is a passage; without one it is a heading and its `book`
 * is read. Measuring, painting and hit zones are separate calls that share no stored layout, so
 * each works the geometry out again through the same helpers. A change to the order or size of
 * what is taken from a `RowCursor` must therefore be made in both `zones` and `paintPassage`, and
 * a change to a heading in both `rowHeight` and `paintHeading`.
 */
#include "views/coverage/coverage_delegate.h"

#include "l10n/display_text.h"
#include "models/projects/stage_labels.h"
#include "views/status/recording_status_visuals.h"
#include "views/status/workflow_status_pill.h"

#include <QPainter>

namespace orvel {
namespace {

constexpr int sidePadding = 16;
constexpr int passageHeight = 56;
constexpr int leadGap = 11;
constexpr int pillPadding = 8;
constexpr int pillHeight = 24;
constexpr int detailHeight = 16;

constexpr int headingTop = 14;
constexpr int titleHeight = 24;
constexpr int barHeight = 9;
constexpr int headingBottom = 6;
constexpr int bookIconSize = 18;
constexpr int headingGap = 8;
constexpr int leastNameWidth = 48;

constexpr TextStyle summaryStyle = type::labelMedium.bold().muted();
constexpr TextStyle detailStyle = type::labelSmall.sized(10).semiBold();

QRect inner(const QRect& row) {
    return row.adjusted(sidePadding, 0, -sidePadding, 0);
}

// Takes at most half of the width still free, so that a long label leaves room for the passage's
// texts. Painting and `zones` both call this first on a fresh line, which keeps the tooltip
// exactly over the pill.
QRect takePillPlace(RowCursor& line, const StatusPillContent& pill) {
    const QRect place = line.takeStart(
        std::min(statusPillWidth(pill) + 2 * pillPadding, line.rest().width() / 2), leadGap);
    return centeredIn(place, QSizeF(place.width(), pillHeight)).toRect();
}

void drawCoverageBadge(QPainter& painter, const QRect& rect, const PassageCoverage& coverage) {
    if (coverage.state == CoverageState::none) {
        drawEmptyStatusBadge(painter, rect);
    } else if (coverage.state == CoverageState::partial) {
        drawPartialStatusBadge(painter, rect);
    } else {
        const RecordingStatusVisuals visuals =
            recordingStatusVisualsFor(coverage.lowestStatus().value_or(RecordingStatus::draft));
        drawStatusBadge(painter, rect, visuals.icon, visuals.color);
    }
}

} // namespace

int CoverageDelegate::rowHeight(const QModelIndex& index, int width) const {
    const CoverageModel::Row& row = _model.rowAt(index);
    // A heading whose summary fits beside the title is 14 + 24 + 0 + 8 + 9 + 6 = 61 pixels high;
    // otherwise the summary's own line is added.
    return row.entry ? passageHeight
                     : headingTop + titleHeight + summaryLineHeight(*row.book, width) + headingGap +
                           barHeight + headingBottom;
}

void CoverageDelegate::paintRow(QPainter& painter, const QRect& rect,
                                const QModelIndex& index) const {
    const CoverageModel::Row& row = _model.rowAt(index);
    if (row.entry) {
        paintPassage(painter, rect, *row.entry);
    } else {
        paintHeading(painter, rect, row);
    }
}

QList<RowZone> CoverageDelegate::zones(const QRect& rect, const QModelIndex& index,
                                       Qt::LayoutDirection direction) const {
    const CoveredPassage* entry = _model.rowAt(index).entry;
    // Headings have no tooltips or buttons.
    if (!entry) {
        return {};
    }
    RowCursor line(inner(rect), direction);
    QList<RowZone> zones;
    // A passage without a placement shows a coverage badge instead of a pill, and that badge gets
    // no zone.
    if (const auto& placement = entry->placement) {
        zones.append(
            {.rect = takePillPlace(line, pillOf(*placement)),
             .tooltip = placement->stage
                            ? localizedStageName(_ui.l10n(), stageList(), *placement->stage)
                            : localizedStatusLabel(_ui.l10n(), placement->status),
             .isButton = false});
    }
    return zones + passageBadgeZones(line, _model.mediaOf(entry->passage).badges(_ui.l10n()));
}

// Returns 0 when the summary fits beside the title, and otherwise the height of a line of its own.
// Fitting means room for the icon, two gaps and at least 48 pixels of name: a row of 320 has 288
// inside the padding, of which 18 + 16 + 48 = 82 are reserved, so a summary of up to 206 pixels
// stays beside the title.
int CoverageDelegate::summaryLineHeight(const CoverageBook& book, int rowWidth) const {
    const QString summary = _model.summaryOf(book);
    const int width = rowWidth - 2 * sidePadding;
    const int needed =
        bookIconSize + 2 * headingGap + leastNameWidth + textWidth(summary, summaryStyle);
    return needed <= width ? 0 : 2 + textHeight(summary, summaryStyle, width);
}

void CoverageDelegate::paintHeading(QPainter& painter, const QRect& rect,
                                    const CoverageModel::Row& row) const {
    const QRect area = inner(rect).adjusted(0, headingTop, 0, -headingBottom);
    const QString summary = _model.summaryOf(*row.book);
    // Must be given the same width that `rowHeight` had, or the summary and the bar would no
    // longer fit the measured row.
    const int ownLine = summaryLineHeight(*row.book, rect.width());

    RowCursor line({area.x(), area.y(), area.width(), titleHeight}, directionOf(painter));
    drawIcon(painter, line.takeStart(bookIconSize, headingGap), Icon::MenuBook, colors::primary,
             bookIconSize);
    // Only a summary that shares the title's line takes width from it, and it does so before the
    // title is drawn into the rest.
    const QRect summaryPlace = ownLine > 0
                                   ? QRect(area.x(), area.y() + titleHeight, area.width(), ownLine)
                                   : line.takeEnd(textWidth(summary, summaryStyle), headingGap);
    drawText(painter, summaryPlace, summary, summaryStyle,
             {.maxLines = 0, .align = TextAlign::End});
    drawText(painter, line.rest(), _model.titleOf(*row.book), type::titleMedium.weighted(800));
    // Placed from the bottom of the area, so the bar keeps its distance from the row's edge
    // whether or not the summary has its own line.
    drawCoverageBar(painter, area.adjusted(0, area.height() - barHeight, 0, 0), row.bar);
}

void CoverageDelegate::paintPassage(QPainter& painter, const QRect& rect,
                                    const CoveredPassage& entry) const {
    RowCursor line(inner(rect), directionOf(painter));
    if (entry.placement) {
        const RecordingStatusVisuals visuals = recordingStatusVisualsFor(entry.placement->status);
        const StatusPillContent pill = pillOf(*entry.placement);
        const QRect place = takePillPlace(line, pill);
        drawBox(painter, place,
                {.color = visuals.fillColor, .radius = 8, .border = visuals.borderColor});
        // The text is inset by the same padding that `takePillPlace` added to the pill's width.
        drawStatusPill(painter, place.adjusted(pillPadding, 0, -pillPadding, 0), pill);
    } else {
        drawCoverageBadge(painter, line.takeStart(statusBadgeSize, leadGap), entry.coverage);
    }
    drawPassageBadges(painter, line, _model.mediaOf(entry.passage).badges(_ui.l10n()));
    // Keeps a gap of 8 between the badges and the texts, which get whatever width is left.
    line.takeEnd(8);
    paintTexts(painter, line.rest(), entry);
}

void CoverageDelegate::paintTexts(QPainter& painter, const QRect& rect,
                                  const CoveredPassage& entry) const {
    const auto& [passage, coverage, placement] = entry;
    const bool isCovered = coverage.state != CoverageState::none;
    const bool isPartial = coverage.state == CoverageState::partial;
    const QString title = coverageRowTitle(passage);
    const QString reference = coverageRowReference(passage);
    // A reference that merely repeats the title is left out.
    const bool hasReference = !reference.isEmpty() && reference != title;
    const TextStyle titleStyle =
        type::bodyMedium.colored(isCovered ? colors::onSurface : colors::outline);

    // The second line, a gap of 3 and a height of 16, counts only when there is a reference or a
    // partial count to show. The block is then centred as a whole, so a lone title sits in the
    // middle of the row.
    const int height = titleStyle.lineHeight() + (hasReference || isPartial ? 3 + detailHeight : 0);
    const QRect block = centeredIn(rect, QSizeF(rect.width(), height)).toRect();
    drawText(painter, QRect(block.topLeft(), QSize(block.width(), titleStyle.lineHeight())),
             isolatedName(title), titleStyle);

    // The bottom 16 pixels of the block. Without a second line this overlaps the title, but then
    // neither branch below draws in it.
    RowCursor details(block.adjusted(0, height - detailHeight, 0, 0), directionOf(painter));
    if (hasReference) {
        const QRect tag =
            details.takeStart(std::min(textWidth(reference, detailStyle) + 12, block.width()), 6);
        drawBox(painter, tag,
                {.color = isCovered ? colors::secondaryContainer : colors::surfaceContainerHighest,
                 .radius = 7});
        drawText(painter, tag.adjusted(6, 0, -6, 0), reference,
                 detailStyle.colored(isCovered ? colors::onSecondaryContainer : colors::outline),
                 {.direction = Qt::LeftToRight});
    }
    if (isPartial) {
        // Follows the tag when there is one, and starts at the block's edge otherwise.
        drawText(painter, details.rest(),
                 coverageRowVerses(_ui.l10n(), coverage.coveredVerses, coverage.totalVerses),
                 detailStyle.colored(partialCoverageColor));
    }
}

ProjectStageList CoverageDelegate::stageList() const {
    // Without a shared list on the filter's axis, names and pills are worked out from an empty
    // one.
    return _model.stageFilter().axis().sharedList.value_or(ProjectStageList{});
}

// Used for both the painted pill and its zone, so the two measure the same content.
StatusPillContent CoverageDelegate::pillOf(const PassageWorkflowPlacement& placement) const {
    return workflowPillContent(stageList(), placement.stage, placement.status,
                               localizedStatusLabel(_ui.l10n(), placement.status));
}

} // namespace orvel
