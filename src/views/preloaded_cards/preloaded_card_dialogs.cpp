#include "views/preloaded_cards/preloaded_card_dialogs.h"

#include "views/kit/controls/button.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel {
namespace {

constexpr auto informDuration = std::chrono::seconds(6);
constexpr int cardIconSize = 48;
constexpr int quietAnswerWidth = 64;
constexpr int quietAnswerHeight = 48;
constexpr int cardAnswerHeight = 56;
constexpr int answersGap = 16;
constexpr int answersSpacing = 8;

/// The card dialogs' shape: the card above the title, the text, then the phone's quiet answer and
/// the card's filled one.
QCoro::Task<std::optional<bool>> askAboutCard(Ui ui, QString title, QString body, QString keepPhone,
                                              QString useCard) {
    Sheet& dialog = ui.sheets.openDialog({.title = title,
                                          .message = body,
                                          .icon = Icon::SdCard,
                                          .iconSize = cardIconSize,
                                          .scrolls = true});
    auto* keep = new Button({.text = keepPhone,
                             .kind = ButtonKind::Text,
                             .height = quietAnswerHeight,
                             .minWidth = quietAnswerWidth,
                             .onTap = [&dialog] { dialog.finish(false); }});
    auto* use = new Button(
        {.text = useCard, .height = cardAnswerHeight, .fullWidth = true, .onTap = [&dialog] {
             dialog.finish(true);
         }});
    // The card's answer takes the width the dialog has left, so it lies in the body's last row.
    dialog.add(
        padded({0, answersGap, 0, 0},
               row({.spacing = answersSpacing, .align = Align::Center}, {keep, expanded(use)})));
    dialog.setPrimaryAction(use);
    co_return co_await dialog.result<bool>();
}

} // namespace

QString preloadedCardOfferBody(const AppLocalizations& l10n, PreloadedCardForkReason reason) {
    switch (reason) {
    case PreloadedCardForkReason::internalResourcesPresent:
        return l10n.preloadedCardOfferBodyInternal();
    case PreloadedCardForkReason::conflictingBundles:
        return l10n.preloadedCardOfferBodyConflict();
    case PreloadedCardForkReason::multipleCards:
        return l10n.preloadedCardOfferBodyMultiple();
    }
    return {};
}

QCoro::Task<std::optional<bool>> showPreloadedCardOfferDialog(Ui ui,
                                                              PreloadedCardForkReason reason) {
    const AppLocalizations& l10n = ui.l10n();
    return askAboutCard(ui, l10n.preloadedCardOfferTitle(), preloadedCardOfferBody(l10n, reason),
                        l10n.preloadedCardOfferDismiss(), l10n.preloadedCardOfferConfirm());
}

void showPreloadedCardInformSnackBar(const Ui& ui, const QString& cardLabel) {
    ui.snackBars.show(
        {.text = ui.l10n().preloadedCardInform(cardLabel), .duration = informDuration});
}

QCoro::Task<std::optional<bool>> showPreloadedCardLowSpaceDialog(Ui ui) {
    const AppLocalizations& l10n = ui.l10n();
    return askAboutCard(ui, l10n.preloadedCardLowSpaceTitle(), l10n.preloadedCardLowSpaceBody(),
                        l10n.preloadedCardLowSpaceDismiss(), l10n.preloadedCardLowSpaceConfirm());
}

} // namespace orvel
