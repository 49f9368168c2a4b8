#pragma once

#include "views/kit/ui.h"

#include <QWidget>

namespace orvel {

class AiWaitIndicator;
class Clock;

/// What the chat shows while its first answer is on its way: the helper's mark, pulsing, over a
/// line that counts the wait.
class HelperConnecting final : public QWidget {
    Q_OBJECT

public:
    HelperConnecting(const Ui& ui, const Clock& clock);

    /// For the opening of another conversation, whose wait counts from 0.
    void restart();

private:
    AiWaitIndicator* _wait;
};

} // namespace orvel
