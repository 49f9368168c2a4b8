#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace orvel::test {

class UiDriver;

/// Expects `fill` to give the one fading chip row in `section` thousands of chips without holding
/// the window, as a widget for each chip did: `fill` and the layout after it take less than 200 ms
/// of this thread's time, the row makes fewer than 200 chips, and `first`, the first, shows.
void expectChipsMadeOnlyAsTheyShow(const UiDriver& ui, const QWidget& section,
                                   const std::function<void()>& fill, const QString& first);

} // namespace orvel::test
