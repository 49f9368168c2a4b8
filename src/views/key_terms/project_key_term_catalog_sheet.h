#pragma once

#include "models/term_marks/passage_key_terms.h"
#include "utils/task.h"
#include "views/key_terms/key_terms_context.h"

#include <QSet>

namespace orvel {

/// Lets the user pick one of all the project's terms, with those of the passage first. Gives its
/// id, or none when dismissed.
[[nodiscard]] QCoro::Task<std::optional<QString>> showProjectKeyTermCatalog(
    const KeyTermsContext& app, const QList<PassageTermOption>& passageOptions,
    const QList<PassageTermOption>& allOptions, const QSet<QString>& markedTermIds);

} // namespace orvel
