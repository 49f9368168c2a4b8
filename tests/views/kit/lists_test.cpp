#include "support/ui/test_window.h"
#include "support/ui/told_changes.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/in_place_list_model.h"
#include "views/kit/lists/keyed_column.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/lists/listed_column.h"
#include "views/kit/lists/paged_column.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QSet>
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <random>

namespace orvel {

namespace {

void syncRows(KeyedColumn& rows, const QStringList& keys) {
    rows.sync(
        keys, std::identity{},
        [](const QString& key) {
            return new ListRow({.trailing = new DragHandle(u"move "_s + key)});
        },
        &ListRow::setTitle);
}

TEST(KeyedColumn, KeepsLivingRowsAndReordersThem) {
    test::TestWindow w;
    auto& rows = w.show(new KeyedColumn);
    syncRows(rows, {u"a"_s, u"b"_s, u"c"_s});
    const QPointer<QWidget> a = rows.rowFor(u"a"_s);
    const QPointer<QWidget> b = rows.rowFor(u"b"_s);
    syncRows(rows, {u"c"_s, u"d"_s, u"a"_s});
    w.settle();
    EXPECT_FALSE(b);
    ASSERT_EQ(rows.rowFor(u"a"_s), a);
    EXPECT_EQ(a->y(), 2 * 56);

    QList<std::pair<int, int>> moves;
    QObject::connect(&rows, &KeyedColumn::reordered,
                     [&moves](int from, int to) { moves.append({from, to}); });
    w.drag(w.find(u"move a"_s), {24, 24}, {24, -80});
    EXPECT_EQ(a->y(), 0);
    w.find(u"move c"_s).setFocus();
    w.press(Qt::Key_Down);
    EXPECT_EQ(moves, (QList<std::pair<int, int>>{{2, 0}, {1, 2}}));
    EXPECT_EQ(rows.keys(), (QStringList{u"a"_s, u"d"_s, u"c"_s}));

    // A row added after those that stand, then one gone from among them.
    syncRows(rows, {u"a"_s, u"d"_s, u"c"_s, u"e"_s});
    syncRows(rows, {u"a"_s, u"c"_s, u"e"_s});
    w.settle();
    EXPECT_EQ(rows.keys(), (QStringList{u"a"_s, u"c"_s, u"e"_s}));
    EXPECT_EQ(a->y(), 0);
    EXPECT_EQ(rows.rowFor(u"c"_s)->y(), 56);
    EXPECT_EQ(rows.rowFor(u"e"_s)->y(), 2 * 56);
}

// A click of another button on the way neither drops the row nor hides its move from the owner.
// A list is synced again at every change of what it shows, and each row that stays is given its
// title again: a reader hears the titles that changed, not the whole list once more.
TEST(KeyedColumn, TellsAReaderOnlyTheTitlesThatChange) {
    if (!test::ToldChanges::canListen()) {
        GTEST_SKIP() << "this build cannot hear what readers are told";
    }
    test::TestWindow w;
    auto& rows = w.show(new KeyedColumn);
    syncRows(rows, {u"a"_s, u"b"_s, u"c"_s});
    rows.rowFor(u"b"_s)->setFocus(Qt::TabFocusReason);
    const test::ToldChanges told;

    syncRows(rows, {u"a"_s, u"b"_s, u"c"_s});
    rows.sync(
        QStringList{u"a"_s, u"b"_s, u"c"_s}, std::identity{},
        [](const QString&) { return new ListRow({}); },
        [](ListRow& row, const QString& key) { row.setTitle(key == u"c"_s ? u"see"_s : key); });
    // The row and the title it shows.
    const QStringList names = told.names();
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()), QSet<QString>{u"see"_s});
}

TEST(KeyedColumn, KeepsDraggingARowThroughAClickOfAnotherButton) {
    test::TestWindow w;
    auto& rows = w.show(new KeyedColumn);
    syncRows(rows, {u"a"_s, u"b"_s, u"c"_s});
    w.settle();
    QList<std::pair<int, int>> moves;
    QObject::connect(&rows, &KeyedColumn::reordered,
                     [&moves](int from, int to) { moves.append({from, to}); });

    QWidget& handle = w.find(u"move a"_s);
    w.mouseDown(handle, QPoint(24, 24));
    w.mouseMove(rows, QPoint(rows.width() - 24, 24 + 60));
    ASSERT_EQ(rows.keys(), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
    w.rightClick(handle);
    w.mouseMove(rows, QPoint(rows.width() - 24, 24 + 2 * 56 + 8));
    w.mouseUp();

    EXPECT_EQ(rows.keys(), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
    EXPECT_EQ(moves, (QList<std::pair<int, int>>{{0, 2}}));
}

// The keyboard stays in the list when the row it is on goes: on the row that takes its place, or
// at the end on the one before.
TEST(KeyedColumn, HandsTheFocusOfARowThatGoesToItsNeighbour) {
    test::TestWindow w;
    auto& rows = w.show(new KeyedColumn);
    syncRows(rows, {u"a"_s, u"b"_s, u"c"_s, u"d"_s});
    w.settle();
    struct Case {
        QString focused;
        QStringList next;
        QString heir;
    };
    // A row that is new in the list has not yet been seen, and is no heir.
    const Case cases[] = {
        {u"b"_s, {u"a"_s, u"c"_s, u"d"_s}, u"c"_s},
        {u"d"_s, {u"a"_s, u"c"_s}, u"c"_s},
        {u"c"_s, {u"e"_s, u"a"_s}, u"a"_s},
    };
    for (const auto& [focused, next, heir] : cases) {
        w.find(u"move "_s + focused).setFocus();
        syncRows(rows, next);
        w.settle();
        QWidget* now = QApplication::focusWidget();
        ASSERT_TRUE(now) << focused.toStdString();
        EXPECT_EQ(QAccessible::queryAccessibleInterface(now)->text(QAccessible::Name),
                  u"move "_s + heir)
            << focused.toStdString();
    }
}

// Each row is measured once for a width, until its own content changes: then it alone is measured
// again, and those below it move, whether the text that grew is the row or lies inside it.
TEST(KeyedColumn, ARowWhoseContentGrowsIsMeasuredAgain) {
    test::TestWindow w;
    w.window.resize(600, 760);
    auto& rows = w.show(new KeyedColumn({.spacing = 8}));
    QHash<int, Label*> texts;
    QList<int> items;
    const auto sync = [&] {
        rows.sync(
            items, [](int item) { return QString::number(item); },
            [&texts](int item) -> QWidget* {
                auto* text = label(u"Turn %1"_s.arg(item));
                texts.insert(item, text);
                // The odd rows hold their text inside a box of their own.
                return item % 2 ? boxed(column({.padding = 8}, {text})) : text;
            },
            [](QWidget&, int) {});
        w.settle();
    };
    for (int item = 0; item < 20; ++item) {
        items.append(item);
    }
    sync();
    const QString longText =
        u"an answer that wraps onto several lines in the column "_s.repeated(5);
    for (const int grown : {4, 7}) {
        QWidget& row = *rows.rowFor(QString::number(grown));
        const int before = row.height();
        texts[grown]->setText(longText);
        items.append(static_cast<int>(items.size()));
        sync();
        EXPECT_GT(row.height(), before) << grown;
        EXPECT_EQ(row.height(), naturalHeight(row, row.width())) << grown;
        EXPECT_EQ(rows.rowFor(QString::number(grown + 1))->y(), row.geometry().bottom() + 1 + 8)
            << grown;
        const QWidget& last = *rows.rowFor(QString::number(items.back()));
        const QWidget& beforeLast = *rows.rowFor(QString::number(items.back() - 1));
        EXPECT_EQ(last.y(), beforeLast.geometry().bottom() + 1 + 8) << grown;
    }
}

// Rows that move from page to page as others go or come before them are the same rows, the
// keyboard stays on the one it was on, and the pages stand as close as the rows within one.
TEST(PagedColumn, KeepsItsRowsAndTheirFocusAsTheyMoveBetweenPages) {
    test::TestWindow w;
    auto* rows = new PagedColumn({.spacing = 8});
    w.show(new ScrollColumn({}, {rows}));
    const auto makeRow = [](const QString& key) {
        return new ListRow({.trailing = new DragHandle(u"move "_s + key)});
    };
    const auto sync = [&](const QStringList& keys) {
        rows->sync(keys, std::identity{}, makeRow, &ListRow::setTitle);
    };
    QStringList keys;
    for (int row = 0; row < 500; ++row) {
        keys.append(u"r%1"_s.arg(row));
    }
    sync(keys);
    w.settle();
    QHash<QString, QWidget*> made;
    for (const QString& key : keys) {
        made.insert(key, rows->rowFor(key));
    }
    const QString focused = keys.at(320);
    w.find(u"move "_s + focused).setFocus(Qt::TabFocusReason);

    const auto arrangements = std::to_array<std::pair<const char*, std::function<void()>>>({
        {"one goes before", [&] { keys.removeAt(3); }},
        {"the last comes first", [&] { keys.move(keys.size() - 1, 0); }},
        {"others come before",
         [&] {
             for (const QString& key : {u"n3"_s, u"n2"_s, u"n1"_s}) {
                 keys.insert(10, key);
             }
         }},
    });
    for (const auto& [what, arrange] : arrangements) {
        SCOPED_TRACE(what);
        arrange();
        sync(keys);
        w.settle();
        EXPECT_EQ(rows->keys(), keys);
        EXPECT_TRUE(std::ranges::all_of(made.keys(), [&](const QString& key) {
            return !keys.contains(key) || rows->rowFor(key) == made.value(key);
        })) << "a row that stays is never made again";
        EXPECT_TRUE(test::waitUntil(
            [&] { return QApplication::focusWidget() == &w.find(u"move "_s + focused); }));
        const int step = rows->rowFor(keys.at(1))->mapTo(rows, QPoint()).y() -
                         rows->rowFor(keys.at(0))->mapTo(rows, QPoint()).y();
        const qsizetype at = keys.indexOf(focused);
        EXPECT_EQ(rows->rowFor(focused)->mapTo(rows, QPoint()).y(), at * step);
    }

    keys.append(u"last"_s);
    rows->append(QStringList{u"last"_s}, std::identity{}, makeRow, &ListRow::setTitle);
    EXPECT_EQ(rows->keys(), keys);
    ASSERT_TRUE(rows->rowFor(u"last"_s));
    w.find(u"move last"_s).setFocus(Qt::TabFocusReason);

    // The page of the focused row goes with it: the keyboard goes to the row before, at the end
    // of the page that is now last.
    keys.resize(100);
    int focusMoves = 0;
    const QMetaObject::Connection counting =
        QObject::connect(qApp, &QApplication::focusChanged, [&focusMoves] { ++focusMoves; });
    sync(keys);
    QObject::disconnect(counting);
    EXPECT_EQ(focusMoves, 1) << "a reader hears only where the keyboard ends";
    EXPECT_EQ(rows->keys(), keys);
    EXPECT_EQ(rows->rowFor(u"last"_s), nullptr);
    EXPECT_EQ(rows->rowFor(focused), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), &w.find(u"move "_s + keys.constLast()));
}

/// A long list of rows with drag handles, listed in turns inside a scrolling column.
class LongList {
public:
    explicit LongList(test::TestWindow& w, int count,
                      ListedColumn::From from = ListedColumn::From::start)
        : from(from), rows(new ListedColumn([this] { sync(); }, {}, from)) {
        for (int row = 0; row < count; ++row) {
            keys.append(u"r%1"_s.arg(row));
        }
        scroller = new ScrollColumn({}, {rows});
        if (from == ListedColumn::From::end) {
            // Read from its end, the list opens there.
            QScrollBar* bar = scroller->verticalScrollBar();
            QObject::connect(bar, &QScrollBar::rangeChanged, bar,
                             [bar, opened = false](int, int maximum) mutable {
                                 if (maximum > 0 && !std::exchange(opened, true)) {
                                     bar->setValue(maximum);
                                 }
                             });
        }
        w.show(scroller);
        QObject::connect(rows, &KeyedColumn::reordered, [this](int moved, int to) {
            keys.move(moved, to);
            sync();
        });
        sync();
        w.settle();
    }

    void sync() {
        rows->syncListed(
            keys, std::identity{},
            [](const QString& key) {
                return new ListRow({.trailing = new DragHandle(u"move "_s + key)});
            },
            &ListRow::setTitle);
    }

    /// The rows that Tab, or Shift+Tab, reaches in turn, from the first row or, from the end, the
    /// last.
    [[nodiscard]] QList<qsizetype> reachedByKeyboard(test::TestWindow& w, bool forward) const {
        const qsizetype first = from == ListedColumn::From::end ? keys.size() - 1 : 0;
        w.find(u"move "_s + keys.at(first)).setFocus(Qt::TabFocusReason);
        QList<qsizetype> reached{first};
        for (qsizetype press = 0; press < keys.size() * 4 && reached.size() < keys.size();
             ++press) {
            w.press(Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            if (const qsizetype now = rowOfFocus(); now >= 0 && now != reached.last()) {
                reached.append(now);
            }
        }
        return reached;
    }

    /// Every row in the order that the keyboard should reach them in.
    [[nodiscard]] QList<qsizetype> orderFromFocus(bool forward) const {
        QList<qsizetype> order(keys.size());
        std::iota(order.begin(), order.end(), 0);
        if (from == ListedColumn::From::end) {
            std::rotate(order.begin(), order.end() - 1, order.end());
        }
        if (!forward) {
            std::reverse(order.begin() + 1, order.end());
        }
        return order;
    }

    /// The place in `keys` of the row that holds the keyboard; -1 when none does.
    [[nodiscard]] qsizetype rowOfFocus() const {
        const QWidget* focused = QApplication::focusWidget();
        const QStringList listed = rows->rowKeys();
        for (const QString& key : listed) {
            if (focused && rows->rowFor(key)->isAncestorOf(focused)) {
                return keys.indexOf(key);
            }
        }
        return -1;
    }

    QStringList keys;
    ListedColumn::From from;
    ListedColumn* rows;
    ScrollColumn* scroller = nullptr;
};

TEST(ListedColumn, MakesRowsAsTheyScrollIntoViewAndStandsInForTheRestMeanwhile) {
    test::TestWindow w;
    LongList list(w, 1000);
    EXPECT_EQ(list.rows->rowKeys(), list.keys.first(rowsListedPerTurn));
    EXPECT_EQ(list.rows->height(), 1000 * 56) << "the list is as tall as all its rows";

    const QWidgetList children = list.rows->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const auto tail = std::ranges::find_if(
        children, [](QWidget* child) { return dynamic_cast<ListingTail*>(child) != nullptr; });
    ASSERT_NE(tail, children.end());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(*tail)->text(QAccessible::Name),
              w.l10n().showingMore())
        << "a reader may land on it while the rows are on their way";

    list.scroller->scrollToEnd(0ms);
    EXPECT_TRUE(test::waitUntil([&] { return list.rows->rowKeys() == list.keys; }));
    w.settle();
    EXPECT_EQ(list.rows->rowFor(list.keys.last())->y(), 999 * 56);
}

// A conversation opens at its end: the rows before stand in at the top, and come as they scroll
// into view; rows that come at the end are listed with those shown.
TEST(ListedColumn, FromTheEndListsTheLastRowsAndThoseThatCome) {
    test::TestWindow w;
    LongList list(w, 1000, ListedColumn::From::end);
    EXPECT_EQ(list.rows->rowKeys(), list.keys.last(rowsListedPerTurn));
    EXPECT_EQ(list.rows->height(), 1000 * 56);
    EXPECT_EQ(list.rows->rowFor(list.keys.last())->y(), 999 * 56);

    list.keys.append(u"r1000"_s);
    list.sync();
    EXPECT_EQ(list.rows->rowKeys(), list.keys.last(rowsListedPerTurn + 1));

    list.scroller->scrollToEnd(0ms);
    list.scroller->scrollTo(0, 0ms);
    EXPECT_TRUE(test::waitUntil([&] { return list.rows->rowKeys() == list.keys; }));
    w.settle();
    EXPECT_EQ(list.rows->rowFor(list.keys.first())->y(), 0);
}

// Rows that have not scrolled into view yet are each a stop on the way: Tab goes down from the
// first row, and Shift+Tab from it round to the last and up; in a list read from its end, from
// the last row, Shift+Tab goes up and Tab round to the first and down.
TEST(ListedColumn, TheKeyboardReachesEveryRowBothWays) {
    for (const auto from : {ListedColumn::From::start, ListedColumn::From::end}) {
        for (const bool forward : {true, false}) {
            SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
            SCOPED_TRACE(from == ListedColumn::From::end ? "from the end" : "from the start");
            test::TestWindow w;
            LongList list(w, rowsListedPerTurn * 2 + 5, from);
            EXPECT_EQ(list.reachedByKeyboard(w, forward), list.orderFromFocus(forward));
        }
    }
}

TEST(ListedColumn, ARowMovedPastTheLastListedOneStaysListedWithTheKeyboardOnIt) {
    test::TestWindow w;
    LongList list(w, 100);
    const QString last = list.keys.at(rowsListedPerTurn - 1);
    w.find(u"move "_s + last).setFocus();
    w.press(Qt::Key_Down);
    w.press(Qt::Key_Down);
    w.settle();
    EXPECT_EQ(list.keys.indexOf(last), rowsListedPerTurn + 1);
    EXPECT_EQ(list.rowOfFocus(), rowsListedPerTurn + 1);
    const QStringList listed = list.rows->rowKeys();
    EXPECT_EQ(listed, list.keys.first(listed.size()));

    // The last listed row goes while it has the keyboard, and the tail takes it over: the next
    // rows are listed, and the keyboard goes on to the first of them.
    const QString goes = list.keys.at(rowsListedPerTurn * 2 - 1);
    ASSERT_EQ(list.rows->rowKeys().size(), rowsListedPerTurn * 2);
    w.find(u"move "_s + goes).setFocus();
    list.keys.removeOne(goes);
    list.sync();
    EXPECT_TRUE(test::waitUntil([&] { return list.rowOfFocus() == rowsListedPerTurn * 2; }))
        << list.rowOfFocus();
}

/// Rows of text, known by what `keyOf` gives of them.
class TextRows : public InPlaceListModel {
public:
    explicit TextRows(std::function<QString(const QString&)> keyOf) : _keyOf(std::move(keyOf)) {}

    bool replace(const QStringList& next) { return replaceRows(_rows, next, _keyOf); }
    [[nodiscard]] const QStringList& rows() const { return _rows; }
    [[nodiscard]] int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(_rows.size());
    }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override {
        return role == Qt::DisplayRole ? QVariant(_rows.at(index.row())) : QVariant();
    }

private:
    std::function<QString(const QString&)> _keyOf;
    QStringList _rows;
};

TEST(InPlaceListModel, KeepsEveryRowThatStaysWhereAViewHoldsIt) {
    const auto letters = [](const QString& text) { return text.split(u' ', Qt::SkipEmptyParts); };
    // Where the n-th row with this letter stands, if there is one.
    const auto placeOf = [](const QStringList& rows, QChar letter, int nth) {
        for (int row = 0; row < rows.size(); ++row) {
            if (rows[row].front() == letter && nth-- == 0) {
                return row;
            }
        }
        return -1;
    };
    struct Case {
        QString from;
        QString to;
        int changedRows = 0;
    };
    QList<Case> cases = {
        {u"a b c"_s, u"a b c"_s},    {u""_s, u"a b c"_s},
        {u"a b c"_s, u""_s},         {u"a b c"_s, u"x a b c"_s},
        {u"a b c"_s, u"a c"_s},      {u"a b c"_s, u"c a b"_s},
        {u"a b c"_s, u"b c a"_s},    {u"a b c"_s, u"a b2 c2"_s, 2},
        {u"a a2 b"_s, u"b a2"_s, 1}, {u"a b c d"_s, u"d x b2 z"_s, 1},
        {u"a b c"_s, u"x y z"_s},
    };
    // And lists made at random, where letters repeat and rows change, come and go at once: short
    // ones, and long ones that take too many steps to be told row by row.
    std::mt19937 random(7);
    const auto randomRows = [&random](int longest, int letters) {
        QStringList rows;
        for (int length = std::uniform_int_distribution(0, longest)(random); length > 0; --length) {
            rows.append(QChar(u'a' + std::uniform_int_distribution(0, letters - 1)(random)) +
                        QString::number(std::uniform_int_distribution(1, 2)(random)));
        }
        return rows.join(u' ');
    };
    for (int made = 0; made < 400; ++made) {
        const int longest = made < 300 ? 9 : 80;
        const int kinds = made < 300 ? 6 : 20;
        Case random{randomRows(longest, kinds), randomRows(longest, kinds)};
        const QStringList from = letters(random.from);
        const QStringList to = letters(random.to);
        for (int row = 0; row < to.size(); ++row) {
            const QChar letter = to[row].front();
            const auto nth =
                std::count_if(to.begin(), to.begin() + row,
                              [letter](const QString& other) { return other.front() == letter; });
            const int former = placeOf(from, letter, static_cast<int>(nth));
            random.changedRows += former >= 0 && from[former] != to[row];
        }
        cases.append(random);
    }
    for (const auto& [from, to, changedRows] : cases) {
        const QString name = from + u" to "_s + to;
        // Rows such as "b2", known by their letter.
        TextRows model([](const QString& row) { return QString(row.front()); });
        const QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.replace(letters(from));
        QList<std::tuple<QPersistentModelIndex, QChar, int>> held;
        for (int row = 0; row < model.rowCount({}); ++row) {
            const QChar letter = model.rows().at(row).front();
            held.append({model.index(row), letter,
                         static_cast<int>(std::ranges::count_if(
                             model.rows().first(row),
                             [letter](const QString& other) { return other.front() == letter; }))});
        }
        int resets = 0;
        int changes = 0;
        QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [&changes](const QModelIndex& first, const QModelIndex& last) {
                             changes += last.row() - first.row() + 1;
                         });

        EXPECT_EQ(model.replace(letters(to)), from != to) << name;
        EXPECT_EQ(model.rows(), letters(to)) << name;
        EXPECT_EQ(resets, 0) << name;
        EXPECT_EQ(changes, changedRows) << name;
        for (const auto& [index, letter, nth] : held) {
            const int place = placeOf(letters(to), letter, nth);
            EXPECT_EQ(index.isValid() ? index.row() : -1, place) << letter << nth << ": " << name;
        }
    }
}

TEST(InPlaceListModel, PutsBackThousandsOfRowsAmongThoseShownInAFewSteps) {
    QStringList all;
    for (int number = 0; number < 10'000; ++number) {
        all.append(QString::number(number));
    }
    const QStringList nines = all.filter(u"9"_s);
    TextRows model([](const QString& row) { return row; });
    QListView view;
    view.setModel(&model);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    model.replace(nines);
    const auto rowOf = [&model](const QString& text) {
        return model.match(model.index(0), Qt::DisplayRole, text, 1, Qt::MatchExactly)
            .value(0)
            .row();
    };
    view.selectionModel()->setCurrentIndex(model.index(rowOf(u"5090"_s)),
                                           QItemSelectionModel::NoUpdate);
    view.selectionModel()->select(model.index(rowOf(u"7199"_s)), QItemSelectionModel::Select);
    int steps = 0;
    for (const auto signal :
         {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        QObject::connect(&model, signal, [&steps] { ++steps; });
    }
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, [&steps] { ++steps; });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, [&steps] { ++steps; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&steps] { steps += 1'000; });

    for (const auto& [from, to] : {std::pair(nines, all), std::pair(all, nines)}) {
        model.replace(from);
        steps = 0;
        model.replace(to);
        EXPECT_LE(steps, 3) << to.size();
        EXPECT_EQ(view.currentIndex().data().toString(), u"5090"_s) << to.size();
        const QModelIndexList selected = view.selectionModel()->selectedIndexes();
        ASSERT_EQ(selected.size(), 1) << to.size();
        EXPECT_EQ(selected.front().data().toString(), u"7199"_s) << to.size();
        EXPECT_EQ(selected.front().row(), to.indexOf(u"7199"_s)) << to.size();
    }
}

} // namespace

} // namespace orvel
