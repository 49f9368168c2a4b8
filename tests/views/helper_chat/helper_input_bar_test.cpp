/*
 * Drives the helper chat's input bar inside a test application, by typing, clicks and a speech
 * recogniser that the tests feed with words. The bar hands what it sends to a callback, which
 * gathers it in a list that the tests compare. One test covers blank, trimmed and disabled input;
 * the other covers dictation, whose words must not reach the field once it was sent or stopped.
 */
#include "support/app/test_app.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/helper_chat/helper_input_bar.h"
#include "views/kit/controls/text_field.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

class HelperInputBarTest : public testing::Test {
protected:
    HelperInputBarTest()
        : bar(app.show(new HelperInputBar(app.context().ui, app.context().speech,
                                          [this](const QString& text) { sent.append(text); }))) {}

    [[nodiscard]] bool showsSend() const { return app->shows(app.l10n().sendTooltip()); }

    // Members are built in this order, so the application stands before the bar, whose initialiser
    // already uses it.
    test::TestApp app;
    QStringList sent;
    HelperInputBar& bar;
};

TEST_F(HelperInputBarTest, SendsTrimmedTextAndOffersTheVoiceWhileTheFieldIsBlank) {
    ASSERT_TRUE(app->waitFor(app.l10n().helperVoiceAsk()));
    app->fill(bar.field(), u"   "_s);
    EXPECT_FALSE(showsSend());
    EXPECT_TRUE(app->shows(app.l10n().helperVoiceAsk()));
    app->press(Qt::Key_Return);
    EXPECT_TRUE(sent.isEmpty());

    app->fill(bar.field(), u"  Is verse 2 clear? "_s);
    EXPECT_FALSE(app->shows(app.l10n().helperVoiceAsk()));
    app->press(Qt::Key_Return);
    EXPECT_EQ(sent, QStringList{u"Is verse 2 clear?"_s});
    EXPECT_EQ(bar.field().text(), u"");

    // A disabled bar keeps its text, and neither sends nor dictates.
    app->fill(bar.field(), u"Kept"_s);
    bar.setEnabled(false);
    app->press(Qt::Key_Return);
    app->click(app.l10n().sendTooltip());
    // The one text is still the trimmed one from above, so neither Return nor the click added
    // another.
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(bar.field().text(), u"Kept");
}

TEST_F(HelperInputBarTest, DictatesIntoTheFieldAndDropsWordsThatComeAfterSending) {
    app->click(app.l10n().helperVoiceAsk());
    ASSERT_TRUE(test::waitUntil([&] { return app.speech.recognizer->isListening(); }));
    EXPECT_TRUE(app->shows(app.l10n().briefStopTooltip()));
    EXPECT_FALSE(app.speech.dictation.listens.last().pauseFor) << "the recogniser's own pause";
    app.speech.recognizer->hear(u"what does"_s);
    ASSERT_TRUE(test::waitUntil([&] { return bar.field().text() == u"what does"; }));

    // Sending stops the dictation, and its later words go nowhere.
    app->click(app.l10n().sendTooltip());
    EXPECT_EQ(sent, QStringList{u"what does"_s});
    EXPECT_TRUE(test::waitUntil([&] { return !app.speech.recognizer->isListening(); }));
    // The phrase continues the one already sent; if it still arrived, the emptied field would fill
    // again. Settling first gives late words the time to show up before the check.
    app.speech.recognizer->hear(u"what does grace mean"_s);
    app->settle();
    EXPECT_EQ(bar.field().text(), u"");

    // Stopping by the button drops them too.
    app->click(app.l10n().helperVoiceAsk());
    ASSERT_TRUE(test::waitUntil([&] { return app.speech.recognizer->isListening(); }));
    app->click(app.l10n().briefStopTooltip());
    app.speech.recognizer->hear(u"too late"_s);
    app->settle();
    EXPECT_EQ(bar.field().text(), u"");
    EXPECT_TRUE(app->shows(app.l10n().helperVoiceAsk()));
}

} // namespace
} // namespace orvel
