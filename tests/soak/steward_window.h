#pragma once

#include "soak/journal.h"

#include <QString>

#include <chrono>
#include <functional>

namespace orvel {
struct AppScope;
} // namespace orvel

namespace orvel::test {

class UiDriver;

/// Long enough for a move or an upload on a crowded machine, short enough that a stall of the
/// servers does not hold the round up for long.
inline constexpr std::chrono::seconds answerTimeout{40};

/// Throws "Waited in vain for" `what` unless `holds`.
void require(bool holds, const char* what);

/// The window as the steward's flows work it: tabs opened, buttons clicked once they are ready, the
/// snack bar that ends a flow awaited, and what the application acknowledged noted in the journal,
/// with a "DID" line for each flow done.
class StewardWindow {
public:
    StewardWindow(const AppScope& app, const UiDriver& ui, Journal& journal,
                  std::function<void(const char*)> onStep);

    [[nodiscard]] const AppScope& app() const { return _app; }
    [[nodiscard]] const UiDriver& ui() const { return _ui; }

    void openTab(const QString& name) const;
    /// Goes back until what shows `shown` has closed.
    void close(const QString& shown) const;
    /// Waits for the snack bar that ends a flow; false when none came in time.
    [[nodiscard]] bool waitForSnackBar(const std::function<bool(const QString&)>& isAnswer) const;
    /// Clicks `name` once it is enabled and idle and no snack bar lies over it; a `step` is told
    /// to the round first, for a kill to be timed from.
    void clickWhenReady(const QString& name, const char* step) const;
    /// Tells the round of a step that comes next, for a kill to be timed from.
    void step(const char* what) const { _onStep(what); }
    /// Notes that the window acknowledged the flow under way, which may end the round.
    void acknowledge() const;
    void did(const char* what, const QString& detail = {}) const;

private:
    const AppScope& _app;
    const UiDriver& _ui;
    Journal& _journal;
    std::function<void(const char*)> _onStep;
};

} // namespace orvel::test
