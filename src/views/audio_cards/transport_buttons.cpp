/*
 * Paints the round buttons of a player and switches the play button between its idle and its pause
 * look. The base holds icon, colour and tint, and asks for a repaint when one of them is set. The
 * play button keeps its idle look beside these, so that it can return to it after playback. A
 * press runs the callback only; the look changes when the owner reports the new state.
 */
#include "views/audio_cards/transport_buttons.h"

#include "views/kit/ui.h"

#include <QPainter>

namespace orvel {

namespace {
constexpr double disabledOpacity = 0.3;
constexpr double tintOpacity = 0.15;
constexpr double disabledTintOpacity = 0.05;
} // namespace

TransportButton::TransportButton(Options options)
    : _icon(options.icon),
      _color(options.color),
      _iconSize(options.iconSize),
      _tinted(options.tinted) {
    setFixedSize(options.size, options.size);
    setOnPressed(std::move(options.onPressed));
}

QColor TransportButton::resolveIconColor(const QColor& color, bool enabled) {
    return enabled ? color : faded(color, disabledOpacity);
}

void TransportButton::setIcon(Icon icon) {
    _icon = icon;
    update();
}

void TransportButton::setColor(const QColor& color) {
    _color = color;
    update();
}

void TransportButton::setTinted(bool tinted) {
    _tinted = tinted;
    update();
}

// The callback is tested before it is moved away. An empty one disables the button, and a later
// one enables it again.
void TransportButton::setOnPressed(Callback onPressed) {
    setEnabled(static_cast<bool>(onPressed));
    setOnTap(std::move(onPressed));
}

void TransportButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (_tinted) {
        drawBox(painter, rect(),
                {.color = faded(_color, isEnabled() ? tintOpacity : disabledTintOpacity),
                 .radius = fullyRound});
    }
    // Drawn between disc and icon, so that the ink covers the tint but never the icon.
    drawInk(painter, rect(), fullyRound, _color);
    drawIcon(painter, rect(), _icon, resolveIconColor(_color, isEnabled()), _iconSize);
}

// The sign picks the look, and zero counts as forward: -5 gives Replay5 and a tooltip for 5
// seconds. The jump itself is left to the callback.
AudioSeekButton::AudioSeekButton(Options options)
    : TransportButton({.icon = options.seconds < 0 ? Icon::Replay5 : Icon::Forward5,
                       .color = options.color,
                       .iconSize = options.iconSize,
                       .size = options.size,
                       .onPressed = std::move(options.onPressed)}) {
    onLanguageOnceShown(this, [this, seconds = options.seconds](const AppLocalizations& l10n) {
        setTooltip(seconds < 0 ? l10n.seekBackSecondsTooltip(-seconds)
                               : l10n.seekForwardSecondsTooltip(seconds));
    });
}

AudioButton::AudioButton(Options options)
    : TransportButton({.icon = options.icon,
                       .color = options.color,
                       .iconSize = 28,
                       .size = 56,
                       .onPressed = std::move(options.onPressed)}),
      _idleColor(options.color),
      _idleIcon(options.icon) {
    // It turns into Pause under the pointer: a double click would stop what it started.
    takeSinglePresses(*this);
    onLanguageOnceShown(this, [this](const AppLocalizations&) { updateTooltip(); });
}

void AudioButton::setPlayback(bool isPlaying, bool isPaused) {
    // A paused take counts as idle: playing and paused together show the idle icon, ready to
    // resume.
    _showsPause = isPlaying && !isPaused;
    setIcon(_showsPause ? Icon::Pause : _idleIcon);
    setColor(_showsPause ? colors::playingAccent : _idleColor);
    setTinted(_showsPause);
    updateTooltip();
}

void AudioButton::setIdleLook(const QColor& color, Icon icon) {
    _idleColor = color;
    _idleIcon = icon;
    // Passing the flag back with no pause leaves it unchanged. While Pause shows, the new look is
    // only stored, and appears when playback stops.
    setPlayback(_showsPause, false);
}

void AudioButton::updateTooltip() {
    if (const auto ui = uiAround(*this)) {
        setTooltip(_showsPause ? ui->l10n().pauseTooltip() : ui->l10n().playTooltip());
    }
}

} // namespace orvel
