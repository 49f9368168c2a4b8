#pragma once

#include "views/kit/overlays/sheet.h"

namespace orvel {

/// A sheet that takes nearly the whole window, over a dark scrim. Its content does not scroll by
/// itself, and it takes a long or fast drag to close it.
class ImmersiveSheetLayer : public Sheet {
    Q_OBJECT

public:
    ImmersiveSheetLayer(const Ui& ui, const QColor& accent);

protected:
    [[nodiscard]] QRect restingPlace() const override;
    [[nodiscard]] QPoint travel() const override { return {0, height() / 3}; }
};

/// Shows `content` in an immersive sheet. The task ends when that has closed.
QCoro::Task<> showImmersiveSheet(const Ui& ui, const QColor& accent, QWidget* content);

} // namespace orvel
