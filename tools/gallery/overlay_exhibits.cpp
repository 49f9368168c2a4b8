/*
 * Fills a scrolling list with one row for each sample overlay and opens that overlay when its row
 * is tapped. `overlays` builds a table of names and callbacks, and `overlayExhibits` makes a row
 * from each entry. The callbacks run after both functions have returned, so they copy `ui`, while
 * the anchor widget and the localizations are only referred to and must still exist at the tap.
 */
#include "exhibits.h"

#include "utils/async.h"
#include "utils/literals.h"
#include "views/kit/controls/state_view.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/dialogs.h"
#include "views/kit/overlays/immersive_sheet.h"
#include "views/kit/overlays/page.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel {

namespace {

// One sample list serves both the action sheet and the menu. Its entries differ on purpose: one
// has a colour, one is plain, one has a detail line, and one is disabled with the reason as its
// detail.
QList<SheetAction> sampleActions(const AppLocalizations& l10n) {
    return {{.icon = Icon::DeleteOutline, .label = l10n.deleteAction(), .color = colors::error},
            {.icon = Icon::Edit, .label = l10n.editAction()},
            {.icon = Icon::Share, .label = l10n.shareRecording(), .detail = l10n.recordingCount(4)},
            {.icon = Icon::FolderOff,
             .label = l10n.removeAction(),
             .detail = l10n.cannotRemoveOnlyProject(),
             .enabled = false}};
}

// A request to close this form is answered with a question on top of it. The form itself is
// dismissed only from the save button or from the discard button of that question.
void openGuardedForm(const Ui& ui) {
    const AppLocalizations& l10n = ui.l10n();
    Sheet& sheet = ui.sheets.open({.title = l10n.newProject(), .icon = Icon::Folder});
    sheet.add<TextField>({.label = l10n.projects(), .autofocus = true});
    sheet.add<SwitchRow>({.title = l10n.projectKeyTermAppliesHere(), .padding = {0, 8}});
    sheet.addCancelAction();
    sheet.addPrimaryAction(l10n.saveButton(), [&sheet] { sheet.dismiss(); });
    // Capturing the reference `l10n` by reference binds to the object it names, not to the local
    // name, so the handler can run after this function has returned.
    sheet.onCloseRequest([&sheet, &l10n] {
        Sheet& question = sheet.ui().sheets.openDialog(
            {.title = l10n.profileDiscardTitle(), .message = l10n.profileDiscardBody()});
        question.addCancelAction();
        question.addPrimaryAction(l10n.discardButton(), [&sheet, &question] {
            question.dismiss();
            sheet.dismiss();
        });
    });
}

// Zero padding and spacing let the rows meet each other and the sheet's edges. The counts run from
// 1 to 30, so the label is built for one recording as well as for many.
void openLongSheet(const Ui& ui) {
    Sheet& sheet = ui.sheets.open(
        {.title = ui.l10n().projects(), .padding = 0, .spacing = 0, .hasCloseButton = true});
    for (int count = 1; count <= 30; ++count) {
        sheet.add<ListRow>({.title = ui.l10n().recordingCount(count),
                            .icon = Icon::Mic,
                            .onTap = [&sheet] { sheet.dismiss(); }});
    }
    sheet.addCancelAction();
}

void openPage(const Ui& ui) {
    const AppLocalizations& l10n = ui.l10n();
    // The page is pushed first and then filled through the reference that `push` returns.
    Page& page = ui.pages.push(new Page(ui));
    page.appBar().setTitle(l10n.projects(), Icon::Folder);
    page.appBar().addAction({.icon = Icon::Search, .tooltip = l10n.searchHint(), .enabled = false});
    // The button copies `ui`, because the parameter is a reference that may be gone by the time of
    // the tap. It opens the guarded form while this page is showing.
    page.body().add(expanded(new EmptyState({.icon = Icon::FolderOff,
                                             .title = l10n.noProjects(),
                                             .message = l10n.cannotRemoveOnlyProject(),
                                             .actionLabel = l10n.newProject(),
                                             .actionIcon = Icon::Add,
                                             .onAction = [ui] { openGuardedForm(ui); }})));
}

} // namespace

QList<OverlayExhibit> overlays(const Ui& ui, QWidget* anchor) {
    const AppLocalizations& l10n = ui.l10n();
    return {
        {u"form"_s, [ui] { openGuardedForm(ui); }},
        {u"long-sheet"_s, [ui] { openLongSheet(ui); }},
        {u"actions"_s,
         [ui, anchor, &l10n] {
             showActionSheet(ui, anchor, sampleActions(l10n), l10n.newProject());
         }},
        {u"menu"_s,
         [ui, anchor, &l10n] { showMenu(ui, anchor, sampleActions(l10n), QPoint(48, 48)); }},
        {u"confirm"_s,
         [ui, &l10n] {
             // Nothing here reads the answer, so confirming has no further effect in this
             // callback.
             launch(showConfirm(ui, {.title = l10n.projectKeyTermDeleteTitle(),
                                     .message = l10n.projectKeyTermDeleteMessage(),
                                     .icon = Icon::DeleteForever,
                                     .confirmLabel = l10n.deleteAction(),
                                     .isDestructive = true}));
         }},
        {u"prompt"_s,
         [ui, &l10n] {
             launch(showTextPrompt(ui, {.title = l10n.newProject(),
                                        .text = l10n.projects(),
                                        .label = l10n.editAction()}));
         }},
        {u"immersive"_s, [ui] { showImmersiveSheet(ui, colors::purple700, contentExhibits(ui)); }},
        {u"page"_s, [ui] { openPage(ui); }},
        {u"snack-bar"_s,
         [ui, &l10n] {
             ui.snackBars.show(
                 {.text = l10n.copiedToClipboard(), .actionLabel = l10n.undoAction()});
         }},
        {u"error-bar"_s,
         [ui, &l10n] {
             ui.snackBars.show(
                 {.text = l10n.projectKeyTermSaveFailed(), .hasCloseIcon = true, .isError = true});
         }},
    };
}

QWidget* overlayExhibits(const Ui& ui) {
    // No parent is given here, so the caller has to place the returned widget in a tree or delete
    // it. The column is made before the table because it is also the anchor of the action sheet
    // and the menu.
    auto* page = new ScrollColumn({.maxWidth = readingWidth});
    for (const auto& overlay : overlays(ui, page)) {
        page->content().add<ListRow>({.title = overlay.name,
                                      .icon = Icon::Layers,
                                      .trailing = iconView(Icon::ChevronRight),
                                      .onTap = overlay.open});
    }
    return page;
}

} // namespace orvel
