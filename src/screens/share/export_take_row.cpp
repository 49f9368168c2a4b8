#include "screens/share/export_take_row.h"

#include "models/projects/stage_labels.h"
#include "models/projects/stage_rules.h"
#include "utils/literals.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/surface.h"
#include "views/status/recording_status_visuals.h"
#include "views/status/workflow_status_pill.h"

#include <algorithm>

namespace orvel {

QString exportTakeTitle(const AppLocalizations& l10n, const TranslationRecording& take) {
    const QString name = take.label.value_or(QString()).trimmed();
    return name.isEmpty() ? l10n.recordingNumber(std::max(take.orderIndex, 0) + 1) : name;
}

QString exportTakeSubtitle(const TranslationRecording& take, const QString& passageLabel,
                           bool allPassages) {
    const QString label = passageLabel.isEmpty() ? take.pericopeId : passageLabel;
    const QString duration = take.durationFormatted();
    if (!allPassages && label == take.pericopeId) {
        return duration;
    }
    return label + u" · "_s + duration;
}

QWidget* exportTakeRow(const Ui& ui, const TranslationRecording& take,
                       ExportTakeRowOptions options) {
    const AppLocalizations& l10n = ui.l10n();
    const bool canSend = options.canSend;
    const bool chosen = options.chosen;
    const auto choose = std::move(options.onChosen);
    auto* check = new Toggle(ToggleKind::CheckBox,
                             {.checked = chosen, .enabled = canSend, .onChanged = choose});
    // The row is the check box that readers see; the mark only draws its state.
    check->setFocusPolicy(Qt::NoFocus);
    check->setAccessibleRole(QAccessible::Graphic);
    check->setAttribute(Qt::WA_TransparentForMouseEvents);
    const ProjectStageList& stages = options.stages;
    const auto stage = displayedStageNumber(stages, take.stage);
    const QString statusText = take.status == RecordingStatus::affirmed  ? l10n.statusAffirmed()
                               : take.status == RecordingStatus::refined ? l10n.statusRefined()
                                                                         : l10n.statusDraft();
    const RecordingStatusVisuals visuals = recordingStatusVisualsFor(take.status);
    auto* pill =
        new WorkflowStatusPill({.iconSize = 12, .fontSize = 10, .fontWeight = 700, .gap = 3});
    pill->set(stages, stage, take.status, statusText, visuals.color);
    auto* framedPill =
        new Surface({.color = visuals.fillColor, .radius = 8, .border = visuals.borderColor},
                    padded({6, 2}, pill));
    const QString stageName = stage ? localizedStageName(l10n, stages, *stage) : QString();
    framedPill->setToolTip(stage ? stageName : statusText);
    const QString title = exportTakeTitle(l10n, take);
    const QString subtitle = exportTakeSubtitle(take, options.passageLabel, options.allPassages);
    auto* texts =
        column({.spacing = 2},
               {row({.spacing = 6}, {label(title, type::bodyLarge, 1), framedPill, spacer()}),
                label(subtitle, type::bodyMedium.muted(), 1)});
    auto* content = row({.padding = {0, 6}, .spacing = 12},
                        {check,
                         new IconView({.icon = Icon::Audiotrack,
                                       .color = chosen ? colors::primary : colors::outline}),
                         expanded(texts)});
    auto* rowWidget = new Tappable(
        {.decoration = {.radius = 8},
         .minHeight = 48,
         .onTap = canSend ? Callback([choose, chosen] { choose(!chosen); }) : Callback()},
        content);
    rowWidget->setInteractive(canSend);
    rowWidget->setText(title);
    // Titles repeat across passages: a reader hears what tells the takes apart, as the eye sees it.
    QStringList details{subtitle, statusText};
    if (stage) {
        details.append(stageName);
    }
    rowWidget->setAccessibleDescription(details.join(l10n.listSeparator()));
    rowWidget->setAccessibleRole(QAccessible::CheckBox);
    rowWidget->setCheckable(true);
    rowWidget->setChecked(chosen);
    if (!canSend) {
        setOpacity(*rowWidget, 0.4);
    }
    return rowWidget;
}

} // namespace orvel
