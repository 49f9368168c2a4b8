#pragma once

#include "views/understand/language_folds.h"

#include <QWidget>

#include <functional>

namespace orvel {

/// How many rows a long section lists at first, and how many more each time its end shows.
inline constexpr int rowsListedPerTurn = 40;

/// Stands for the rows of a section that are not listed yet, at about their height, and asks for
/// them when it is first drawn, that is when it scrolls into view.
class ListingTail : public QWidget {
public:
    explicit ListingTail(std::function<void()> onShown) : _onShown(std::move(onShown)) {}

    void setStandIn(int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> _onShown;
    bool _asked = false;
};

/// Keeps the first `listed` of `rows` and puts in place of the others one tail row, as tall as
/// `heightOf` makes them together.
void endInTail(QList<LanguageRow>& rows, qsizetype listed,
               const std::function<int(const LanguageRow&)>& heightOf);

} // namespace orvel
