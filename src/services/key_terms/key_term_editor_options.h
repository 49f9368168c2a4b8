#pragma once

#include "models/key_terms/project_key_term.h"

namespace orvel {

/// The term that an editor opens.
struct KeyTermEditorOptions {
    /// None adds a new term.
    std::optional<ProjectKeyTerm> existing{};
    /// The active project when empty.
    QString projectId{};
    std::optional<QString> passageInView{};
};

} // namespace orvel
