#include "app/app_scope.h"
#include "l10n/app_localizations.h"
#include "screens/get_content/content_scope_pickers.h"
#include "support/app/test_app.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/overlays/sheet.h"

#include <QAccessible>
#include <QPointer>

#include <gtest/gtest.h>

namespace orvel {
namespace {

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
    const std::pair<QString, QString> cases[] = {{"en", "5,004"}, {"ar", "5,004"}, {"id", "5.004"}};
    for (const auto& [tag, text] : cases) {
        EXPECT_EQ(formatContentScopeCount(5004, l10nForUiLanguage(tag)), text) << tag;
    }
}

TEST(ContentLanguageSheet, ASearchShowsTheLanguagesThatItMatchesAndPicksOne) {
    test::TestApp app;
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
    ASSERT_TRUE(english);
    struct Case {
        QString query;
        QStringList shown;
        bool showsRecent;
    };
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
    app->fill(search, u"fr"_s);
    app->click(u"language:fra"_s);
    EXPECT_EQ(picked, std::optional(std::optional(u"fra"_s)));
    EXPECT_TRUE(app->waitForGone(app.l10n().searchLanguages())) << "the sheet closes";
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
            opener->setFocus(Qt::TabFocusReason);
            app->press(Qt::Key_Space);
            ASSERT_TRUE(test::waitUntil([&] { return app->find<Sheet>().isVisible(); }));
            app->settle();
            EXPECT_EQ(
                QAccessible::queryAccessibleInterface(&app->find<Sheet>())->text(QAccessible::Name),
                name)
                << tag.toStdString();
            app->goBack();
            ASSERT_TRUE(test::waitUntil([&] { return app->all<Sheet>().isEmpty(); }));
        }
    }
}

} // namespace
} // namespace orvel
