#pragma once

#include "views/kit/controls/pressable.h"
#include "views/kit/theme/icon.h"

namespace orvel {

struct VerseChipLook {
    QColor fill;
    QColor content;
    QColor border = colors::transparent;
    double borderWidth = 0;
    bool bold = false;
    /// Ringed, and announced as selected.
    bool selected = false;

    bool operator==(const VerseChipLook&) const = default;
};

/// A pill of the verse strip, with a label or an icon. It eases from one look into the next.
class VerseChip : public Pressable {
    Q_OBJECT

public:
    static constexpr int side = 48;

    explicit VerseChip(const QString& label);
    VerseChip(Icon icon, int iconSize);

    [[nodiscard]] const VerseChipLook& look() const { return _look; }
    void setLook(const VerseChipLook& look);

    [[nodiscard]] QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    /// Only the host selects a chip.
    void nextCheckState() override {}

private:
    Icon _icon = Icon::None;
    int _iconSize = 0;
    VerseChipLook _look;
    VerseChipLook _previous;
    Tween _change{this, 1};
};

} // namespace orvel
