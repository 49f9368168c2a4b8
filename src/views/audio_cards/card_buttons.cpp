/*
 * Gives the badges and small buttons of an audio card their look, which follows one state at a
 * time. The constructors apply the resting state through the same setters that later change it. A
 * press on the pin or the expand button only runs the callback: icon and tooltip change when the
 * owner calls the setter. Both keep their flag, so that the setter can run again when the language
 * arrives.
 */
#include "views/audio_cards/card_buttons.h"

#include "views/branding/logo.h"
#include "views/kit/ui.h"

namespace orvel {

namespace {
constexpr int badgeSize = 40;
constexpr double restingBadgeOpacity = 0.15;
constexpr double activeAssistOpacity = 0.32;
} // namespace

StepBadge::StepBadge(Icon icon, const QColor& color)
    : IconView({.icon = icon, .size = 22, .boxSize = badgeSize}), _color(color) {
    // The base got neither a colour nor a box, so this call gives the badge its resting look.
    setActive(false);
}

void StepBadge::setAccent(const QColor& color) {
    _color = color;
    // The accent colours the icon at rest but the disc while active, so the current state is
    // applied again to put it in the right place.
    setActive(_active);
}

void StepBadge::setActive(bool active) {
    _active = active;
    setColor(active ? colors::white : _color);
    setBox({.color = active ? _color : faded(_color, restingBadgeOpacity), .radius = fullyRound});
}

OrvelAssistBadge::OrvelAssistBadge(const QColor& color)
    : Surface({}, centered(orvelLogo(24))), _color(color) {
    setFixedSize(badgeSize, badgeSize);
    setActive(false);
}

void OrvelAssistBadge::setActive(bool active) {
    // Only the disc behind the logo changes: its opacity goes from 0.15 at rest to 0.32 while
    // active.
    setDecoration({.color = faded(_color, active ? activeAssistOpacity : restingBadgeOpacity),
                   .radius = fullyRound});
}

// The initialisers run in the order written, so the callback is tested for the enabled state
// before it is moved into the tap handler.
ReferencePin::ReferencePin(Callback onToggle)
    : IconButton(
          {.iconSize = 18, .enabled = static_cast<bool>(onToggle), .onTap = std::move(onToggle)}) {
    // Each press undoes the one before: a double click would leave the pin as it was.
    takeSinglePresses(*this);
    setPinned(false);
    onLanguageOnceShown(this, [this](const AppLocalizations&) { setPinned(_pinned); });
}

void ReferencePin::setPinned(bool pinned) {
    _pinned = pinned;
    setIcon(pinned ? Icon::PushPin : Icon::PushPinOutlined);
    setColor(pinned ? colors::primary : faded(colors::onSurfaceVariant, 0.5));
    // With no Ui around the button yet, icon and colour are set but the tooltip waits for the call
    // made once the language is there.
    if (const auto ui = uiAround(*this)) {
        setTooltip(pinned ? ui->l10n().unpinFromRecording() : ui->l10n().pinForRecording());
    }
}

ExpandCollapseButton::ExpandCollapseButton(Callback onPressed)
    : IconButton({.color = colors::onSurfaceVariant,
                  .enabled = static_cast<bool>(onPressed),
                  .onTap = std::move(onPressed)}) {
    // Each press undoes the one before: a double click would leave the card as it was.
    takeSinglePresses(*this);
    setExpanded(false);
    onLanguageOnceShown(this, [this](const AppLocalizations&) { setExpanded(_expanded); });
}

void ExpandCollapseButton::setExpanded(bool expanded) {
    _expanded = expanded;
    setIcon(expanded ? Icon::ExpandLess : Icon::ExpandMore);
    setExpandedState(expanded);
    if (const auto ui = uiAround(*this)) {
        setTooltip(expanded ? ui->l10n().collapseText() : ui->l10n().expandText());
    }
}

OpenImmersiveButton::OpenImmersiveButton(Callback onPressed)
    : IconButton({.icon = Icon::Fullscreen,
                  .color = colors::onSurfaceVariant,
                  .enabled = static_cast<bool>(onPressed),
                  .onTap = std::move(onPressed)}) {
    onLanguageOnceShown(this,
                        [this](const AppLocalizations& l10n) { setTooltip(l10n.maximizeStep()); });
}

AdaptiveControl OpenImmersiveButton::headerControl() {
    return {
        .view = this, .priority = ControlPriority::Secondary, .leavesFirst = true, .gapBefore = 0};
}

} // namespace orvel
