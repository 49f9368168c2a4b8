/*
 * Stacks an icon with its message above a download button, whose press runs the callback given to
 * the constructor.
 */
#include "views/content_entry/key_terms_download_gate.h"

#include "l10n/app_localizations.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/ui.h"

namespace orvel {

KeyTermsDownloadGate::KeyTermsDownloadGate(Callback onDownload)
    : _message(new Label({.style = type::bodySmall.muted()})),
      _download(new Button({.icon = Icon::Download,
                            .kind = ButtonKind::Tonal,
                            .height = 48,
                            .minWidth = 64,
                            .onTap = std::move(onDownload)})) {
    setLayout(
        column({.spacing = 8, .align = Align::Start},
               {row({.spacing = 8}, {new IconView({.icon = Icon::DownloadOutlined, .size = 18}),
                                     expanded(_message)}),
                _download}));
    // Both the label and the button are created without text and get it here, so a text added to
    // this widget belongs in this callback too, or it would not follow a change of language.
    onLanguageOnceShown(this, [this](const AppLocalizations& l10n) {
        _message->setText(l10n.keyTermsNotDownloaded());
        _download->setText(l10n.downloadKeyTermsPack());
    });
}

} // namespace orvel
