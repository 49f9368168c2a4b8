#pragma once

#include <QColor>
#include <QString>

#include <array>

namespace orvel {

class AppLocalizations;

/// What kind of material a project translates.
enum class ProjectType { tradition, health, literacy, media, ancient, resource };

constexpr std::array allProjectTypes = {ProjectType::tradition, ProjectType::health,
                                        ProjectType::literacy,  ProjectType::media,
                                        ProjectType::ancient,   ProjectType::resource};

[[nodiscard]] QString codeOf(ProjectType type);
/// Also reads the codes of older versions. Tradition for an unknown one.
[[nodiscard]] ProjectType projectTypeFromCode(QStringView code);

[[nodiscard]] QString localizedLabel(ProjectType type, const AppLocalizations& l10n);
[[nodiscard]] QColor colorOf(ProjectType type);

} // namespace orvel
