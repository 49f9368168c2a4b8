#include "views/projects/starter_copy_sheet.h"

#include "views/kit/overlays/action_sheet.h"

namespace orvel {

QCoro::Task<std::optional<StarterExistingCopyChoice>> showStarterExistingCopySheet(Ui ui,
                                                                                   QString title) {
    QObject owner;
    std::optional<StarterExistingCopyChoice> choice;
    co_await showActionSheet(ui, &owner,
                             {{.icon = Icon::Update,
                               .label = ui.l10n().starterUpdateCopy(),
                               .action = [&choice] { choice = StarterExistingCopyChoice::update; }},
                              {.icon = Icon::ContentCopy,
                               .label = ui.l10n().starterMakeAnotherCopy(),
                               .action = [&choice] { choice = StarterExistingCopyChoice::copy; }}},
                             title);
    co_return choice;
}

} // namespace orvel
