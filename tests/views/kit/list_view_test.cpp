#include "support/ui/test_window.h"
#include "support/ui/told_changes.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/layer_stack.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace orvel {

namespace {

class RowWithButton : public ListDelegate {
public:
    [[nodiscard]] int rowHeight(const QModelIndex&, int) const override { return 48; }
    void paintRow(QPainter&, const QRect&, const QModelIndex&) const override {}
    [[nodiscard]] QList<RowZone> zones(const QRect& rect, const QModelIndex&,
                                       Qt::LayoutDirection direction) const override {
        return {{.id = 7, .rect = RowCursor(rect, direction).takeEnd(48), .tooltip = u"Play"_s}};
    }
};

/// Rows named by their numbers, from 0.
QStringList numberedRows(int count) {
    QStringList names;
    for (int row = 0; row < count; ++row) {
        names.append(QString::number(row));
    }
    return names;
}

TEST(ListView, RowsAndTheirButtonsAnswerMouseAndKeyboard) {
    QStringListModel model(numberedRows(500));
    test::TestWindow w;
    auto& list = w.show(new ListView(&model, new RowWithButton));
    QStringList events;
    const auto noting = [&events](const char* what) {
        return [&events, what](const QModelIndex& index) {
            events.append(QString::fromLatin1(what) + index.data().toString());
        };
    };
    QObject::connect(&list, &ListView::rowTapped, noting("row"));
    QObject::connect(&list, &ListView::zoneTapped, noting("zone"));
    QObject::connect(&list, &ListView::rowMenuRequested, noting("menu"));

    w.click(u"400"_s);
    w.click(*list.viewport(), list.zonesOf(model.index(399)).front().rect.center());
    w.longPress(*list.viewport(), list.rowRect(model.index(398)).center());
    w.rightClick(u"397"_s);
    for (const Qt::Key key :
         {Qt::Key_Tab, Qt::Key_Home, Qt::Key_Down, Qt::Key_Return, Qt::Key_Right, Qt::Key_Space}) {
        w.press(key);
    }
    EXPECT_EQ(events.join(u' '), u"row400 zone399 menu398 menu397 row1 zone1"_s);
}

// A double click taps its row twice, unless the first tap put another row where it was, as opening
// a group puts its first member there: that row was never seen, and stays shut.
TEST(ListView, ADoubleClickTapsNoRowThatTheFirstTapPutUnderThePointer) {
    for (const bool tapInserts : {false, true}) {
        SCOPED_TRACE(tapInserts);
        QStringListModel model(numberedRows(20));
        test::TestWindow w;
        auto& list = w.show(new ListView(&model, new RowWithButton));
        QStringList taps;
        QObject::connect(&list, &ListView::rowTapped, [&](const QModelIndex& index) {
            taps.append(index.data().toString());
            if (tapInserts) {
                model.insertRows(index.row(), 1);
                model.setData(model.index(index.row()), u"new"_s);
            }
        });
        QWidget& rows = *list.viewport();
        const QString under = list.indexAt(rows.rect().center()).data().toString();
        w.doubleClick(rows);
        EXPECT_EQ(taps, tapInserts ? QStringList{under} : (QStringList{under, under}));
    }
}

// The keyboard comes into a list where the reader is: at the first row that shows whole when its
// row was scrolled out of sight, and at its own row, brought whole into view, while that shows.
TEST(ListView, TheKeyboardComesIntoAListAtARowThatShows) {
    QStringListModel model(numberedRows(500));
    test::TestWindow w;
    auto& list = w.show(new ListView(&model, new RowWithButton));
    constexpr int rowHeight = 48;
    struct Case {
        const char* what;
        int current;
        int scrolledTo;
        Qt::FocusReason reason;
        int comesTo;
    };
    const Case cases[] = {
        {"far above", 0, 300 * rowHeight, Qt::TabFocusReason, 300},
        {"far below", 499, 300 * rowHeight, Qt::BacktabFocusReason, 300},
        {"partly in view", 299, 300 * rowHeight - 20, Qt::TabFocusReason, 299},
    };
    for (const auto& [what, current, scrolledTo, reason, comesTo] : cases) {
        list.clearFocus();
        list.setCurrentIndex(model.index(current));
        list.verticalScrollBar()->setValue(scrolledTo);
        w.settle();
        list.setFocus(reason);
        w.settle();
        EXPECT_EQ(list.currentIndex().row(), comesTo) << what;
        EXPECT_TRUE(list.viewport()->rect().contains(list.rowRect(list.currentIndex()))) << what;
    }
}

// A row that holds the keyboard is inked as a focused button is: the pointer over it adds
// nothing, and a row beside it shows the pointer as ever.
TEST(ListView, ARowThatHoldsTheKeyboardIsInkedAsAFocusedButtonIs) {
    QStringListModel model({u"a"_s, u"b"_s, u"c"_s});
    test::TestWindow w;
    auto& list = w.show(new ListView(&model, new RowWithButton));
    list.setFocus(Qt::TabFocusReason);
    list.setCurrentIndex(model.index(1));
    const auto inkAt = [&list](int row) {
        const QRect rect = list.rowRect(list.model()->index(row, 0));
        return list.viewport()->grab().toImage().pixelColor(rect.left() + 24, rect.center().y());
    };
    const auto pointAt = [&list](int row) {
        const QPointF at = list.rowRect(list.model()->index(row, 0)).center();
        QMouseEvent move(QEvent::MouseMove, at, list.viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &move);
    };
    const QColor resting = inkAt(0);
    const QColor focused = inkAt(1);
    pointAt(1);
    EXPECT_EQ(inkAt(1), focused);
    pointAt(0);
    EXPECT_NE(inkAt(0), resting);
    EXPECT_EQ(inkAt(1), focused);
}

// A reader's row does what a tap or a menu of the row does, and offers nothing else: a heading that
// takes no tap offers nothing, a row without a menu no menu, and a group's header says whether it
// is open.
TEST(ListView, AReadersRowDoesWhatTheRowDoes) {
    QStandardItemModel model;
    for (const QString& name : {u"heading"_s, u"book"_s, u"passage"_s}) {
        model.appendRow(new QStandardItem(name));
    }
    model.item(0)->setEnabled(false);
    model.item(1)->setData(false, ListView::expandedRole);
    model.item(2)->setData(true, ListView::menuRole);
    test::TestWindow w;
    auto& list = w.show(new ListView(&model, new RowWithButton));
    QStringList events;
    QObject::connect(&list, &ListView::rowTapped, [&events](const QModelIndex& index) {
        events.append(u"tap "_s + index.data().toString());
    });

    QAccessibleInterface& reader = *QAccessible::queryAccessibleInterface(&list);
    EXPECT_EQ(reader.role(), QAccessible::List);
    ASSERT_EQ(reader.childCount(), 3);
    const auto row = [&reader](int index) { return reader.child(index); };
    const auto actionsOf = [&](int index) {
        QAccessibleActionInterface* actions = row(index)->actionInterface();
        return actions ? actions->actionNames() : QStringList();
    };
    const QStringList press{QAccessibleActionInterface::pressAction()};
    const QStringList pressOrMenu{QAccessibleActionInterface::pressAction(),
                                  QAccessibleActionInterface::showMenuAction()};
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(row(index)->role(), QAccessible::ListItem) << index;
        EXPECT_EQ(row(index)->text(QAccessible::Name), model.item(index)->text());
        EXPECT_EQ(row(index)->parent(), &reader) << index;
        EXPECT_EQ(reader.indexOfChild(row(index)), index);
        EXPECT_EQ(reader.childAt(row(index)->rect().center().x(), row(index)->rect().center().y()),
                  row(index));
        EXPECT_EQ(actionsOf(index), index == 0 ? QStringList() : press) << index;
        for (const QString& action : {QAccessibleActionInterface::toggleAction(),
                                      QAccessibleActionInterface::pressAction()}) {
            row(index)->actionInterface()->doAction(action);
        }
    }
    EXPECT_EQ(events.join(u", "_s), u"tap book, tap passage"_s);

    QObject::connect(&list, &ListView::rowMenuRequested, [&events](const QModelIndex& index) {
        events.append(u"menu "_s + index.data().toString());
    });
    EXPECT_EQ(actionsOf(2), pressOrMenu);
    EXPECT_EQ(actionsOf(1), press) << "a row without a menu of its own";
    EXPECT_EQ(actionsOf(0), QStringList()) << "a heading has no menu either";
    row(2)->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(events.last(), u"menu passage"_s);

    const auto opening = [&](int index) -> std::optional<bool> {
        const QAccessible::State state = row(index)->state();
        if (!state.expandable) {
            return std::nullopt;
        }
        EXPECT_NE(state.expanded, state.collapsed) << index;
        return state.expanded;
    };
    EXPECT_EQ(opening(1), false);
    EXPECT_EQ(opening(2), std::nullopt);
    model.item(1)->setData(true, ListView::expandedRole);
    EXPECT_EQ(opening(1), true);

    // A row that stays keeps what a reader holds of it, under its new place.
    QAccessibleInterface* passage = row(2);
    model.removeRow(0);
    EXPECT_EQ(reader.childCount(), 2);
    EXPECT_EQ(reader.indexOfChild(passage), 1);
    EXPECT_EQ(row(1), passage);
    EXPECT_EQ(passage->text(QAccessible::Name), u"passage"_s);
}

// A row has no widget of its own to name what it opens: a sheet opened by the row's menu or one of
// its buttons is named after the row, by every way there is to open it, and nothing opened later
// takes that name.
TEST(ListView, WhatARowOpensIsNamedAfterTheRow) {
    QStandardItemModel model;
    for (const QString& name : {u"Genesis 1"_s, u"Genesis 2"_s}) {
        auto* item = new QStandardItem(name);
        item->setData(true, ListView::menuRole);
        model.appendRow(item);
    }
    model.item(1)->setData(u"Genesis 2, 3 takes"_s, Qt::AccessibleTextRole);
    test::TestWindow w;
    auto& list = w.show(new ListView(&model, new RowWithButton));
    const auto openSheet = [&w] {
        launch(showActionSheet(w.ui(), &w.window, {{.label = u"Edit"_s}}));
    };
    QObject::connect(&list, &ListView::rowMenuRequested, openSheet);
    QObject::connect(&list, &ListView::zoneTapped, openSheet);
    const auto centreOf = [&](int row) { return list.rowRect(model.index(row, 0)).center(); };
    const std::tuple<const char*, std::function<void()>, QString> openings[] = {
        {"long press", [&] { w.longPress(*list.viewport(), centreOf(0)); }, u"Genesis 1"_s},
        {"right click", [&] { w.rightClick(*list.viewport(), centreOf(1)); },
         u"Genesis 2, 3 takes"_s},
        {"a row's button",
         [&] { w.click(*list.viewport(), list.zonesOf(model.index(0, 0)).front().rect.center()); },
         u"Genesis 1"_s},
        {"a reader's menu action",
         [&] {
             QAccessible::queryAccessibleInterface(&list)->child(1)->actionInterface()->doAction(
                 QAccessibleActionInterface::showMenuAction());
         },
         u"Genesis 2, 3 takes"_s},
        {"nothing", openSheet, QString()},
    };
    for (const auto& [how, open, name] : openings) {
        open();
        ASSERT_TRUE(w.waitFor(u"Edit"_s)) << how;
        w.settle();
        EXPECT_EQ(
            QAccessible::queryAccessibleInterface(w.window.layers().top())->text(QAccessible::Name),
            name)
            << how;
        w.goBack();
        ASSERT_TRUE(test::waitUntil([&] { return !w.shows(u"Edit"_s); })) << how;
    }
}

// A row's buttons are drawn, not widgets: the row tells a reader which one the keyboard is on.
TEST(ListView, AReaderHearsTheButtonOfARowThatTheKeyboardIsOn) {
    // The arrow towards the row's end leads to its buttons, whichever side that is.
    const struct {
        QString language;
        Qt::Key towardsEnd;
        Qt::Key towardsStart;
        QString onButton;
    } cases[] = {{u"en"_s, Qt::Key_Right, Qt::Key_Left, u"Play, first"_s},
                 {u"ar"_s, Qt::Key_Left, Qt::Key_Right, u"Play، first"_s}};
    for (const auto& [language, towardsEnd, towardsStart, onButton] : cases) {
        SCOPED_TRACE(language.toStdString());
        QStringListModel model({u"first"_s, u"second"_s});
        test::TestWindow w;
        w.localization.setLanguage(language);
        auto& list = w.show(new ListView(&model, new RowWithButton));
        QAccessibleInterface& reader = *QAccessible::queryAccessibleInterface(&list);
        const auto nameOf = [&reader](int row) {
            return reader.child(row)->text(QAccessible::Name);
        };
        w.press(Qt::Key_Tab);
        w.press(Qt::Key_Home);
        ASSERT_TRUE(list.hasFocus());
        EXPECT_EQ(nameOf(0), u"first"_s);

        w.press(towardsEnd);
        EXPECT_EQ(nameOf(0), onButton);
        EXPECT_EQ(nameOf(1), u"second"_s);
        w.press(towardsStart);
        EXPECT_EQ(nameOf(0), u"first"_s) << "back on the row itself";
        w.press(towardsEnd);

        w.press(Qt::Key_Down);
        EXPECT_EQ(nameOf(0), u"first"_s);
        EXPECT_EQ(nameOf(1), u"second"_s) << "another row begins on the row itself";
    }
}

/// A row whose button stays drawn, faded, while it is locked, and answers a tap with a notice.
class RowWithLockedButton : public ListDelegate {
public:
    [[nodiscard]] int rowHeight(const QModelIndex&, int) const override { return 48; }
    void paintRow(QPainter&, const QRect&, const QModelIndex&) const override {}
    [[nodiscard]] QList<RowZone> zones(const QRect& rect, const QModelIndex& index,
                                       Qt::LayoutDirection direction) const override {
        return {{.id = 3,
                 .rect = RowCursor(rect, direction).takeEnd(48),
                 .tooltip = u"Delete"_s,
                 .isAnnouncedDisabled = index.row() == 0}};
    }
};

// A reader hears a locked button as unavailable while the keyboard is on it, and the row as
// available again once the keyboard leaves it; a tap still reaches its owner.
TEST(ListView, AReaderHearsALockedButtonOfARowAsUnavailable) {
    QStringListModel model({u"locked"_s, u"free"_s});
    test::TestWindow w;
    auto& list = w.show(new ListView(&model, new RowWithLockedButton));
    int taps = 0;
    QObject::connect(&list, &ListView::zoneTapped, [&taps] { ++taps; });
    QAccessibleInterface& reader = *QAccessible::queryAccessibleInterface(&list);
    const auto isDisabled = [&reader](int row) { return reader.child(row)->state().disabled; };
    w.press(Qt::Key_Tab);
    w.press(Qt::Key_Home);
    ASSERT_TRUE(list.hasFocus());
    EXPECT_FALSE(isDisabled(0)) << "on the row itself";

    w.press(Qt::Key_Right);
    EXPECT_EQ(reader.child(0)->text(QAccessible::Name), u"Delete, locked"_s);
    EXPECT_TRUE(isDisabled(0));
    w.press(Qt::Key_Return);
    EXPECT_EQ(taps, 1);
    w.press(Qt::Key_Left);
    EXPECT_FALSE(isDisabled(0));

    w.press(Qt::Key_Down);
    w.press(Qt::Key_Right);
    EXPECT_EQ(reader.child(1)->text(QAccessible::Name), u"Delete, free"_s);
    EXPECT_FALSE(isDisabled(1));
}

// A row that changes while a reader is on it, as a download that moves on or ends does, is told
// once for each change of what the reader hears of it, and a change it would not hear is not told.
TEST(ListView, TellsAReaderOfWhatChangesInARowItHasMet) {
    QStandardItemModel model;
    for (const QString& name : {u"Genesis"_s, u"Exodus"_s}) {
        auto* item = new QStandardItem(name);
        item->setData(u"Download"_s, Qt::AccessibleDescriptionRole);
        model.appendRow(item);
    }
    if (!test::ToldChanges::canListen()) {
        GTEST_SKIP() << "this build cannot hear what readers are told";
    }
    test::TestWindow w;
    auto& list = w.show(new ListView(&model, new RowWithButton));
    const test::ToldChanges told;
    QAccessibleInterface& reader = *QAccessible::queryAccessibleInterface(&list);
    ASSERT_EQ(reader.child(0)->text(QAccessible::Description), u"Download"_s);

    QStandardItem& genesis = *model.item(0);
    genesis.setData(u"Downloading, 40%"_s, Qt::AccessibleDescriptionRole);
    genesis.setData(u"Downloading, 40%"_s, Qt::AccessibleDescriptionRole);
    genesis.setData(QColor(Qt::red), Qt::ForegroundRole);
    genesis.setData(u"Available offline"_s, Qt::AccessibleDescriptionRole);
    genesis.setText(u"Genesis, on this device"_s);
    model.item(1)->setText(u"Exodus, on this device"_s);

    EXPECT_EQ(told.descriptions(), QStringList({u"Downloading, 40%"_s, u"Available offline"_s}));
    EXPECT_EQ(told.names(), QStringList{u"Genesis, on this device"_s})
        << "a row the reader never met is told when it meets it";
}

/// As many rows of 20 as the text has lines.
class LinesDelegate : public ListDelegate {
public:
    [[nodiscard]] int rowHeight(const QModelIndex& index, int) const override {
        return 20 * static_cast<int>(index.data().toString().count(u'\n') + 1);
    }
    void paintRow(QPainter&, const QRect&, const QModelIndex&) const override {}
};

TEST(ListView, AListThatHugsItsRowsFollowsARowThatGrows) {
    QStringListModel model({u"one"_s, u"two"_s});
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* list = new ListView(&model, new LinesDelegate);
    list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(list);
    layout->addStretch();
    page.resize(320, 600);
    page.show();
    test::drainEvents();
    const int before = list->height();

    model.setData(model.index(1), u"two\nlines"_s);
    test::drainEvents();
    EXPECT_EQ(list->height(), before + 20);
}

} // namespace

} // namespace orvel
