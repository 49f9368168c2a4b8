#pragma once

#include "views/kit/controls/pressable.h"

namespace orvel {

/// A large tile with a language's own name. It keeps its size when it is chosen, so that the
/// tiles around it stay where they are.
class LanguageChip : public Pressable {
    Q_OBJECT

public:
    LanguageChip(const QString& nativeName, Callback onTap);

    void setSelected(bool selected);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;

private:
    Tween _selection{this};
    /// The fill follows a little more slowly than the check and the border.
    Tween _fill{this};
};

} // namespace orvel
