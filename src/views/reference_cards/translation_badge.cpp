/*
 * Paints a pill with a short text, filled strongly while active and faintly at rest, with an
 * optional lock at its corner. The setters store into one options struct, which sizing, painting
 * and the accessible name read. Those that alter the look repaint only on a real change, and a new
 * text also renews the name and the requested size, since the pill is as wide as its text within
 * limits.
 */
#include "views/reference_cards/translation_badge.h"

#include "views/kit/theme/icon.h"
#include "views/kit/theme/text_style.h"
#include "views/kit/ui.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace orvel {
namespace {

constexpr int targetSide = 44;
constexpr int pillHeight = 40;
constexpr int pillPadding = 8;
/// A name that installed content gives at any length is cut short here, so that it never crowds
/// the passage and the controls out of the card's header.
constexpr int widestPill = 120;
constexpr double restingOpacity = 0.15;
constexpr int lockSide = 18;
constexpr int lockIconSize = 9;
constexpr int lockOverlap = 2;

constexpr TextStyle badgeStyle = type::labelMedium.weighted(800).spaced(-0.5);

} // namespace

TranslationBadge::TranslationBadge(Options options) : _options(std::move(options)) {
    setEnabled(static_cast<bool>(_options.onTap));
    setOnTap(_options.onTap);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    onLanguageOnceShown(this, [this](const AppLocalizations& l10n) {
        setTooltip(l10n.copyrightInfoTooltip());
        nameForReaders();
    });
    // Named at once from the text; the language callback names it again after setting the tooltip,
    // which gives the description and stands in for an empty text.
    nameForReaders();
}

void TranslationBadge::nameForReaders() {
    // A reader hears which translation this is, as the eye sees it, and what a tap shows.
    setAccessibleName(_options.badgeText.isEmpty() ? toolTip() : _options.badgeText);
    setAccessibleDescription(toolTip());
}

void TranslationBadge::setActive(bool active) {
    if (std::exchange(_options.isActive, active) != active) {
        update();
    }
}

void TranslationBadge::setBadgeText(const QString& text) {
    if (std::exchange(_options.badgeText, text) != text) {
        nameForReaders();
        updateGeometry();
        update();
    }
}

void TranslationBadge::setRestricted(bool restricted) {
    if (std::exchange(_options.isRestricted, restricted) != restricted) {
        update();
    }
}

void TranslationBadge::setOnTapped(Callback onTap) {
    _options.onTap = std::move(onTap);
    setEnabled(static_cast<bool>(_options.onTap));
    setOnTap(_options.onTap);
}

int TranslationBadge::pillWidth() const {
    const double textWidth = QFontMetricsF(badgeStyle.font()).horizontalAdvance(_options.badgeText);
    return std::clamp(qCeil(textWidth) + 2 * pillPadding, pillHeight, widestPill);
}

QSize TranslationBadge::sizeHint() const {
    return {std::max(targetSide, pillWidth() + lockOverlap),
            std::max(targetSide, pillHeight + lockOverlap)};
}

QRectF TranslationBadge::pillRect() const {
    // A layout may give less width than the hint asks for, and the pill then narrows with the
    // widget.
    return centeredIn(rect(), {std::min<double>(pillWidth(), width()), pillHeight});
}

void TranslationBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = pillRect();
    const QColor fill = _options.isActive ? _options.color : faded(_options.color, restingOpacity);
    drawBox(painter, pill, {.color = fill, .radius = fullyRound});
    drawInk(painter, pill, fullyRound, _options.color);

    painter.setFont(badgeStyle.font());
    painter.setPen(_options.isActive ? colors::white : _options.color);
    // Measured with the font set above; a 120 pixel pill leaves 120 - 16 = 104 pixels before the
    // text is elided.
    const QString shown = painter.fontMetrics().elidedText(_options.badgeText, Qt::ElideRight,
                                                           qFloor(pill.width()) - 2 * pillPadding);
    painter.drawText(pill, Qt::AlignCenter | Qt::TextSingleLine, shown);

    if (_options.isRestricted) {
        // The lock overlaps the pill's lower end corner.
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        // With the pill's right edge at 100, x is 100 + 2 - 18 = 84, so the lock spans 84 to 102
        // and stands out by 2; right to left mirrors this at the left edge.
        const double x =
            rightToLeft ? pill.left() - lockOverlap : pill.right() + lockOverlap - lockSide;
        const QRectF lock(x, pill.bottom() + lockOverlap - lockSide, lockSide, lockSide);
        drawBox(painter, lock,
                {.color = colors::playingAccent,
                 .radius = fullyRound,
                 .border = colors::surface,
                 .borderWidth = 2});
        drawIcon(painter, lock, Icon::Lock, colors::white, lockIconSize);
    }
    if (showsFocus()) {
        drawFocusRing(painter, pill, fullyRound);
    }
}

} // namespace orvel
