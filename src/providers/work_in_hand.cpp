#include "providers/work_in_hand.h"

#include <QPointer>

namespace orvel {

WorkInHand::Hold WorkInHand::hold() {
    ++_holds;
    return Hold(nullptr, [self = QPointer(this)](void*) {
        if (self && --self->_holds == 0) {
            emit self->released();
        }
    });
}

} // namespace orvel
