#pragma once

#include "views/kit/controls/button.h"

namespace orvel {

/// One of the recorder's large round buttons. It keeps its colour while disabled, since users who
/// do not read know the buttons by colour.
class MainActionButton final : public ButtonBase {
    Q_OBJECT

public:
    struct Face {
        Icon icon = Icon::None;
        QString tooltip{};
        QColor color{};
        int size = 56;
        bool isTonal = false;
        bool isBusy = false;
        /// The side of the busy spinner; without one it takes two fifths of the button.
        int spinnerSize = 0;
        /// Without one it is disabled.
        Callback onPressed{};
    };

    MainActionButton();

    void setFace(Face face);

    [[nodiscard]] QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] ButtonColors look() const;

    QColor _tint;
    bool _isTonal = false;
    int _spinnerSize = 0;
};

} // namespace orvel
