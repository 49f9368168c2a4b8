/*
 * Builds the action sheet of a take's card and carries out what is picked from it. rows() turns
 * the entry's permissions and the take's content into sheet actions, and show() opens a sheet with
 * them. An action then acts at once, through the card's actions, the navigator or the take store,
 * or launches a coroutine that waits. The entry is held by reference and may change during a wait,
 * so rename() and share() copy what they need beforehand, while pickWorkflow() looks the take up
 * again afterwards.
 */
#include "screens/translate/take_menu.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "screens/translate/take_sheets.h"
#include "screens/translate/translate_context.h"
#include "services/playback/take_audio_preflight.h"
#include "services/translate/take_copy.h"
#include "services/translate/take_playback.h"
#include "services/translate/take_sharing.h"
#include "utils/async.h"
#include "views/context/navigator.h"
#include "views/file_delivery/sheet_delivery_view.h"
#include "views/kit/overlays/rename_sheet.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/kit/theme/colors.h"
#include "views/passages/recording_status_sheet.h"

namespace orvel {

TakeMenu::TakeMenu(const TranslateContext& app, const TakeListEntry& entry,
                   const TakeCardActions& actions, TakePlayback& playback)
    : _app(app), _entry(entry), _actions(actions), _playback(playback) {}

void TakeMenu::show() {
    // With nothing to offer, no sheet opens at all.
    if (const QList<SheetAction> offered = rows(); !offered.isEmpty()) {
        launch(showActionSheet(_app.ui, this, offered));
    }
}

// Runs for isEmpty() as well as for show(), so building the list must change nothing: effects
// belong inside the actions.
QList<SheetAction> TakeMenu::rows() {
    const AppLocalizations& l10n = _app.l10n();
    const TakePermissions& may = _entry.permissions;
    const TranslationRecording& take = _entry.take;
    TakeStore& takes = _app.state.takes();
    const bool hasTexts = take.hasBackTranslation() || take.hasTranscription();

    QList<SheetAction> rows;
    // Rows appear in the order of the calls below. Text and icon are worked out even for a row
    // that is not offered.
    const auto offer = [&rows](bool offered, Icon icon, const QString& text,
                               std::function<void()> action, const QColor& color = {}) {
        if (offered) {
            rows.append({.icon = icon, .label = text, .color = color, .action = std::move(action)});
        }
    };
    offer(may.editAudio, Icon::Edit, l10n.editTooltip(),
          [this] { _actions.editAudio(_entry.take); });
    offer(may.editDetails, Icon::LabelOutlined, l10n.editName(), [this] { launch(rename()); });
    offer(may.editDetails, hasTexts ? Icon::EditNote : Icon::PostAdd,
          hasTexts ? l10n.editVerseText() : l10n.addVerseText(), [this] { openVerseText({}); });
    offer(may.editDetails, Icon::PlaylistAdd, l10n.importMarkers(),
          [this] { _actions.importMarkers(_entry.take); });
    // The permission alone is not enough: within a collection view the row is left out.
    offer(may.openInRefine && !_entry.inCollectionView, Icon::AutoFixHigh, l10n.navRefine(),
          [this] { openInRefine(); });
    offer(may.copyToMine, Icon::ContentCopy, l10n.copyToMine(), [this] { launch(copyToMine()); });
    // `takes` refers to the store itself, so its capture stays valid after this function returns.
    // `take` is captured by value, which copies the recording as it was when the rows were built.
    offer(may.publish, _entry.isPublished ? Icon::Star : Icon::StarOutline,
          _entry.isPublished ? l10n.unpublish() : l10n.publish(),
          [&takes, take] { takes.togglePublishedRecording(take.pericopeId, take.id); });
    // This row depends on no permission, only on the take having a path. Whether the file can be
    // used is checked in share(), after the tap.
    offer(!take.filePath.isEmpty(), Icon::Share, l10n.shareRecording(),
          [this] { launch(share()); });
    offer(
        may.remove, Icon::DeleteOutline, l10n.removeAction(),
        [&takes, id = take.id] { takes.softDeleteRecording(id); }, colors::error);
    return rows;
}

void TakeMenu::openInRefine() const {
    _app.navigator.openInRefine(TranslationRecording(_entry.take));
}

// Playback stops before the sheet opens. The sheet is read-only without the permission to edit
// details; the menu's own row requires that permission, so this matters to other callers.
void TakeMenu::openVerseText(const QString& kind) const {
    _playback.pause();
    showSectionTexts(_app, _entry.take, kind, !_entry.permissions.editDetails);
}

QCoro::Task<> TakeMenu::pickWorkflow() {
    const auto pick =
        co_await guarded(this, showRecordingStatusSheet(_app.ui, _entry.take.status,
                                                        _entry.take.stage, _entry.stages));
    // The take may have changed or gone while the sheet was open, so the pick is applied to its
    // present state, and dropped if the store no longer has it.
    const auto take = _app.state.takes().recordingById(_entry.take.id);
    if (pick && take) {
        applyRecordingWorkflowPick(_app.state, _app.l10n(), *pick, *take);
    }
}

QCoro::Task<> TakeMenu::rename() {
    // The id is kept from before the wait, so the name goes to the take the sheet was opened for.
    // No name returned means no change, but an empty one still reaches the store.
    const QString id = _entry.take.id;
    if (const auto name =
            co_await guarded(this, showRenameSheet(_app.ui, _entry.take.label.value_or(QString()),
                                                   _app.l10n().recordingLabelHint()))) {
        _app.state.takes().renameRecording(id, *name);
    }
}

QCoro::Task<> TakeMenu::copyToMine() {
    // The result is the failure, if any: a copy that succeeds shows no message here.
    if (const auto failure =
            co_await guarded(this, copyTakeToMine(_app.state.takes(), _entry.take))) {
        _app.ui.snackBars.show(takeCopyFailureMessage(_app.l10n(), *failure));
    }
}

QCoro::Task<> TakeMenu::share() {
    // One copy serves both waits, so the file that is checked is the file that is shared.
    const TranslationRecording take = _entry.take;
    // The delivery passes over a file that is not there, which would leave the tap unanswered.
    if (const auto failure = co_await guarded(this, preflightTakeAudio(take.filePath))) {
        _app.ui.snackBars.show(takeAudioFailureMessage(_app.l10n(), *failure));
        co_return;
    }
    if (!co_await guarded(this, shareTakeAudio(_app.fileDelivery, _app.state.projects(),
                                               deliveryViewFor(_app.ui, this), take))) {
        _app.ui.snackBars.show(_app.l10n().exportFailed());
    }
}

} // namespace orvel
