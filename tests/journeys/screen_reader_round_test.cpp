#include "support/ui/accessible_controls.h"
#include "support/ui/test_window.h"
#include "utils/literals.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>

namespace orvel {
namespace {

/// A row of buttons that changes as the focus moves, and the faults of a keyboard round in it.
class ChangingButtonRow {
public:
    QPushButton* add(const QString& name) {
        auto* button = new QPushButton(name);
        _layout->addWidget(button);
        return button;
    }

    /// Focuses `first`, lets `onFocus` change the row at each move of the focus, and goes round.
    QStringList tabbingFaultsFrom(QPushButton* first, std::function<void(QWidget*)> onFocus) {
        _window.show(_row);
        QObject::connect(qApp, &QApplication::focusChanged, _row,
                         [onFocus = std::move(onFocus)](QWidget*, QWidget* now) { onFocus(now); });
        first->setFocus(Qt::TabFocusReason);
        _window.settle();
        const test::AccessibleReading found = test::readAccessibly(*_row);
        EXPECT_TRUE(found.reachable.contains(first));
        return test::tabbingFaults(_window, *_row, found.reachable);
    }

private:
    test::TestWindow _window;
    QWidget* _row = new QWidget;
    QHBoxLayout* _layout = new QHBoxLayout(_row);
};

// Choose's header moves its information button from its start to its end once the passages have
// loaded, which can happen while the focus goes round: the round then goes by what shows after.
TEST(ScreenReader, TheKeyboardRoundFollowsControlsThatChangeWhileItGoes) {
    ChangingButtonRow row;
    QPushButton* early = row.add(u"Info"_s);
    row.add(u"Name"_s);
    QPushButton* language = row.add(u"Language"_s);
    QPushButton* late = row.add(u"Info"_s);
    late->hide();
    EXPECT_EQ(row.tabbingFaultsFrom(early,
                                    [=](QWidget* focus) {
                                        if (focus == language) {
                                            early->hide();
                                            late->show();
                                        }
                                    }),
              QStringList());
}

// Going round again must not lose a control that shows only while the focus is beside it and
// that hides as Tab comes to it: the keyboard can never reach it.
TEST(ScreenReader, AControlThatHidesAsTabComesToItIsNeverReached) {
    ChangingButtonRow row;
    QPushButton* field = row.add(u"Field"_s);
    QPushButton* action = row.add(u"Action"_s);
    row.add(u"Next"_s);
    const QStringList faults =
        row.tabbingFaultsFrom(field, [=](QWidget* focus) { action->setVisible(focus == field); });
    ASSERT_EQ(faults.size(), 1) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(faults.front().startsWith(u"never focused by Tab: "_s));
    EXPECT_TRUE(faults.front().contains(u"Action"_s)) << faults.front().toStdString();
}

// A long list lets go of controls far out of view as the focus goes on, and makes others: the
// round still finds a step back, and reads nothing of a control let go of once it went by.
TEST(ScreenReader, TheKeyboardRoundFindsAStepBackAmongControlsLetGoOf) {
    ChangingButtonRow row;
    QPushButton* first = row.add(u"First"_s);
    QPushButton* second = row.add(u"Second"_s);
    QPushButton* third = row.add(u"Third"_s);
    row.add(u"Last"_s);
    // Tab goes by the layout, which shows these two the other way round.
    auto* shown = qobject_cast<QBoxLayout*>(first->parentWidget()->layout());
    auto* mirrored = new QHBoxLayout;
    mirrored->setDirection(QBoxLayout::RightToLeft);
    for (QPushButton* button : {second, third}) {
        shown->removeWidget(button);
        mirrored->addWidget(button);
    }
    shown->insertLayout(1, mirrored);
    const auto far = std::make_shared<QPointer<QPushButton>>(row.add(u"Far"_s));
    const QStringList faults = row.tabbingFaultsFrom(first, [first, far, &row](QWidget* focus) {
        if (focus == first) {
            delete far->data();
            *far = row.add(u"Far"_s);
        }
    });
    ASSERT_EQ(faults.size(), 1) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(faults.front().startsWith(u"Tab goes back from \"Second\""_s))
        << faults.front().toStdString();
}

} // namespace
} // namespace orvel
