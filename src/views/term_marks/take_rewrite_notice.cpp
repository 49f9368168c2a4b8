/*
 * Replaces the shown snack bars with a two-second notice and drops further calls until a deadline
 * of equal length has passed.
 */
#include "views/term_marks/take_rewrite_notice.h"

#include "views/kit/overlays/snack_bar.h"

namespace orvel {

void TakeRewriteNotice::show(const Ui& ui) {
    constexpr std::chrono::seconds duration{2};
    // A default QDeadlineTimer has already expired, so the first call gets through.
    if (!_showing.hasExpired()) {
        return;
    }
    _showing.setRemainingTime(duration);
    ui.snackBars.clear();
    ui.snackBars.show({.text = ui.l10n().takeRewriteSavingNotice(), .duration = duration});
}

} // namespace orvel
