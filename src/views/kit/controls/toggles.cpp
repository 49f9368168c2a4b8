/*
 * Paints switches, check boxes and radio marks, and builds from them a standalone toggle, a
 * full-width row and a group of radio rows. The painting takes a progress from 0 to 1, which
 * Toggle animates whenever its checked state changes. A ToggleRow holds the state and takes the
 * input, while the Toggle inside it follows through the toggled signal. Handlers given in the
 * options hang on tapped instead, so setting a state from code does not run them.
 */
#include "views/kit/controls/toggles.h"

#include <QPainter>

namespace orvel {

namespace {

// Also the width of the mark in a switch's row, so the track fills that mark from end to end.
constexpr QSizeF switchSize{52, 32};
/// How far a row's focus ring, drawn just inside its edge, needs its content to keep away.
constexpr int focusRingRoom = 8;

void drawSwitch(QPainter& painter, const QRectF& rect, double on, const QColor& color) {
    const QRectF track = centeredIn(rect, switchSize);
    drawBox(painter, track,
            {.color = mixed(colors::surfaceContainerHighest, color, on),
             .radius = fullyRound,
             .border = mixed(colors::outline, color, on),
             .borderWidth = 2});
    // Painted by hand, so the mirroring is too. Left to right, the knob's centre goes from 16 to
    // 36 along the 52 wide track, 16 from either end, while its radius grows from 8 to 12. Right
    // to left, it starts at 36 and ends at 16.
    const double along = directionOf(painter) == Qt::RightToLeft ? 1 - on : on;
    const double radius = 8 + 4 * on;
    const QPointF centre(track.left() + 16 + 20 * along, track.center().y());
    drawBox(painter, {centre - QPointF(radius, radius), centre + QPointF(radius, radius)},
            {.color = mixed(colors::outline, colors::onPrimary, on), .radius = fullyRound});
}

QAccessible::Role roleOf(ToggleKind kind) {
    return kind == ToggleKind::Radio ? QAccessible::RadioButton : QAccessible::CheckBox;
}

} // namespace

void drawToggle(QPainter& painter, const QRectF& rect, ToggleKind kind, double on,
                const QColor& color) {
    const QColor edge = mixed(colors::onSurfaceVariant, color, on);
    if (kind == ToggleKind::Switch) {
        drawSwitch(painter, rect, on, color);
    } else if (kind == ToggleKind::CheckBox) {
        drawBox(painter, centeredIn(rect, {18, 18}),
                {.color = faded(color, on), .radius = 3, .border = edge, .borderWidth = 2});
        // The check does not fade with the box: it appears whole once the progress passes half.
        drawIcon(painter, rect, on > 0.5 ? Icon::Check : Icon::None, colors::onPrimary, 16);
    } else {
        const QRectF ring = centeredIn(rect, {20, 20});
        // At 0 the inset is 10 on each side of a 20 wide ring, which leaves a dot of no size; at 1
        // it is 5, for a dot 10 wide.
        const double inset = 10 - 5 * on;
        drawBox(painter, ring, {.radius = fullyRound, .border = edge, .borderWidth = 2});
        drawBox(painter, ring.adjusted(inset, inset, -inset, -inset),
                {.color = color, .radius = fullyRound});
    }
}

Toggle::Toggle(ToggleKind kind, const ToggleOptions& options)
    : _kind(kind), _color(options.color), _on(this, options.checked ? 1 : 0) {
    setFixedSize(kind == ToggleKind::Switch ? 60 : 48, 48);
    setAccessibleRole(roleOf(kind));
    setCheckable(true);
    // Set before toggled is connected, and with the tween already started at the same end, so a
    // toggle that begins checked shows so at once instead of animating.
    setChecked(options.checked);
    setTooltip(options.tooltip);
    setEnabled(options.enabled);
    connect(this, &Toggle::toggled, this,
            [this](bool checked) { _on.animateTo(checked ? 1 : 0, motion::quick); });
    if (options.onChanged) {
        connect(this, &Toggle::tapped, this, options.onChanged);
    }
}

void Toggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Comes before the opacity is lowered, so that a disabled toggle dims only its mark. The ink
    // is 60 by 40 for a switch and 40 by 40 for the others.
    drawInk(painter,
            rect()
                .adjusted(0, 4, 0, -4)
                .marginsRemoved(_kind == ToggleKind::Switch ? QMargins() : QMargins(4, 0, 4, 0)),
            fullyRound, colors::onSurface);
    painter.setOpacity(isEnabled() ? 1 : opacity::disabled);
    drawToggle(painter, rect(), _kind, _on.value(), _color);
}

ToggleRow::ToggleRow(ToggleKind kind, const Options& options)
    : ListRow({.title = options.title,
               .subtitle = options.subtitle,
               .subtitleStyle = options.subtitleStyle,
               .titleLines = options.titleLines,
               .subtitleLines = options.subtitleLines,
               .padding = options.padding,
               .dense = options.dense,
               .decoration = {.radius = options.padding.start == 0 ? 8.0 : 0.0},
               .enabled = options.enabled}),
      _kind(kind),
      _icon(options.icon) {
    // Given the initial state here, because the row's own setChecked runs before the two are
    // connected. It takes neither focus nor mouse, so the row is one tab stop and a press on the
    // mark reaches the row.
    auto* mark = new Toggle(kind, {.checked = options.checked});
    mark->setFocusPolicy(Qt::NoFocus);
    // The row is the toggle that readers see; the mark only draws its state.
    mark->setAccessibleRole(QAccessible::Graphic);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (kind == ToggleKind::Switch) {
        mark->setFixedWidth(qRound(switchSize.width()));
        setIcon(options.icon, options.iconColor);
        addTrailing(mark);
        // A row flush with a sheet's own padding has its edge right at the track's end, where the
        // focus ring would lie over the track.
        if (options.padding.end < focusRingRoom) {
            // An end padding of 0 adds a gap of 8, and one of 5 adds 3.
            addTrailing(gap(focusRingRoom - options.padding.end));
        }
    } else {
        mark->setFixedWidth(24);
        addLeading(mark);
        // Made only for a row that starts with an icon; on others setMarkIcon has no effect.
        if (options.icon != Icon::None) {
            _markIcon = iconView(options.icon, 24, options.iconColor);
        }
        addLeading(_markIcon);
    }
    setInteractive(true);
    setAccessibleRole(roleOf(kind));
    setCheckable(true);
    setChecked(options.checked);
    // Follows changes from code as well as taps, so the mark cannot drift from the row.
    connect(this, &ToggleRow::toggled, mark, &Toggle::setChecked);
    if (options.onChanged) {
        connect(this, &ToggleRow::tapped, this, options.onChanged);
    }
}

void ToggleRow::setIconColor(const QColor& color) {
    if (_markIcon) {
        _markIcon->setColor(color);
    } else {
        // A switch's row has no icon view of its own here, so the icon it was built with is passed
        // again along with the new color.
        setIcon(_icon, color);
    }
}

void ToggleRow::setMarkIcon(Icon icon) {
    if (_markIcon) {
        _markIcon->setIcon(icon);
    }
}

// A radio row is only ever set to checked, so tapping a checked one leaves it as it is. An
// unavailable row keeps its state.
void ToggleRow::nextCheckState() {
    if (isAvailable()) {
        setChecked(_kind == ToggleKind::Radio || !isChecked());
    }
}

RadioGroup::RadioGroup(const Options& options) {
    auto* rows = column();
    setLayout(rows);
    for (const auto& rowOptions : options.rows) {
        // Taken before the append, so it is the position of the row about to be added. The handler
        // is copied into the lambda because the options may be gone by the time of a tap.
        const int index = static_cast<int>(_rows.size());
        _rows.append(rows->add<RadioRow>(rowOptions));
        connect(_rows.back(), &RadioRow::tapped, this,
                [this, index, onChanged = options.onChanged] {
                    // Compared before setSelected overwrites the old index. With row 2 selected,
                    // tapping row 2 again reports nothing. Tapping row 0 updates all rows first,
                    // so the handler sees the new selection and can call setSelected to go back.
                    const bool changed = index != _selected;
                    setSelected(index);
                    if (changed && onChanged) {
                        onChanged(index);
                    }
                });
    }
    // Overrides whatever checked state the single rows' options asked for.
    setSelected(options.selected);
}

// Does not call onChanged. An index that matches no row, such as -1, unchecks them all.
void RadioGroup::setSelected(int index) {
    _selected = index;
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        _rows[i]->setChecked(i == index);
    }
}

} // namespace orvel
