#pragma once

#include "views/kit/controls/pressable.h"
#include "views/kit/layout/surface.h"

namespace orvel {

/// Says above a take that someone else's text arrived on it, until it is dismissed.
class HelperWorkArrivedNote final : public Surface {
    Q_OBJECT

public:
    explicit HelperWorkArrivedNote(Callback onDismiss);
};

} // namespace orvel
