/*
 * Draws rows of key terms and headings and turns taps on them into a signal or into playback. For
 * term rows, partsOf is the one source of geometry: height, painting and the button's zone all use
 * it, so what is measured, drawn and tapped agrees. A row tap leaves as termTapped, while a button
 * tap goes straight to the playback, whose change signal repaints the view.
 */
#include "views/key_terms/term_list_view.h"

#include "utils/literals.h"
#include "views/key_terms/term_playback_controls.h"
#include "views/kit/theme/painting.h"
#include "views/kit/theme/text_block.h"

#include <QPainter>

namespace orvel {

namespace {

using Model = RowListModel<TermListRow>;

constexpr int sidePadding = 16;
constexpr int verticalPadding = 10;
constexpr int headingHeight = 44;
constexpr int leastRowHeight = 56;
constexpr int buttonSize = 48;
constexpr int iconSize = 24;
constexpr int maxLines = 2;

constexpr TextStyle headingStyle = type::labelLarge.semiBold().colored(colors::primary);
constexpr TextStyle subtitleStyle = type::bodyMedium.muted();

TextStyle titleStyle(const TermListRow& row) {
    return row.showsSourceWord ? type::bodyLarge.italic() : type::bodyLarge;
}

struct RowParts {
    QRect icon;
    QRect texts;
    QRect button;
};

// Splits a term row from both edges inwards. At a width of 400 a row with an icon gives up 16 and
// 8 for the edges, 40 for the icon and 56 for the button, which leaves 280 for the texts; without
// an icon they get 320.
RowParts partsOf(const TermListRow& row, const QRect& rect, Qt::LayoutDirection direction) {
    RowCursor cursor(rect, direction);
    cursor.takeStart(sidePadding);
    cursor.takeEnd(sidePadding / 2);
    const QRect icon = row.icon == Icon::None ? QRect() : cursor.takeStart(iconSize, sidePadding);
    // Taken even when no button is drawn, so that texts wrap at the same width whether or not a
    // term has audio.
    const QRect button = cursor.takeEnd(buttonSize, sidePadding / 2);
    return {icon, cursor.rest(), button};
}

class TermDelegate final : public ListDelegate {
public:
    TermDelegate(const Ui& ui, const TermAudioPlayback& playback) : _ui(ui), _playback(playback) {}

    [[nodiscard]] int rowHeight(const QModelIndex& index, int width) const override {
        const TermListRow& row = Model::rowAt(index);
        if (row.isHeading()) {
            return headingHeight;
        }
        // Only the width matters here, so the height of 1 and the direction are arbitrary:
        // mirroring a row moves its parts without resizing them.
        const int room = partsOf(row, {0, 0, width, 1}, Qt::LeftToRight).texts.width();
        // Texts 24 and 20 high need 64 with the padding, while a single line of 24 needs 44 and is
        // raised to 56.
        return std::max(leastRowHeight,
                        titleHeight(row, room) + subtitleHeight(row, room) + 2 * verticalPadding);
    }

    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const override {
        const TermListRow& row = Model::rowAt(index);
        if (row.isHeading()) {
            drawText(painter, rect.adjusted(sidePadding, 12, -sidePadding, 0), row.title,
                     headingStyle);
            return;
        }
        const RowParts parts = partsOf(row, rect, directionOf(painter));
        if (row.icon != Icon::None) {
            drawIcon(painter, parts.icon, row.icon, colors::onSurfaceVariant);
        }
        paintTexts(painter, parts.texts, row);
        if (!row.audio.isEmpty()) {
            // Audio takes precedence over a trailing icon, as both use the same slot.
            drawIcon(painter, parts.button, termPlayIcon(_playback.isPlaying(row.audio)),
                     colors::primary, termPlayIconSize);
        } else if (row.trailingIcon != Icon::None) {
            drawIcon(painter, parts.button, row.trailingIcon, colors::onSurfaceVariant);
        }
    }

    [[nodiscard]] QList<RowZone> zones(const QRect& rect, const QModelIndex& index,
                                       Qt::LayoutDirection direction) const override {
        const TermListRow& row = Model::rowAt(index);
        if (row.audio.isEmpty()) {
            // A trailing icon gets no zone of its own: it is decoration, and a tap there belongs
            // to the row.
            return {};
        }
        return {
            {.rect = partsOf(row, rect, direction).button, .tooltip = _ui.l10n().playTooltip()}};
    }

private:
    [[nodiscard]] static int titleHeight(const TermListRow& row, int width) {
        return rowTextHeight(row.title, titleStyle(row), width, maxLines);
    }

    [[nodiscard]] static int subtitleHeight(const TermListRow& row, int width) {
        // An empty subtitle counts as 0 and not as one blank line, so that a lone title is
        // centred.
        return row.subtitle.isEmpty() ? 0
                                      : rowTextHeight(row.subtitle, subtitleStyle, width, maxLines);
    }

    void paintTexts(QPainter& painter, const QRect& rect, const TermListRow& row) const {
        const int upper = titleHeight(row, rect.width());
        const int lower = subtitleHeight(row, rect.width());
        // Centres title and subtitle as one block. In a row of 64 with heights of 24 and 20 the
        // title starts 10 from the top, which is the padding that rowHeight added.
        const QRect title(rect.x(), rect.y() + (rect.height() - upper - lower) / 2, rect.width(),
                          upper);
        if (row.title.isEmpty()) {
            drawIcon(painter, RowCursor(title, directionOf(painter)).takeStart(iconSize),
                     Icon::MicOff, colors::onSurfaceVariant);
        } else {
            drawText(painter, title, row.title, titleStyle(row),
                     {.maxLines = upper / type::bodyLarge.lineHeight()});
        }
        if (lower > 0) {
            drawText(painter, QRect(rect.x(), title.y() + upper, rect.width(), lower), row.subtitle,
                     subtitleStyle, {.maxLines = lower / subtitleStyle.lineHeight()});
        }
    }

    Ui _ui;
    const TermAudioPlayback& _playback;
};

} // namespace

// Delegates so that one model pointer reaches both the base class and _rows; the base is
// constructed before any member could hold it.
TermListView::TermListView(const Ui& ui, TermAudioPlayback& playback)
    : TermListView(ui, playback, new Model) {}

TermListView::TermListView(const Ui& ui, TermAudioPlayback& playback, Model* rows)
    : ListView(rows, new TermDelegate(ui, playback)), _rows(rows) {
    rows->setParent(this);
    connect(&playback, &TermAudioPlayback::changed, this, [this] { viewport()->update(); });
    connect(this, &ListView::rowTapped, this, [this](const QModelIndex& index) {
        // Copied, because a receiver of the signal may replace the rows while the term id is still
        // being passed around.
        if (const TermListRow row = Model::rowAt(index); row.isTappable()) {
            emit termTapped(row.termId);
        }
    });
    // The playback is the context object, so the connection ends with it and the captured
    // reference is not used afterwards. Only rows with audio have a zone, so the audio is not
    // empty here.
    connect(this, &ListView::zoneTapped, &playback, [&playback](const QModelIndex& index) {
        const TermListRow& row = Model::rowAt(index);
        playback.toggleTermPlayback(row.audio, row.audioKind);
    });
}

} // namespace orvel
