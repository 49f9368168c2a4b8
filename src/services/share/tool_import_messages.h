#pragma once

#include "models/projects/project.h"

#include <QList>
#include <QString>

#include <optional>

// Where the takes of another tool's export already are, in the words of the import's messages.

namespace orvel {

class AppLocalizations;

/// None for no project; one project by name, saying when it is in the bin; several by their
/// names in the order given. Names are isolated from the sentence's direction.
[[nodiscard]] std::optional<QString> alreadyImportedLocationMessage(const AppLocalizations& l10n,
                                                                    const QList<Project>& projects);

/// The message of an import that came to `base`: where the takes already were is added only when
/// the user asked for a new project that was not kept.
[[nodiscard]] QString importAskedForNewProjectMessage(bool askedForNewProject, bool createdAndKept,
                                                      const QString& base,
                                                      const std::optional<QString>& location);

} // namespace orvel
