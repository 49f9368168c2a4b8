/*
 * Shows the offer to use a preloaded card in a test app and checks that its two answers are laid
 * out whole, reachable by keyboard and readable by a screen reader. The coroutine ask() is
 * launched without being awaited and writes the dialog's result into a shared optional, which the
 * tests poll while they click or press keys. The result is true for the card's answer and empty
 * when the dialog is closed without one.
 */
#include "app/app_scope.h"
#include "support/app/test_app.h"
#include "utils/async.h"
#include "views/kit/controls/button.h"
#include "views/kit/overlays/sheet.h"
#include "views/preloaded_cards/preloaded_card_dialogs.h"

#include <QAccessible>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The answer is held by a shared pointer because the coroutine may still be suspended in the
// dialog when a failed assertion ends the test. Its own copy of the pointer keeps the target alive
// until it is written.
QCoro::Task<> ask(Ui ui, std::shared_ptr<std::optional<bool>> answer) {
    *answer = co_await showPreloadedCardOfferDialog(
        std::move(ui), PreloadedCardForkReason::internalResourcesPresent);
}

TEST(PreloadedCardOffer, ShowsBothAnswersWholeAtEveryWidthAndInEitherDirection) {
    struct Case {
        const char* language;
        int width;
        bool stacked;
    };
    // The Hausa answer of the phone is wider than a narrow dialog and takes two lines.
    const Case cases[] = {{"en", 1280, false},
                          {"ar", 1280, false},
                          {"en", 360, true},
                          {"ar", 360, true},
                          {"ha", 360, true}};
    for (const auto& [language, width, stacked] : cases) {
        test::TestApp app({.language = QString::fromLatin1(language)});
        app->resize(width, 740);
        // Starts empty, so any answer at all ends the wait at the end of the round.
        auto answer = std::make_shared<std::optional<bool>>();
        launch(ask(app.context().ui, answer));
        auto& keep = dynamic_cast<Button&>(app->find(app.l10n().preloadedCardOfferDismiss()));
        auto& use = dynamic_cast<Button&>(app->find(app.l10n().preloadedCardOfferConfirm()));
        app->settle();
        const QString label = QString::fromLatin1(language) + u' ' + QString::number(width);

        for (const Button* button : {&keep, &use}) {
            // heightForWidth gives the height the wrapped text needs at the button's present
            // width. A lower button would cut off a line.
            EXPECT_GE(button->height(), button->heightForWidth(button->width()))
                << "cut short: " << qPrintable(button->text()) << ' ' << qPrintable(label);
        }
        // Both places are mapped to the window, so they can be compared whatever parents the
        // buttons have.
        const QRect keepAt(keep.mapTo(keep.window(), QPoint()), keep.size());
        const QRect useAt(use.mapTo(use.window(), QPoint()), use.size());
        EXPECT_FALSE(keepAt.intersects(useAt)) << qPrintable(label);
        if (stacked) {
            EXPECT_LT(useAt.bottom(), keepAt.top())
                << "the card's answer first, " << qPrintable(label);
        } else {
            EXPECT_EQ(keepAt.center().y(), useAt.center().y()) << qPrintable(label);
            // The phone's answer comes first in the reading direction.
            EXPECT_EQ(keepAt.x() < useAt.x(), QString::fromLatin1(language) == u"en"_s)
                << qPrintable(label);
        }

        app->click(use);
        ASSERT_TRUE(test::waitUntil([&] { return answer->has_value(); })) << qPrintable(label);
        EXPECT_EQ(*answer, true);
    }
}

TEST(PreloadedCardOffer, AnswersFromTheKeyboardAndNamesItsAnswersToAReader) {
    test::TestApp app;
    // Escape closes the offer without an answer, and Return gives the card's answer without moving
    // the focus first.
    const std::pair<Qt::Key, std::optional<bool>> keys[] = {{Qt::Key_Escape, std::nullopt},
                                                            {Qt::Key_Return, true}};
    for (const auto& [key, expected] : keys) {
        // Starts at false, which neither key produces. An empty optional could not be told apart
        // from "not answered yet", since that is just what Escape leaves.
        auto answer = std::make_shared<std::optional<bool>>(false);
        launch(ask(app.context().ui, answer));
        for (const QString& text :
             {app.l10n().preloadedCardOfferDismiss(), app.l10n().preloadedCardOfferConfirm()}) {
            QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&app->find(text));
            ASSERT_TRUE(reader);
            EXPECT_EQ(reader->role(), QAccessible::Button);
            EXPECT_EQ(reader->text(QAccessible::Name), text);
        }
        app->press(key);
        ASSERT_TRUE(test::waitUntil([&] { return *answer != std::optional(false); })) << key;
        EXPECT_EQ(*answer, expected) << key;
        // The next round opens the same dialog, so the old one has to be gone or its buttons would
        // be found instead.
        ASSERT_TRUE(app->waitForGone(app.l10n().preloadedCardOfferConfirm()));
    }
}

// A tap beside the offer closes it with no answer, which its caller takes as keeping the phone.
TEST(PreloadedCardOffer, ClosesWithNoAnswerOnATapBesideIt) {
    test::TestApp app;
    auto answer = std::make_shared<std::optional<bool>>(false);
    launch(ask(app.context().ui, answer));
    // The button is not used: finding it makes sure that the offer is up before the tap.
    std::ignore = app->find(app.l10n().preloadedCardOfferConfirm());
    app->settle();
    auto& dialog = app->find<Sheet>();
    // The Sheet reaches beyond the offer it shows, so a point two pixels in from its corner lies
    // beside the offer.
    app->click(dialog, QPoint(2, 2));
    ASSERT_TRUE(test::waitUntil([&] { return *answer != std::optional(false); }));
    EXPECT_EQ(*answer, std::nullopt);
    EXPECT_TRUE(app->waitForGone(app.l10n().preloadedCardOfferConfirm()));
}

} // namespace
} // namespace orvel
