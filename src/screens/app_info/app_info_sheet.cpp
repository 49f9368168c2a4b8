#include "screens/app_info/app_info_sheet.h"

#include "l10n/display_text.h"
#include "platform/folders/app_folders.h"
#include "providers/assist/assist_store.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "screens/app_info/app_info_context.h"
#include "screens/app_info/emergency_panel.h"
#include "screens/app_info/spoken_limits.h"
#include "services/system/device_capability_service.h"
#include "utils/async.h"
#include "utils/folder_tree.h"
#include "views/brief/brief_unlock_card.h"
#include "views/context/navigator.h"
#include "views/context/state_refresher.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/sheet_dismiss_header.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace orvel {
namespace {

constexpr QStringView notYetKnown = u"…";

/// An icon over a short text. A highlighted one is the fact that limits the device.
class FactCell : public Surface {
public:
    FactCell(Icon icon, const QString& text, bool highlighted = false)
        : Surface({.color = highlighted ? colors::primaryContainer : QColor(), .radius = 12}) {
        const QColor color = highlighted ? colors::onPrimaryContainer : colors::onSurfaceVariant;
        _text = new Label({.text = text,
                           .style = type::labelMedium.colored(color),
                           .maxLines = 2,
                           .align = TextAlign::Center});
        setLayout(column({.padding = 8, .spacing = 4},
                         {aligned(Align::Center, iconView(icon, 24, color)), _text}));
    }

    [[nodiscard]] Label& text() const { return *_text; }

private:
    Label* _text;
};

FlexLayout* factRow(FlexItems cells) {
    FlexLayout* facts = row({.spacing = 8, .align = Align::Fill}, {});
    for (const FlexItem& cell : cells) {
        facts->add(expanded(cell));
    }
    return facts;
}

FlexLayout* deviceFactRow(const AppLocalizations& l10n, const DeviceProfile& device) {
    // Not the service's evaluation, which may forget a dismissal: looking changes nothing.
    const PhoneLimitsEvaluation limits = evaluatePhoneLimits({}, device);
    const QString freeSpace =
        device.freeSpaceBytes
            ? l10n.phoneLimitsFreeSpace(isolated(formatPhoneLimitsBytes(*device.freeSpaceBytes)))
            : notYetKnown.toString();
    const QString memory = device.totalMemBytes ? formatPhoneLimitsBytes(*device.totalMemBytes)
                                                : notYetKnown.toString();
    return factRow({new FactCell(Icon::SdStorage, freeSpace, limits.isLowStorage),
                    new FactCell(Icon::Memory, memory, limits.isLowRam),
                    new FactCell(Icon::Devices,
                                 device.is32Bit ? l10n.phoneLimits32Bit() : l10n.phoneLimits64Bit(),
                                 limits.is32Bit)});
}

/// The size alone would leave a reader to guess what it is the size of: it hears the size as what
/// the application's data takes on this device, in `spoken`.
QCoro::Task<> loadStorageSize(Label* label, AppFolders folders,
                              std::function<QString(QString size)> spoken) {
    // While the profile is away, its size is not known, as the label already says.
    const auto support = folders.applicationSupportPathOrNull();
    if (!support) {
        co_return;
    }
    const qint64 bytes = co_await guarded(label, calculateDirectorySize(*support));
    const QString size = formatPhoneLimitsBytes(bytes);
    label->setText(size);
    label->setAccessibleName(spoken(size));
}

void addFingerprint(Sheet& sheet, const AppInfoContext& app) {
    auto* words = label({}, type::titleMedium.semiBold(), 2);
    QWidget* line = boxed(row({.spacing = 12, .justify = Align::Center},
                              {iconView(Icon::Fingerprint, 28, colors::primary), words}));
    sheet.add(line);
    const auto refresh = [&app, words, line] {
        words->setText(app.state.identities().localFingerprint());
        line->setVisible(!words->text().isEmpty());
    };
    onStateChange(app, line, Topic::identities, refresh);
    refresh();
}

/// The sheet stays open while a wipe or a move of the content runs, for as long as either does:
/// a wipe stops a move, whose end must not let the sheet go while the wipe goes on.
class SheetHold {
public:
    explicit SheetHold(Sheet& sheet) : _sheet(sheet) {}

    void setDeleting(bool deleting) {
        _deleting = deleting;
        apply();
    }
    void setMigrating(bool migrating) {
        _migrating = migrating;
        apply();
    }

    /// A control that leaves the sheet for another one, and so waits while the sheet is held open.
    /// Otherwise it is enabled when `offered` says so, which `reoffer` asks again.
    void holdWayOut(QWidget* wayOut, std::function<bool()> offered) {
        _waysOut.push_back({wayOut, std::move(offered)});
        reoffer();
    }
    void reoffer() const {
        const bool closable = this->closable();
        for (const auto& [control, offered] : _waysOut) {
            if (control) {
                control->setEnabled(closable && offered());
            }
        }
    }

private:
    struct WayOut {
        QPointer<QWidget> control;
        std::function<bool()> offered;
    };

    [[nodiscard]] bool closable() const { return !_deleting && !_migrating; }

    void apply() {
        _sheet.setDismissible(closable());
        _sheet.dismissHeader()->setClosable(closable());
        reoffer();
    }

    Sheet& _sheet;
    bool _deleting = false;
    bool _migrating = false;
    std::vector<WayOut> _waysOut;
};

void addEmergencyPanel(Sheet& sheet, const AppInfoContext& app,
                       const std::shared_ptr<SheetHold>& hold) {
    auto* panel = new EmergencyPanel(app);
    QObject::connect(panel, &EmergencyPanel::deletingChanged, &sheet,
                     [hold](bool deleting) { hold->setDeleting(deleting); });
    sheet.add(panel);
}

void addFacts(Sheet& sheet, const AppInfoContext& app) {
    auto* version = new FactCell(Icon::InfoOutlined,
                                 QStringLiteral("v" PROJECT_VERSION " (" ORVEL_BUILD_NUMBER ")"));
    auto* size = new FactCell(Icon::Storage, notYetKnown.toString());
    version->text().setTextDirection(Qt::LeftToRight);
    size->text().setTextDirection(Qt::LeftToRight);
    launch(loadStorageSize(&size->text(), app.folders, [&app](const QString& bytes) {
        return app.l10n().totalOnThisDevice(isolated(bytes));
    }));

    app.deviceCapability.invalidateCache();
    const DeviceProfile device = app.deviceCapability.loadProfile();
    if (!device.isAndroid) {
        sheet.add(factRow({version, size}));
        return;
    }
    auto* listen = new SpokenLimitsButton(app, Icon::Campaign, u"appInfoPhoneLimits"_s);
    listen->setObjectName(u"phoneLimitsAppInfoSpeak"_s);
    listen->setProfile(device);
    sheet.add(factRow({version, size, boxed(centered(listen))}));
    sheet.add(deviceFactRow(app.l10n(), device));
}

void addAudioSettings(Sheet& sheet, const AppInfoContext& app) {
    const AppLocalizations& l10n = app.l10n();
    SettingsStore& settings = app.state.settings();
    sheet.add(divider());
    sheet.add(column({sectionLabel(l10n.audioSettingsSection().toUpper()),
                      new SwitchRow({.title = l10n.audioRecordingsOnMobileTitle(),
                                     .subtitle = l10n.audioRecordingsOnMobileSubtitle(),
                                     .icon = Icon::SignalCellularAlt,
                                     .checked = settings.audioSourcePreference() ==
                                                AudioSourcePreference::prefersRecorded,
                                     .padding = {0, 8},
                                     .onChanged = [&settings](bool on) {
                                         settings.setAudioSourcePreference(
                                             on ? AudioSourcePreference::prefersRecorded
                                                : AudioSourcePreference::recordedOnWifi);
                                     }})}));
}

void addResourceStorage(Sheet& sheet, const AppInfoContext& app,
                        const std::shared_ptr<SheetHold>& hold) {
    auto* section = new ResourceStorageSection(app.ui, app.resourceStorage);
    // A move keeps the sheet open, so that its progress and stop button stay in reach.
    QObject::connect(section, &ResourceStorageSection::migratingChanged, &sheet,
                     [hold](bool migrating) { hold->setMigrating(migrating); });
    hold->setMigrating(section->isMigrating());
    sheet.add(divider());
    sheet.add(section);
}

/// The backup sheet opens once this one has gone, so that the two never stand on each other.
QCoro::Task<> openBackupRecoveryAfter(QCoro::Task<> closing, Navigator& navigator) {
    co_await std::move(closing);
    navigator.showBackupRecoverySheet();
}

void addBackupButton(Sheet& sheet, const AppInfoContext& app,
                     const std::shared_ptr<SheetHold>& hold) {
    auto* button = new Button({.icon = Icon::Shield,
                               .kind = ButtonKind::Tonal,
                               .fullWidth = true,
                               .onTap = [&sheet, &app] {
                                   launch(openBackupRecoveryAfter(sheet.closed(), app.navigator));
                                   sheet.dismiss();
                               }});
    button->setObjectName(u"appInfoBackupRecovery"_s);
    app.ui.onLanguage(button, [button](const AppLocalizations& l10n) {
        button->setText(l10n.backupRecoveryButton());
    });
    hold->holdWayOut(button,
                     [&app] { return !app.state.identities().localFingerprint().isEmpty(); });
    onStateChange(app, button, Topic::identities, [hold] { hold->reoffer(); });
    sheet.add(button);
}

/// The onboarding opens once this sheet has gone, so that the two never stand on each other.
QCoro::Task<> offerOnboardingAfter(QCoro::Task<> closing, Navigator& navigator) {
    co_await std::move(closing);
    navigator.showAssistOnboarding();
}

void addAssistSwitch(Sheet& sheet, const AppInfoContext& app,
                     const std::shared_ptr<SheetHold>& hold) {
    const AppLocalizations& l10n = app.l10n();
    SettingsStore& settings = app.state.settings();
    auto* toggle = new SwitchRow(
        {.title = l10n.assistExperimentalTitle(),
         .subtitle = l10n.assistExperimentalSubtitle(),
         .icon = Icon::AutoAwesome,
         .checked = settings.orvelAssistEnabled(),
         .padding = {0, 8},
         .onChanged = [&sheet, &app, &settings](bool on) {
             settings.setOrvelAssistEnabled(on);
             if (on && shouldShowBriefUnlock(app.state.assist(),
                                             app.state.assist().isBackendConfigured())) {
                 launch(offerOnboardingAfter(sheet.closed(), app.navigator));
                 sheet.dismiss();
             }
         }});
    toggle->setObjectName(u"appInfoAssistSwitch"_s);
    // Turned on, it may close the sheet to offer the onboarding.
    hold->holdWayOut(toggle, [] { return true; });
    QWidget* section = boxed(
        column({divider(), sectionLabel(l10n.assistExperimentalSection().toUpper()), toggle}));
    sheet.add(section);
    // The stored flag may be on while there is nothing for it to work on: the section then hides.
    const auto follow = [&app, section] {
        section->setVisible(app.state.assist().isBackendConfigured() &&
                            app.state.projects().hasAnyAncientProject());
    };
    onStateChange(app, section, Topic::projects, follow);
    follow();
}

} // namespace

void showAppInfoSheet(const AppInfoContext& app) {
    Sheet& sheet = app.ui.sheets.open({.spacing = 16, .maxHeight = 0.9, .hasCloseButton = true});
    sheet.setAccessibleName(app.l10n().infoTooltip());
    const auto hold = std::make_shared<SheetHold>(sheet);
    addFingerprint(sheet, app);
    addEmergencyPanel(sheet, app, hold);
    addFacts(sheet, app);
    addResourceStorage(sheet, app, hold);
    addBackupButton(sheet, app, hold);
    addAudioSettings(sheet, app);
    addAssistSwitch(sheet, app, hold);
}

} // namespace orvel
