#include "models/assist/brief_file.h"
#include "providers/assist/assist_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "screens/brief/brief_rigs.h"
#include "support/app/test_app.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/json.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/lists/list_view.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// A brief's whole life in the application's window, with the assistant behind the backend: a
// quick start, an amendment left midway and continued after a restart, a comparison of the two
// versions, and the brief's file exported and imported again as the third.
class BriefJourney : public testing::Test {
protected:
    // Same steps as `makeAssistUsable` in the rigs: the project is changed as a copy and takes
    // effect only through `updateProject`.
    void SetUp() override {
        Project project = *app.state().projects().activeProject();
        project.projectType = ProjectType::ancient;
        app.state().projects().updateProject(project);
        app.state().settings().setOrvelAssistEnabled(true);
    }

    // Waits for the menu button, which the page has once there is a brief, so this helper fits
    // only after a version was saved.
    void openBrief() const {
        app->click(app.l10n().translationBriefTitle());
        ASSERT_TRUE(app->waitFor(app.l10n().moreActions()));
    }

    // The order matters: the backend takes the clock and the application takes both, so they are
    // built in this sequence and destroyed in reverse.
    test::ManualClock clock;
    test::StandInBackend backend{clock};
    test::TestApp app{
        {.clock = &clock, .cloudBackup = backend.config(), .trustsTestServers = true}};
};

TEST_F(BriefJourney, GrowsThroughVersionsAndTravelsAsAFile) {
    app->click(app.l10n().translationBriefTitle());
    app->click(app.l10n().briefQuickStartButton());
    ASSERT_TRUE(app->waitFor(app.l10n().briefQuickStartTitle()));
    app->fill(*app->all<TextField>().at(0), u"Families along the river"_s);
    app->fill(*app->all<TextField>().at(1), u"Meaning first"_s);
    app->click(app.l10n().briefQuickStartSave());
    ASSERT_TRUE(app->waitFor(u"Version 1 · 33% complete"_s));

    // Queued before the click, because the interview asks its first question as soon as it opens.
    backend.answerAi(u"brief_interview"_s,
                     test::json(R"({"assistantMessage":"Which words must stay the same?"})"));
    app->click(app.l10n().briefAmendButton());
    ASSERT_TRUE(app->waitFor(u"Which words must stay the same?"_s));
    const QList<test::BackendRequest> first = backend.requestsTo(u"ai-assist"_s);
    ASSERT_EQ(first.size(), 1);
    const Json sent = parseJson(first[0].body);
    // No turns have been exchanged yet, but version 1 goes along as the partial brief, so the
    // amendment starts from what was already said.
    EXPECT_EQ(sent.at("history"), Json::array());
    EXPECT_EQ(sent.at("partialBrief").at("targetAudience"), "Families along the river");
    app->goBack();
    ASSERT_TRUE(app->waitFor(app.l10n().briefContinueDraft()));
    app.save();
    app.restart();

    openBrief();
    app->click(app.l10n().briefContinueDraft());
    ASSERT_TRUE(app->waitFor(u"Which words must stay the same?"_s));
    EXPECT_EQ(backend.requestsTo(u"ai-assist"_s).size(), 1) << "a continued draft asks nothing";
    // The 50 in this reply is the percentage that the page and version 2 show below.
    backend.answerAi(u"brief_interview"_s, test::json(R"({"assistantMessage":"","isComplete":true,
        "draft":{"targetAudience":"Families and children along the river",
                 "translationPhilosophy":"Meaning first","keyTerms":["grace"],
                 "completenessScore":50}})"));
    app->fill(app->find<TextField>(), u"Grace"_s);
    app->click(app.l10n().sendTooltip());
    ASSERT_TRUE(app->waitFor(u"Brief ready — 50% complete"_s));
    // With the interview complete, the text field takes the reason for the change, which the
    // history row's description then ends with.
    app->fill(app->find<TextField>(), u"The children listen too"_s);
    app->click(app.l10n().briefSaveButton());
    ASSERT_TRUE(app->waitFor(u"Version 2 · 50% complete"_s));

    app->click(app.l10n().moreActions());
    app->click(app.l10n().briefVersionHistoryButton());
    // Row 0 is the newest version. The list may appear before its rows do, hence the check of the
    // count before the index is read.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto lists = app->all<ListView>();
        return !lists.isEmpty() && lists.first()->model()->rowCount() > 0 &&
               lists.first()
                   ->model()
                   ->index(0, 0)
                   .data(Qt::AccessibleDescriptionRole)
                   .toString()
                   .endsWith(u"The children listen too");
    }));
    app->click(app.l10n().briefVersionLabel(2));
    ASSERT_TRUE(app->waitFor(app.l10n().briefViewInterview()));
    app->click(u"Compare with version 1"_s);
    ASSERT_TRUE(app->waitFor(u"+ grace"_s));
    EXPECT_EQ(test::struckOutRuns(app.driver()), QStringList{u"Families along the river"_s});
    // Back from the comparison, the version and the history to the brief's own page.
    app->goBack();
    app->goBack();
    app->goBack();

    const QString file = app.profile.outsidePath(u"brief.json"_s);
    app.fileDialogs.saveTargets = {file};
    app->click(app.l10n().moreActions());
    app->click(app.l10n().briefExportButton());
    app->click(app.l10n().exportDestinationSaveButton());
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(file); }));
    const TranslationBrief exported = app.state().assist().activeBrief().value();
    EXPECT_EQ(decodeImportedBrief(QString::fromUtf8(readFile(file))), exported);

    app.fileDialogs.filesToPick = {{file}};
    app->click(app.l10n().moreActions());
    app->click(app.l10n().briefImportButton());
    ASSERT_TRUE(app->waitFor(u"Version 3 · 50% complete"_s));
    app->click(app.l10n().moreActions());
    app->click(app.l10n().briefVersionHistoryButton());
    app->click(app.l10n().briefVersionLabel(3));
    ASSERT_TRUE(app->waitFor(u"Imported"_s));
    EXPECT_TRUE(app->shows(u"Compare with version 2"_s));
    // The file carries the brief but not its interview, so version 3 has none to show although
    // version 2 had one.
    EXPECT_FALSE(app->shows(app.l10n().briefViewInterview()));
    EXPECT_EQ(app.state().assist().activeBriefVersions().last().brief, exported);
}

} // namespace
} // namespace orvel
