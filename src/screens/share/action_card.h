#pragma once

#include "views/kit/controls/pressable.h"
#include "views/kit/theme/icon.h"

namespace orvel {

class IconView;
class Label;
class ProgressRing;

struct ActionCardOptions {
    Icon icon = Icon::None;
    QString label;
    QColor color;
    Callback onTap;
};

/// A large card with an icon over its label, for the Share tab's main actions. While busy, a
/// spinner stands in for the icon.
class ActionCard : public Tappable {
    Q_OBJECT

public:
    using Options = ActionCardOptions;
    explicit ActionCard(const Options& options);

    void setLabel(const QString& text);
    void setBusy(bool busy);
    [[nodiscard]] bool isBusy() const override { return _busy; }

private:
    IconView* _icon;
    ProgressRing* _spinner;
    Label* _label;
    bool _busy = false;
};

} // namespace orvel
