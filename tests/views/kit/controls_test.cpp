// The kit's small controls: how rows, pills, chips and switches take taps and report changes,
// and how a bar and an empty state fit their room.

#include "support/manual_clock.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/kit/controls/app_bar.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/info_bars.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/controls/pills.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/controls/slider.h"
#include "views/kit/controls/state_view.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/input/auto_scroll_gate.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/thin_scroll_bar.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QCursor>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace orvel {

namespace {

using namespace std::chrono_literals;

TEST(ListRow, TellsTapsFromMenusAndFromItsOwnButtons) {
    test::TestWindow w;
    QString events;
    auto* more = new IconButton({.icon = Icon::MoreVert, .onTap = [&] { events += u'b'; }});
    auto* tile = new ListRow({.title = u"A & B"_s,
                              .trailing = more,
                              .onTap = [&] { events += u't'; },
                              .onMenu = [&] { events += u'm'; }});
    w.show(boxed(column({tile})));

    w.click(u"A & B"_s);
    w.click(*more);
    w.longPress(*tile);
    w.rightClick(*tile);
    w.press(Qt::Key_Tab);
    w.press(Qt::Key_Return);
    // Shift+F10 opens the menu as the menu key does; F10 alone opens nothing.
    w.press(Qt::Key_F10);
    w.press(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(events, u"tbmmtm"_s);

    more->setBusy(true);
    w.click(*more);
    more->setBusy(false);
    more->setEnabled(false);
    w.click(*more);
    EXPECT_EQ(events, u"tbmmtm"_s);
}

// Made unavailable by the work its tap started, a control keeps the keyboard, which a sheet or
// a file picker opened by the tap would give back to it; disabled, it would lose it for good.
TEST(Pressable, AnUnavailableControlKeepsTheKeyboardItHeldAndTakesNoTapTillItIsBack) {
    test::TestWindow w;
    int taps = 0;
    auto* before = new Button({.text = u"Before"_s});
    auto* row = new ListRow({.title = u"Export"_s, .onTap = [&] { ++taps; }});
    auto* after = new Button({.text = u"After"_s});
    w.show(boxed(column({before, row, after})));
    row->setFocus(Qt::TabFocusReason);

    row->setAvailable(false);
    before->setAvailable(false);
    EXPECT_TRUE(row->hasFocus());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(row)->state().disabled);
    EXPECT_FALSE(row->title().isEnabled()) << "drawn as unavailable";
    EXPECT_FALSE(before->isEnabled()) << "one without the keyboard is simply disabled";
    w.press(Qt::Key_Return);
    w.press(Qt::Key_Space);
    w.click(*row);
    EXPECT_EQ(taps, 0);
    w.press(Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    w.press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(after->hasFocus()) << "the keyboard passes the unavailable ones by";

    row->setAvailable(true);
    before->setAvailable(true);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(row)->state().disabled);
    EXPECT_TRUE(row->title().isEnabled());
    w.press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(row->hasFocus());
    w.press(Qt::Key_Return);
    EXPECT_EQ(taps, 1);
}

// Enabled only to keep the keyboard, an unavailable control must not answer the calls that Qt
// refuses a disabled one: a sheet's Enter clicks its primary action, and the menu key asks for
// the row's menu, wherever the keyboard has gone since.
TEST(Pressable, AnUnavailableControlThatKeptTheKeyboardAnswersNoClickOrMenu) {
    test::TestWindow w;
    int taps = 0;
    int menus = 0;
    auto* row =
        new ListRow({.title = u"Export"_s, .onTap = [&] { ++taps; }, .onMenu = [&] { ++menus; }});
    auto* field = new TextField({});
    w.show(boxed(column({row, field})));
    row->setFocus(Qt::TabFocusReason);
    row->setAvailable(false);
    ASSERT_TRUE(row->isEnabled()) << "it holds the keyboard";

    for (const bool focused : {true, false}) {
        SCOPED_TRACE(focused ? "with the keyboard on it" : "with the keyboard in a field");
        if (!focused) {
            field->setFocus(Qt::MouseFocusReason);
        }
        row->click();
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(4, 4));
        QCoreApplication::sendEvent(row, &menuKey);
        QAccessible::queryAccessibleInterface(row)->actionInterface()->doAction(
            QAccessibleActionInterface::showMenuAction());
        EXPECT_EQ(taps, 0);
        EXPECT_EQ(menus, 0);
    }

    row->setAvailable(true);
    row->click();
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(4, 4));
    QCoreApplication::sendEvent(row, &menuKey);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(menus, 1);
}

// A toggle reports through Qt's own click, which Qt gives any enabled button, and an overflow
// sheet closes on it: one kept enabled only to hold the keyboard must neither change nor report.
TEST(Pressable, AnUnavailableToggleThatKeptTheKeyboardNeitherChangesNorReports) {
    test::TestWindow w;
    QList<int> reports;
    auto* toggle = new SwitchRow(
        {.title = u"Switch"_s, .onChanged = [&](bool on) { reports.append(on ? 1 : 0); }});
    auto* mark = new Toggle(ToggleKind::CheckBox,
                            {.tooltip = u"Mark"_s, .onChanged = [&](bool) { reports.append(2); }});
    auto* radios = new RadioGroup({.rows = {{.title = u"One"_s}, {.title = u"Two"_s}},
                                   .selected = 0,
                                   .onChanged = [&](int index) { reports.append(10 + index); }});
    w.show(boxed(column({toggle, mark, radios})));
    const QList<Pressable*> controls{toggle, mark, &radios->rowAt(1)};
    for (Pressable* control : controls) {
        SCOPED_TRACE(control->accessibleName().toStdString());
        control->setFocus(Qt::TabFocusReason);
        control->setAvailable(false);
        ASSERT_TRUE(control->isEnabled()) << "it holds the keyboard";
        int taps = 0;
        QObject::connect(control, &Pressable::tapped, control, [&taps] { ++taps; });
        control->click();
        w.press(Qt::Key_Space);
        w.press(Qt::Key_Return);
        QAccessible::queryAccessibleInterface(control)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        EXPECT_FALSE(control->isChecked());
        EXPECT_EQ(taps, 0);
        control->setAvailable(true);
        control->click();
        EXPECT_TRUE(control->isChecked());
        EXPECT_EQ(taps, 1);
    }
    EXPECT_EQ(reports, (QList{1, 2, 11}));
    EXPECT_EQ(radios->selected(), 1);
}

// Where a control's second press would undo its first, or press what moved in under the
// pointer, a double click presses once; keys, and clicks apart, press as often as given.
TEST(Pressable, InAnAreaOfSinglePressesADoubleClickPressesOnce) {
    test::TestWindow w;
    QString taps;
    const auto tapping = [&taps](const QString& text) {
        return new Button({.text = text, .onTap = [&taps, text] { taps += text; }});
    };
    Button* elsewhere = tapping(u"e"_s);
    Button* inside = tapping(u"i"_s);
    QWidget* area = boxed(row({inside}));
    takeSinglePresses(*area);
    w.show(boxed(column({elsewhere, area})));
    Button* later = tapping(u"l"_s);
    area->layout()->addWidget(later);

    w.doubleClick(*elsewhere);
    w.doubleClick(*inside);
    w.doubleClick(*later);
    w.click(*inside);
    w.click(*inside);
    inside->setFocus(Qt::TabFocusReason);
    w.press(Qt::Key_Space);
    w.press(Qt::Key_Space);
    EXPECT_EQ(taps, u"eeiliiii"_s);
}

TEST(StatusPill, ItsSizeFollowsItsLabel) {
    StatusPill pill;
    for (const QString& label : {u"Refined"_s, u"3 · Ready for the community check"_s, u""_s}) {
        pill.setContent({.icon = Icon::Check, .label = label});
        const StatusPill fresh({.icon = Icon::Check, .label = label});
        EXPECT_EQ(pill.sizeHint(), fresh.sizeHint()) << label.toStdString();
        EXPECT_EQ(pill.minimumSizeHint(), fresh.minimumSizeHint()) << label.toStdString();
    }
    EXPECT_LT(StatusPill({.label = u"Refined"_s}).sizeHint().width(),
              StatusPill({.label = u"Refined again"_s}).sizeHint().width());
}

TEST(Pressable, LooksHoveredOnlyWhileThePointerIsOverIt) {
    test::TestWindow window;
    auto* button = new Button({});
    button->setText(u"Back"_s);
    auto& area = window.show(new QWidget);
    button->setParent(&area);
    button->setGeometry(0, 0, 120, 40);
    button->show();
    QCursor::setPos(button->mapToGlobal(QPoint(60, 20)));
    ASSERT_TRUE(test::waitUntil([&] { return button->underMouse(); }));

    // A layout moves it away from the pointer, which does not stir.
    button->move(0, 100);
    EXPECT_FALSE(button->underMouse());
}

TEST(Chip, DrawsAnAvatarInItsOwnColoursWhereTheIconGoes) {
    QPixmap red(32, 32);
    red.fill(Qt::red);
    const auto redIn = [](Chip& chip) {
        chip.resize(chip.sizeHint());
        const QImage picture = chip.grab().toImage();
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (picture.pixelColor(x, y) == QColor(Qt::red)) {
                    return true;
                }
            }
        }
        return false;
    };
    Chip plain({.text = u"Assist"_s, .icon = Icon::Hearing});
    Chip marked({.text = u"Assist"_s, .icon = Icon::Hearing, .avatar = QIcon(red)});
    EXPECT_FALSE(redIn(plain));
    EXPECT_TRUE(redIn(marked));
    EXPECT_EQ(marked.sizeHint(), plain.sizeHint());
}

TEST(Controls, ReportOnlyWhatTheUserChanges) {
    test::TestWindow w;
    QList<int> reports;
    const auto report = [&reports](int value) { reports.append(value); };
    auto* toggle = new SwitchRow({.title = u"Switch"_s, .onChanged = report});
    auto* segments = new SegmentedButton(
        {.segments = {{u"a"_s}, {u"b"_s}, {u"c"_s}}, .multiple = true, .onChanged = report});
    auto* slider = new Slider({.maximum = 9, .onChanged = report});
    w.show(boxed(column({toggle, segments, slider})));
    toggle->setChecked(true);
    segments->setSelected(2);
    slider->setValue(3);

    w.click(u"Switch"_s);
    w.click(u"c"_s);
    w.click(u"b"_s);
    w.click(*slider, QPoint(slider->width() - 2, 20));
    EXPECT_EQ(reports, (QList{0, 1, 9}));
    EXPECT_EQ(segments->selection(), (QSet{1, 2}));
}

// A click of the right button on the way lets go of neither a slider's thumb nor a scroll bar's.
TEST(Controls, FollowTheLeftButtonThroughAClickOfAnother) {
    test::TestWindow w;
    w.resize(400, 400);
    auto* slider = new Slider({.maximum = 9});
    auto* tall = new QWidget;
    tall->setFixedHeight(4000);
    auto* scrolling = new ScrollColumn({}, {tall});
    scrolling->setFixedHeight(300);
    w.show(boxed(column({slider, scrolling})));
    w.settle();

    w.mouseDown(*slider, QPoint(2, 20));
    w.mouseMove(*slider, QPoint(slider->width() / 2, 20));
    w.rightClick(*slider, QPoint(slider->width() / 2, 20));
    w.mouseMove(*slider, QPoint(slider->width() - 2, 20));
    w.mouseUp();
    EXPECT_EQ(slider->value(), 9);

    auto& bar = *scrolling->findChild<ThinScrollBar*>();
    const int x = bar.width() / 2;
    w.mouseDown(bar, QPoint(x, 2));
    w.mouseMove(bar, QPoint(x, bar.height() / 2));
    w.rightClick(bar, QPoint(x, bar.height() / 2));
    w.mouseMove(bar, QPoint(x, bar.height() - 1));
    w.mouseUp();
    EXPECT_EQ(bar.value(), bar.maximum());
}

TEST(AutoScrollGate, WaitsForTheUserAndFollowsEachItemOnce) {
    test::ManualClock clock;
    AutoScrollGate gate(clock);
    gate.onUserScrollEnd();
    EXPECT_FALSE(gate.shouldAutoScrollTo(-1));
    EXPECT_TRUE(gate.shouldAutoScrollTo(0));
    EXPECT_FALSE(gate.shouldAutoScrollTo(0));

    gate.onUserScrollStart();
    clock.advance(1min);
    EXPECT_FALSE(gate.shouldAutoScrollTo(1));
    gate.onUserScrollEnd();
    clock.advance(4999ms);
    EXPECT_FALSE(gate.shouldAutoScrollTo(1));
    clock.advance(1ms);
    EXPECT_TRUE(gate.shouldAutoScrollTo(1));
}

/// Gives `bar` a title too long to stay whole beside a few actions at their full gaps.
Label* addLongTitle(AppBar& bar) {
    bar.title().hide();
    Label* name = label(u"The Gospel of Luke in Hausa"_s, type::titleSmall, 1);
    bar.addToTitle(name);
    return name;
}

TEST(AppBar, ClosesUpItsActionsAsFarAsThatShowsMoreOfTheTitle) {
    constexpr int actions = 5;
    // The window's width beside the title's, per action: room for the title only once the gaps
    // close up to 44, and too little even at the least width of 40, which still shows more of it.
    const struct {
        int roomPerAction;
        bool titleWhole;
        int actionWidth;
    } cases[] = {{44, true, 44}, {38, false, 40}};
    for (const auto& [roomPerAction, titleWhole, actionWidth] : cases) {
        test::TestWindow w;
        auto* bar = new AppBar;
        Label* name = addLongTitle(*bar);
        QList<IconButton*> buttons;
        for (int i = 0; i < actions; ++i) {
            buttons.append(bar->addAction({.icon = Icon::InfoOutlined, .tooltip = u"Info"_s}));
        }
        w.show(boxed(column({bar, spacer()})));
        // Both paddings of the bar and those of its title.
        w.resize(name->sizeHint().width() + 8 + 16 + actions * roomPerAction, 400);
        w.settle();

        EXPECT_EQ(name->width() >= name->sizeHint().width(), titleWhole) << roomPerAction;
        for (const IconButton* button : buttons) {
            EXPECT_EQ(button->width(), actionWidth) << roomPerAction;
        }
        // A shorter title, as in another language, gives the actions their gaps back.
        name->setText(u"Luke"_s);
        w.settle();
        for (const IconButton* button : buttons) {
            EXPECT_EQ(button->width(), 48) << roomPerAction;
        }
    }
}

// A long language's title reads whole in a narrow bar: at the smaller title size, and then on two
// lines, before any of it is cut; a screen that keeps its title to one line cuts it at that size.
TEST(AppBar, FitsALongTitleBySizeAndThenByLinesBeforeCuttingIt) {
    const QString title = u"Cahier des charges de traduction"_s;
    const TextStyle full = type::titleLarge.sized(20);
    const TextStyle smaller = type::titleMedium;
    // Beside the title: both paddings of the bar and those of its title, the back and more
    // buttons, and the icon with its gap.
    const int beside = 8 + 16 + 2 * 48 + 34;
    const struct {
        int room;
        bool oneLine;
        double size;
        int lines;
        bool cut;
    } cases[] = {
        {textWidth(title, full), false, 20, 1, false},
        {textWidth(title, smaller) + 4, false, 16, 1, false},
        {textWidth(title, smaller) * 2 / 3, false, 16, 2, false},
        {textWidth(title, smaller) * 2 / 3, true, 16, 1, true},
    };
    for (const auto& [room, oneLine, size, lines, cut] : cases) {
        test::TestWindow w;
        auto* bar = new AppBar;
        bar->setLeading(new IconButton({.icon = Icon::ArrowBack, .tooltip = u"Back"_s}));
        bar->addAction({.icon = Icon::MoreVert, .tooltip = u"More"_s});
        if (oneLine) {
            bar->title().keepToOneLine();
        }
        bar->setTitle(title, Icon::Explore);
        w.show(boxed(column({bar, spacer()})));
        w.resize(beside + room, 400);
        w.settle();

        const auto* text = bar->title().findChild<Label*>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->textStyle().size, size) << room;
        const int lineHeight = text->textStyle().lineHeight();
        EXPECT_EQ(text->height(), lines * lineHeight) << room;
        EXPECT_EQ(text->isElided(), cut) << room;
        EXPECT_LE(text->height(), bar->height());
        // Wider again, as the window grows back, the title takes its full size.
        w.resize(beside + textWidth(title, full) + 40, 400);
        w.settle();
        EXPECT_EQ(text->textStyle().size, 20) << room;
    }
}

/// Counts the relayouts that reach a widget.
class RelayoutCount final : public QObject {
public:
    explicit RelayoutCount(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::LayoutRequest ? 1 : 0;
        return false;
    }
};

// Actions in groups nested within actions are measured as they are now, not as they were before
// the last fit: else a bar whose title just fits once they close up swaps between closing them up
// and giving them their gaps back, and never comes to rest.
TEST(AppBar, ComesToRestWithNestedActionsClosedUpForAWholeTitle) {
    QWidget window;
    auto* bar = new AppBar;
    Label* name = addLongTitle(*bar);
    QList<IconButton*> buttons;
    const auto button = [&buttons] {
        buttons.append(new IconButton({.icon = Icon::InfoOutlined, .tooltip = u"Info"_s}));
        return buttons.back();
    };
    FlexLayout* group = row();
    bar->addToGroup(*group, button());
    bar->addToGroup(*group, button());
    bar->addAction(boxed(group));
    FlexLayout* tabs = row();
    FlexLayout* tab = row();
    bar->addToGroup(*tab, button());
    tabs->add(boxed(tab));
    bar->addAction(boxed(tabs));
    bar->addAction(button());
    window.setLayout(column({bar, spacer()}));
    window.resize(800, 300);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return bar->width() == 800; }));

    // Both paddings of the bar and those of its title, and the least width of each action.
    const int width = name->sizeHint().width() + 8 + 16 + 4 * 40;
    window.resize(width, 300);
    ASSERT_TRUE(
        test::waitUntil([&] { return bar->width() == width && buttons[0]->width() == 40; }));
    for (int i = 0; i < 5; ++i) {
        test::drainEvents();
    }
    const RelayoutCount relayouts(*bar);
    for (int i = 0; i < 5; ++i) {
        test::drainEvents();
    }
    EXPECT_EQ(relayouts.count, 0);
    for (const IconButton* one : buttons) {
        EXPECT_EQ(one->width(), 40);
    }
    EXPECT_GE(name->width(), name->sizeHint().width());
}

// Qt lays a shown bar out at once when a group of its actions shows, before any event reaches it.
// That pass must already fit them: the bar shows the same whatever comes first, the next event or
// the next paint.
TEST(AppBar, FitsAGroupThatShowsInANarrowBarInTheSamePass) {
    test::TestWindow w;
    auto* bar = new AppBar;
    Label* name = addLongTitle(*bar);
    QList<IconButton*> buttons;
    FlexLayout* group = row();
    for (int i = 0; i < 3; ++i) {
        buttons.append(new IconButton({.icon = Icon::InfoOutlined, .tooltip = u"Info"_s}));
        bar->addToGroup(*group, buttons.back());
    }
    QWidget* groupBox = boxed(group);
    bar->addAction(groupBox);
    buttons.append(bar->addAction({.icon = Icon::InfoOutlined, .tooltip = u"Info"_s}));
    w.show(boxed(column({bar, spacer()})));
    w.resize(1100, 400);
    w.settle();
    // Narrowed while the group is away, as while a screen below a sheet loads.
    groupBox->hide();
    // Both paddings of the bar and those of its title: the title shows whole once the gaps close
    // up to 44.
    w.resize(name->sizeHint().width() + 8 + 16 + 4 * 44, 400);
    w.settle();

    groupBox->show();
    const auto places = [&] {
        QStringList found;
        for (const QWidget* widget : QList<const QWidget*>{name, buttons[0], buttons[3]}) {
            const QRect place(widget->mapTo(bar, QPoint()), widget->size());
            found.append(u"%1 %2 %3"_s.arg(place.x()).arg(place.width()).arg(place.height()));
        }
        return found;
    };
    const QStringList atOnce = places();
    w.settle();
    EXPECT_EQ(atOnce, places());
    for (const IconButton* button : buttons) {
        EXPECT_EQ(button->width(), 44);
    }
    EXPECT_GE(name->width(), name->sizeHint().width());
}

/// The names of the buttons under `node`, in the order that a reader walks them.
void collectButtonNames(const QAccessibleInterface& node, QStringList& names) {
    for (int i = 0; i < node.childCount(); ++i) {
        const QAccessibleInterface& child = *node.child(i);
        if (child.role() == QAccessible::Button) {
            names.append(child.text(QAccessible::Name));
        }
        collectButtonNames(child, names);
    }
}

TEST(AppBar, LetsAReaderMeetItsLeadingButtonBeforeTheTitleAndActions) {
    test::TestWindow w;
    auto* bar = new AppBar;
    bar->setTitle(u"Project Key Terms"_s);
    bar->addAction({.icon = Icon::MoreVert, .tooltip = u"More"_s});
    bar->setLeading(new IconButton({.icon = Icon::ArrowBack, .tooltip = u"Back"_s}));
    w.show(boxed(column({bar, spacer()})));
    w.settle();
    QStringList names;
    collectButtonNames(*QAccessible::queryAccessibleInterface(bar), names);
    EXPECT_EQ(names, (QStringList{u"Back"_s, u"More"_s}));
}

TEST(EmptyState, KeepsItsTextsAboveTheRoomOfAFloatingButtonAndScrollsThemClearOfIt) {
    constexpr int room = 96;
    test::TestWindow w;
    auto& empty = w.show(new EmptyState({.icon = Icon::BookmarkAddOutlined,
                                         .title = u"No custom passages yet"_s,
                                         .message = u"Create your own passage selections"_s}));
    empty.setBottomRoom(room);
    auto& scroller = *empty.findChild<ScrollColumn*>();
    const auto& message = w.find(u"Create your own passage selections"_s);
    const auto messageBottom = [&] {
        return message.mapTo(scroller.viewport(), QPoint(0, message.height())).y();
    };

    w.resize(360, 760);
    w.settle();
    const int title = w.find(u"No custom passages yet"_s).mapTo(&empty, QPoint()).y();
    EXPECT_NEAR(title + (messageBottom() - title) / 2, (empty.height() - room) / 2, 60);

    // A little lower, the icon gives up some of its room so that the texts still show clear of
    // the button without scrolling.
    empty.setFixedHeight(270);
    w.settle();
    EXPECT_EQ(scroller.verticalScrollBar()->value(), 0);
    EXPECT_LE(messageBottom(), scroller.viewport()->height() - room);
    EXPECT_GE(empty.findChild<IconView*>()->width(), 48) << "the icon still stands out";
    empty.setMinimumHeight(0);
    empty.setMaximumHeight(QWIDGETSIZE_MAX);

    // Lower than the texts and the room: they scroll, and none is cut at the edge of the view.
    w.resize(360, 200);
    w.settle();
    EXPECT_EQ(scroller.height(), empty.height());
    scroller.scrollToEnd();
    w.settle();
    EXPECT_LE(messageBottom(), scroller.viewport()->height() - room);
}

// Beside its text, a button would leave the text a word to a line: in a narrow window it goes
// under the text, at its end, in either direction.
TEST(Banner, PutsItsButtonUnderTheTextWhereBothDoNotFitOnOneLine) {
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "");
        test::TestWindow w;
        w.window.setLayoutDirection(mirrored ? Qt::RightToLeft : Qt::LeftToRight);
        auto* banner = new Banner({.text = u"Written in Français"_s, .icon = Icon::Language});
        auto* button = new Button({.text = u"Translate to English"_s, .kind = ButtonKind::Text});
        banner->addTrailing(button);
        w.show(boxed(column({.padding = 16}, {banner})));
        const auto& text = *banner->findChild<Label*>();
        const auto place = [banner](const QWidget& part) {
            return QRect(part.mapTo(banner, QPoint()), part.size());
        };
        for (const auto& [width, below] : {std::pair(800, false), {360, true}, {800, false}}) {
            SCOPED_TRACE(width);
            w.resize(width, 560);
            w.settle();
            EXPECT_EQ(text.height(), text.textStyle().lineHeight()) << "the text wrapped";
            if (below) {
                EXPECT_GE(place(*button).top(), place(text).bottom());
                const bool atEnd = mirrored ? place(*button).left() < place(text).center().x()
                                            : place(*button).right() > place(text).center().x();
                EXPECT_TRUE(atEnd) << "the button stands at the end";
            } else {
                EXPECT_NEAR(place(*button).center().y(), place(text).center().y(), 2);
            }
            EXPECT_LE(place(*button).bottom(), banner->height());
        }
    }
}

// A switch's title and subtitle say what turning it on does; a narrow window in a longer language
// must not cut them short.
TEST(SwitchRow, KeepsItsWholeTitleAndExplanationInANarrowWindow) {
    test::TestWindow w;
    const QString explanation =
        u"Desativado: lê o texto em voz alta com dados móveis para economizar dados. As gravações "
        u"continuam sendo reproduzidas no Wi-Fi e quando baixadas. Ativado: usa as gravações "
        u"também com dados móveis, quando existem."_s;
    const QString title = u"Écouter les enregistrements avec les données mobiles, même loin du "
                          u"Wi-Fi"_s;
    auto* toggle = new SwitchRow({.title = title, .subtitle = explanation});
    w.show(boxed(column({toggle})));
    w.resize(360, 560);
    w.settle();
    const QList<Label*> texts = toggle->findChildren<Label*>();
    ASSERT_EQ(texts.size(), 2);
    for (const Label* text : texts) {
        EXPECT_FALSE(text->isElided()) << text->text().toStdString();
    }
}

// A switch row flush with a sheet's padding draws its focus ring just inside its edge, where the
// track must not lie under it, in either reading direction.
TEST(SwitchRow, KeepsItsSwitchClearOfItsFocusRing) {
    // The ring's dark line and light line inside it.
    constexpr int ringWidth = 3;
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        for (const int side : {0, 4, 16}) {
            SCOPED_TRACE(testing::Message() << direction << " padding " << side);
            test::TestWindow w;
            w.window.setLayoutDirection(direction);
            auto* toggle = new SwitchRow({.title = u"Mobile data"_s, .padding = {side, 8}});
            w.show(boxed(column({toggle})));
            w.settle();
            const auto* track = toggle->findChild<Toggle*>();
            ASSERT_NE(track, nullptr);
            const QRect place(track->mapTo(toggle, QPoint()), track->size());
            const int clearance =
                direction == Qt::LeftToRight ? toggle->width() - 1 - place.right() : place.left();
            EXPECT_GT(clearance, ringWidth);
        }
    }
}

} // namespace

} // namespace orvel
