/*
 * Opens small dialogs and hands each outcome back as a task. Buttons end a dialog either with
 * `finish`, which carries a value, or with `dismiss`, which carries none, and the awaited result
 * tells the two apart.
 */
#include "views/kit/overlays/dialogs.h"

#include "views/kit/controls/text_field.h"
#include "views/kit/overlays/sheet.h"

namespace orvel {

QCoro::Task<bool> showConfirm(Ui ui, ConfirmOptions options) {
    Sheet& dialog = ui.sheets.openDialog(
        {.title = options.title,
         .message = options.message,
         .icon = options.icon,
         .iconColor = options.isDestructive ? colors::error : colors::secondary});
    if (options.cancelLabel.isEmpty()) {
        dialog.addCancelAction();
    } else {
        dialog.addAction(options.cancelLabel, [&dialog] { dialog.dismiss(); });
    }
    const auto confirm = [&dialog] { dialog.finish(true); };
    // A destructive confirmation is never the primary action, whatever `cancelsByDefault` says.
    if (options.isDestructive) {
        dialog.addAction({.text = options.confirmLabel, .color = colors::error, .onTap = confirm});
    } else if (options.cancelsByDefault) {
        dialog.addAction({.text = options.confirmLabel, .onTap = confirm});
    } else {
        dialog.addPrimaryAction(options.confirmLabel, confirm);
    }
    // Only the confirm button finishes with a value, so its presence alone means yes.
    co_return (co_await dialog.result<bool>()).has_value();
}

QCoro::Task<bool> showDestructiveConfirm(const Ui& ui, const QString& title, const QString& message,
                                         const QString& confirmLabel) {
    // `showConfirm` takes its arguments by value into its coroutine frame, so these references
    // need not outlast the call.
    return showConfirm(
        ui,
        {.title = title, .message = message, .confirmLabel = confirmLabel, .isDestructive = true});
}

QCoro::Task<> showNotice(const Ui& ui, const QString& title, const QString& message, Icon icon) {
    Sheet& dialog = ui.sheets.openDialog({.title = title, .message = message, .icon = icon});
    dialog.addPrimaryAction(ui.l10n().okButton(), [&dialog] { dialog.dismiss(); });
    return dialog.closed();
}

QCoro::Task<std::optional<QString>> showTextPrompt(const Ui& ui, const TextPromptOptions& options) {
    Sheet& dialog = ui.sheets.openDialog({.title = options.title, .message = options.message});
    auto* field = dialog.add<TextField>({.text = options.text,
                                         .label = options.label,
                                         .hint = options.hint,
                                         .maxLines = options.maxLines,
                                         .maxLength = options.maxLength,
                                         .autofocus = true});
    field->selectAll();
    dialog.addCancelAction();
    // The text is handed back untrimmed. Where blanks are allowed, an empty string is still an
    // answer, unlike the empty optional of a dismissed prompt.
    Button* confirm = dialog.addPrimaryAction(
        options.confirmLabel.isEmpty() ? ui.l10n().saveButton() : options.confirmLabel,
        [&dialog, field] { dialog.finish(field->text()); });
    if (!options.allowsBlank) {
        // Text of spaces alone counts as blank and disables the button.
        const auto follow = [confirm](const QString& text) {
            confirm->setEnabled(!text.trimmed().isEmpty());
        };
        QObject::connect(field, &TextField::textChanged, confirm, follow);
        // The signal tells only of later changes, so the initial text is checked by hand.
        follow(options.text);
    }
    return dialog.result<QString>();
}

} // namespace orvel
