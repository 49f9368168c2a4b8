#pragma once

#include "screens/welcome/welcome_context.h"
#include "screens/welcome/welcome_flow.h"

#include <QWidget>

#include <functional>

namespace orvel {

class ScrollColumn;
class WelcomeStepView;

/// What an install without an identity shows in place of the tabs.
class WelcomeScreen : public QWidget {
    Q_OBJECT

public:
    /// `onComplete` runs once the identity and the first project exist.
    WelcomeScreen(const WelcomeContext& app, const std::function<void()>& onComplete);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showStep();
    void fitWindow();
    void report(WelcomeFailure failure);

    const WelcomeContext& _app;
    WelcomeFlow _flow;
    QWidget* _art;
    ScrollColumn* _scroller;
    WelcomeStepView* _step = nullptr;
};

} // namespace orvel
