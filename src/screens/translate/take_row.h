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
};

} // namespace orvel
