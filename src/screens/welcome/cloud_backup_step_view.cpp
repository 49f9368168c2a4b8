/*
 * Builds the welcome step that asks whether to back up to the cloud and, on request, turns into a
 * setup view with its own actions. One widget serves both: which view it is, and whether
 * activation is running or done, lives in WelcomeCloudBackup, and showState() derives each text,
 * visibility and enabled state from it. Taps call into that object or the flow and do not touch
 * the controls themselves. refresh() runs showState() through handFocusOn(), so a change of
 * visibility belongs in showState() and not in a tap handler.
 */
#include "screens/welcome/cloud_backup_step_view.h"

#include "services/welcome/welcome_cloud_backup.h"
#include "services/welcome/welcome_flow.h"
#include "utils/async.h"
#include "views/cloud_backup/cloud_status_banner.h"
#include "views/file_delivery/sheet_delivery_view.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/input/focus_handing.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel {
namespace {

constexpr int pictureSize = 96;
constexpr int continueHeight = 64;
constexpr int actionHeight = 56;
constexpr TextStyle actionStyle = type::titleMedium.semiBold();

/// One of the outlined actions under the question, as wide as the step.
Button* outlinedAction(Icon icon, Callback onTap) {
    return new Button({.icon = icon,
                       .kind = ButtonKind::Outlined,
                       .height = actionHeight,
                       .style = actionStyle,
                       .fullWidth = true,
                       .onTap = std::move(onTap)});
}

class CloudBackupStep final : public WelcomeStepView {
public:
    // The flow must already have a cloud backup when the step is made, since the pointer it
    // returns is dereferenced here and kept as a reference. The buttons' callbacks hold the flow
    // by reference too, so both have to outlive the step.
    CloudBackupStep(const Ui& ui, WelcomeFlow& welcome)
        : WelcomeStepView(ui, welcome),
          _ui(ui),
          _cloud(*welcome.cloudBackup()),
          _picture(iconView(Icon::CloudUpload, pictureSize, colors::primary)),
          _title(new Label({.style = type::headlineSmall.bold(), .align = TextAlign::Center})),
          _prompt(new Label({.style = type::bodyLarge, .align = TextAlign::Center})),
          _banner(new CloudStatusBanner({})),
          _setUp(outlinedAction(Icon::CloudSync, [this] { openSetup(); })),
          _share(outlinedAction(Icon::Share, [this] { shareIdentityCode(); })),
          _activate(outlinedAction(Icon::CloudSync, [this] { launch(_cloud.activate()); })),
          _continue(new Button({.icon = Icon::ArrowForward,
                                .height = continueHeight,
                                .style = actionStyle,
                                .fullWidth = true,
                                .onTap = [&welcome] { welcome.continueAfterCloudBackup(); }})),
          _back(backButton()),
          _hearAgain(hearAgainButton()) {
        // The question puts continuing first; the setup view puts it after its own actions.
        setLayout(column({.spacing = 12}, {aligned(Align::Center, _picture), _title, _prompt,
                                           _banner, aligned(Align::Center, _hearAgain), _share,
                                           _activate, _continue, _setUp, _back}));
        // Giving the focus to the step as a whole puts it on the way on, in either view.
        setFocusProxy(_continue);
    }

private:
    // The view changes before the prompt is spoken, so that whatever reads the view for the prompt
    // already finds the setup one.
    void openSetup() {
        _cloud.setView(WelcomeCloudBackup::View::setup);
        welcome().speakPrompt();
    }

    // A false result is told as a missing identity; the confirmation for a copied code is handed
    // over along with the delivery view.
    void shareIdentityCode() {
        if (!_cloud.shareIdentityCode(*deliveryViewFor(_ui, this), l10n().codeCopied())) {
            _ui.snackBars.show(l10n().backupRecoveryNoIdentity());
        }
    }

    void refresh() override {
        // A control that the change of view hides hands the keyboard to the one that takes its
        // place, the way on or the way back, so that it is not lost to the window.
        handFocusOn(
            [this] { showState(); },
            {{_setUp, _share}, {_share, _continue}, {_activate, _continue}, {_back, _setUp}});
    }

    // The view and the activation are read separately. In the setup view before activation, share,
    // activate and the way on without setup are shown; once activated, share and activate go and
    // the way on reads as a plain continue.
    void showState() {
        const AppLocalizations& text = l10n();
        const bool setup = _cloud.view() == WelcomeCloudBackup::View::setup;
        const bool activated = _cloud.isActivated();
        const bool activating = _cloud.isActivating();
        const QString title =
            setup ? text.welcomeCloudBackupSetupTitle() : text.welcomeCloudBackupTitle();
        _title->setText(title);
        _picture->setAccessibleName(title);
        _prompt->setText(setup ? text.welcomeCloudBackupSetupPromptTts()
                               : text.welcomeCloudBackupPromptTts());
        setShown(*_prompt, !activated);

        QString status = _cloud.status();
        bool isError = _cloud.statusIsError();
        // Being offline is explained only where the backup has no status of its own, so it never
        // covers a real answer, and it is not marked as an error.
        if (status.isEmpty() && !_cloud.isOnline() && !activated) {
            status = text.cloudBackupActivateOffline();
            isError = false;
        }
        // std::exchange stores the current answer number and returns the one kept before. With 0
        // kept and 1 current, this refresh counts as answered; the next one compares 1 with 1 and
        // does not.
        const bool answered =
            std::exchange(_heardAnswer, _cloud.statusAnswer()) != _cloud.statusAnswer();
        _banner->setMessage(status, isError,
                            answered ? CloudStatusBanner::Heard::always
                                     : CloudStatusBanner::Heard::ifChanged);
        // The message is set even while the banner is hidden; only the setup view, with something
        // to say, shows it.
        setShown(*_banner, setup && !status.isEmpty());

        setShown(*_hearAgain, !activated);
        setShown(*_setUp, !setup);
        _setUp->setText(text.welcomeCloudBackupButton());
        setShown(*_share, setup && !activated);
        _share->setText(text.cloudBackupShareIdentityCodeButton());
        setShown(*_activate, setup && !activated);
        _activate->setText(text.backupRecoveryCloudActivateButton());
        // The button needs a connection and no activation under way, while the busy mark below
        // stands for the running activation alone, so being offline does not look like work in
        // progress.
        _activate->setEnabled(!activating && _cloud.isOnline());
        _activate->setBusy(activating);
        _continue->setText(activated ? text.continueButton()
                                     : text.welcomeCloudBackupNoSetupButton());
        // The way on waits while an activation runs, so that this button cannot leave the step in
        // the middle of it.
        _continue->setEnabled(!activating);
        setShown(*_back, welcome().hasPreviousStep());
    }

    Ui _ui;
    WelcomeCloudBackup& _cloud;
    IconView* _picture;
    Label* _title;
    Label* _prompt;
    CloudStatusBanner* _banner;
    /// Of the status that the banner shows.
    quint64 _heardAnswer = 0;
    Button* _setUp;
    Button* _share;
    Button* _activate;
    Button* _continue;
    QWidget* _back;
    QWidget* _hearAgain;
};

} // namespace

WelcomeStepView* createCloudBackupStep(const Ui& ui, WelcomeFlow& flow) {
    return new CloudBackupStep(ui, flow);
}

} // namespace orvel
