/*
 * Shows a take's workflow status as a coloured pill, and lets those who may change it pick another
 * from a sheet. setTake() redraws the button and binds the tap to that take's id; the tap starts
 * pickStatus(), which waits for the sheet and applies the pick to the take as it is by then.
 */
#include "screens/refine/status_button.h"

#include "models/projects/stage_labels.h"
#include "models/projects/stage_rules.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "screens/refine/refine_context.h"
#include "utils/async.h"
#include "views/kit/controls/icon_view.h"
#include "views/passages/recording_status_sheet.h"
#include "views/status/recording_status_visuals.h"
#include "views/status/workflow_status_pill.h"

namespace orvel {

StatusButton::StatusButton(const RefineContext& app)
    : Tappable({.decoration = {.radius = 12}, .minHeight = 48}),
      _app(app),
      _pill(new WorkflowStatusPill({.iconSize = 12, .fontSize = 10, .fontWeight = 600, .gap = 3})),
      _chevrons(iconView(Icon::UnfoldMore, 12)),
      _frame(new Surface({}, row({.padding = {6, 2}, .spacing = 2}, {_pill, _chevrons}))) {
    // The coloured frame may be as low as 24 px, while the button around it keeps a height of at
    // least 48 px for the finger.
    _frame->setMinimumHeight(24);
    setLayout(row({.padding = {6, 0}}, {_frame}));
}

void StatusButton::setTake(const TranslationRecording& take) {
    const AppLocalizations& l10n = _app.l10n();
    const OrvelAppState& state = _app.state;
    const ProjectStageList stages = state.projects().stagesFor(take);
    const auto stage = displayedStageNumber(stages, take.stage);
    const QString status = localizedStatusLabel(l10n, take.status);
    const RecordingStatusVisuals visuals = recordingStatusVisualsFor(take.status);

    _pill->set(stages, stage, take.status, status, visuals.color);
    _chevrons->setColor(faded(visuals.color, 0.6));
    _frame->setDecoration({.color = visuals.fillColor, .radius = 8, .border = visuals.borderColor});
    setTooltip(stage ? localizedStageName(l10n, stages, *stage) : status);
    // Viewing a collection rules out changes, even for the take's author or a coordinator.
    setInteractive(!state.collections().isViewingCollection() &&
                   (state.takes().isOwnRecording(take) || state.projects().isCoordinator()));
    // The tap holds the id and not the take, whose data could be out of date when the tap comes.
    setOnTap([this, takeId = take.id] { launch(pickStatus(takeId)); });
}

QCoro::Task<> StatusButton::pickStatus(QString takeId) {
    auto take = _app.state.takes().recordingById(takeId);
    if (!take) {
        co_return;
    }
    const auto pick =
        co_await guarded(this, showRecordingStatusSheet(_app.ui, take->status, take->stage,
                                                        _app.state.projects().stagesFor(*take)));
    // The stores may change while the sheet is open, so the take is looked up again. If it has
    // gone, or nothing was picked, nothing is applied.
    take = _app.state.takes().recordingById(takeId);
    if (pick && take) {
        applyRecordingWorkflowPick(_app.state, _app.l10n(), *pick, *take);
    }
}

} // namespace orvel
