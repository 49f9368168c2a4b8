#pragma once

#include <QWidget>

namespace orvel {

struct TakeListEntry;

/// A row of the take list. It shows one take for as long as it lives.
class TakeRow : public QWidget {
public:
    /// Also called when the language changes.
    virtual void setEntry(const TakeListEntry& entry) = 0;
    virtual void pausePlayback() {}
    /// Where the keyboard goes when this row takes the place of the take's other row, as a
    /// removed take's row takes that of its card.
    [[nodiscard]] virtual QWidget* keyboardEntry() const = 0;
};

} // namespace orvel
