#pragma once

#include "views/kit/controls/chip.h"

namespace orvel {

/// The way into the helper chat that the study and Refine tabs show beside their assistant's
/// heading.
class HelperChatChip final : public Chip {
    Q_OBJECT

public:
    explicit HelperChatChip(Callback onTap);
};

} // namespace orvel
