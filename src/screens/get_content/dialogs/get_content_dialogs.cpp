/*
 * Carries out what the content flows ask of the user interface, mostly by passing calls on to the
 * window's snack bars and dialogs. The questions are coroutines that finish with the user's
 * answer, while messages return at once. The page is held weakly and may be gone when a call
 * arrives.
 */
#include "screens/get_content/dialogs/get_content_dialogs.h"

#include "views/end_user_terms/end_user_terms_dialog.h"
#include "views/file_delivery/sheet_delivery_view.h"
#include "views/import_failure/import_failure.h"
#include "views/kit/controls/button.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/kit/theme/colors.h"
#include "views/preloaded_cards/preloaded_card_dialogs.h"

namespace orvel {
namespace {

constexpr int warningIconSize = 48;
constexpr int answerWidth = 100;
constexpr int answerHeight = 48;
constexpr int answersGap = 8;

// Audio and media have icons of their own; any other kind of removal gets the general delete icon.
Icon iconFor(RemovedContent removes) {
    if (removes == RemovedContent::audio) {
        return Icon::HeadsetOff;
    }
    return removes == RemovedContent::media ? Icon::HideImage : Icon::Delete;
}

} // namespace

// The terms are kept by reference, so they must outlive this object. The page is not owned.
GetContentDialogs::GetContentDialogs(Ui ui, const EndUserTermsContext& terms, QWidget* page)
    : _ui(ui), _terms(terms), _page(page) {}

void GetContentDialogs::showMessage(const QString& text) {
    _ui.snackBars.show(text);
}

void GetContentDialogs::showError(const QString& text) {
    _ui.snackBars.showError(text);
}

void GetContentDialogs::clearMessages() {
    _ui.snackBars.clear();
}

// Reduces several errors to one for display. With A, too large, B, the first pass takes A, the
// second replaces it, and B is passed over. Without a too-large error the first one stays, and an
// empty list leaves a null error to be presented with the fallback.
void GetContentDialogs::showImportFailure(QList<std::exception_ptr> errors,
                                          const QString& fallback) {
    std::exception_ptr error;
    for (const std::exception_ptr& each : errors) {
        // The too-large error asks for something the user can do, so it wins.
        if (!error || isWindowsFileTooLargeError(each)) {
            error = each;
        }
    }
    presentImportFailure(_ui, _page, error, fallback);
}

QCoro::Task<bool> GetContentDialogs::askContentTerms() {
    return requestEndUserTermsAcceptance(_terms);
}

QCoro::Task<std::optional<bool>> GetContentDialogs::askUseMemoryCard() {
    return showPreloadedCardLowSpaceDialog(_ui);
}

void GetContentDialogs::showMemoryCardInUse(const QString& cardLabel) {
    showPreloadedCardInformSnackBar(_ui, cardLabel);
}

// The question is taken by value, so that it lives in the coroutine while the answer is awaited.
QCoro::Task<bool> GetContentDialogs::confirmRemoval(RemovalQuestion question) {
    const AppLocalizations& l10n = _ui.l10n();
    Sheet& dialog = _ui.sheets.openDialog({.title = question.title,
                                           .message = question.body,
                                           .icon = iconFor(question.removes),
                                           .iconColor = colors::error,
                                           .iconSize = warningIconSize});
    // The buttons refer to the dialog directly, as it is their parent in the sheet and they are
    // tapped only while it is open.
    auto* no = new Button({.text = l10n.noButton(),
                           .kind = ButtonKind::Outlined,
                           .height = answerHeight,
                           .minWidth = answerWidth,
                           .onTap = [&dialog] { dialog.finish(false); }});
    auto* yes = new Button({.text = l10n.yesButton(),
                            .color = colors::error,
                            .height = answerHeight,
                            .minWidth = answerWidth,
                            .onTap = [&dialog] { dialog.finish(true); }});
    // Apart, with room on both sides, so that a hurried tap does not land on the other answer.
    dialog.add(row({.padding = {0, answersGap, 0, 0}}, {spacer(), no, spacer(), yes, spacer()}));
    const std::optional<bool> answer = co_await dialog.result<bool>();
    // A dialog closed without an answer counts as no, so nothing is removed without an explicit
    // yes.
    co_return answer.value_or(false);
}

// Await this before calling hideBusy: the handle is stored only when the wait ends, and until then
// hideBusy acts on the previous one.
QCoro::Task<> GetContentDialogs::showBusy(QString message) {
    _busy = co_await BusyDialog::show(
        _ui, {.message = std::move(message), .size = BusyDialogSize::Compact});
}

void GetContentDialogs::hideBusy() {
    _busy.close();
}

std::shared_ptr<DeliveryView> GetContentDialogs::deliveryView() {
    return deliveryViewFor(_ui, _page.data());
}

} // namespace orvel
