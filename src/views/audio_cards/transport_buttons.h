#pragma once

#include "views/audio_cards/card_colors.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/theme/icon.h"

namespace orvel {

struct TransportButtonOptions {
    Icon icon = Icon::None;
    QColor color = colors::scriptureAccent;
    int iconSize = 20;
    int size = 48;
    /// Sets the icon on a disc of its own colour.
    bool tinted = false;
    /// Without it, the button is disabled.
    Callback onPressed;
};

/// A round button of a player. Unlike a plain icon button, it keeps its hue while disabled.
class TransportButton : public Pressable {
    Q_OBJECT

public:
    using Options = TransportButtonOptions;

    explicit TransportButton(Options options);

    [[nodiscard]] static QColor resolveIconColor(const QColor& color, bool enabled);

    [[nodiscard]] Icon icon() const { return _icon; }
    void setIcon(Icon icon);
    void setColor(const QColor& color);
    void setTinted(bool tinted);
    void setOnPressed(Callback onPressed);

    [[nodiscard]] QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon _icon;
    QColor _color;
    int _iconSize;
    bool _tinted;
};

struct AudioSeekButtonOptions {
    /// Negative seeks back.
    int seconds = 5;
    QColor color = colors::scriptureAccent;
    int iconSize = 22;
    int size = 48;
    Callback onPressed;
};

/// Jumps a few seconds back or forward.
class AudioSeekButton : public TransportButton {
    Q_OBJECT

public:
    using Options = AudioSeekButtonOptions;

    explicit AudioSeekButton(Options options);
};

struct AudioButtonOptions {
    QColor color = colors::scriptureAccent;
    /// Shown unless it is playing.
    Icon icon = Icon::PlayArrow;
    Callback onPressed;
};

/// The play button of a card's header, which turns into an orange pause button.
class AudioButton : public TransportButton {
    Q_OBJECT

public:
    using Options = AudioButtonOptions;

    explicit AudioButton(Options options);

    void setPlayback(bool isPlaying, bool isPaused);
    /// The colour and icon while it is not playing.
    void setIdleLook(const QColor& color, Icon icon);

private:
    void updateTooltip();

    QColor _idleColor;
    Icon _idleIcon;
    bool _showsPause = false;
};

} // namespace orvel
