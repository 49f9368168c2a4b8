#pragma once

#include "views/kit/layout/surface.h"

#include <functional>

namespace orvel {

class AssistStore;

/// Whether the user should be asked for a brief before the assistant's tools open: the assistant
/// is offered, the active brief lacks an audience or an approach, and the user may write one.
[[nodiscard]] bool shouldShowBriefUnlock(const AssistStore& assist, bool backendConfigured);

struct BriefUnlockCardOptions {
    QString message;
    std::function<void()> onQuickStart;
    /// Without it the card cannot be dismissed.
    std::function<void()> onDismiss;
};

/// Invites the user to write a brief, through the quick-start form.
class BriefUnlockCard final : public Surface {
    Q_OBJECT

public:
    explicit BriefUnlockCard(BriefUnlockCardOptions options);
};

} // namespace orvel
