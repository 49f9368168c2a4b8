/*
 * Builds the panels that take the place of an image or video: a gate with a message and buttons, a
 * progress ring, and a broken-image mark. Each is laid out in full by its constructor, and of the
 * three only the ring has a value that is set again later. They draw in white, plain or faded.
 */
#include "views/media/media_gate.h"

#include "l10n/app_localizations.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/progress.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/flow_layout.h"

namespace orvel {
namespace {

constexpr int gateIconSize = 56;
constexpr int placeholderIconSize = 48;
constexpr int packButtonMinWidth = 64;
constexpr int packButtonHeight = 48;
QColor gateIconColor() {
    return faded(colors::white, 0.7);
}
QColor gateTextColor() {
    return faded(colors::white, 0.85);
}

} // namespace

// Reads the options once, so a change of connection or kind needs a new gate. Any kind but video
// gets the icon and pack text for images.
MediaGate::MediaGate(const AppLocalizations& l10n, const Options& options) {
    const bool isVideo = options.kind == MediaKind::video;
    auto* buttons = new QWidget;
    auto* flow = new FlowLayout({.spacing = 12, .runSpacing = 8, .justify = Align::Center});
    buttons->setLayout(flow);
    // Without a retry handler there is no retry button, and the pack button stands alone.
    if (options.onRetry) {
        flow->addWidget(new Button({.text = l10n.retryButton(),
                                    .icon = Icon::Refresh,
                                    .kind = ButtonKind::Text,
                                    .color = gateTextColor(),
                                    .onTap = options.onRetry}));
    }
    auto* pack =
        new Button({.text = isVideo ? l10n.downloadVideosPack() : l10n.downloadImagesPack(),
                    .icon = Icon::Download,
                    .kind = ButtonKind::Tonal,
                    .height = packButtonHeight,
                    .minWidth = packButtonMinWidth,
                    .onTap = options.onDownloadPack});
    flow->addWidget(pack);

    // The same gate serves both cases: online the load itself failed, offline it was the
    // connection that was missing.
    const QString message = options.online ? l10n.mediaLoadFailed() : l10n.mediaOfflineGate();
    setLayout(
        column({.padding = 24, .spacing = 12, .align = Align::Center, .justify = Align::Center},
               {new IconView({.icon = isVideo ? Icon::VideocamOff : Icon::HideImage,
                              .size = gateIconSize,
                              .color = gateIconColor()}),
                new Label({.text = message,
                           .style = type::bodyMedium.colored(gateTextColor()),
                           .align = TextAlign::Center}),
                FlexItem{buttons}}));
}

MediaLoading::MediaLoading(std::optional<double> progress)
    : _ring(new ProgressRing({.value = progress, .color = colors::white})) {
    // The height is shared with `MediaPlaceholder`, so exchanging one for the other does not move
    // what lies around them.
    setFixedHeight(height);
    setLayout(column({.align = Align::Center, .justify = Align::Center}, {_ring}));
}

// An empty `progress` is handed on as it is, just as in the constructor, so a known fraction can
// follow an unknown one.
void MediaLoading::setProgress(std::optional<double> progress) {
    _ring->setValue(progress);
}

MediaPlaceholder::MediaPlaceholder() {
    setFixedHeight(MediaLoading::height);
    setLayout(column(
        {.align = Align::Center, .justify = Align::Center},
        {new IconView(
            {.icon = Icon::BrokenImage, .size = placeholderIconSize, .color = gateIconColor()})}));
}

} // namespace orvel
