#pragma once

#include "models/term_marks/passage_key_terms.h"
#include "utils/task.h"

#include <QSet>

namespace orvel {

struct AppContext;

/// Lets the user pick one of all the project's terms, with those of the passage first. Gives its
/// id, or none when dismissed.
[[nodiscard]] QCoro::Task<std::optional<QString>>
showProjectKeyTermCatalog(const AppContext& app, const QList<PassageTermOption>& passageOptions,
                          const QList<PassageTermOption>& allOptions,
                          const QSet<QString>& markedTermIds);

} // namespace orvel
