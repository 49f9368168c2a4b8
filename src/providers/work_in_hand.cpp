#include "providers/work_in_hand.h"

#include <QPointer>

namespace orvel {

WorkInHand::Hold WorkInHand::hold() {
    ++_holds;
    // Not null, so that a hold tests true while it is held; nothing reads through it.
    return Hold(static_cast<void*>(this), [self = QPointer(this)](void*) {
        if (self && --self->_holds == 0) {
            emit self->released();
        }
    });
}

} // namespace orvel
