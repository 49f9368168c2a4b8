/*
 * Checks the sheets that choose the language and the book of the content list, along with the
 * functions that size those sheets and word their buttons and counts. The function checks run
 * tables of inputs against expected results without a window. The sheet checks open a sheet inside
 * a TestApp, find rows by keys such as "language:eng" or "book:40", and wait for the sheet to show
 * or settle before they measure it. Two helpers build the choices that the sheets list.
 */
#include "app/app_scope.h"
#include "l10n/app_localizations.h"
#include "screens/get_content/content_scope_pickers.h"
#include "support/app/test_app.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/sheet.h"

#include <QAccessible>
#include <QPointer>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The code is repeated in the key, so language("eng", ...) makes the row that a test finds as
// "language:eng". An empty catalogueName is the default for languages whose label is the only name
// a test needs.
ContentScopeChoice language(const QString& code, const QString& label, bool recent,
                            const QString& catalogueName = {}) {
    return {.key = u"language:"_s + code,
            .label = label,
            .count = 1,
            .recent = recent,
            .code = code,
            .catalogueLanguageName = catalogueName};
}

TEST(ContentScopeCount, GroupsThousandsWithTheDigitsZeroToNine) {
    // The separator follows the interface language, a comma for en and a point for id, while
    // Arabic gets the digits 0 to 9 instead of its own.
    const std::pair<QString, QString> cases[] = {{"en", "5,004"}, {"ar", "5,004"}, {"id", "5.004"}};
    for (const auto& [tag, text] : cases) {
        EXPECT_EQ(formatContentScopeCount(5004, l10nForUiLanguage(tag)), text) << tag;
    }
}

// "1 Samuel" never breaks after its digit; other labels stay as they are.
TEST(ContentScopePickerButton, KeepsABooksNumberWithItsName) {
    // The space turns into a no-break space just where the label opens with digits 0 to 9 and a
    // space follows. "Samuel 1" ends in its digit, "1Samuel" has no space, "12" has nothing after
    // it, and the Arabic-Indic digit U+0661 does not count as a digit here.
    const std::pair<QString, QString> cases[] = {
        {u"1 Samuel"_s, u"1\u00A0Samuel"_s},
        {u"12 x"_s, u"12\u00A0x"_s},
        {u"Samuel 1"_s, u"Samuel 1"_s},
        {u"1Samuel"_s, u"1Samuel"_s},
        {u"12"_s, u"12"_s},
        {u"\u0661 \u0635"_s, u"\u0661 \u0635"_s},
        {u""_s, u""_s},
    };
    for (const auto& [label, text] : cases) {
        EXPECT_EQ(scopePickerButtonText(label), text) << label.toStdString();
    }
}

// A sheet leaves room above itself and takes at most three quarters of the window.
TEST(ContentScopeSheets, TakeAtMostThreeQuartersOfTheWindowAndLeaveRoomAbove) {
    // The smaller of two limits holds. A window of 1000 gives three quarters, 750; one of 160
    // gives 160 - 48 = 112, because three quarters would be 120 and leave less than 48 above. At
    // 40 the difference is negative, and the result stops at 0.
    const std::pair<int, int> cases[] = {{1000, 750}, {160, 112}, {100, 52}, {40, 0}, {0, 0}};
    for (const auto& [window, most] : cases) {
        EXPECT_EQ(contentScopeSheetMaxHeight(window), most) << window;
    }
}

TEST(ContentLanguageSheet, ASearchShowsTheLanguagesThatItMatchesAndPicksOne) {
    test::TestApp app;
    // The outer optional stays empty until the callback runs, and the inner one is the choice
    // itself, which may hold no code. A callback that never came is thus told apart from one that
    // came without a language.
    std::optional<std::optional<QString>> picked;
    showContentLanguageSheet(
        app.context().ui, {.key = u"all-languages"_s, .label = u"All languages"_s, .count = 4},
        {language(u"eng"_s, u"English"_s, true),
         language(u"fra"_s, u"Français"_s, false, u"French"_s),
         language(u"spa"_s, u"Español"_s, true), language(u"qaa"_s, u"qaa"_s, false)},
        u"All books"_s, [&picked](std::optional<QString> code) { picked = std::move(code); });
    QWidget& search = app->find(app.l10n().searchLanguages());
    const QString recent = app.l10n().recentLanguages();
    // A keystroke in a catalogue of hundreds of languages makes no rows.
    const QPointer<QWidget> english = app->tryFind(u"language:eng"_s);
    // A QPointer turns null when its widget is deleted, so checking it again after each query
    // shows that the row was hidden and not rebuilt.
    ASSERT_TRUE(english);
    struct Case {
        QString query;
        QStringList shown;
        bool showsRecent;
    };
    // " FREN " is trimmed, matched without regard to case, and finds Français by its catalogue
    // name French. "esp" finds Español, which is recent, so the heading of the recent languages
    // stays; French and qaa are not recent, so for them it goes.
    const Case cases[] = {
        {u""_s, {u"eng"_s, u"fra"_s, u"spa"_s, u"qaa"_s}, true},
        {u" FREN "_s, {u"fra"_s}, false},
        {u"esp"_s, {u"spa"_s}, true},
        {u"QA"_s, {u"qaa"_s}, false},
        {u"zzz"_s, {}, false},
    };
    for (const Case& item : cases) {
        app->fill(search, item.query);
        app->settle();
        for (const QString& code : {u"eng"_s, u"fra"_s, u"spa"_s, u"qaa"_s}) {
            EXPECT_EQ(app->tryFind(u"language:"_s + code) != nullptr, item.shown.contains(code))
                << item.query.toStdString() << ": " << code.toStdString();
        }
        EXPECT_EQ(app->shows(recent), item.showsRecent) << item.query.toStdString();
        EXPECT_TRUE(app->tryFind(u"all-languages"_s)) << "the footer stays";
        EXPECT_TRUE(english) << item.query.toStdString();
    }
    // The last query was "zzz", which hid every language, so this also brings a hidden row back
    // before it is clicked.
    app->fill(search, u"fr"_s);
    app->click(u"language:fra"_s);
    EXPECT_EQ(picked, std::optional(std::optional(u"fra"_s)));
    EXPECT_TRUE(app->waitForGone(app.l10n().searchLanguages())) << "the sheet closes";
}

// Makes 66 books and, after them, the entry for all books. With no book given, the comparison is
// false for every number and the last entry is the selected one, so exactly one choice is selected
// for a number from 1 to 66 or for none.
QList<ContentScopeChoice> bookChoices(std::optional<int> selected) {
    QList<ContentScopeChoice> choices;
    for (int book = 1; book <= 66; ++book) {
        choices.append({.key = u"book:"_s + QString::number(book),
                        .label = u"Book "_s + QString::number(book),
                        .count = 1,
                        .selected = selected == book});
    }
    choices.append(
        {.key = u"all-books"_s, .label = u"All books"_s, .count = 66, .selected = !selected});
    return choices;
}

// The chosen book shows at the top of the sheet at once, or the list goes as far as it can; with
// all books chosen the list starts at its top.
TEST(ContentBookSheet, OpensWithTheChosenBookAtTheTop) {
    struct Case {
        std::optional<int> selected;
        QString key;
    };
    // Book 40 has enough rows after it to reach the top. Book 66 is the last, so the list stops at
    // its end first, and no choice must leave book 1 at the top.
    const Case cases[] = {{40, u"book:40"_s}, {66, u"book:66"_s}, {std::nullopt, u"book:1"_s}};
    for (const Case& item : cases) {
        test::TestApp app;
        showContentBookSheet(app.context().ui, bookChoices(item.selected), u"English"_s,
                             [](const ContentScopeChoice&) {});
        auto& sheet = app->find<Sheet>();
        ASSERT_TRUE(test::waitUntil([&] { return sheet.isVisible(); }));
        QScrollBar& bar = *sheet.scroller()->verticalScrollBar();
        QWidget& row = app->find(item.key);
        // Measured in the viewport's coordinates, so 0 means that the row's upper edge lies
        // exactly at the upper edge of what is visible.
        const auto rowTop = [&] { return row.mapTo(sheet.scroller()->viewport(), QPoint()).y(); };
        const std::string name = item.key.toStdString();
        // The position is polled because the layout may still be on its way once the sheet is
        // visible. Asking for a maximum above 0 keeps book 66 from passing before the bar has any
        // range, when value and maximum are both 0.
        ASSERT_TRUE(test::waitUntil([&]() -> bool {
            app->settle();
            return item.selected == 66 ? bar.maximum() > 0 && bar.value() == bar.maximum()
                                       : rowTop() == 0;
        })) << name
            << " at " << rowTop() << ", scrolled " << bar.value() << " of " << bar.maximum();
        EXPECT_TRUE(item.selected || bar.value() == 0) << name;
        EXPECT_TRUE(app->tryFind(u"all-books"_s)) << name;
    }
}

// Opened from buttons named by the language and the book chosen, the sheets are named by what they
// are for.
TEST(ContentScopeSheets, AreNamedByWhatTheyChange) {
    for (const QString& tag : {u"en"_s, u"ar"_s}) {
        test::TestApp app({.language = tag});
        const AppLocalizations& l10n = app.l10n();
        auto* languageButton =
            new Button({.text = u"English"_s, .onTap = [&app] {
                            showContentLanguageSheet(app.context().ui,
                                                     {.key = u"all-languages"_s, .label = u"All"_s},
                                                     {language(u"eng"_s, u"English"_s, true)},
                                                     u"All books"_s, [](auto) {});
                        }});
        auto* bookButton =
            new Button({.text = u"All books"_s, .onTap = [&app] {
                            showContentBookSheet(app.context().ui,
                                                 {{.key = u"all-books"_s, .label = u"All books"_s}},
                                                 u"English"_s, [](const ContentScopeChoice&) {});
                        }});
        app.show(boxed(column({languageButton, bookButton})));
        const std::pair<QWidget*, QString> cases[] = {
            {languageButton, l10n.changeLanguageTooltip()}, {bookButton, l10n.changeBookTooltip()}};
        for (const auto& [opener, name] : cases) {
            // The sheet is opened by keyboard from a focused button, whose own text is "English"
            // or "All books", so a sheet named after its opener would fail here.
            opener->setFocus(Qt::TabFocusReason);
            app->press(Qt::Key_Space);
            ASSERT_TRUE(test::waitUntil([&] { return app->find<Sheet>().isVisible(); }));
            app->settle();
            EXPECT_EQ(
                QAccessible::queryAccessibleInterface(&app->find<Sheet>())->text(QAccessible::Name),
                name)
                << tag.toStdString();
            app->goBack();
            // The old sheet has to be gone before the next button opens its own, or the next find
            // could return the one that is closing.
            ASSERT_TRUE(test::waitUntil([&] { return app->all<Sheet>().isEmpty(); }));
        }
    }
}

} // namespace
} // namespace orvel
