#pragma once

#include "models/projects/project.h"
#include "utils/text.h"

#include <QString>

#include <optional>

namespace orvel {

/// Whether a name that a file suggests is that of a project, blanks at the ends and case aside.
[[nodiscard]] inline bool isSameProjectName(const QString& name, const QString& other) {
    return trim(name).toLower() == trim(other).toLower();
}

/// Where the takes of another tool's export are to go, as the user is asked it.
struct ImportTargetQuestion {
    int takeCount = 0;
    /// The new project's name to start with.
    QString suggestedName;
    /// The one project that is offered besides a new one.
    std::optional<Project> existingProject;
    /// Chooses the existing project to start with.
    bool nameMatchesExisting = false;
    bool showAllTakesToggle = false;
    /// The toggle's texts, where they are not those of one take per chunk.
    std::optional<QString> allTakesTitle;
    std::optional<QString> allTakesSubtitle;
};

/// The answer: exactly one of the first two is set.
struct ImportTargetChoice {
    /// Trimmed.
    std::optional<QString> newProjectName;
    std::optional<QString> existingProjectId;
    bool importAllTakes = false;

    bool operator==(const ImportTargetChoice&) const = default;
};

} // namespace orvel
