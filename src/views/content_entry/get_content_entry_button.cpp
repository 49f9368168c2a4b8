/*
 * Paints a dot over a download button while the settings count at least one catalogue update, and
 * opens the Get Content page on a press. The cached flag _hasNewContent joins what is seen to what
 * is heard: followCount() sets it, paintEvent() draws by it and describeBadge() puts it into
 * words.
 */
#include "views/content_entry/get_content_entry_button.h"

#include "l10n/app_localizations.h"
#include "models/content/get_content_link.h"
#include "models/passages/pericope.h"
#include "providers/orvel_app_state.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "views/context/navigator.h"
#include "views/context/state_refresher.h"

#include <QPainter>

namespace orvel {

GetContentEntryButton::GetContentEntryButton(const ViewContext& app,
                                             std::function<void()> afterClosed)
    : IconButton({.icon = Icon::Download}), _app(app), _afterClosed(std::move(afterClosed)) {
    setOnTap([this] { open(); });
    app.ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        setTooltip(l10n.getContent());
        describeBadge();
    });
    onStateChange(app, this, Topic::activity, [this] { followCount(); });
    // The flag starts as false, so this first call changes something only when updates are already
    // waiting.
    followCount();
}

void GetContentEntryButton::followCount() {
    const bool hasNewContent = _app.state.settings().catalogUpdateCount() > 0;
    // Only a step between zero and more matters: going from 2 updates to 5 leaves the flag true
    // and causes no repaint.
    if (hasNewContent != _hasNewContent) {
        _hasNewContent = hasNewContent;
        describeBadge();
        update();
    }
}

void GetContentEntryButton::describeBadge() {
    // The badge is only painted, so a reader hears it as the button's description.
    setAccessibleDescription(_hasNewContent ? _app.l10n().getContentNewBadge() : QString());
}

void GetContentEntryButton::open() {
    std::optional<QString> reference;
    if (const auto& pericope = _app.state.selection().selectedPericope()) {
        reference = pericope->indexReference;
    }
    _app.navigator.showGetContent({.initialBook = bookNumberFromGetContentDeepLink(reference)},
                                  _afterClosed);
}

void GetContentEntryButton::paintEvent(QPaintEvent* event) {
    IconButton::paintEvent(event);
    if (!_hasNewContent) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // This gives 9, so the badge is centred 9 above the middle of the button and 9 to its right,
    // or 9 to its left in a right-to-left layout.
    const double reach = 24 / 2.0 - 3;
    const QPointF center = QRectF(rect()).center();
    drawBadge(painter, center + QPointF(isRightToLeft() ? -reach : reach, -reach), {});
}

} // namespace orvel
