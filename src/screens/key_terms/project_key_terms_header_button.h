#pragma once

#include "views/context/view_context.h"
#include "views/kit/controls/button.h"

namespace orvel {

/// The app bar's way into the glossary. A collection has no glossary, and so no such button.
class ProjectKeyTermsHeaderButton final : public IconButton {
public:
    explicit ProjectKeyTermsHeaderButton(const ViewContext& app);
};

} // namespace orvel
