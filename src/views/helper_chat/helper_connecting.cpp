/*
 * Stacks a pulsing icon and a wait indicator in the middle of the widget, and lets the chat start
 * the same widget's count again.
 */
#include "views/helper_chat/helper_connecting.h"

#include "views/assist/ai_wait_indicator.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/layout/fades.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {
namespace {

constexpr int connectingMarkSize = 48;

} // namespace

HelperConnecting::HelperConnecting(const Ui& ui, const Clock& clock) {
    auto* mark = new PulsingFade(new IconView(
        {.icon = Icon::ChatBubbleOutline, .size = connectingMarkSize, .color = colors::primary}));
    _wait = new AiWaitIndicator(ui, clock,
                                {.indicator = mark,
                                 .label = ui.l10n().helperConnecting(),
                                 .axis = Qt::Vertical,
                                 .gap = 16});
    setLayout(centered(_wait));
    // The label given at construction is a finished string, so a change of language has to put the
    // new one in. The other two labels stay empty.
    ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        _wait->setLabels(l10n.helperConnecting(), {}, {});
    });
}

void HelperConnecting::restart() {
    _wait->restart();
}

} // namespace orvel
