#include "app/app_navigator.h"
#include "l10n/display_text.h"
#include "models/assist/brief_file.h"
#include "platform/speech/speech_recognizer.h"
#include "providers/assist/assist_store.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "screens/brief/brief_interview_screen.h"
#include "screens/brief/brief_version_screens.h"
#include "screens/brief/brief_view_screen.h"
#include "screens/brief/translation_brief_button.h"
#include "services/playback/playback_coordinator.h"
#include "services/speech/speech_services.h"
#include "services/speech/tts_service.h"
#include "support/app/test_app.h"
#include "support/key_terms/term_builders.h"
#include "support/manual_clock.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/promise.h"
#include "utils/text.h"
#include "views/assist/ai_wait_indicator.h"
#include "views/brief/brief_sections.h"
#include "views/brief/brief_unlock_card.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/speech/sentence_text.h"

namespace orvel {
namespace {

const TranslationBrief firstBrief = {.stakeholders = {u"Elders"_s},
                                     .targetAudience = u"Village readers"_s,
                                     .translationPhilosophy = u"Meaning first"_s,
                                     .keyTerms = {u"grace"_s, u"faith"_s},
                                     .completenessScore = 67};

TranslationBrief secondBrief() {
    TranslationBrief brief = firstBrief;
    brief.targetAudience = u"Young readers"_s;
    brief.keyTerms = {u"faith"_s, u"mercy"_s};
    return brief;
}

QString writeFile(const test::TestApp& app, const QString& name, const QString& text) {
    const QString path = app.profile.outsidePath(name);
    writeFileDurably(path, text.toUtf8());
    return path;
}

void makeAssistUsable(test::TestApp& app) {
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    app.state().settings().setOrvelAssistEnabled(true);
}

const test::TestAppOptions withBackend = {
    .cloudBackup =
        ManagedCloudBackupCloudConfig::fromSettings(u"https://127.0.0.1:9"_s, {}, u"key"_s)};

QList<const Label*> struckOut(const test::UiDriver& driver) {
    QList<const Label*> labels;
    for (const Label* label : driver.all<Label>()) {
        if (label->isVisible() && label->textStyle().isStruckOut) {
            labels.append(label);
        }
    }
    return labels;
}

TEST(BriefScreens, AnImportedFileBecomesTheNextVersionAndComparesWithTheOneBefore) {
    test::TestApp app;
    AssistStore& assist = app.state().assist();
    assist.finalizeBriefVersion(firstBrief, {{BriefTurnRole::assistant, u"Who reads it?"_s}});
    assist.finalizeBriefVersion(secondBrief(), {}, u"New readers"_s);
    TranslationBrief imported = secondBrief();
    imported.styleRegister = u"Spoken"_s;
    app.fileDialogs.filesToPick = {
        {writeFile(app, u"brief.JSON"_s, encodeBriefForExport(imported))}};

    BriefViewScreen::push(app.context().brief);
    ASSERT_TRUE(app->waitFor(u"Version 2 · 67% complete"_s));
    app->click(app.l10n().moreActions());
    app->click(app.l10n().briefImportButton());
    ASSERT_TRUE(app->waitFor(u"Version 3 · 67% complete"_s));
    EXPECT_EQ(app.snackBarText(), app.l10n().briefImportedMessage());
    const QList<BriefVersion> versions = assist.activeBriefVersions();
    ASSERT_EQ(versions.size(), 3);
    EXPECT_EQ(versions[2].reason, u"Imported");
    EXPECT_EQ(versions[2].brief, imported);
    EXPECT_TRUE(versions[2].history.isEmpty());

    app->click(app.l10n().moreActions());
    app->click(app.l10n().briefVersionHistoryButton());
    app->click(u"Version 3"_s);
    ASSERT_TRUE(app->waitFor(u"Compare with version 2"_s));
    EXPECT_FALSE(app->shows(app.l10n().briefViewInterview()));
    app->goBack();
    app->click(u"Version 2"_s);
    app->click(u"Compare with version 1"_s);
    ASSERT_TRUE(app->waitFor(u"v1 → v2"_s));
    EXPECT_TRUE(app->shows(u"+ mercy"_s));
    EXPECT_TRUE(app->shows(u"\u2212 grace"_s));
    EXPECT_TRUE(app->shows(u"Young readers"_s));
    EXPECT_TRUE(app->shows(u"Meaning first (unchanged)"_s));
    QStringList struck;
    for (const Label* label : struckOut(app.driver())) {
        struck.append(label->text());
    }
    EXPECT_EQ(struck, (QStringList{u"Village readers"_s, u"\u2212 grace"_s}));

    app.state().settings().setUiLanguage(u"fr"_s);
    EXPECT_TRUE(app->waitFor(app.l10n().briefSectionCulturalAdaptations()));
    app->goBack();
    EXPECT_TRUE(app->waitFor(app.l10n().briefCompareWithVersion(1)));
    app.state().settings().setUiLanguage(u"en"_s);
    app->goBack();
    app->click(u"Version 1"_s);
    ASSERT_TRUE(app->waitFor(app.l10n().briefViewInterview()));
    EXPECT_FALSE(app->shows(u"Compare with version 0"_s));
    app->click(app.l10n().briefViewInterview());
    EXPECT_TRUE(app->waitFor(u"Who reads it?"_s));
    EXPECT_FALSE(app->shows(app.l10n().briefReadAloudTooltip()));
}

TEST(BriefScreens, AnImportChangesNothingUnlessTheFileIsAUsableBrief) {
    test::TestApp app;
    const QString lacksApproach =
        encodeBriefForExport({.targetAudience = u"Village readers"_s, .keyTerms = {u"grace"_s}});
    const std::pair<QString, QString> cases[] = {
        {writeFile(app, u"brief.txt"_s, encodeBriefForExport(firstBrief)),
         app.l10n().briefImportInvalidMessage()},
        {writeFile(app, u"broken.json"_s, u"{\"type\":"_s), app.l10n().briefImportInvalidMessage()},
        {writeFile(app, u"thin.json"_s, lacksApproach), app.l10n().briefImportBelowFloorMessage()},
    };
    BriefViewScreen::push(app.context().brief);
    ASSERT_TRUE(app->waitFor(app.l10n().briefEmptyState()));
    for (const auto& [path, message] : cases) {
        app.fileDialogs.filesToPick = {{path}};
        app->click(app.l10n().briefImportButton());
        EXPECT_TRUE(app->waitFor(message)) << path.toStdString();
        app.context().ui.snackBars.clear();
        app->settle();
    }
    app.fileDialogs.filesToPick = {{}};
    app->click(app.l10n().briefImportButton());
    EXPECT_TRUE(app->waitFor(app.l10n().importFileNotOnDevice()));
    EXPECT_FALSE(app.state().assist().activeBrief());
    EXPECT_FALSE(app->shows(app.l10n().moreActions()));
}

TEST(BriefScreens, CopyAndDeleteActOnTheWholeBrief) {
    test::TestApp app;
    app.state().assist().finalizeBriefVersion(firstBrief);
    BriefViewScreen::push(app.context().brief);
    app->click(app.l10n().moreActions());
    app->click(app.l10n().briefCopyButton());
    EXPECT_TRUE(app->waitFor(app.l10n().briefCopiedMessage()));
    EXPECT_EQ(app.desktop.clipboard,
              u"Team and stakeholders\n\nElders\n\nAudience\n\nVillage readers\n\n"
              u"Translation approach\n\nMeaning first\n\nKey terms\n\ngrace\nfaith"_s);
    app.context().ui.snackBars.clear();

    app->click(app.l10n().moreActions());
    app->click(app.l10n().briefDeleteButton());
    app->click(app.l10n().briefDeleteButton());
    ASSERT_TRUE(app->waitFor(app.l10n().briefEmptyState()));
    EXPECT_EQ(app.snackBarText(), app.l10n().briefDeletedMessage());
    EXPECT_TRUE(app.state().assist().activeBriefVersions().isEmpty());
}

TEST(BriefScreens, AnExportedFileReadsBackAndLeavesNoCopyBehind) {
    test::TestApp app;
    app.state().assist().finalizeBriefVersion(firstBrief);
    const QString target = app.profile.outsidePath(u"brief.json"_s);
    app.fileDialogs.saveTargets = {target};
    BriefViewScreen::push(app.context().brief);
    app->click(app.l10n().moreActions());
    app->click(app.l10n().briefExportButton());
    app->click(app.l10n().exportDestinationSaveButton());
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(target); }));
    EXPECT_EQ(decodeUtf8(readFile(target)), encodeBriefForExport(firstBrief));
    const QDir temp(app.profile.folders().orvelTempDirectory());
    // The file was staged in a folder of its own, which goes with it.
    EXPECT_TRUE(test::waitUntil([&] { return temp.isEmpty(); }))
        << temp.entryList().join(u' ').toStdString();
}

TEST(BriefScreens, AnExportThatCannotBeDeliveredSaysSo) {
    test::TestApp app;
    app.state().assist().finalizeBriefVersion(firstBrief);
    // A file stands where the folder would have to be.
    app.fileDialogs.saveTargets = {writeFile(app, u"taken"_s, {}) + u"/brief.json"_s};
    BriefViewScreen::push(app.context().brief);
    app->click(app.l10n().moreActions());
    app->click(app.l10n().briefExportButton());
    app->click(app.l10n().exportDestinationSaveButton());
    EXPECT_TRUE(app->waitFor(app.l10n().exportFailed()));
    ASSERT_EQ(app.fileDialogs.suggestedNames.size(), 1);
    const QString name = app.fileDialogs.suggestedNames[0];
    EXPECT_TRUE(name.contains(u"_brief_"_s) && name.endsWith(u".json"_s)) << name.toStdString();
}

TEST(BriefScreens, AReaderMayNotImportOrDelete) {
    test::TestApp app;
    app.state().assist().finalizeBriefVersion(firstBrief);
    test::makeActiveProjectReadOnly(app.state());
    BriefViewScreen::push(app.context().brief);
    app->click(app.l10n().moreActions());
    ASSERT_TRUE(app->waitFor(app.l10n().briefCopyButton()));
    EXPECT_TRUE(app->shows(app.l10n().briefVersionHistoryButton()));
    EXPECT_FALSE(app->shows(app.l10n().briefImportButton()));
    EXPECT_FALSE(app->shows(app.l10n().briefDeleteButton()));
}

TEST(BriefButton, ShowsOnlyWhileTheAssistantIsOffered) {
    {
        test::TestApp app;
        makeAssistUsable(app);
        auto* button = new TranslationBriefButton(app.context().brief);
        app.show(boxed(column({button})));
        app->settle();
        EXPECT_FALSE(button->isVisible());
        EXPECT_FALSE(shouldShowBriefUnlock(app.state().assist(), false));
    }
    test::TestApp app(withBackend);
    auto* button = new TranslationBriefButton(app.context().brief);
    app.show(boxed(column({button})));
    app->settle();
    EXPECT_FALSE(button->isVisible());
    makeAssistUsable(app);
    app->settle();
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(shouldShowBriefUnlock(app.state().assist(), true));

    app.state().assist().finalizeBriefVersion(
        {.targetAudience = u"Village readers"_s, .translationPhilosophy = u"Meaning first"_s});
    EXPECT_FALSE(shouldShowBriefUnlock(app.state().assist(), true));
    app.state().assist().deleteBrief();
    test::makeActiveProjectReadOnly(app.state());
    EXPECT_FALSE(shouldShowBriefUnlock(app.state().assist(), true));

    app.state().collections().createCollection({.id = u"all"_s, .projectIds = {u"project-1"_s}});
    app.navigator().enterCollectionView(u"all"_s);
    app->settle();
    EXPECT_FALSE(button->isVisible());
}

TEST(BriefDisplay, LeavesOutEmptyFieldsAndReadsAloudOnlyWhenAsked) {
    test::TestApp app;
    auto* page = boxed(column({}));
    addBriefSections(*static_cast<FlexLayout*>(page->layout()),
                     {.targetAudience = u"Village readers"_s, .keyTerms = {}}, app.l10n());
    int spoken = 0;
    auto* layout = static_cast<FlexLayout*>(page->layout());
    layout->add(new BriefTurnBubble({BriefTurnRole::user, u"Children"_s}, app.l10n(),
                                    [&spoken] { ++spoken; }));
    layout->add(new BriefTurnBubble({BriefTurnRole::assistant, u"Who else?"_s}, app.l10n()));
    app.show(page);
    EXPECT_TRUE(app->waitFor(u"Village readers"_s));
    EXPECT_FALSE(app->shows(app.l10n().briefSectionKeyTerms()));
    EXPECT_FALSE(app->shows(app.l10n().briefSectionStyle()));
    app->click(app.l10n().briefReadAloudTooltip());
    EXPECT_EQ(spoken, 1);
}

TEST(BriefDisplay, TheUnlockCardOffersDismissalOnlyWhenGivenAWay) {
    test::TestApp app;
    int quickStarts = 0;
    auto* column = orvel::column({});
    column->add(new BriefUnlockCard(
        {.message = app.l10n().briefUnlockAssistTitle(), .onQuickStart = [&] { ++quickStarts; }}));
    app.show(boxed(column));
    app->click(app.l10n().briefQuickStartButton());
    EXPECT_EQ(quickStarts, 1);
    EXPECT_FALSE(app->shows(app.l10n().dismissTooltip()));

    bool dismissed = false;
    column->add(new BriefUnlockCard({.message = app.l10n().briefUnlockProgressTitle(),
                                     .onQuickStart = [] {},
                                     .onDismiss = [&] { dismissed = true; }}));
    app->click(app.l10n().dismissTooltip());
    EXPECT_TRUE(dismissed);
}

TEST(BriefVersionTime, IsLocalToTheMinute) {
    const QDateTime local(QDate(2025, 3, 7), QTime(9, 5, 42));
    EXPECT_EQ(formatBriefVersionTime(Timestamp::fromDateTime(local)), u"2025-03-07 09:05");
}

} // namespace
} // namespace orvel

namespace orvel {
namespace {

/// The assistant's side of an interview, answered in order; a missing answer is a failure.
struct ScriptedInterviewer {
    struct Request {
        QList<BriefTurn> history;
        std::optional<TranslationBrief> partialBrief;
        QString language;
    };

    QList<std::optional<BriefInterviewAnswer>> answers;
    QList<Request> requests;

    QCoro::Task<BriefInterviewAnswer> answer(QList<BriefTurn> history,
                                             std::optional<TranslationBrief> partialBrief,
                                             QString language) {
        requests.append({history, partialBrief, language});
        const auto next = answers.isEmpty() ? std::nullopt : answers.takeFirst();
        if (!next) {
            throw std::runtime_error("unreachable");
        }
        co_return *next;
    }

    [[nodiscard]] BriefContext offeredIn(test::TestApp& app) {
        makeAssistUsable(app);
        BriefContext context = app.context().brief;
        context.backendConfigured = true;
        context.interview = [this](QList<BriefTurn> history,
                                   std::optional<TranslationBrief> partial, QString language) {
            return answer(std::move(history), std::move(partial), std::move(language));
        };
        return context;
    }
};

/// Opens the brief and starts an interview; whether its first question came.
bool startInterview(test::TestApp& app, const BriefContext& context, const QString& question) {
    BriefViewScreen::push(context);
    app->click(app.l10n().briefBuildButton());
    return app->waitFor(question);
}

TEST(BriefInterview, AnAmendmentLeftMidwayContinuesAfterARestartAndSavesWithItsReason) {
    test::TestApp app;
    app.state().assist().finalizeBriefVersion(firstBrief);
    TranslationBrief proposal = secondBrief();
    proposal.completenessScore = 83;
    ScriptedInterviewer assistant{.answers = {BriefInterviewAnswer{u"Who else listens?"_s}}};
    // Pages keep their context until the window that holds them goes.
    const BriefContext before = assistant.offeredIn(app);
    {
        BriefViewScreen::push(before);
        app->click(app.l10n().briefAmendButton());
        ASSERT_TRUE(app->waitFor(u"Who else listens?"_s));
        ASSERT_EQ(assistant.requests.size(), 1);
        EXPECT_TRUE(assistant.requests[0].history.isEmpty());
        EXPECT_EQ(assistant.requests[0].partialBrief, firstBrief);
        app->goBack();
        EXPECT_TRUE(app->waitFor(app.l10n().briefContinueDraft()));
        app->goBack();
        app->settle();
    }
    app.save();
    app.restart();

    assistant.answers = {BriefInterviewAnswer{{}, true, proposal}};
    const BriefContext context = assistant.offeredIn(app);
    BriefViewScreen::push(context);
    app->click(app.l10n().briefContinueDraft());
    ASSERT_TRUE(app->waitFor(u"Who else listens?"_s));
    EXPECT_EQ(assistant.requests.size(), 1);
    app->fill(app->find<TextField>(), u"   "_s);
    app->press(Qt::Key_Return);
    app->settle();
    EXPECT_EQ(assistant.requests.size(), 1);

    app->fill(app->find<TextField>(), u" Young readers "_s);
    app->click(app.l10n().sendTooltip());
    ASSERT_TRUE(app->waitFor(u"Brief ready — 83% complete"_s));
    ASSERT_EQ(assistant.requests.size(), 2);
    EXPECT_EQ(assistant.requests[1].history.last(),
              (BriefTurn{BriefTurnRole::user, u"Young readers"_s}));
    EXPECT_EQ(assistant.requests[1].partialBrief, firstBrief);
    app->fill(app->find<TextField>(), u"For the youth group"_s);
    app->click(app.l10n().briefSaveButton());
    ASSERT_TRUE(app->waitFor(u"Version 2 · 83% complete"_s));

    const QList<BriefVersion> versions = app.state().assist().activeBriefVersions();
    ASSERT_EQ(versions.size(), 2);
    EXPECT_EQ(versions[1].reason, u"For the youth group");
    EXPECT_EQ(versions[1].brief, proposal);
    EXPECT_EQ(versions[1].history.size(), 2);
    EXPECT_FALSE(app.state().assist().activeBriefDraft());
    EXPECT_TRUE(app->shows(app.l10n().briefAmendButton()));
}

TEST(BriefInterview, AFailedRequestIsRetriedWithTheSameConversation) {
    test::TestApp app;
    ScriptedInterviewer assistant{
        .answers = {
            std::nullopt, BriefInterviewAnswer{u"Who is it for?"_s},
            BriefInterviewAnswer{{}, true, TranslationBrief{.targetAudience = u"Children"_s}}}};
    const BriefContext context = assistant.offeredIn(app);
    BriefViewScreen::push(context);
    app->click(app.l10n().briefBuildButton());
    ASSERT_TRUE(app->waitFor(app.l10n().briefAssistantUnreachable()));
    EXPECT_FALSE(app.state().assist().activeBriefDraft());
    app->click(app.l10n().retryButton());
    ASSERT_TRUE(app->waitFor(u"Who is it for?"_s));
    EXPECT_EQ(assistant.requests[1].history, assistant.requests[0].history);
    EXPECT_EQ(app.state().assist().activeBriefDraft()->history.size(), 1);

    app->fill(app->find<TextField>(), u"Children"_s);
    app->click(app.l10n().sendTooltip());
    ASSERT_TRUE(app->waitFor(app.l10n().briefSaveFloorHint()));
    EXPECT_FALSE(app->shows(app.l10n().briefWhatChanged()));
    // The hint takes no more room than it needs, and leaves the rest to the draft.
    app->settle();
    const QWidget* hint = app->find(app.l10n().briefSaveFloorHint()).parentWidget();
    while (hint && !qobject_cast<const ScrollColumn*>(hint)) {
        hint = hint->parentWidget();
    }
    ASSERT_TRUE(hint);
    const auto& hintArea = *qobject_cast<const ScrollColumn*>(hint);
    EXPECT_LE(hintArea.height(), hintArea.heightForWidth(hintArea.width()));
    app->click(app.l10n().briefSaveButton());
    app->settle();
    EXPECT_FALSE(app.state().assist().activeBrief());

    app->click(app.l10n().briefDiscardDraftTooltip());
    app->click(app.l10n().discardButton());
    ASSERT_TRUE(app->waitFor(app.l10n().briefBuildButton()));
    EXPECT_FALSE(app.state().assist().activeBriefDraft());
}

TEST(BriefInterview, IsNotOfferedOfflineOrWithoutAnAssistant) {
    test::TestApp app;
    ScriptedInterviewer assistant;
    BriefContext context = assistant.offeredIn(app);
    app.network.setKinds({ConnectionKind::none});
    BriefViewScreen::push(context);
    ASSERT_TRUE(app->waitFor(app.l10n().briefAssistantNeedsConnection()));
    EXPECT_FALSE(app->shows(app.l10n().briefBuildButton()));
    const auto quickStartKind = [&app] {
        return dynamic_cast<Button&>(app->find(app.l10n().briefQuickStartButton())).kind();
    };
    EXPECT_EQ(quickStartKind(), ButtonKind::Filled) << "the quick brief needs no connection";
    app.network.setKinds({ConnectionKind::wifi});
    EXPECT_TRUE(app->waitFor(app.l10n().briefBuildButton()));
    EXPECT_EQ(quickStartKind(), ButtonKind::Outlined);
    EXPECT_TRUE(assistant.requests.isEmpty());
}

} // namespace
} // namespace orvel

namespace orvel {
namespace {

TEST(BriefInterview, DictatesAnAnswerAfterWhatIsTypedAndDropsWordsThatComeLate) {
    test::TestApp app;
    ScriptedInterviewer assistant{.answers = {BriefInterviewAnswer{u"Who is it for?"_s},
                                              BriefInterviewAnswer{u"And the approach?"_s}}};
    const BriefContext context = assistant.offeredIn(app);
    ASSERT_TRUE(startInterview(app, context, u"Who is it for?"_s));
    app->fill(app->find<TextField>(), u"Young"_s);
    app->click(app.l10n().briefSpeakAnswerTooltip());
    ASSERT_TRUE(test::waitUntil([&] { return app.speech.recognizer->isListening(); }));
    EXPECT_EQ(app.speech.dictation.listens.last().pauseFor, std::chrono::seconds(3));
    EXPECT_TRUE(app->shows(app.l10n().briefStopTooltip()));
    app.speech.recognizer->hear(u"readers in town"_s);
    ASSERT_TRUE(
        test::waitUntil([&] { return app->find<TextField>().text() == u"Young readers in town"; }));

    app->click(app.l10n().sendTooltip());
    ASSERT_TRUE(app->waitFor(u"And the approach?"_s));
    EXPECT_EQ(assistant.requests.last().history.last().text, u"Young readers in town");
    EXPECT_FALSE(app.speech.recognizer->isListening());
    app.speech.recognizer->hear(u"late words"_s);
    app->settle();
    EXPECT_EQ(app->find<TextField>().text(), u"");
    EXPECT_TRUE(app->shows(app.l10n().briefSpeakAnswerTooltip()));
}

TEST(BriefInterview, ReadsOneTurnAloudAtATime) {
    test::TestApp app;
    ScriptedInterviewer assistant{.answers = {BriefInterviewAnswer{u"Who is it for?"_s}}};
    const BriefContext context = assistant.offeredIn(app);
    ASSERT_TRUE(startInterview(app, context, u"Who is it for?"_s));
    app->fill(app->find<TextField>(), u"Children"_s);
    app->click(app.l10n().briefReadAloudTooltip());
    ASSERT_TRUE(app->waitFor(app.l10n().briefStopTooltip()));
    ASSERT_TRUE(test::waitUntil([&] { return !app.speech.speech.spoken.isEmpty(); }));
    EXPECT_EQ(app.speech.speech.spoken, QStringList{u"Who is it for?"_s});
    EXPECT_TRUE(context.playback.isOwner(u"briefInterview"_s));
    app->settle();
    EXPECT_TRUE(app->shows(app.l10n().briefStopTooltip()));
    EXPECT_EQ(app->find<TextField>().text(), u"Children");

    app->click(app.l10n().briefStopTooltip());
    EXPECT_TRUE(app->waitForGone(app.l10n().briefStopTooltip()));
    EXPECT_TRUE(app.speech.speech.calls.contains(u"stop"_s));

    app->click(app.l10n().briefReadAloudTooltip());
    ASSERT_TRUE(test::waitUntil([&] { return app.speech.speech.spoken.size() == 2; }));
    ASSERT_TRUE(app->waitFor(app.l10n().briefStopTooltip()));
    context.playback.activate(u"take"_s);
    EXPECT_TRUE(app->waitForGone(app.l10n().briefStopTooltip()));
    EXPECT_TRUE(test::waitUntil([&] { return !context.tts.isActive(); }));
}

TEST(BriefInterview, SendingAnAnswerLetsTheReadingGoOn) {
    test::TestApp app;
    ScriptedInterviewer assistant{.answers = {BriefInterviewAnswer{u"Who is it for?"_s},
                                              BriefInterviewAnswer{u"And the approach?"_s}}};
    const BriefContext context = assistant.offeredIn(app);
    ASSERT_TRUE(startInterview(app, context, u"Who is it for?"_s));
    app->click(app.l10n().briefReadAloudTooltip());
    ASSERT_TRUE(app->waitFor(app.l10n().briefStopTooltip()));
    ASSERT_TRUE(test::waitUntil([&] { return context.tts.isActive(); }));

    app->fill(app->find<TextField>(), u"Children"_s);
    app->click(app.l10n().sendTooltip());
    ASSERT_TRUE(app->waitFor(u"And the approach?"_s));
    app->settle();
    EXPECT_TRUE(context.tts.isActive());
    EXPECT_FALSE(app.speech.speech.calls.contains(u"stop"_s));
    EXPECT_TRUE(app->shows(app.l10n().briefStopTooltip()));
}

QCoro::Task<BriefInterviewAnswer> answerWhenResolved(Promise<BriefInterviewAnswer> answer) {
    co_return co_await answer.task();
}

TEST(BriefInterview, ReadingATurnAloudWhileWaitingKeepsTheWaitCounting) {
    test::ManualClock clock;
    test::TestApp app({.clock = &clock});
    makeAssistUsable(app);
    Promise<BriefInterviewAnswer> answer;
    BriefContext context = app.context().brief;
    context.backendConfigured = true;
    context.interview = [&answer](QList<BriefTurn>, std::optional<TranslationBrief>, QString) {
        return answerWhenResolved(answer);
    };
    app.state().assist().saveBriefDraftSession(
        {.history = {{BriefTurnRole::assistant, u"Who is it for?"_s}}});
    BriefViewScreen::push(context);
    app->click(app.l10n().briefContinueDraft());
    app->fill(app->find<TextField>(), u"Children"_s);
    app->click(app.l10n().sendTooltip());
    const QPointer<AiWaitIndicator> waiting = &app->find<AiWaitIndicator>();
    EXPECT_TRUE(app->shows(app.l10n().helperThinking()));

    app->click(app.l10n().briefReadAloudTooltip());
    ASSERT_TRUE(app->waitFor(app.l10n().briefStopTooltip()));
    app->click(app.l10n().briefStopTooltip());
    ASSERT_TRUE(app->waitForGone(app.l10n().briefStopTooltip()));
    EXPECT_TRUE(waiting && waiting->isVisible());
    clock.advance(std::chrono::seconds(aiWaitCountsFromSeconds));
    EXPECT_TRUE(
        test::waitUntil([&] { return waiting && waiting->seconds() == aiWaitCountsFromSeconds; }));

    answer.resolve({u"Anyone else?"_s});
    EXPECT_TRUE(app->waitFor(u"Anyone else?"_s));
}

TEST(BriefInterview, DictationAddsOneBlankAndGivesWayToReadingAloud) {
    test::TestApp app;
    ScriptedInterviewer assistant{.answers = {BriefInterviewAnswer{u"Who is it for?"_s}}};
    const BriefContext context = assistant.offeredIn(app);
    ASSERT_TRUE(startInterview(app, context, u"Who is it for?"_s));
    const SpeechRecognizer& recognizer = context.speech.recognizer();
    const auto dictate = [&](const QString& words) {
        app->click(app.l10n().briefSpeakAnswerTooltip());
        ASSERT_TRUE(test::waitUntil([&] { return recognizer.isListening(); }));
        app.speech.recognizer->hear(words);
    };

    const std::pair<QString, QString> cases[] = {{u"Elders"_s, u"Elders and chiefs"_s},
                                                 {u"Elders "_s, u"Elders and chiefs"_s},
                                                 {QString(), u"and chiefs"_s}};
    for (const auto& [typed, dictated] : cases) {
        app->fill(app->find<TextField>(), typed);
        dictate(u"and"_s);
        app.speech.recognizer->finish(u"and chiefs"_s);
        EXPECT_TRUE(test::waitUntil([&] { return app->find<TextField>().text() == dictated; }))
            << app->find<TextField>().text().toStdString();
        EXPECT_TRUE(app->waitFor(app.l10n().briefSpeakAnswerTooltip()));
    }

    dictate(u"and children"_s);
    ASSERT_TRUE(test::waitUntil(
        [&] { return app->find<TextField>().text() == u"and chiefs and children"; }));
    app->click(app.l10n().briefReadAloudTooltip());
    EXPECT_TRUE(test::waitUntil([&] { return !recognizer.isListening(); }));
    EXPECT_TRUE(app->waitFor(app.l10n().briefSpeakAnswerTooltip()));
    app.speech.recognizer->hear(u"late words"_s);
    app->settle();
    EXPECT_EQ(app->find<TextField>().text(), u"and chiefs and children");
}

} // namespace
} // namespace orvel

namespace orvel {
namespace {

/// The brief in the words that its page reads aloud.
const QString firstBriefSpoken =
    u"Team and stakeholders\n\nElders\n\nAudience\n\nVillage readers\n\nTranslation approach\n\n"
    "Meaning first\n\nKey terms\n\ngrace\nfaith"_s;

class BriefReadingTest : public testing::Test {
protected:
    void SetUp() override {
        app.state().assist().finalizeBriefVersion(firstBrief);
        BriefViewScreen::push(app.context().brief);
        ASSERT_TRUE(app->waitFor(app.l10n().ttsListen()));
    }

    void clickOn(const QString& word) const {
        for (SentenceText* text : app->all<SentenceText>()) {
            if (const auto at = text->accessibleName().indexOf(word); at >= 0) {
                app->click(*text, text->characterRect(int(at)).center());
                return;
            }
        }
        ADD_FAILURE() << "Not shown: " << word.toStdString();
    }

    [[nodiscard]] QString highlighted() const {
        QString text;
        for (const SentenceText* view : app->all<SentenceText>()) {
            for (const SentenceSpan& span : view->spans()) {
                text += span.background.isValid() ? span.text : QString();
            }
        }
        return text;
    }

    test::TestApp app;
    TtsService& tts = app.context().brief.tts;
    PlaybackCoordinator& coordinator = app.context().brief.playback;
    const QStringList& spoken = app.speech.speech.spoken;
};

TEST_F(BriefReadingTest, ThePlayButtonStopsAtASentenceAndCarriesOnFromIt) {
    EXPECT_TRUE(app->shows(u"Village readers"_s));
    app->click(app.l10n().ttsListen());
    ASSERT_TRUE(test::waitUntil([&] { return tts.nativeStarted(); }));
    EXPECT_EQ(spoken, QStringList{firstBriefSpoken});
    EXPECT_TRUE(coordinator.isOwner(u"briefView"_s));

    app.speech.engine->reach(u"Village"_s);
    app->click(app.l10n().ttsPause());
    ASSERT_TRUE(test::waitUntil([&] { return !tts.isActive(); }));
    // Stopped, but the page keeps its turn, so that play goes on where it stopped.
    EXPECT_TRUE(coordinator.isOwner(u"briefView"_s));
    EXPECT_TRUE(test::waitUntil([&] { return highlighted() == u"Village readers"; }))
        << highlighted().toStdString();
    app->click(app.l10n().ttsListen());
    ASSERT_TRUE(test::waitUntil([&] { return spoken.size() == 2 && tts.isPlaying(); }));
    EXPECT_TRUE(spoken[1].startsWith(u"Village readers\n\nTranslation approach"_s)) << spoken[1];

    app->click(app.l10n().ttsSpeechSpeed());
    ASSERT_TRUE(test::waitUntil([&] { return spoken.size() == 3; }));
    EXPECT_EQ(spoken[2], spoken[1]);
    EXPECT_EQ(app.state().settings().ttsSpeechRate(), 1.25);
    EXPECT_EQ(tts.speechRate(), 1.25);

    app->click(app.l10n().ttsRestart());
    ASSERT_TRUE(test::waitUntil([&] { return spoken.size() == 4; }));
    EXPECT_EQ(spoken[3], firstBriefSpoken);
}

TEST_F(BriefReadingTest, ASentenceTapReadsFromItAndLeavingStopsTheReading) {
    clickOn(u"Meaning"_s);
    ASSERT_TRUE(test::waitUntil([&] { return tts.nativeStarted(); }));
    EXPECT_EQ(spoken, QStringList{firstBriefSpoken.mid(firstBriefSpoken.indexOf(u"Meaning"))});

    app->click(app.l10n().hideText());
    EXPECT_TRUE(app->waitForGone(u"Village readers"_s));
    EXPECT_TRUE(tts.isPlaying());
    app->click(app.l10n().showText());
    EXPECT_TRUE(app->waitFor(u"Village readers"_s));

    coordinator.activate(u"take"_s);
    EXPECT_TRUE(test::waitUntil([&] { return !tts.isActive(); }));
    app->click(app.l10n().ttsListen());
    ASSERT_TRUE(test::waitUntil([&] { return tts.isPlaying(); }));
    app->goBack();
    EXPECT_TRUE(test::waitUntil([&] { return !tts.isActive(); }));
    EXPECT_FALSE(coordinator.activeOwnerId());
}

/// The assistant's translations of the brief, answered when the test says so.
struct ScriptedTranslator {
    struct Request {
        TranslationBrief brief;
        QString language;
    };

    QList<Request> requests;
    Promise<TranslationBrief> answer;

    QCoro::Task<TranslationBrief> translate(TranslationBrief brief, QString language) {
        requests.append({std::move(brief), std::move(language)});
        co_return co_await answer.task();
    }

    [[nodiscard]] BriefContext offeredIn(test::TestApp& app) {
        makeAssistUsable(app);
        BriefContext context = app.context().brief;
        context.backendConfigured = true;
        context.translate = [this](TranslationBrief brief, QString language) {
            return translate(std::move(brief), std::move(language));
        };
        return context;
    }
};

const TranslationBrief frenchBrief = {.targetAudience = u"Lecteurs du village"_s,
                                      .translationPhilosophy = u"Le sens d'abord"_s,
                                      .completenessScore = 40};

TEST(BriefTranslation, IsShownWhileTheBriefIsUnchangedAndOfferedAgainAfterAChange) {
    test::TestApp app;
    app.state().settings().setUiLanguage(u"fr"_s);
    app.state().assist().finalizeBriefVersion(frenchBrief);
    app.state().settings().setUiLanguage(u"en"_s);
    ScriptedTranslator assistant;
    const BriefContext context = assistant.offeredIn(app);
    BriefViewScreen::push(context);
    const QString french = contentLanguageEndonym(u"fr"_s);
    ASSERT_TRUE(app->waitFor(app.l10n().briefWrittenInLanguage(french)));
    EXPECT_TRUE(app->shows(u"Lecteurs du village"_s));

    app->click(app.l10n().briefTranslateToLanguage(u"English"_s));
    ASSERT_TRUE(app->waitForGone(app.l10n().briefTranslateToLanguage(u"English"_s)));
    ASSERT_EQ(assistant.requests.size(), 1);
    EXPECT_EQ(assistant.requests[0].brief, frenchBrief);
    EXPECT_EQ(assistant.requests[0].language, u"en");
    TranslationBrief english = frenchBrief;
    english.targetAudience = u"Village readers"_s;
    english.translationPhilosophy = u"Meaning first"_s;
    assistant.answer.resolve(english);
    ASSERT_TRUE(app->waitFor(app.l10n().briefTranslatedFromLanguage(french)));
    EXPECT_TRUE(app->shows(u"Village readers"_s));
    EXPECT_FALSE(app->shows(u"Lecteurs du village"_s));
    EXPECT_EQ(app.state().assist().briefTranslationForCurrentLanguage(), english);

    TranslationBrief amended = frenchBrief;
    amended.styleRegister = u"Parlé"_s;
    app.state().settings().setUiLanguage(u"fr"_s);
    app.state().assist().finalizeBriefVersion(amended);
    app.state().settings().setUiLanguage(u"en"_s);
    ASSERT_TRUE(app->waitFor(app.l10n().briefTranslateToLanguage(u"English"_s)));
    EXPECT_TRUE(app->shows(u"Lecteurs du village"_s));
    EXPECT_FALSE(app->shows(u"Village readers"_s));
}

TEST(BriefTranslation, AFailureOffersARetryAndALateAnswerIsDropped) {
    test::TestApp app;
    app.state().settings().setUiLanguage(u"fr"_s);
    app.state().assist().finalizeBriefVersion(frenchBrief);
    app.state().settings().setUiLanguage(u"en"_s);
    ScriptedTranslator assistant;
    const BriefContext context = assistant.offeredIn(app);
    BriefViewScreen::push(context);
    app->click(app.l10n().briefTranslateToLanguage(u"English"_s));
    assistant.answer.reject(std::runtime_error("unreachable"));
    ASSERT_TRUE(app->waitFor(app.l10n().assistError()));
    EXPECT_FALSE(app.state().assist().briefTranslationForCurrentLanguage());

    assistant.answer = {};
    app->click(app.l10n().retryButton());
    ASSERT_TRUE(app->waitForGone(app.l10n().retryButton()));
    app->goBack();
    app->settle();
    assistant.answer.resolve(frenchBrief);
    app->settle();
    EXPECT_EQ(assistant.requests.size(), 2);
    EXPECT_FALSE(app.state().assist().briefTranslationForCurrentLanguage());

    app.network.setKinds({ConnectionKind::none});
    BriefViewScreen::push(context);
    ASSERT_TRUE(app->waitFor(app.l10n().briefWrittenInLanguage(contentLanguageEndonym(u"fr"_s))));
    EXPECT_FALSE(app->shows(app.l10n().briefTranslateToLanguage(u"English"_s)));
}

TEST(BriefTranslation, WithoutAnAssistantSaysSoAndShowsNoNoticeForItsOwnLanguage) {
    test::TestApp app;
    app.state().settings().setUiLanguage(u"fr"_s);
    app.state().assist().finalizeBriefVersion(frenchBrief);
    app.state().settings().setUiLanguage(u"en"_s);
    ScriptedTranslator assistant;
    BriefContext context = assistant.offeredIn(app);
    context.translate = {};
    BriefViewScreen::push(context);
    app->click(app.l10n().briefTranslateToLanguage(u"English"_s));
    EXPECT_TRUE(app->waitFor(app.l10n().assistUnavailable()));

    app->goBack();
    app.state().assist().finalizeBriefVersion(firstBrief);
    BriefViewScreen::push(context);
    ASSERT_TRUE(app->waitFor(u"Version 2 · 67% complete"_s));
    EXPECT_FALSE(app->shows(app.l10n().briefTranslateToLanguage(u"English"_s)));
    EXPECT_FALSE(app->shows(app.l10n().briefWrittenInLanguage(u"English"_s)));
}

TEST(BriefView, InvitesDetailBelowSixtyPercentAndOffersAmendingOffline) {
    test::TestApp app;
    ScriptedInterviewer assistant;
    const BriefContext context = assistant.offeredIn(app);
    app.state().assist().finalizeBriefVersion(frenchBrief);
    BriefViewScreen::push(context);
    ASSERT_TRUE(app->waitFor(app.l10n().briefSharpenHint()));
    EXPECT_TRUE(app->shows(app.l10n().briefAmendButton()));

    app.network.setKinds({ConnectionKind::none});
    ASSERT_TRUE(app->waitFor(app.l10n().briefSharpenOfflineHint()));
    EXPECT_TRUE(app->shows(app.l10n().briefAmendButton()));
    app.state().assist().finalizeBriefVersion(firstBrief);
    EXPECT_TRUE(app->waitForGone(app.l10n().briefSharpenOfflineHint()));
    EXPECT_TRUE(app->shows(app.l10n().briefAmendButton()));
    EXPECT_TRUE(assistant.requests.isEmpty());
}

} // namespace
} // namespace orvel
