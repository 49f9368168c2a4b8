#include "screens/backup/cloud_tab.h"

#include "l10n/locale_formats.h"
#include "providers/orvel_app_state.h"
#include "services/backup/sheet/backup_sheet_controller.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/literals.h"
#include "views/cloud_backup/cloud_status_banner.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/progress.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/surface.h"

namespace orvel {
namespace {

constexpr int mainButtonHeight = 56;
constexpr int statusIconSize = 16;

struct SummaryStyle {
    Icon icon;
    QColor fill;
    QColor content;
};

SummaryStyle summaryStyleOf(CloudSummaryLook look) {
    switch (look) {
    case CloudSummaryLook::inactive:
        return {Icon::CloudOff, colors::surfaceContainerHighest, colors::onSurfaceVariant};
    case CloudSummaryLook::active:
        return {Icon::CloudSync, colors::secondaryContainer, colors::onSecondaryContainer};
    case CloudSummaryLook::complete:
        return {Icon::CloudDone, colors::primaryContainer, colors::onPrimaryContainer};
    case CloudSummaryLook::error:
        return {Icon::ErrorOutline, colors::errorContainer, colors::onErrorContainer};
    }
    return {Icon::CloudOff, colors::surfaceContainerHighest, colors::onSurfaceVariant};
}

} // namespace

CloudTabView::CloudTabView(const BackupContext& app, BackupSheetController& controller)
    : _app(app),
      _controller(controller),
      _offline(new CloudStatusBanner({})),
      _status(new CloudStatusBanner({})),
      _summary(new Surface({.radius = 12})),
      _summaryIcon(iconView(Icon::CloudOff, 28)),
      _summaryLabel(new Label({.style = type::bodyLarge})),
      _list(new ScrollColumn()),
      _rows(column({.spacing = 4}, {})),
      _main(new Button({.height = mainButtonHeight, .fullWidth = true})),
      _turnOff(new Button({.icon = Icon::CloudOff,
                           .kind = ButtonKind::Outlined,
                           .height = mainButtonHeight,
                           .fullWidth = true,
                           .onTap = [this] { launch(_controller.disableCloudBackup()); }})) {
    _summary->setLayout(row({.padding = 16, .spacing = 16, .align = Align::Center},
                            {_summaryIcon, expanded(_summaryLabel)}));
    _main->setObjectName(u"cloudBackupMainButton"_s);
    // Everything but the buttons scrolls, so that a low window still shows the projects.
    FlexLayout& content = _list->content();
    content.setOptions({.spacing = 12});
    content.add(_offline);
    content.add(_status);
    content.add(_summary);
    content.add(boxed(_rows));
    setLayout(column({.spacing = 12}, {expanded(_list), _main, _turnOff}));
}

QString CloudTabView::formatTime(Timestamp time) const {
    return formatBackupTime(time.toDateTime(), _app.cloud.clock.now().toDateTime(), _app.l10n());
}

void CloudTabView::refresh() {
    const AppLocalizations& l10n = _app.l10n();
    const CloudTab tab = _controller.cloudTab();
    const bool online = _controller.isOnline();
    const CloudStatus& status = _controller.status();

    setShown(*_offline, !online);
    _offline->setMessage(tab.enablingTarget ? l10n.cloudBackupActivateOffline()
                                            : l10n.cloudBackupPausedOffline(),
                         false);
    setShown(*_status, !status.text.isEmpty());
    _status->setMessage(status.text, status.isError);
    setShown(*_summary, status.text.isEmpty() && !tab.enablingTarget);
    const SummaryStyle style = summaryStyleOf(cloudSummaryLook(tab.selectedStates, tab.settled));
    _summary->setDecoration({.color = style.fill, .radius = 12});
    _summaryIcon->setIcon(style.icon);
    _summaryIcon->setColor(style.content);
    _summaryLabel->setColor(style.content);
    _summaryLabel->setText(cloudSummaryLabel(
        l10n, [this](Timestamp time) { return formatTime(time); }, tab.selected.size(),
        tab.selectedStates));

    if (tab.enablingTarget) {
        fillEnablingPanel(*tab.enablingTarget);
        _main->setText(l10n.backupRecoveryCloudActivateButton());
        _main->setKind(ButtonKind::Filled);
        _main->setEnabled(!_controller.isExporting() && !_controller.isBusy() && online);
        _main->setOnTap([this, target = *tab.enablingTarget] {
            launch(_controller.activateCloudBackup(target));
        });
    } else {
        fillList(tab);
        _main->setText(cloudBackupButtonLabel(l10n, status.isError, tab.selectedStates));
        _main->setKind(tab.settled ? ButtonKind::Outlined : ButtonKind::Filled);
        _main->setEnabled(tab.canBackUp);
        _main->setOnTap([this] { launch(_controller.backUpToCloud()); });
    }
    _main->setIcon(Icon::CloudSync);
    _main->setBusy(_controller.isBusy());
    _turnOff->setText(l10n.backupRecoveryCloudDisableButton());
    setShown(*_turnOff, tab.canTurnOff);
}

void CloudTabView::fillEnablingPanel(const Project& target) {
    FlexLayout& content = *_rows;
    content.clear();
    content.add(row({.padding = {0, 16}, .spacing = 12, .align = Align::Center},
                    {iconView(Icon::Folder, 28, colors::primary),
                     expanded(label(target.name, type::titleLarge, 2)),
                     iconView(Icon::Cloud, 28, colors::primary)}));
}

void CloudTabView::fillList(const CloudTab& tab) {
    const AppLocalizations& l10n = _app.l10n();
    FlexLayout& content = *_rows;
    content.clear();
    if (_controller.isInitializing()) {
        content.add(centered(new ProgressRing()));
        return;
    }
    if (tab.listed.isEmpty()) {
        content.add(new Label({.text = l10n.backupRecoveryCloudNoEligibleProjects(),
                               .style = type::bodyMedium.muted(),
                               .align = TextAlign::Center}));
        return;
    }
    const bool locked = _controller.isExporting() || _controller.isBusy();
    if (tab.listed.size() > 1) {
        QList<Project> listed = tab.listed;
        content.add(
            row({.spacing = 8, .align = Align::Center},
                {expanded(label(l10n.backupRecoverySelected(tab.selected.size(), tab.listed.size()),
                                type::labelLarge.muted(), 2)),
                 new Button({.text = l10n.selectAll(),
                             .kind = ButtonKind::Text,
                             .enabled = !locked,
                             .onTap = [this, listed] { _controller.selectAll(listed); }}),
                 new Button({.text = l10n.deselectAll(),
                             .kind = ButtonKind::Text,
                             .enabled = !locked,
                             .onTap = [this, listed] { _controller.deselectAll(listed); }})}));
    }
    const auto formatter = [this](Timestamp time) { return formatTime(time); };
    for (const Project& project : tab.listed) {
        const CloudBackupState* state = _controller.states().find(project.id);
        const bool active = state && state->isActive();
        const QColor tone = active ? colors::primary : colors::onSurfaceVariant;
        auto* check = new CheckRow(
            {.title = project.name,
             .checked = _controller.selection().contains(project.id),
             .padding = {0, 4},
             .enabled = !locked,
             .onChanged = [this, id = project.id](bool on) { _controller.setSelected(id, on); }});
        check->addBelow(
            row({.spacing = 4, .align = Align::Center},
                {iconView(active ? Icon::CloudDone : Icon::CloudOff, statusIconSize, tone),
                 expanded(label(projectCloudBackupLabel(l10n, state, formatter),
                                type::bodySmall.colored(tone), 2))}));
        content.add(check);
    }
}

} // namespace orvel
