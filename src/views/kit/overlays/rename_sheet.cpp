/*
 * Edits one line of text in a sheet, where Enter in the field goes through the same button as a
 * tap, so that both end in a single `finish`.
 */
#include "views/kit/overlays/rename_sheet.h"

#include "views/kit/controls/text_field.h"
#include "views/kit/overlays/sheet.h"

namespace orvel {

QCoro::Task<std::optional<QString>> showRenameSheet(const Ui& ui, const QString& name,
                                                    const QString& hint) {
    Sheet& sheet = ui.sheets.open({.padding = {24, 8, 24, 24}});
    // Made before the field, whose submit callback captures it. The tap needs the field in turn,
    // so it is set once both exist.
    auto* save = new IconButton({.icon = Icon::Check,
                                 .tooltip = ui.l10n().saveButton(),
                                 .kind = ButtonKind::Tonal,
                                 .color = colors::primary});
    auto* field = new TextField(
        {.text = name, .hint = hint, .dense = true, .autofocus = true, .onSubmit = [save] {
             save->click();
         }});
    save->setOnTap([&sheet, field] { sheet.finish(field->text()); });
    sheet.add(row({.spacing = 8}, {expanded(field), save}));
    return sheet.result<QString>();
}

} // namespace orvel
