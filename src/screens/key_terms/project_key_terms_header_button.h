#pragma once

#include "views/kit/controls/button.h"

namespace orvel {

struct AppContext;

/// The app bar's way into the glossary. A collection has no glossary, and so no such button.
class ProjectKeyTermsHeaderButton final : public IconButton {
public:
    explicit ProjectKeyTermsHeaderButton(const AppContext& app);
};

} // namespace orvel
