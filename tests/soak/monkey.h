#pragma once

#include "soak/dice.h"

#include <QPoint>
#include <QWidget>

namespace orvel::test {

class TestApp;

/// Uses the application at random, and prints each move before making it. It does not wait for
/// anything to finish, which is how it gets between the steps of a flow.
class Monkey {
public:
    Monkey(TestApp& app, Dice& dice) : _app(app), _dice(dice) {}

    void move();

private:
    void click();
    void clickTwice();
    void rightClick();
    void longPress();
    void drag();
    void interruptDrag();
    void scroll();
    void type();
    void pressKey();
    void goBack();
    void wait();
    void resize();
    void changeLanguage();
    void switchMotion();
    void comeAndGo();
    void close();
    void restart();

    [[nodiscard]] QPoint pointIn(const QRect& area);
    /// Mostly on a control, sometimes anywhere in the window.
    [[nodiscard]] QPoint aim();
    [[nodiscard]] QWidget& window() const;

    TestApp& _app;
    Dice& _dice;
};

} // namespace orvel::test
