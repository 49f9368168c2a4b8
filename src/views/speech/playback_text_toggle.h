#pragma once

#include "views/kit/controls/pressable.h"
#include "views/kit/ui.h"

namespace orvel {

class IconView;
class Label;

/// The "Text" pill of a transport row. It is outlined while the text is showing.
class PlaybackTextToggle : public Tappable {
    Q_OBJECT

public:
    PlaybackTextToggle(const Ui& ui, const QColor& color, Callback onToggle = {});

    [[nodiscard]] bool isShowingText() const { return _showingText; }
    void setShowingText(bool showing);
    void setAccent(const QColor& color);

private:
    void refresh();

    Ui _ui;
    QColor _color;
    bool _showingText = false;
    IconView* _icon;
    Label* _label;
};

} // namespace orvel
