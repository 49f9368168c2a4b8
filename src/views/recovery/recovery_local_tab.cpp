/*
 * Switches one tab between a progress ring, a note that there are no projects, and a scrolling
 * column with the export and QR code buttons. All three areas sit in the same layout, and
 * refresh() shows exactly one of them according to the flags. The owner passes state in through
 * setFlags(), and taps go out through the two callbacks.
 */
#include "views/recovery/recovery_local_tab.h"

#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/progress.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/scroll_column.h"

namespace orvel {
namespace {
// The sheet leaves its trailing margin to the tab, so that the scroll bar stands in it.
constexpr Padding trailingMargin{0, 0, 20, 0};
} // namespace

RecoveryLocalTab::RecoveryLocalTab(const Ui& ui, Callback onExport, Callback onShowQr) : _ui(ui) {
    _export = new Button(
        {.icon = Icon::Upload, .height = 48, .fullWidth = true, .onTap = std::move(onExport)});
    _export->setObjectName(u"recovery-export"_s);
    _showQr = new Button({.icon = Icon::QrCode,
                          .kind = ButtonKind::Outlined,
                          .height = 48,
                          .fullWidth = true,
                          .onTap = std::move(onShowQr)});
    // The two labels are not members, since only the language callback below touches them again.
    auto* hint = new Label({.style = type::bodyMedium.muted()});
    auto* empty = new Label({.style = type::bodyLarge.muted(), .align = TextAlign::Center});
    _loading = boxed(padded(trailingMargin, centered(new ProgressRing)));
    _empty = boxed(padded(trailingMargin, centered(empty)));
    // Scrolls, so that a sheet pulled low still reaches both buttons.
    _actions =
        new ScrollColumn({.padding = trailingMargin, .spacing = 16}, {hint, _export, _showQr});
    setLayout(column({_loading, _empty, expanded(_actions)}));
    ui.onLanguage(this, [this, hint, empty](const AppLocalizations& l10n) {
        hint->setText(l10n.backupRecoverySecondDeviceHint());
        empty->setText(l10n.backupRecoveryNoProjects());
        _export->setText(l10n.exportLabel());
        _showQr->setText(l10n.backupRecoveryShowQrButton());
    });
    // The first setFlags() does nothing if its flags equal the defaults, so without this call all
    // three areas could stay visible together.
    refresh();
}

void RecoveryLocalTab::setFlags(const Flags& flags) {
    if (flags != _flags) {
        _flags = flags;
        refresh();
    }
}

void RecoveryLocalTab::refresh() {
    const bool idle = !_flags.initialising && !_flags.exporting && !_flags.cloudBusy;
    _loading->setVisible(_flags.initialising);
    // While initialising, neither this nor the actions show, whatever hasProjects says, as the
    // answer may not be known yet.
    _empty->setVisible(!_flags.initialising && !_flags.hasProjects);
    _actions->setVisible(!_flags.initialising && _flags.hasProjects);
    // Busy while it exports, which ignores taps, rather than unavailable.
    _export->setAvailable(_flags.exporting || (idle && _flags.hasProjects));
    _export->setBusy(_flags.exporting);
    // During an export idle is false, so this button becomes unavailable while the export button
    // stays available and busy. It needs no check for projects, because without them the whole
    // column is hidden.
    _showQr->setAvailable(idle);
}

} // namespace orvel
