#pragma once

#include "views/kit/layout/flex_layout.h"

#include <QWidget>

namespace orvel {

/// A card that stands off the page by its elevation: 1 at rest, higher for the card that is
/// playing. Its margins leave room for the shadow.
class ElevatedCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int restingElevation = 1;
    static constexpr int raisedElevation = 3;

    explicit ElevatedCard(QLayout* content, Padding margins = {12, 4});

    [[nodiscard]] int elevation() const { return _elevation; }
    void setElevation(int elevation);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _elevation = restingElevation;
};

} // namespace orvel
