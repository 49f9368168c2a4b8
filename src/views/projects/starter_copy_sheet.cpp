#include "views/projects/starter_copy_sheet.h"

#include "models/projects/project.h"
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
                             // The name came with a starter from elsewhere, and is shown as every
                             // project's name is: on one line, the right way round.
                             shownProjectName(ui.l10n(), title));
    co_return choice;
}

} // namespace orvel
