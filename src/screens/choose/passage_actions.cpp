/*
 * Carries out what the user asks for a passage: custom ones are added, edited and removed through
 * _editor, which works on the chooser's catalog, while corrections of name and reference go to the
 * take store. The action sheets launch coroutines for the edits, and these wait for a form or
 * prompt before they store anything. Messages to the user go through tell().
 */
#include "screens/choose/passage_actions.h"

#include "platform/desktop/desktop_shell.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "screens/choose/choose_context.h"
#include "screens/choose/passage_form_sheet.h"
#include "services/passages/passage_chooser.h"
#include "services/passages/passage_corrections.h"
#include "utils/async.h"
#include "utils/typed_name.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/dialogs.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel {

PassageActions::PassageActions(const ChooseContext& app, PassageChooser& chooser)
    : _app(app), _chooser(chooser), _editor(app.state, app.clock, chooser.catalog()) {}

// Without a result nothing is added. showEverything() comes after the passage is stored, so that
// what it shows can already include it.
QCoro::Task<> PassageActions::addCustomPassage() {
    if (const auto passage = co_await guarded(this, askForCustomPassage({}))) {
        _editor.add(*passage);
        _chooser.showEverything();
    }
}

void PassageActions::showCustomPassageActions(const QString& id) {
    const AppLocalizations& l10n = _app.l10n();
    showActionSheet(_app.ui, this,
                    {{.icon = Icon::Edit,
                      .label = l10n.editTooltip(),
                      .action = [this, id] { launch(editCustomPassage(id)); }},
                     {.icon = Icon::Delete,
                      .label = l10n.removeAction(),
                      .color = colors::error,
                      .action = [this, id] { removeCustomPassage(id); }}});
}

QCoro::Task<std::optional<CustomPassage>>
PassageActions::askForCustomPassage(std::optional<CustomPassage> initial) {
    // In an ancient project a passage is given by its reference, in other projects by sections. An
    // empty initial value asks for a new passage.
    const bool isScripture = _app.state.projects().activeProjectType() == ProjectType::ancient;
    const PassageForm form(isScripture ? PassageFormMode::reference : PassageFormMode::sections,
                           std::move(initial));
    // Gives the form an error text for a name already taken, and nothing for one that it may
    // accept. The editor is captured by copy, so the check does not reach back into this object
    // for it.
    const auto validator = [editor = _editor, &l10n = _app.l10n()](const CustomPassage& passage) {
        return editor.hasDuplicateName(passage)
                   ? std::make_optional(l10n.errorDuplicatePassageName())
                   : std::nullopt;
    };
    // This is no coroutine itself: the sheet has been shown by the time it returns, and the task
    // stands for the sheet's result.
    return _app.ui.sheets.show(new PassageFormSheet(_app.ui, _app.clock, form, validator))
        .result<CustomPassage>();
}

// The id is taken by value, because the coroutine goes on after the caller's string may have gone.
QCoro::Task<> PassageActions::editCustomPassage(QString id) {
    // Looked up only now, when the user has picked the action. If the passage is no longer found,
    // there is nothing to edit.
    const auto stored = _editor.find(id);
    if (!stored) {
        co_return;
    }
    if (const auto passage = co_await guarded(this, askForCustomPassage(stored))) {
        _editor.update(*passage);
    }
}

void PassageActions::removeCustomPassage(const QString& id) {
    // A false is reported as recordings standing in the way; a removal goes without a message.
    if (!_editor.remove(id)) {
        tell(_app.l10n().cannotDeletePassageWithRecordings());
    }
}

void PassageActions::showCorrections(const Pericope& pericope) {
    const AppLocalizations& l10n = _app.l10n();
    showActionSheet(_app.ui, this,
                    {{.icon = Icon::Edit,
                      .label = l10n.editName(),
                      .action = [this, pericope] { launch(editName(pericope)); }},
                     {.icon = Icon::EditLocation,
                      .label = l10n.editReferenceTitle(),
                      .action = [this, pericope] { launch(editReference(pericope)); }}});
}

QCoro::Task<> PassageActions::editName(Pericope pericope) {
    const auto typed =
        co_await guarded(this, showTextPrompt(_app.ui, {.title = _app.l10n().editName(),
                                                        .text = pericope.title,
                                                        .label = _app.l10n().passageTitleLabel()}));
    if (const QString name = typedName(typed.value_or(QString())); name != pericope.title) {
        _app.state.takes().updatePassageLabel(name, pericope);
    }
}

QCoro::Task<> PassageActions::editReference(Pericope pericope) {
    const PassageForm form(PassageFormMode::referenceOnly, passageToCorrect(pericope));
    Sheet& sheet = _app.ui.sheets.show(new PassageFormSheet(_app.ui, _app.clock, form));
    const auto corrected = co_await guarded(this, sheet.result<CustomPassage>());
    // Saving the form with an unchanged reference ends here, so neither the warning nor a write
    // follows.
    if (!corrected || isSameReference(corrected->indexReference, pericope.indexReference)) {
        co_return;
    }
    // Read before the update, which costs these texts. If it is empty, nothing would be lost and
    // the correction goes ahead without asking.
    const QString verseText = verseTextLostByCorrection(_app.state.takes(), pericope, _app.l10n());
    if (!verseText.isEmpty() && !co_await guarded(this, confirmLossOf(verseText))) {
        co_return;
    }
    // The markers are gone once it says so, so it says so only once that is kept.
    if (_app.state.takes().updatePassageReference(corrected->indexReference, pericope) > 0 &&
        co_await guarded(this, _app.state.flush())) {
        tell(_app.l10n().referenceUpdated());
    }
}

// The update button is the one action here that finishes the dialog with an answer, and
// editReference() stops without one. The verse text is offered for copying first, as the
// correction drops it.
QCoro::Task<std::optional<bool>> PassageActions::confirmLossOf(const QString& verseText) {
    const AppLocalizations& l10n = _app.l10n();
    Sheet& dialog = _app.ui.sheets.openDialog(
        {.title = l10n.editReferenceTitle(), .message = l10n.editReferenceMarkersWarning()});
    dialog.addCancelAction();
    Button* copy = dialog.addAction(
        {.text = l10n.copyVerseText(), .icon = Icon::ContentCopy, .kind = ButtonKind::Text});
    // Set once the button exists, since a tap changes its own icon and text. It does not finish
    // the dialog, so the user can copy first and then still confirm or cancel. The text is
    // captured by copy, because the tap comes after this call has returned.
    copy->setOnTap([&app = _app, copy, verseText] {
        app.desktop.copyToClipboard(verseText);
        copy->setIcon(Icon::Check);
        copy->setText(app.l10n().copiedToClipboard());
    });
    // Not the primary action: the Enter that saved the form must not also wipe the texts.
    dialog.addAction({.text = l10n.updateButton(), .onTap = [&dialog] { dialog.finish(true); }});
    return dialog.result<bool>();
}

// The bar on show is taken down first, so that the new message replaces it.
void PassageActions::tell(const QString& message) const {
    _app.ui.snackBars.hideCurrent();
    _app.ui.snackBars.show(message);
}

} // namespace orvel
