#include "models/projects/stage_labels.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "models/takes/recording_status.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvel {
namespace {

struct CommunityStage {
    QString (AppLocalizations::*name)() const;
    QStringView englishName;
};

constexpr CommunityStage communityStages[communityStageCount] = {
    {&AppLocalizations::stageTeam, u"Team"},
    {&AppLocalizations::stagePeer, u"Peer"},
    {&AppLocalizations::stageCommunity, u"Community"},
    {&AppLocalizations::stageElder, u"Elders"},
    {&AppLocalizations::stageNameInUse, u"In use"},
    {&AppLocalizations::stageReviewBoard, u"Review Board"},
};

using SlateRamp = std::array<QRgb, 9>;
constexpr SlateRamp darkRamp = {0xFF6B7280, 0xFF7B8494, 0xFF8C95A3, 0xFF9AA3B2, 0xFFAEB6C2,
                                0xFFC3CAD3, 0xFFD5D8DE, 0xFFE4E7EC, 0xFFF2F4F7};
constexpr SlateRamp lightRamp = {0xFF8B93A1, 0xFF7A8494, 0xFF6A7586, 0xFF5C6778, 0xFF4E596A,
                                 0xFF424C5C, 0xFF38404E, 0xFF2E3642, 0xFF242A34};

bool isCommunityStage(int stage) {
    return stage >= 1 && stage <= communityStageCount;
}

/// A name from another install may hold line breaks and control characters: a label and a cell
/// show it on one line, without boxes, and without an override that would turn it, or the status
/// written after it in an audit line, around. One of marks of direction or zero-width spaces alone
/// shows nothing, and counts as no name. A view shows at most `longest` units of it, as of every
/// name from elsewhere: one of megabytes would be laid out on every take's pill.
QString customName(const ProjectStageList& stages, int stage, qsizetype longest = -1) {
    if (stages.mode != StageListMode::custom) {
        return {};
    }
    const QString& stored = stages.names.value(qsizetype(stage) - 1);
    QString name = trim(printableName(longest < 0 ? stored : cutWithEllipsis(stored, longest)));
    return hasVisibleText(name) ? name : QString();
}

// No surrogate lies in these ranges, so code units serve as well as code points.
bool isRightToLeft(QChar character) {
    const char16_t unit = character.unicode();
    return (unit >= 0x0590 && unit <= 0x08FF) || (unit >= 0xFB50 && unit <= 0xFDFF) ||
           (unit >= 0xFE70 && unit <= 0xFEFF);
}

} // namespace

QString stageDisplayName(const ProjectStageList& stages, int stage,
                         const std::function<QString(int)>& communityName) {
    if (stages.mode == StageListMode::community && isCommunityStage(stage)) {
        return communityName(stage);
    }
    const QString name = customName(stages, stage, longestShownName);
    return name.isEmpty() ? QString::number(std::max(stage, 1)) : name;
}

QString localizedStageName(const AppLocalizations& l10n, const ProjectStageList& stages,
                           int stage) {
    return stageDisplayName(
        stages, stage, [&l10n](int number) { return (l10n.*communityStages[number - 1].name)(); });
}

QString spreadsheetStageName(const ProjectStageList& stages, int stage) {
    // A team's own name goes into the workbook whole, as it was typed: the cell keeps its text
    // to what spreadsheet programs take.
    return stages.mode == StageListMode::community
               ? stageDisplayName(stages, stage, englishCommunityStageName)
               : customName(stages, stage);
}

QString englishCommunityStageName(int stage) {
    return isCommunityStage(stage) ? communityStages[stage - 1].englishName.toString()
                                   : QString::number(stage);
}

QString localizedStageMode(const AppLocalizations& l10n, StageListMode mode) {
    switch (mode) {
    case StageListMode::none:
        return l10n.stageModeNone();
    case StageListMode::numbered:
        return l10n.stageModeNumbered();
    case StageListMode::community:
        return l10n.stageModeCommunity();
    case StageListMode::custom:
        return l10n.stageModeCustom();
    }
    Q_UNREACHABLE();
}

QString localizedStatusLabel(const AppLocalizations& l10n, RecordingStatus status) {
    switch (status) {
    case RecordingStatus::draft:
        return l10n.statusDraft();
    case RecordingStatus::refined:
        return l10n.statusRefined();
    case RecordingStatus::affirmed:
        return l10n.statusAffirmed();
    }
    Q_UNREACHABLE();
}

QString workflowAuditText(std::optional<int> stage, const std::optional<QString>& stageName,
                          const QString& statusText) {
    const QString name = trim(stageName.value_or(QString()));
    if (!stage || name.isEmpty() || name == QString::number(*stage)) {
        return u"→ "_s + workflowPillLabel(stage, statusText);
    }
    return u"→ %1 %2 · %3"_s.arg(QString::number(*stage), name, statusText);
}

QString workflowPillLabel(std::optional<int> stage, const QString& label) {
    return stage ? QString::number(*stage) + u" · "_s + label : label;
}

Qt::LayoutDirection stageNameDirection(QStringView name) {
    return std::ranges::any_of(name, isRightToLeft) ? Qt::RightToLeft : Qt::LeftToRight;
}

QColor stageSlateColor(int stage, int stageCount, Brightness brightness) {
    const SlateRamp& ramp = brightness == Brightness::dark ? darkRamp : lightRamp;
    if (stageCount <= 1) {
        return ramp.back();
    }
    const double position = double(std::clamp(stage, 1, stageCount) - 1) / (stageCount - 1);
    return ramp.at(std::lround(position * (ramp.size() - 1)));
}

} // namespace orvel
