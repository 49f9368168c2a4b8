/*
 * Shows the first run one step at a time, beside a picture when the window is wide enough. The
 * flow holds the state: its `stepChanged` makes `showStep()` replace the step's view, and its
 * other signals are turned into messages or end the run. Two hosts take turns, a scroller for
 * ordinary steps and a plain widget for steps that scroll within themselves. `fitWindow()` adapts
 * hosts, picture and step, on each new step and each resize.
 */
#include "screens/welcome/welcome_screen.h"

#include "l10n/ui_locale.h"
#include "screens/welcome/recovery_prompts.h"
#include "screens/welcome/welcome_art.h"
#include "screens/welcome/welcome_context.h"
#include "screens/welcome/welcome_steps.h"
#include "views/import_failure/import_failure.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/kit/theme/colors.h"

namespace orvel {
namespace {

constexpr int leastWidthWithArt = 880;
constexpr int leastRoomyWidth = 400;
constexpr int leastRoomyHeight = 600;
constexpr int stepWidth = 520;

} // namespace

WelcomeScreen::WelcomeScreen(const WelcomeContext& app, const std::function<void()>& onComplete)
    : _app(app),
      _flow(app.services, Locale::system()),
      _recoveryPrompts(std::make_unique<SheetRecoveryPrompts>(app.ui, this)),
      _art(new WelcomeArt),
      _scroller(new ScrollColumn),
      _filled(new QWidget),
      _filledContent(column({})) {
    _flow.recovery().setPrompts(_recoveryPrompts.get());
    _filled->setLayout(_filledContent);
    setLayout(row({.align = Align::Fill},
                  {expanded(_art, 4), expanded(_scroller, 5), expanded(_filled, 5)}));
    letClicksEndTyping(*_scroller);

    connect(&_flow, &WelcomeFlow::stepChanged, this, &WelcomeScreen::showStep);
    connect(&_flow, &WelcomeFlow::failed, this, [this](const std::exception_ptr& error) {
        presentImportFailure(_app.ui, this, error, _app.l10n().welcomeIdentityError(),
                             {.isSetup = true});
    });
    connect(&_flow, &WelcomeFlow::notice, this,
            [this](const QString& text) { _app.ui.snackBars.show(text); });
    connect(&_flow, &WelcomeFlow::importFailed, this, [this](const std::exception_ptr& error) {
        presentImportFailure(_app.ui, this, error, _app.l10n().avttImportFailed());
    });
    connect(&_flow, &WelcomeFlow::importPartlyFailed, this, [this](const QString& summary) {
        // As the Share tab reports the same: what came in, then that the rest could not be read.
        _app.ui.snackBars.show(
            {.text = summary, .icon = Icon::CheckCircle, .color = colors::affirmed});
        _app.ui.snackBars.show(
            {.text = _app.l10n().avttImportFailed(), .icon = Icon::ErrorOutline, .isError = true});
    });
    // The tabs come only once the identity is read again; until then the last step takes no more
    // presses, from the pointer or the keyboard.
    connect(&_flow, &WelcomeFlow::finished, this, [this] { _step->setEnabled(false); });
    // Qt calls slots in the order they were connected, so the step is already disabled when this
    // runs.
    connect(&_flow, &WelcomeFlow::finished, this, onComplete);
    app.ui.onBack(this, [this] {
        // Worked out before `goBack()`, which can change the step: arriving at one without a
        // previous step would turn the answer false.
        const bool takesIt = _flow.isBusy() || _flow.hasPreviousStep();
        _flow.goBack();
        return takesIt;
    });
    // The flow had its first step before `stepChanged` was connected, so that step is shown
    // directly.
    showStep();
    _flow.recovery().offerRestoreTakenBack();
}

WelcomeScreen::~WelcomeScreen() {
    // Members are destroyed in reverse order, the prompts before the flow. Without this the
    // recovery would be left with a dangling pointer in between.
    _flow.recovery().setPrompts(nullptr);
}

void WelcomeScreen::handOverRecoveryPackage(const QString& path, int requestId) {
    _flow.recovery().handOver(path, requestId);
}

std::optional<QString> WelcomeScreen::takeWaitingRecoveryPackage() {
    return _flow.recovery().takeWaitingPackage();
}

void WelcomeScreen::showStep() {
    // The steps come in the order of their values, so a lower one is one that the user went back
    // to: the keyboard goes to the control that led on from it, as on a page come back to.
    const WelcomeStep step = _flow.step();
    // From setup to language this is true. On the first call `_shownStep` is empty, so nothing
    // counts as going back and no place is stored.
    const bool back = _shownStep && step < *_shownStep;
    if (_shownStep && !back) {
        // Has to come while `_step` still points to the view being left.
        _leftAt.insert(*_shownStep, FocusPlace(*_step));
    }
    _shownStep = step;
    _step = WelcomeStepView::create(_app.ui, _flow);
    _scroller->content().clear();
    _filledContent->clear();
    const bool filled = _step->scrollsWithin();
    if (filled) {
        _filledContent->add(expanded(_step));
    } else {
        _scroller->content().add(_step);
    }
    _scroller->setVisible(!filled);
    _filled->setVisible(filled);
    _scroller->scrollBar().setValue(0);
    // `finished` disables only the view shown at that moment; one made afterwards has to start out
    // disabled.
    _step->setEnabled(!_flow.hasFinished());
    fitWindow();
    _step->show();
    _step->setFocus();
    // Comes after `setFocus()`, so the remembered place wins over the step's own first control.
    // Without an entry the latter stands.
    if (const auto left = _leftAt.constFind(step); back && left != _leftAt.cend()) {
        left->restoreIn(*_step);
    }
}

// Needs `_step` to be set. A window of 390 by 580 gets sides of 24, vertical padding of 12 and 16,
// a compact step and no picture; one of 900 by 700 gets 32, 16 and 24, and the picture.
void WelcomeScreen::fitWindow() {
    const bool compact = height() < leastRoomyHeight;
    const int side = width() < leastRoomyWidth ? 24 : 32;
    _art->setVisible(width() >= leastWidthWithArt);
    _step->setCompact(compact);
    const FlexOptions options{.padding = {side, compact ? 12 : 16, side, compact ? 16 : 24},
                              .justify = Align::Center,
                              .maxWidth = stepWidth};
    _scroller->content().setOptions(options);
    _filledContent->setOptions(options);
}

void WelcomeScreen::resizeEvent(QResizeEvent*) {
    fitWindow();
}

void WelcomeScreen::showEvent(QShowEvent*) {
    _step->setFocus();
}

} // namespace orvel
