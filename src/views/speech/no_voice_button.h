#pragma once

#include "views/kit/controls/button.h"
#include "views/kit/layout/adaptive_control_row.h"
#include "views/kit/ui.h"

namespace orvel {

/// Stands in for a read-aloud button when no voice is installed, and says so when pressed.
class NoVoiceButton : public IconButton {
    Q_OBJECT

public:
    NoVoiceButton(const Ui& ui, const QColor& color);

    void setAccent(const QColor& color);
};

/// Stands in for a whole row of read-aloud controls.
class NoVoiceRow : public AdaptiveControlRow {
    Q_OBJECT

public:
    NoVoiceRow(const Ui& ui, const QColor& color) : NoVoiceRow(new NoVoiceButton(ui, color)) {}

    void setAccent(const QColor& color) { _button->setAccent(color); }

private:
    explicit NoVoiceRow(NoVoiceButton* button);

    NoVoiceButton* _button;
};

} // namespace orvel
