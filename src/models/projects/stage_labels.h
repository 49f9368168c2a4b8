#pragma once

#include "models/projects/project_stage_list.h"

#include <QColor>

#include <functional>

namespace orvel {

class AppLocalizations;
enum class RecordingStatus;

/// The name of a stage, or its number when it has none.
[[nodiscard]] QString stageDisplayName(const ProjectStageList& stages, int stage,
                                       const std::function<QString(int)>& communityName);
[[nodiscard]] QString localizedStageName(const AppLocalizations& l10n,
                                         const ProjectStageList& stages, int stage);
/// In English, and empty where the list gives the stage no name.
[[nodiscard]] QString spreadsheetStageName(const ProjectStageList& stages, int stage);
[[nodiscard]] QString englishCommunityStageName(int stage);

[[nodiscard]] QString localizedStageMode(const AppLocalizations& l10n, StageListMode mode);

[[nodiscard]] QString localizedStatusLabel(const AppLocalizations& l10n, RecordingStatus status);

/// The comment that records a change of status: "→ 2 Peer · Refined".
[[nodiscard]] QString workflowAuditText(std::optional<int> stage,
                                        const std::optional<QString>& stageName,
                                        const QString& statusText);
/// "2 · Refined", or the label alone without a stage.
[[nodiscard]] QString workflowPillLabel(std::optional<int> stage, const QString& label);

/// Right to left as soon as the name holds one character of such a script.
[[nodiscard]] Qt::LayoutDirection stageNameDirection(QStringView name);

enum class Brightness { dark, light };

/// The grey of a stage in progress views: the later the stage, the more it stands out.
[[nodiscard]] QColor stageSlateColor(int stage, int stageCount,
                                     Brightness brightness = Brightness::light);

} // namespace orvel
