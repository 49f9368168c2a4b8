#pragma once

#include "screens/brief/brief_context.h"
#include "views/kit/controls/button.h"

namespace orvel {

/// The stage headers' way into the brief. It shows only while the assistant is offered, and never
/// for a collection.
class TranslationBriefButton final : public IconButton {
public:
    explicit TranslationBriefButton(const BriefContext& app);

private:
    void refresh();

    const BriefContext& _app;
};

} // namespace orvel
