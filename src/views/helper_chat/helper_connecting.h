#pragma once

#include "views/kit/ui.h"

#include <QWidget>

namespace orvel {

class AiWaitIndicator;

/// What the chat shows while its first answer is on its way: the helper's mark, pulsing, over a
/// line that counts the wait.
class HelperConnecting final : public QWidget {
    Q_OBJECT

public:
    explicit HelperConnecting(const Ui& ui);

    /// For the opening of another conversation, whose wait counts from 0.
    void restart();

private:
    AiWaitIndicator* _wait;
};

} // namespace orvel
