// What a screen reader and the keyboard alone find on the brief's pages, in both directions.

#include "app/main_window.h"
#include "screens/brief/brief_interview_screen.h"
#include "screens/brief/brief_rigs.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/kit_window.h"
#include "views/kit/overlays/layer_stack.h"

#include <QAccessible>
#include <QApplication>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::firstBrief;
using test::ScriptedInterviewer;
using test::secondBrief;

// Visits the brief's pages in one long walk, from the empty page through quick start, history and
// comparison to the interview and its review, and lists on each what would trip a screen reader or
// the Tab key. faultsOf settles the window, reads what lies on top and adds the tabbing faults to
// those of the reading; an empty list passes. fieldReadings gives the names and descriptions of
// the text fields for an exact comparison. The order of the walk matters, since a page is reached
// by clicks from the one before and left by goBack.
QStringList faultsOf(test::TestApp& app) {
    app->settle();
    // Whatever lies topmost in the layer stack is read by itself; top() gives null when nothing is
    // stacked, and the whole window is read instead.
    QWidget* layer = static_cast<KitWindow&>(app.window()).layers().top();
    QWidget& top = layer ? *layer : app.window();
    test::AccessibleReading found = test::readAccessibly(top);
    return found.faults + test::tabbingFaults(app.driver(), top, found.reachable);
}

/// The name and the description that a reader gives of each text field that shows, from the top.
QList<std::pair<QString, QString>> fieldReadings(test::TestApp& app) {
    QList<std::pair<QString, QString>> readings;
    for (TextField* field : app->all<TextField>()) {
        // A field may hand its focus to an inner editor, and a reader speaks of the widget that
        // has the focus, so the name and description are taken from there.
        QWidget* editor = field->focusProxy() ? field->focusProxy() : field;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(editor);
        readings.append({node->text(QAccessible::Name), node->text(QAccessible::Description)});
    }
    return readings;
}

class BriefAccessibility : public testing::TestWithParam<QString> {};

TEST_P(BriefAccessibility, NamesAndReachesEveryControlOfTheBriefsPages) {
    test::TestApp app({.language = GetParam()});
    // Both replies serve the amendment at the end: the first asks a question, the second has no
    // question but is marked complete and carries a brief, which brings up the review.
    ScriptedInterviewer assistant{.answers = {BriefInterviewAnswer{u"Who listens?"_s},
                                              BriefInterviewAnswer{{}, true, firstBrief}}};
    const BriefContext context = assistant.offeredIn(app);
    BriefViewScreen::push(context);
    EXPECT_EQ(faultsOf(app), QStringList()) << "empty";
    app->click(app.l10n().briefQuickStartButton());
    EXPECT_EQ(faultsOf(app), QStringList()) << "quick start";
    // A field goes by the question above it; its example is what a reader gives after.
    const QList<std::pair<QString, QString>> questions = {
        {app.l10n().briefQuickStartAudienceLabel(), app.l10n().briefQuickStartAudienceHint()},
        {app.l10n().briefQuickStartApproachLabel(), app.l10n().briefQuickStartApproachHint()}};
    EXPECT_EQ(fieldReadings(app), questions);
    app->goBack();

    // A comparison needs two versions; the first is given turns so that its interview can be
    // opened as a transcript.
    app.state().assist().finalizeBriefVersion(
        firstBrief,
        {{BriefTurnRole::assistant, u"Who reads it?"_s}, {BriefTurnRole::user, u"All"_s}});
    app.state().assist().finalizeBriefVersion(secondBrief(), {}, u"Younger"_s);
    app->settle();
    EXPECT_EQ(faultsOf(app), QStringList()) << "brief";
    app->click(app.l10n().moreActions());
    EXPECT_EQ(faultsOf(app), QStringList()) << "actions";
    app->click(app.l10n().briefVersionHistoryButton());
    EXPECT_EQ(faultsOf(app), QStringList()) << "history";
    app->click(app.l10n().briefVersionLabel(1));
    EXPECT_EQ(faultsOf(app), QStringList()) << "first version";
    app->click(app.l10n().briefViewInterview());
    EXPECT_EQ(faultsOf(app), QStringList()) << "transcript";
    app->goBack();
    app->goBack();
    app->click(app.l10n().briefVersionLabel(2));
    app->click(app.l10n().briefCompareWithVersion(1));
    EXPECT_EQ(faultsOf(app), QStringList()) << "comparison";
    // Back from the comparison to version 2, from there to the history, and from the history to
    // the brief's page, where the amend button is.
    app->goBack();
    app->goBack();
    app->goBack();

    app->click(app.l10n().briefAmendButton());
    ASSERT_TRUE(app->waitFor(u"Who listens?"_s));
    EXPECT_EQ(faultsOf(app), QStringList()) << "interview";
    app->fill(app->find<TextField>(), u"Everyone"_s);
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->waitFor(app.l10n().briefSaveButton()));
    // The window keeps the keyboard through the redraw, and it waits where the review asks first.
    app->settle();
    EXPECT_TRUE(app.window().isActiveWindow());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name),
              app.l10n().briefWhatChanged());
    EXPECT_EQ(faultsOf(app), QStringList()) << "review";
    const QList<std::pair<QString, QString>> reason = {
        {app.l10n().briefWhatChanged(), app.l10n().briefReasonHint()}};
    EXPECT_EQ(fieldReadings(app), reason);
}

// Runs the walk once in English and once in Arabic, which is written from right to left; the
// language code ends the test's name.
INSTANTIATE_TEST_SUITE_P(, BriefAccessibility, testing::Values(u"en"_s, u"ar"_s),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
} // namespace orvel
