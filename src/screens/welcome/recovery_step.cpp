/*
 * Builds the step that offers two ways to recover, from a backup or from a code. A tap launches
 * the matching task of the flow's recovery object, and `refresh()` asks the same object whether a
 * recovery runs, to close both buttons meanwhile. The class stays local to this source; callers
 * get it as a WelcomeStepView from the function at the end.
 */
#include "screens/welcome/recovery_step.h"

#include "services/welcome/welcome_flow.h"
#include "services/welcome/welcome_recovery.h"
#include "utils/async.h"
#include "views/kit/controls/button.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {
namespace {

constexpr int pictureSize = 80;
constexpr int choiceHeight = 64;
constexpr TextStyle choiceStyle = type::titleMedium.semiBold();

class RecoveryStep final : public WelcomeStepView {
public:
    RecoveryStep(const Ui& ui, WelcomeFlow& welcome)
        : WelcomeStepView(ui, welcome),
          _fromBackup(new Button(
              {.icon = Icon::RestorePage,
               .height = choiceHeight,
               .iconSize = 24,
               .style = choiceStyle,
               .fullWidth = true,
               .onTap = [&welcome] { launch(welcome.recovery().recoverFromBackup()); }})),
          _fromCode(
              new Button({.icon = Icon::QrCodeScanner,
                          .kind = ButtonKind::Outlined,
                          .height = choiceHeight,
                          .iconSize = 24,
                          .style = choiceStyle,
                          .fullWidth = true,
                          .onTap = [&welcome] { launch(welcome.recovery().recoverFromCode()); }})) {
        _fromBackup->setObjectName(u"welcome-recover-from-backup"_s);
        _fromCode->setObjectName(u"welcome-recover-from-code"_s);
        setLayout(column({aligned(Align::Center,
                                  named(_picture, &AppLocalizations::welcomeRecoverPreviousButton)),
                          gap(40), _fromBackup, gap(12), _fromCode, gap(12), backButton()}));
        // The screen focuses the step as a whole; the proxy passes that on to the first choice.
        setFocusProxy(_fromBackup);
    }

    void setCompact(bool compact) override { _picture->setCompact(compact); }

private:
    void refresh() override {
        const bool recovering = welcome().recovery().isRecovering();
        _fromBackup->setText(l10n().welcomeRecoverButton());
        // `isRecovering()` does not tell which way was taken, so the busy look sits on this button
        // for both.
        _fromBackup->setBusy(recovering);
        _fromBackup->setAvailable(!recovering);
        _fromCode->setText(l10n().welcomeRecoverQrButton());
        _fromCode->setAvailable(!recovering);
    }

    // Initialised in place, so it exists before the constructor's body names it and lays it out.
    StepIcon* _picture = new StepIcon(Icon::Restore, pictureSize);
    Button* _fromBackup;
    Button* _fromCode;
};

} // namespace

WelcomeStepView* createRecoveryStep(const Ui& ui, WelcomeFlow& flow) {
    return new RecoveryStep(ui, flow);
}

} // namespace orvel
