#include "views/kit/controls/selection_menu.h"

#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/layer_stack.h"

namespace orvel {

void showSelectionMenu(QWidget& text, QPoint position, const SelectionMenuActions& actions) {
    const auto ui = uiAround(text);
    if (!ui) {
        return;
    }
    // The menu is named after the text it was opened on, as a reader calls that text.
    LayerStack::actFor(text, [&] {
        showMenu(*ui, &text,
                 {{.icon = Icon::ContentCopy,
                   .label = ui->l10n().copyButton(),
                   .action = actions.copy,
                   .enabled = actions.hasSelection},
                  {.icon = Icon::SelectAll,
                   .label = ui->l10n().selectAll(),
                   .action = actions.selectAll}},
                 position);
    });
}

} // namespace orvel
