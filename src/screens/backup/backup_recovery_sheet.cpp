#include "screens/backup/backup_recovery_sheet.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "screens/backup/cloud_tab.h"
#include "services/backup/sheet/backup_sheet_controller.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/context/state_refresher.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/recovery/recovery_export_flow.h"
#include "views/recovery/recovery_local_tab.h"
#include "views/recovery/recovery_qr_sheets.h"

namespace orvel {
namespace {

constexpr SheetHeights sheetHeights{.opening = 0.85, .least = 0.45, .most = 0.9};
constexpr int gapWithoutTabs = 16;

/// Writes a package of every project and hands it over; the export goes on when the sheet closes
/// first.
QCoro::Task<> exportFromSheet(BackupContext app, CloudBackupStates states, QPointer<Sheet> sheet,
                              QPointer<BackupSheetController> controller) {
    const std::optional<QString> closingText = co_await exportRecoveryPackage(
        app.ui, app.recoveryExport, std::move(states), sheet.data(), [controller](bool exporting) {
            if (controller) {
                controller->setExporting(exporting);
            }
        });
    if (closingText && sheet) {
        sheet->dismiss();
        app.ui.snackBars.show(*closingText);
    }
}

/// The frame of the sheet: its header with the tabs, and the tab that is shown.
class BackupRecoverySheet : public Sheet {
public:
    BackupRecoverySheet(const BackupContext& app, BackupRecoveryTab initialTab)
        // The tabs keep their own margin at the trailing edge, so that the thin bar of their
        // scrolling columns stands in it rather than over their cards and buttons.
        : Sheet(app.ui, {.icon = Icon::Shield,
                         .padding = {20, 16, 0, 20},
                         .spacing = 0,
                         .heights = sheetHeights,
                         .scrolls = false,
                         .headerColor = colors::primary}),
          _app(app),
          _controller(app.cloud, app.state, app.l10n()),
          _tab(initialTab),
          _tabs(new TabBar({.selected = static_cast<int>(initialTab),
                            .onPrimary = true,
                            .onChanged = [this](int index) { choose(index); }})),
          _tabGap(new QWidget),
          _local(new RecoveryLocalTab(
              app.ui,
              [this, &app] {
                  if (!_controller.isExporting() && !_controller.isBusy()) {
                      launch(exportFromSheet(app, _controller.states(), this, &_controller));
                  }
              },
              [this] { launch(showRecoveryQrOnce()); })),
          _cloud(new CloudTabView(app, _controller)) {
        setObjectName(u"backupRecoverySheet"_s);
        addCloseTitleAction();
        _tabGap->setFixedHeight(gapWithoutTabs);
        header().add(_tabs);
        header().add(_tabGap);
        add(expanded(_local));
        add(expanded(_cloud));
        _cloud->setObjectName(u"backupCloudTab"_s);
        connect(&_controller, &BackupSheetController::changed, this, [this] { refresh(); });
        onStateChange(app, this,
                      Topic::projects | Topic::activeProject | Topic::identities |
                          Topic::collections,
                      [this] { refresh(); });
        app.ui.onLanguage(this, [this](const AppLocalizations& l10n) {
            setTitle(l10n.backupRecoveryTitle());
            // A reader hears the tabs as a list of their own, named for what they choose between.
            _tabs->setAccessibleName(l10n.backupRecoveryTitle());
            _tabs->setChoices({{.text = l10n.backupRecoveryLocalTab(), .icon = Icon::Smartphone},
                               {.text = l10n.backupRecoveryCloudTab(), .icon = Icon::Cloud}});
            refresh();
        });
        launch(_controller.initialize());
    }

private:
    /// A second press while the seeds are read, which a locked keychain makes slow, would open a
    /// second sheet holding the secret.
    QCoro::Task<> showRecoveryQrOnce() {
        if (_showingRecoveryQr) {
            co_return;
        }
        _showingRecoveryQr = true;
        co_await guarded(this, showRecoveryQr({.ui = _app.ui, .delivery = _app.fileDelivery},
                                              _app.cloud.identity, this));
        _showingRecoveryQr = false;
    }

    void choose(int index) {
        const auto tab = static_cast<BackupRecoveryTab>(index);
        if (tab != _tab) {
            _tab = tab;
            refresh();
        }
    }

    void refresh() {
        _local->setFlags({.initialising = _controller.isInitializing(),
                          .exporting = _controller.isExporting(),
                          .cloudBusy = _controller.isBusy(),
                          .hasProjects = !_app.state.projects().projects().isEmpty()});
        const bool offersCloud = _controller.cloudTabProject().has_value();
        setShown(*_tabs, offersCloud);
        setShown(*_tabGap, !offersCloud);
        const BackupRecoveryTab shown = offersCloud ? _tab : BackupRecoveryTab::local;
        _tabs->setSelected(static_cast<int>(shown));
        setShown(*_local, shown == BackupRecoveryTab::local);
        setShown(*_cloud, shown == BackupRecoveryTab::cloud);
        if (shown == BackupRecoveryTab::cloud) {
            _cloud->refresh();
        }
    }

    const BackupContext& _app;
    BackupSheetController _controller;
    BackupRecoveryTab _tab;
    TabBar* _tabs;
    QWidget* _tabGap;
    RecoveryLocalTab* _local;
    CloudTabView* _cloud;
    bool _showingRecoveryQr = false;
};

} // namespace

void showBackupRecoverySheet(const BackupContext& app, BackupRecoveryTab initialTab) {
    app.ui.sheets.show(new BackupRecoverySheet(app, initialTab));
}

} // namespace orvel
