#pragma once

#include "views/kit/ui.h"

#include <QDeadlineTimer>

namespace orvel {

/// Tells the user that a take cannot be changed while it is being rewritten. A run of refused edits
/// gives one message.
class TakeRewriteNotice {
public:
    void show(const Ui& ui);

private:
    QDeadlineTimer _showing;
};

} // namespace orvel
