/*
 * Stores a tab's current flag and header, and signals only when a value really changes, so
 * repeated calls stay silent.
 */
#include "views/context/stage_tab.h"

namespace orvel {

void StageTab::setCurrent(bool current) {
    if (std::exchange(_current, current) == current) {
        return;
    }
    if (current) {
        emit entered();
    } else {
        emit left();
    }
}

void StageTab::setHeader(TabHeader header) {
    if (std::exchange(_header, header) != header) {
        emit headerChanged();
    }
}

} // namespace orvel
