#include "share_screen_fixture.h"

#include "providers/settings/settings_store.h"
#include "screens/share/action_card.h"
#include "support/waiting.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/progress.h"

#include <QAccessible>
#include <gmock/gmock.h>

namespace orvel::test {
namespace {

TEST_F(ShareScreenTest, ActionCardsOfARowShowTheirLabelsWholeInOneHeightWhenALabelWraps) {
    // In a narrow window, the starter card's label takes two lines in Arabic and three in
    // Bislama.
    app->resize(360, 560);
    for (const QString& language : {u"ar"_s, u"bi"_s}) {
        app.state().settings().setUiLanguage(language);
        app->settle();
        const QWidget& window = *app->find(u"share-export"_s).window();
        const auto placeOf = [&](const QString& name) {
            const QWidget& card = app->find(name);
            return QRect(card.mapTo(&window, QPoint()), card.size());
        };
        const QRect exportCard = placeOf(u"share-export"_s);
        for (const QString& name : {u"share-import"_s, u"share-starter"_s}) {
            EXPECT_EQ(placeOf(name).top(), exportCard.top()) << name << language;
            EXPECT_EQ(placeOf(name).height(), exportCard.height()) << name << language;
            const auto* label = app->find(name).findChild<Label*>();
            ASSERT_TRUE(label);
            EXPECT_FALSE(label->isElided()) << name << language;
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name << language;
        }
    }
}

TEST_F(ShareScreenTest, ACardThatHoldsTheKeyboardAsItsWorkStartsKeepsItAndTakesNoTapTillItEnds) {
    auto& card = static_cast<ActionCard&>(app->find(u"share-starter"_s));
    const auto started = [&] { return app->visibleTexts().contains(app.l10n().preparingBundle()); };
    card.setFocus(Qt::TabFocusReason);
    card.setAvailable(false);
    app->settle();
    EXPECT_TRUE(card.hasFocus());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&card)->state().disabled);
    app->press(Qt::Key_Return);
    app->click(card);
    EXPECT_FALSE(started());
    card.setAvailable(true);
    app->press(Qt::Key_Return);
    EXPECT_TRUE(started());
}

// Both rows hold an import, and the project row an export and a starter that share one busy flag:
// only the card that was pressed spins, the others of its kind wait unavailable.
TEST_F(ShareScreenTest, OnlyTheCardThatStartedTheWorkSpins) {
    // What shows and what a screen reader hears.
    const auto spinning = [](QWidget& card) {
        const bool heard = QAccessible::queryAccessibleInterface(&card)->state().busy;
        EXPECT_EQ(card.findChild<ProgressRing*>()->isVisible(), heard)
            << card.accessibleName().toStdString();
        return heard;
    };
    const auto spins = [&](const QString& name) { return spinning(app->find(name)); };
    const auto available = [&](const QString& name) {
        return static_cast<ActionCard&>(app->find(name)).isAvailable();
    };
    app.fileDialogs.keepsPickersOpen = true;
    const std::pair<QString, QString> imports[] = {
        {u"share-import"_s, u"share-resources-import"_s},
        {u"share-resources-import"_s, u"share-import"_s}};
    for (const auto& [pressed, other] : imports) {
        app->click(pressed);
        ASSERT_TRUE(waitUntil([&] { return app.fileDialogs.isPickerOpen(); }));
        EXPECT_TRUE(spins(pressed)) << pressed.toStdString();
        EXPECT_FALSE(spins(other)) << pressed.toStdString();
        EXPECT_FALSE(available(other)) << pressed.toStdString();
        app.fileDialogs.answerOpenPicker(std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return available(other); }));
        EXPECT_FALSE(spins(pressed));
    }

    // The starter run holds the project's export flag till its file is delivered, and the sheet
    // that asks where it goes may already stand over the cards.
    auto& exporting = static_cast<ActionCard&>(app->find(u"share-export"_s));
    QWidget& starter = app->find(u"share-starter"_s);
    app.fileDialogs.keepsPickersOpen = false;
    app->click(starter);
    ASSERT_TRUE(waitUntil([&] { return spinning(starter); }));
    EXPECT_FALSE(spinning(exporting));
    EXPECT_FALSE(exporting.isAvailable());
}

} // namespace
} // namespace orvel::test
