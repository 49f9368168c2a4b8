#include "screens/share/export_take_row.h"

#include "l10n/display_text.h"
#include "models/projects/stage_labels.h"
#include "models/projects/stage_rules.h"
#include "models/takes/translation_recording.h"
#include "utils/literals.h"
#include "utils/text.h"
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
    // A label from another install may hold control characters, which would show as boxes, and
    // overrides, by which "gnp.exe" would show as "exe.png".
    const QString name = trim(shownTakeName(take).value_or(QString()));
    return name.isEmpty() ? l10n.recordingNumber(take.numberWhenMade()) : name;
}

QString exportTakeSubtitle(const TranslationRecording& take, const QString& passageLabel,
                           bool allPassages) {
    const QString label = passageLabel.isEmpty() ? take.pericopeId : passageLabel;
    const QString duration = take.durationFormatted();
    if (!allPassages && label == take.pericopeId) {
        return duration;
    }
    // A passage title or id may come from another tool or install, with overrides that would
    // draw it as another title or turn the length around, or line breaks and control characters
    // that a font draws as boxes. Its reference is set apart again once they are gone.
    return isolated(withReferencesIsolated(printableName(label))) + u" · "_s + duration;
}

ExportTakeRow::ExportTakeRow(const Ui& ui, const TranslationRecording& take,
                             ExportTakeRowOptions options)
    : Tappable({.decoration = {.radius = 8}, .minHeight = 48}),
      _check(new Toggle(ToggleKind::CheckBox,
                        {.checked = options.chosen, .enabled = options.canSend})),
      _icon(new IconView({.icon = Icon::Audiotrack})) {
    const AppLocalizations& l10n = ui.l10n();
    // The row is the check box that readers see; the mark only draws its state.
    _check->setFocusPolicy(Qt::NoFocus);
    _check->setAccessibleRole(QAccessible::Graphic);
    _check->setAttribute(Qt::WA_TransparentForMouseEvents);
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
    setLayout(row({.padding = {0, 6}, .spacing = 12}, {_check, _icon, expanded(texts)}));
    setInteractive(options.canSend);
    setText(title);
    // Titles repeat across passages: a reader hears what tells the takes apart, as the eye sees it.
    QStringList details{subtitle, statusText};
    if (stage) {
        details.append(stageName);
    }
    setAccessibleDescription(details.join(l10n.listSeparator()));
    setAccessibleRole(QAccessible::CheckBox);
    setCheckable(true);
    setChosen(options.chosen);
    connect(this, &ExportTakeRow::toggled, this, &ExportTakeRow::showChosen);
    if (options.canSend && options.onChosen) {
        setOnTap([this, onChosen = std::move(options.onChosen)] { onChosen(isChecked()); });
    }
    if (!options.canSend) {
        setOpacity(*this, 0.4);
    }
}

void ExportTakeRow::setChosen(bool chosen) {
    setChecked(chosen);
    showChosen(chosen);
}

void ExportTakeRow::showChosen(bool chosen) {
    _check->setChecked(chosen);
    _icon->setColor(chosen ? colors::primary : colors::outline);
}

} // namespace orvel
