#include "app/main_window.h"
#include "providers/assist/assist_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "screens/brief/brief_quick_start_screen.h"
#include "screens/brief/brief_view_screen.h"
#include "support/app/test_app.h"
#include "support/hostile_texts.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/text_field.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

class BriefQuickStartTest : public testing::Test {
protected:
    [[nodiscard]] TextField& field(int index) const { return *app->all<TextField>().at(index); }
    [[nodiscard]] bool maySave() const {
        return dynamic_cast<Button&>(app->find(app.l10n().briefQuickStartSave())).isEnabled();
    }

    void answer(const QString& audience, const QString& approach) const {
        app->fill(field(0), audience);
        app->fill(field(1), approach);
    }

    test::TestApp app;
};

TEST_F(BriefQuickStartTest, SavesTheFirstVersionFromTheEmptyBriefOnlyWithBothAnswers) {
    BriefViewScreen::push(app.context().brief);
    app->click(app.l10n().briefQuickStartButton());
    ASSERT_TRUE(app->waitFor(app.l10n().briefQuickStartTitle()));
    answer(u"Young adults in market towns"_s, u"   "_s);
    EXPECT_FALSE(maySave());
    app->press(Qt::Key_Return);
    EXPECT_TRUE(app->shows(app.l10n().briefQuickStartTitle())) << "submitting does nothing";

    // Enter leads from the first answer to the second.
    app->fill(field(0), u"Young adults in market towns"_s);
    app->press(Qt::Key_Return);
    app->press(Qt::Key_A, Qt::ControlModifier);
    app->type(u"Meaning-based and conversational"_s);
    EXPECT_EQ(field(0).text(), u"Young adults in market towns");
    EXPECT_TRUE(maySave());
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->waitFor(u"Version 1 · 33% complete"_s));
    const auto brief = app.state().assist().activeBrief();
    ASSERT_TRUE(brief);
    EXPECT_EQ(brief->targetAudience, u"Young adults in market towns");
    EXPECT_EQ(brief->translationPhilosophy, u"Meaning-based and conversational");
    EXPECT_EQ(brief->completenessScore, 33);
    EXPECT_TRUE(brief->stakeholders.isEmpty());
    EXPECT_TRUE(app.state().assist().hasMinimalBrief());
}

// The form closes only once the brief is on the disk, so that nothing it said was saved is lost
// by a crash. A disk that refuses the brief leaves the form open with the failure, and asking
// again saves no second version.
TEST_F(BriefQuickStartTest, ClosesOnlyOnceTheBriefIsOnTheDisk) {
    BriefViewScreen::push(app.context().brief);
    app->click(app.l10n().briefQuickStartButton());
    ASSERT_TRUE(app->waitFor(app.l10n().briefQuickStartTitle()));
    answer(u"Young adults"_s, u"Meaning first"_s);
    app.profile.disk().setStalled(true);
    app->click(app.l10n().briefQuickStartSave());
    ASSERT_TRUE(test::waitUntil([&] { return app.profile.disk().isHoldingCommit(); }));
    app->settle();
    EXPECT_TRUE(app->shows(app.l10n().briefQuickStartTitle()));
    EXPECT_FALSE(maySave()) << "while it saves";
    app.profile.disk().setStalled(false);
    ASSERT_TRUE(app->waitFor(u"Version 1 · 33% complete"_s));

    launch(BriefQuickStartScreen::open(app.context().brief,
                                       QPointer<QObject>(static_cast<QObject*>(&app.window()))));
    ASSERT_TRUE(app->waitFor(app.l10n().briefQuickStartTitle()));
    answer(u"Young adults in town"_s, u"Meaning first"_s);
    app.profile.disk().setFailing(true);
    app->click(app.l10n().briefQuickStartSave());
    // The bar may wait behind the window's own notice of the refusal, and time out before it is
    // read.
    QStringList bars;
    ASSERT_TRUE(test::waitUntil([&] {
        bars += app.takeSnackBars();
        return bars.contains(app.l10n().briefQuickStartSaveFailed());
    }));
    EXPECT_TRUE(app->shows(app.l10n().briefQuickStartTitle()));
    EXPECT_TRUE(maySave());
    // The refused brief is tried again and again meanwhile. Held before the disk answers, a try
    // that would still be refused cannot overtake the recovery and answer the second request.
    app.profile.disk().setStalled(true);
    ASSERT_TRUE(test::waitUntil([&] { return app.profile.disk().isHoldingCommit(); }));
    app.profile.disk().setFailing(false);
    app->click(app.l10n().briefQuickStartSave());
    app.profile.disk().setStalled(false);
    ASSERT_TRUE(app->waitFor(u"Version 2 · 33% complete"_s));
    EXPECT_EQ(app.state().assist().activeBriefVersions().size(), 2);
}

TEST_F(BriefQuickStartTest, AsksBeforeReplacingAnUnfinishedInterviewAndKeepsItUntilSaved) {
    AssistStore& assist = app.state().assist();
    assist.finalizeBriefVersion(
        {.targetAudience = u"Elders"_s, .translationPhilosophy = u"Literal"_s});
    const BriefDraftSession draft{.history = {{BriefTurnRole::assistant, u"Who reads it?"_s}}};
    assist.saveBriefDraftSession(draft);
    const auto opening = [&] {
        launch(BriefQuickStartScreen::open(app.context().brief, &app.state()));
    };

    opening();
    ASSERT_TRUE(app->waitFor(app.l10n().briefDiscardDraftTitle()));
    app->click(app.l10n().cancelButton());
    app->settle();
    EXPECT_FALSE(app->shows(app.l10n().briefQuickStartTitle()));
    EXPECT_EQ(assist.activeBriefDraft(), draft);

    // Leaving the form unsaved keeps the interview too.
    opening();
    app->click(app.l10n().discardButton());
    ASSERT_TRUE(app->waitFor(app.l10n().briefQuickStartTitle()));
    app->goBack();
    ASSERT_TRUE(app->waitForGone(app.l10n().briefQuickStartTitle()));
    EXPECT_EQ(assist.activeBriefDraft(), draft);

    opening();
    app->click(app.l10n().discardButton());
    answer(u"Young readers"_s, u"Meaning first"_s);
    app->click(app.l10n().briefQuickStartSave());
    ASSERT_TRUE(app->waitForGone(app.l10n().briefQuickStartTitle()));
    EXPECT_FALSE(assist.activeBriefDraft());
    ASSERT_EQ(assist.activeBriefVersions().size(), 2);
    EXPECT_EQ(assist.activeBriefVersions()[1].versionNumber, 2);
    EXPECT_EQ(assist.activeBrief()->targetAudience, u"Young readers");
}

TEST_F(BriefQuickStartTest, TheOnboardingSheetOpensTheChoiceOrNothing) {
    launch(showAssistOnboardingSheet(app.context().brief, &app.state()));
    const Project& project = *app.state().projects().activeProject();
    ASSERT_TRUE(app->waitFor(app.l10n().assistOnboardTitle(test::isolatedRun(project.name))));
    EXPECT_TRUE(app->shows(app.l10n().assistOnboardRecommended()));
    app->click(app.l10n().assistOnboardLater());
    ASSERT_TRUE(app->waitForGone(app.l10n().assistOnboardTitle(test::isolatedRun(project.name))));
    app->settle();
    EXPECT_FALSE(app->shows(app.l10n().briefQuickStartTitle()));

    launch(showAssistOnboardingSheet(app.context().brief, &app.state()));
    app->click(app.l10n().assistOnboardQuickTitle());
    EXPECT_TRUE(app->waitFor(app.l10n().briefQuickStartTitle()));
}

// A name from another install may show nothing at all, which would leave the title asking about
// an empty pair of quotes.
TEST_F(BriefQuickStartTest, TheOnboardingSheetCallsAProjectWhoseNameShowsNothingUnnamed) {
    Project project = *app.state().projects().activeProject();
    project.name = u"\u200F\u200D"_s;
    app.state().projects().updateProject(project);
    launch(showAssistOnboardingSheet(app.context().brief, &app.state()));
    EXPECT_TRUE(app->waitFor(
        app.l10n().assistOnboardTitle(test::isolatedRun(app.l10n().unnamedProject()))));
}

} // namespace
} // namespace orvel
