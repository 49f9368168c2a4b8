#pragma once

#include "screens/welcome/welcome_context.h"
#include "services/welcome/welcome_flow.h"
#include "views/kit/input/focus_handing.h"

#include <QWidget>

#include <QHash>

#include <functional>
#include <optional>

namespace orvel {

class FlexLayout;
class ScrollColumn;
class WelcomeRecoveryPrompts;
class WelcomeStepView;

/// What an install without an identity shows in place of the tabs.
class WelcomeScreen : public QWidget {
    Q_OBJECT

public:
    /// `onComplete` runs once the identity and the first project exist.
    WelcomeScreen(const WelcomeContext& app, const std::function<void()>& onComplete);
    ~WelcomeScreen() override;

    /// A recovery package that reached the application: the recovery starts from it as soon as
    /// nothing else runs, whatever the step, once per request.
    void handOverRecoveryPackage(const QString& path, int requestId);
    /// Once the first run has ended: a package handed over that it did not get to, if any.
    [[nodiscard]] std::optional<QString> takeWaitingRecoveryPackage();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showStep();
    void fitWindow();

    const WelcomeContext& _app;
    WelcomeFlow _flow;
    std::unique_ptr<WelcomeRecoveryPrompts> _recoveryPrompts;
    QWidget* _art;
    ScrollColumn* _scroller;
    /// Holds a step that scrolls within itself, at the height of the window.
    QWidget* _filled;
    FlexLayout* _filledContent;
    WelcomeStepView* _step = nullptr;
    std::optional<WelcomeStep> _shownStep;
    /// Where the keyboard left each step that led on, for when the user comes back to it.
    QHash<WelcomeStep, FocusPlace> _leftAt;
};

} // namespace orvel
