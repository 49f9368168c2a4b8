#pragma once

#include "services/content/catalog/preloaded_resource_cards.h"
#include "utils/task.h"
#include "views/kit/ui.h"

#include <optional>

namespace orvel {

class AppLocalizations;

/// Whether to read resources from a card that came with them: true uses the card, false keeps the
/// phone, and none is a dialog closed some other way.
[[nodiscard]] QCoro::Task<std::optional<bool>>
showPreloadedCardOfferDialog(Ui ui, PreloadedCardForkReason reason);
[[nodiscard]] QString preloadedCardOfferBody(const AppLocalizations& l10n,
                                             PreloadedCardForkReason reason);
/// That resources now come from the card.
void showPreloadedCardInformSnackBar(const Ui& ui, const QString& cardLabel);
/// That the card that the user chose cannot hold the resources after all.
void showPreloadedCardUnavailableSnackBar(const Ui& ui);
/// Whether to switch to a card with room when a download needs more than the phone has.
[[nodiscard]] QCoro::Task<std::optional<bool>> showPreloadedCardLowSpaceDialog(Ui ui);

} // namespace orvel
