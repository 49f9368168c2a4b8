/*
 * Draws the cloud backup page of the sheet from the controller's state and hands the user's taps
 * back to it. The constructor builds the fixed frame once: a scrolling list of banners, summary
 * card and project rows, with the action buttons under it. refresh() then reads the controller and
 * writes texts, colours and enabled states into that frame, so it must run before the buttons have
 * labels and again whenever the state or the language changes. The rows are rebuilt only when the
 * listed ids change, and otherwise updated in place. Both refresh() and a resize end in
 * placeActions(), which decides whether the buttons stay under the list or scroll with it.
 */
#include "screens/backup/cloud_tab.h"

#include "l10n/locale_formats.h"
#include "models/projects/project.h"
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
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/adaptive_control_row.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/surface.h"

#include <QApplication>
#include <QPointer>

namespace orvel {
namespace {

// The height of both action buttons: shown together they take 56 + 12 + 56 = 124.
constexpr int mainButtonHeight = 56;
constexpr int statusIconSize = 16;
// The sheet leaves its trailing margin to the tab, so that the scroll bar stands in it.
constexpr Padding trailingMargin{0, 0, 20, 0};
// Also the gap between the list and the buttons, whether they are pinned or scroll. placeActions()
// counts it once for that gap, so the tab's column and the list's content must both keep this
// spacing.
constexpr int actionSpacing = 12;
// What the list keeps beside buttons that stay in place: the summary, the selection line and two
// projects. In a lower sheet the buttons scroll after the projects, unless the list fits.
constexpr int leastListHeight = 240;

// The fill goes to the card, the content colour to both its icon and its text, so the two must
// contrast.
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
    // A look without a case of its own ends here and is drawn as inactive.
    return {Icon::CloudOff, colors::surfaceContainerHighest, colors::onSurfaceVariant};
}

} // namespace

// Members are initialized in the order the header declares them, not the order written here.
// _actions takes _main and _turnOff into its column, so it must stay declared after both.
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
                           .onTap = [this] { launch(_controller.disableCloudBackup()); }})),
      _actions(boxed(column({.spacing = actionSpacing}, {_main, _turnOff}))) {
    _summary->setLayout(row({.padding = 16, .spacing = 16, .align = Align::Center},
                            {_summaryIcon, expanded(_summaryLabel)}));
    _main->setObjectName(u"cloudBackupMainButton"_s);
    // Everything but the buttons scrolls, so that a low window still shows the projects.
    FlexLayout& content = _list->content();
    content.setOptions({.padding = trailingMargin, .spacing = actionSpacing});
    content.add(_offline);
    content.add(_status);
    content.add(_summary);
    content.add(boxed(_rows));
    setLayout(column({.spacing = actionSpacing}, {expanded(_list), _actions}));
    // Pinned buttons stand outside the list, so they need the trailing margin themselves to line
    // up with the projects. The cast relies on the box having a FlexLayout, here and in
    // placeActions().
    static_cast<FlexLayout*>(_actions->layout())
        ->setOptions({.padding = trailingMargin, .spacing = actionSpacing});
}

void CloudTabView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeActions();
}

// The buttons start out pinned in the constructor, which _actionsPinned = true has to match: the
// flag tells which layout holds them now, and so which one to take them from.
void CloudTabView::placeActions() {
    const int actionsHeight = _actions->sizeHint().height() + actionSpacing;
    const int room = height() - actionsHeight;
    FlexLayout& content = _list->content();
    // Names and status lines wrap, so the content's height is measured at the width the list
    // really shows.
    const int width = _list->viewport()->width();
    // Scrolling buttons are part of the content and are taken off again, so that both states
    // measure the same thing. Content of 436 that includes 136 for the buttons counts as 300, as
    // it would with the buttons pinned. Without this the answer would depend on the current place,
    // and the buttons could jump back and forth.
    const int contentHeight = (content.hasHeightForWidth() ? content.heightForWidth(width)
                                                           : content.sizeHint().height()) -
                              (_actionsPinned ? 0 : actionsHeight);
    // With 136 for buttons and gap, a tab 400 high leaves 264, and the buttons are pinned. At 360
    // it leaves 224, less than the 240 wanted: a list of 200 still fits and keeps them pinned, one
    // of 300 makes them scroll.
    const bool pinned = room >= leastListHeight || contentHeight <= room;
    // Stores the new place and compares it with the old one, so that the layouts are touched only
    // on a change.
    if (std::exchange(_actionsPinned, pinned) == pinned) {
        return;
    }
    auto& tab = static_cast<FlexLayout&>(*layout());
    // A widget that changes parents loses the keyboard: the button that had it takes it back.
    QWidget* focused = QApplication::focusWidget();
    // Stays null when the focus is elsewhere, so that moving the buttons never draws the keyboard
    // to them.
    const QPointer<QWidget> keeps = _actions->isAncestorOf(focused) ? focused : nullptr;
    // Inside the list, its own margin keeps the buttons clear of the scroll bar.
    static_cast<FlexLayout*>(_actions->layout())
        ->setOptions({.padding = pinned ? trailingMargin : Padding{}, .spacing = actionSpacing});
    (pinned ? content : tab).removeWidget(_actions);
    (pinned ? tab : content).add(_actions);
    if (keeps) {
        focusStop(*keeps, Qt::OtherFocusReason);
    }
}

// Reads the clock at each call, so a time that is worded relative to now is brought up to date by
// the next refresh.
QString CloudTabView::formatTime(Timestamp time) const {
    return formatBackupTime(time.toDateTime(), _app.cloud.clock.now().toDateTime(), _app.l10n());
}

void CloudTabView::refresh() {
    const AppLocalizations& l10n = _app.l10n();
    // One snapshot serves the whole refresh, so that the card, the rows and the buttons agree with
    // each other.
    const CloudTab tab = _controller.cloudTab();
    const bool online = _controller.isOnline();
    const CloudStatus& status = _controller.status();

    // A banner takes its message before it shows, so that it speaks that one as it comes.
    _offline->setMessage(tab.enablingTarget ? l10n.cloudBackupActivateOffline()
                                            : l10n.cloudBackupPausedOffline(),
                         false);
    setShown(*_offline, !online);
    // The answer's number tells a new result from a mere redraw. If a second attempt fails with
    // the same text, the number has changed and the message is heard again; a refresh for another
    // reason leaves it to whether the text changed.
    const bool answered = std::exchange(_statusAnswer, status.answer) != status.answer;
    _status->setMessage(status.text, status.isError,
                        answered ? CloudStatusBanner::Heard::always
                                 : CloudStatusBanner::Heard::ifChanged);
    // The status line and the summary card exclude each other: the card shows only while this text
    // is empty.
    setShown(*_status, !status.text.isEmpty());
    // Before the states are loaded the card would sum up nothing: the list shows the loading.
    setShown(*_summary,
             status.text.isEmpty() && !tab.enablingTarget && !_controller.isInitializing());
    const SummaryStyle style = summaryStyleOf(cloudSummaryLook(tab.selectedStates, tab.settled));
    _summary->setDecoration({.color = style.fill, .radius = 12});
    _summaryIcon->setIcon(style.icon);
    _summaryIcon->setColor(style.content);
    _summaryLabel->setColor(style.content);
    _summaryLabel->setText(cloudSummaryLabel(
        l10n, [this](Timestamp time) { return formatTime(time); }, tab.selected.size(),
        tab.selectedStates));

    // While an action runs the main button is busy, which ignores taps, rather than unavailable.
    const bool busy = _controller.isBusy();
    // While there is a project to turn backup on for, it takes the place of the list, and the main
    // button activates it instead of backing up the selection.
    if (tab.enablingTarget) {
        fillEnablingPanel(*tab.enablingTarget);
        _main->setText(l10n.backupRecoveryCloudActivateButton());
        _main->setKind(ButtonKind::Filled);
        _main->setAvailable(busy || (!_controller.isExporting() && online));
        // The tap comes after this function has returned and its snapshot is gone, so the button
        // keeps its own copy of the project.
        _main->setOnTap([this, target = *tab.enablingTarget] {
            launch(_controller.activateCloudBackup(target));
        });
    } else {
        fillList(tab);
        _main->setText(cloudBackupButtonLabel(l10n, status.isError, tab.selectedStates));
        _main->setKind(tab.settled ? ButtonKind::Outlined : ButtonKind::Filled);
        _main->setAvailable(busy || tab.canBackUp);
        _main->setOnTap([this] { launch(_controller.backUpToCloud()); });
    }
    _main->setIcon(Icon::CloudSync);
    _main->setBusy(busy);
    _turnOff->setText(l10n.backupRecoveryCloudDisableButton());
    // Qt moves the focus on by itself when a focused widget is hidden, so it is handed to the main
    // button first. This comes after the main button's state is set above, since a disabled button
    // cannot take the keyboard.
    if (!tab.canTurnOff && _turnOff->hasFocus() && _main->isEnabled()) {
        _main->setFocus(Qt::OtherFocusReason);
    }
    setShown(*_turnOff, tab.canTurnOff);
    // Last, because the texts, the rows and the hidden or shown button above all change the
    // heights it measures.
    placeActions();
}

// Clearing the rows also forgets their ids, so the list is built anew when it comes back.
void CloudTabView::fillEnablingPanel(const Project& target) {
    clearRows();
    _rows->add(
        row({.padding = {0, 16}, .spacing = 12, .align = Align::Center},
            {iconView(Icon::Folder, 28, colors::primary),
             expanded(label(shownProjectName(_app.l10n(), target.name), type::titleLarge, 2)),
             iconView(Icon::Cloud, 28, colors::primary)}));
}

// The pointers and ids go together with the widgets they describe. fillList() takes a null _count
// to mean no selection line, and empty ids to mean that the rows must be built.
void CloudTabView::clearRows() {
    _rows->clear();
    _rowIds.clear();
    _projectRows.clear();
    _count = nullptr;
    _selectAll = nullptr;
    _deselectAll = nullptr;
}

void CloudTabView::fillList(const CloudTab& tab) {
    const AppLocalizations& l10n = _app.l10n();
    if (_controller.isInitializing() || tab.listed.isEmpty()) {
        clearRows();
        // Loading is checked before emptiness, so that the user is not told there are no projects
        // while the states are still on their way.
        if (_controller.isInitializing()) {
            _rows->add(centered(new ProgressRing()));
        } else {
            _rows->add(new Label({.text = l10n.backupRecoveryCloudNoEligibleProjects(),
                                  .style = type::bodyMedium.muted(),
                                  .align = TextAlign::Center}));
        }
        return;
    }
    QStringList ids;
    for (const Project& project : tab.listed) {
        ids.append(project.id);
    }
    // The rows stay while the same projects are listed, so that a tick keeps the focus where it is.
    if (ids != _rowIds) {
        buildRows(tab);
        // Set after buildRows(), which clears the ids first. Set before it, they would be lost,
        // and every refresh would rebuild the rows.
        _rowIds = ids;
    }
    const bool locked = _controller.isExporting() || _controller.isBusy();
    // The count and its two buttons are made and dropped together, so one check covers all three.
    // With a single project listed they are absent.
    if (_count) {
        _count->setText(l10n.backupRecoverySelected(tab.selected.size(), tab.listed.size()));
        _selectAll->setText(l10n.selectAll());
        _selectAll->setEnabled(!locked);
        _deselectAll->setText(l10n.deselectAll());
        _deselectAll->setEnabled(!locked);
    }
    const auto formatter = [this](Timestamp time) { return formatTime(time); };
    for (qsizetype i = 0; i < tab.listed.size(); ++i) {
        const Project& project = tab.listed[i];
        const ProjectRow& shown = _projectRows[i];
        // A project with no state recorded gives null here and is shown as not backed up.
        const CloudBackupState* state = _controller.states().find(project.id);
        const bool active = state && state->isActive();
        const QColor tone = active ? colors::primary : colors::onSurfaceVariant;
        shown.check->setTitle(shownProjectName(l10n, project.name));
        // The tick is read from the controller's selection, which the row only mirrors.
        shown.check->setChecked(_controller.selection().contains(project.id));
        shown.check->setEnabled(!locked);
        shown.icon->setIcon(active ? Icon::CloudDone : Icon::CloudOff);
        shown.icon->setColor(tone);
        const QString status = projectCloudBackupLabel(l10n, state, formatter);
        shown.status->setText(status);
        shown.status->setColor(tone);
        // A reader on the row hears how its backup stands, as the line below its name shows.
        shown.check->setAccessibleDescription(status);
    }
}

void CloudTabView::buildRows(const CloudTab& tab) {
    clearRows();
    if (tab.listed.size() > 1) {
        // The buttons outlive the snapshot and keep their own copy of the list. Its ids stay
        // right, because a change of ids rebuilds the buttons as well.
        const QList<Project> listed = tab.listed;
        _count = label({}, type::labelLarge.muted());
        _selectAll = new Button(
            {.kind = ButtonKind::Text, .onTap = [this, listed] { _controller.selectAll(listed); }});
        _deselectAll = new Button({.kind = ButtonKind::Text,
                                   .onTap = [this, listed] { _controller.deselectAll(listed); }});
        // Where the two buttons leave the count too little room, it takes a line above them and
        // breaks only between its words.
        _rows->add(new AdaptiveControlRow(
            {.spacing = 8, .titleMayWrap = true},
            {{.view = _count, .flexible = true}, {.view = _selectAll}, {.view = _deselectAll}}));
    }
    for (const Project& project : tab.listed) {
        ProjectRow shown{
            .check = new CheckRow({.title = shownProjectName(_app.l10n(), project.name),
                                   .titleLines = 2,
                                   .padding = {0, 4},
                                   .onChanged = [this, id = project.id](
                                                    bool on) { _controller.setSelected(id, on); }}),
            .icon = iconView(Icon::CloudOff, statusIconSize),
            .status = label({}, type::bodySmall, 2)};
        // The status line belongs to the check row itself, so name and status form one control.
        // Its text and icon are left for fillList() to set right after the build.
        shown.check->addBelow(
            row({.spacing = 4, .align = Align::Center}, {shown.icon, expanded(shown.status)}));
        _rows->add(shown.check);
        _projectRows.append(shown);
    }
}

} // namespace orvel
