/*
 * Walks through the app's pages, sheets and tabs and expects `faultsOf` to return an empty list
 * for each, so that a failure prints the faults themselves along with the screen's label. Most
 * tests hold a table of named openings and loop over it: open, settle, check, then go back to the
 * content or on to the next step. The entries of a table share one app, so state made by an
 * earlier entry is there for the later ones. Most tests run once in English and once in Arabic,
 * which covers both reading directions. Some also shrink the window, where controls have to scroll
 * or be cut.
 */
#include "screen_reader.h"

#include "app/app_navigator.h"
#include "app/main_window.h"
#include "l10n/app_localizations.h"
#include "providers/assist/assist_store.h"
#include "providers/comments/comment_store.h"
#include "providers/images/image_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "screens/app_info/emergency_ring.h"
#include "screens/brief/brief_view_screen.h"
#include "screens/progress/progress_summary_screen.h"
#include "screens/refine/comment_thread.h"
#include "screens/refine/refine_track.h"
#include "screens/refine/status_button.h"
#include "services/key_terms/active_glossary.h"
#include "support/app/guide_term.h"
#include "support/app/test_app.h"
#include "support/audio/sound.h"
#include "support/key_terms/term_builders.h"
#include "support/platform/temp_profile.h"
#include "support/refine/refine_stage.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "views/key_terms/key_terms_context.h"
#include "views/key_terms/project_key_term_catalog_sheet.h"
#include "views/key_terms/project_key_term_detail_sheet.h"
#include "views/kit/controls/button.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/projects/project_indicator_button.h"
#include "views/recorder/pending_take_recovery_sheet.h"
#include "views/section_text/verse_text_sheet.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <functional>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// Accepts null because it is called with `QApplication::focusWidget()`, which is null when nothing
// has the focus. The empty result then makes the caller's check fail where a null pointer would
// crash.
QString accessibleDescriptionOf(QWidget* widget) {
    return widget ? QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description)
                  : QString();
}

// Visits the pages one after another in a single app, closing each before the next opens, so that
// the faults reported belong to the page named in the message.
TEST(ScreenReader, NamesAndReachesEveryControlOfThePagesWhoseFlowsAreServices) {
    test::TestApp app;
    app.context().navigator.showGetContent({});
    app->settle();
    EXPECT_EQ(faultsOf(app), QStringList()) << "get content";
    app->goBack();
    app->settle();

    // Looks at the key terms of a project that has none added by this test. The glossary with
    // terms in it is covered further down.
    app.context().navigator.showProjectKeyTerms();
    app->settle();
    EXPECT_EQ(faultsOf(app), QStringList()) << "key terms";
    app->goBack();
    app->settle();

    // A scripture project with a take, so that the page offers its exports.
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    app.addTake(test::makeTakeWithVerses());
    ProgressSummaryScreen::push(app.context().progress);
    app->settle();
    EXPECT_EQ(faultsOf(app), QStringList()) << "progress summary";
    // Opens the menu by focus and Space, as someone without a mouse would, which also shows that
    // the button answers to the keyboard.
    app->find(app.l10n().moreActions()).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(app.l10n().progressExportData()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "progress menu";
    // Two steps back are needed: the first closes the menu and the second leaves the progress page
    // beneath it.
    app->goBack();
    app->settle();
    app->goBack();
    app->settle();

    app->click(app.l10n().infoTooltip());
    app->settle();
    EXPECT_EQ(faultsOf(app), QStringList()) << "information and the emergency panel";
    auto& ringWidget = app->find<EmergencyRing>();
    QAccessibleInterface& ring = *QAccessible::queryAccessibleInterface(&ringWidget);
    // The role is checked apart from the faults because the ring is worked by holding it, and a
    // reader still has to announce it as something that can be operated.
    EXPECT_EQ(ring.role(), QAccessible::Button) << "the ring that is held is a button";
    EXPECT_EQ(ring.text(QAccessible::Name), app.l10n().appInfoEmergencyHoldToDelete())
        << "named for what it does, not like the heading above it";
    // Only a hold of three seconds may start a wipe: nothing that a reader can do at once does.
    QAccessibleActionInterface* actions = ring.actionInterface();
    // A node may have no action interface. The list is then empty and the loop below does not run,
    // so `actions` is not dereferenced when it is null.
    const QStringList offered = actions ? actions->actionNames() : QStringList();
    EXPECT_FALSE(offered.contains(QAccessibleActionInterface::pressAction())) << offered.join(u' ');
    // Carries out each action that the ring does offer, such as taking the focus. The empty
    // `progress()` afterwards proves that none of them began the hold.
    for (const QString& action : offered) {
        actions->doAction(action);
    }
    app->settle();
    EXPECT_EQ(ringWidget.progress(), std::nullopt) << offered.join(u' ');
}

// The parameter is the code of the interface language. The suite is instantiated further down with
// "en" and "ar", one read from left to right and the other from right to left.
class ScreenReaderInEachDirection : public testing::TestWithParam<QString> {};

TEST_P(ScreenReaderInEachDirection, NamesAndReachesEveryControlOfTheWelcomesEntrySteps) {
    // An empty install starts the app at the first-run steps, where the other tests start with a
    // project already in place.
    test::TestApp app({.install = test::Install::empty, .language = GetParam()});
    const AppLocalizations& l10n = app.l10n();
    // Tab comes into the languages at the one in use, as into any group of choices, so a round
    // that starts after it never meets those before it, which the arrows reach.
    const bool inUseComesFirst = GetParam() == u"en";
    // English goes through the full `faultsOf`, while Arabic takes only the faults that
    // `readAccessibly` finds in the window.
    EXPECT_EQ(inUseComesFirst ? faultsOf(app) : test::readAccessibly(app.window()).faults,
              QStringList())
        << "language";
    app->click(l10n.continueButton());
    ASSERT_TRUE(app->waitFor(l10n.welcomeRestoreBackupButton()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "setup";
    app->click(l10n.welcomeRestoreBackupButton());
    app->settle();
    EXPECT_EQ(faultsOf(app), QStringList()) << "recovery";

    // Recovery is a side branch of the setup step, so the test goes back before it takes the path
    // of a new start. The button for that path is on the setup step.
    app->goBack();
    app->click(l10n.welcomeStartNewButton());
    ASSERT_TRUE(app->waitFor(l10n.welcomeNameHint()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "name";
    // The text is typed without naming a field, so it relies on the name field having the focus
    // when the step opens.
    app->type(u"Ana"_s);
    app->click(l10n.continueButton());
    ASSERT_TRUE(app->waitFor(l10n.projectTypeLabel()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "project";
}

// One table for quite different surfaces, run in the order written. The first entry adds the
// picture "Well" to the passage, and the second entry right-clicks it, so the two must keep their
// order.
TEST_P(ScreenReaderInEachDirection,
       NamesAndReachesInReadingOrderEveryControlOfCardsSheetsAndLists) {
    test::TestApp app({.language = GetParam()});
    const TranslationRecording take = app.addTake(test::makeTakeWithVerses());
    // Selects the passage that the take belongs to by the take's own id and reference. With
    // another passage selected, the take would not be among those listed on the translate tab.
    app.state().selection().selectPericope(
        test::makePericope(take.pericopeId, take.indexReference));
    const std::pair<std::string_view, std::function<void()>> screens[] = {
        {"the takes of a passage, under their action buttons and its pictures",
         [&] {
             // The picture is tied to the active project and to the take's reference, which is the
             // passage selected above. Waiting for its label makes sure that it is on the page
             // before the faults are gathered.
             app.state().images().addImageReference(
                 {.projectId = app.state().projects().activeProject()->id,
                  .referenceId = take.indexReference,
                  .image = {.id = u"well"_s,
                            .path = test::makePictureFile(app, u"well.png"_s),
                            .label = u"Well"_s}});
             app.navigator().showTab(tabIndex::translate);
             ASSERT_TRUE(app->waitFor(u"Well"_s));
         }},
        {"what a picture of the passage offers",
         [&] {
             app.navigator().showTab(tabIndex::translate);
             app->rightClick(u"Well"_s);
             ASSERT_TRUE(app->waitFor(app.l10n().editName()));
         }},
        {"the takes to export",
         [&] {
             // Goes two levels deep: the export sheet first, and then the first kind of bundle,
             // whose choice leads to the list of takes.
             app.navigator().showTab(tabIndex::share);
             app->click(u"share-export"_s);
             app->click(u"share-bundle-type-0"_s);
         }},
        {"the texts of a take that only reads",
         [&] {
             // Shown once read-only and once editable, because the two forms of the sheet offer
             // different controls.
             showVerseTextSheet(app.context().translate.sectionTexts, take, {.readOnly = true});
             ASSERT_TRUE(app->waitFor(app.l10n().playAllTooltip()));
         }},
        {"the texts of a take, and what they can do",
         [&] {
             showVerseTextSheet(app.context().translate.sectionTexts, take, {});
             ASSERT_TRUE(app->waitFor(app.l10n().playAllTooltip()));
         }},
        {"backup and recovery", [&] { app.context().navigator.showBackupRecoverySheet(); }},
        {"the study cards", [&] { showStudyCards(app); }},
    };
    // Going home after each entry keeps one sheet from lying over the next, whose faults would
    // otherwise be read from the wrong layer.
    for (const auto& [name, open] : screens) {
        open();
        app->settle();
        EXPECT_EQ(faultsOf(app), QStringList()) << name;
        app.context().ui.pages.returnHome();
    }
}

/// A range, a voice note that quotes a verse, and pictures from someone else.
void addCommentsOfEveryKind(test::TestApp& app) {
    RefineComment range = test::makeComment(u"range"_s);
    // The comment refers to a stretch of audio from 6 to 14 seconds, so it has an end as well as a
    // start, and its reaction adds one more control to the bubble.
    range.audioReferenceMs = 6000;
    range.audioReferenceEndMs = 14'000;
    range.reactions.insert(u"👍"_s, 1);
    RefineComment voice = test::makeComment(u"voice"_s);
    // The text is emptied so that the comment consists of its recording. The file holds a real
    // tone of 2 s, which agrees with the duration of 2000 ms set below.
    voice.text.clear();
    voice.audioPath =
        test::writeAudioFile(app.profile.supportPath(u"note.m4a"_s), test::tone(440, 2s));
    voice.audioDurationMs = 2000;
    voice.textReference = u"Light"_s;
    voice.textReferenceVerseLabel = u"2"_s;
    RefineComment pictures = test::makeComment(u"pictures"_s);
    pictures.authorIsImported = true;
    // Two pictures, so that the bubble has more than one of the same kind of control to tell
    // apart.
    pictures.images = {{.id = u"a"_s, .path = test::makePictureFile(app, u"a.png"_s)},
                       {.id = u"b"_s, .path = test::makePictureFile(app, u"b.png"_s)}};
    for (const RefineComment& comment : {range, voice, pictures}) {
        app.state().comments().addRefineComment(comment);
    }
    app->settle();
}

// The entries build on one another: the comments added for "refine thread" are still there when
// the long thread adds a hundred more, and the scrolling entry then uses that long thread.
TEST_P(ScreenReaderInEachDirection, NamesAndReachesEveryControlOfTheStageTabsAndTheirSheets) {
    test::TestApp app({.language = GetParam()});
    test::openInRefine(app);
    const std::pair<std::string_view, std::function<void()>> screens[] = {
        {"refine", [&] { app.navigator().showTab(tabIndex::refine); }},
        {"refine status",
         [&] {
             app.navigator().showTab(tabIndex::refine);
             app->settle();
             app->find<StatusButton>().setFocus(Qt::TabFocusReason);
             app->press(Qt::Key_Space);
         }},
        {"refine thread",
         [&] {
             app.navigator().showTab(tabIndex::refine);
             addCommentsOfEveryKind(app);
             // A reply and an expanded text are opened before the drag, so that the check meets
             // the thread in its fullest state. The drag runs along the track from 2000 ms to 4000
             // ms.
             app->click(app.l10n().replyTooltip());
             app->click(app.l10n().expandText());
             app->drag(app->find<RefineTrack>(), test::pointAt(app->find<RefineTrack>(), 2000),
                       test::pointAt(app->find<RefineTrack>(), 4000));
         }},
        {"refine long thread",
         [&] {
             // Long enough that Tab meets groups of bubbles that are not made yet.
             app.navigator().showTab(tabIndex::refine);
             // Held until the lambda returns, so it spans all hundred additions and the stores can
             // treat them as one change.
             const auto batch = app.state().batch();
             for (int number = 0; number < 100; ++number) {
                 app.state().comments().addRefineComment(
                     test::makeComment(u"long"_s + QString::number(number)));
             }
         }},
        {"refine long thread read to its end and back",
         [&] {
             // The groups far from what shows are let go on the way, and Tab meets them again.
             app.navigator().showTab(tabIndex::refine);
             app->settle();
             QWidget* holder = &app->find<CommentThread>();
             // Climbs from the thread to the nearest `ScrollColumn` above it. It relies on there
             // being one: the loop has no other end, and running out of parents would dereference
             // null.
             while (qobject_cast<ScrollColumn*>(holder) == nullptr) {
                 holder = holder->parentWidget();
             }
             auto& page = static_cast<ScrollColumn&>(*holder);
             QScrollBar* bar = page.verticalScrollBar();
             // Moves down by one viewport height at a time and settles after each step, so that
             // the groups in between are really shown. The maximum is read again on each turn
             // because it can change as groups are made, and the scroll bar clamps the last step.
             // With a height of 400 and a maximum of 1000 the stops are 400, 800 and 1000.
             for (bar->setValue(0); bar->value() < bar->maximum();) {
                 bar->setValue(bar->value() + page.viewport()->height());
                 app->settle();
             }
             bar->setValue(0);
         }},
        {"refine voice note",
         [&] {
             app.navigator().showTab(tabIndex::refine);
             // Records one second of sound and pauses, so that the check sees the voice note's
             // controls with a recording in them and not the empty state.
             app->click(app.l10n().recordVoiceNote());
             app.audio.microphone()->speak(test::tone(440, 1s));
             app->click(app.l10n().pauseTooltip());
         }},
        {"understand", [&] { app.navigator().showTab(tabIndex::understand); }},
        {"projects", [&] { app.context().navigator.showProjectSelectorSheet(); }},
        {"brief", [&] { app.context().navigator.showBriefQuickStart(); }},
        {"assist", [&] { app.context().navigator.showAssistOnboarding(); }},
        {"cloud",
         [&] { app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud); }},
    };
    for (const auto& [name, open] : screens) {
        open();
        app->settle();
        EXPECT_EQ(faultsOf(app), QStringList()) << name;
        // Escape closes what opened over the tab.
        const Layer* opened = layersOf(app).top();
        // When the top layer is also the front one, the entry only switched tabs and there is
        // nothing for the step back to close. The wait for a new top layer is then skipped, as it
        // could not succeed.
        const bool isTab = opened == layersOf(app).all().front();
        app->goBack();
        EXPECT_TRUE(isTab || test::waitUntil([&] { return layersOf(app).top() != opened; }))
            << name;
        app.context().ui.pages.returnHome();
    }
}

TEST_P(ScreenReaderInEachDirection, NamesAndReachesEveryControlOfTheBriefAndItsVersions) {
    test::TestApp app({.language = GetParam()});
    const AppLocalizations& l10n = app.l10n();
    AssistStore& assist = app.state().assist();
    TranslationBrief brief{.stakeholders = {u"Pastor Daniel"_s},
                           .targetAudience = u"Families along the river"_s,
                           .translationPhilosophy = u"Meaning first"_s,
                           .completenessScore = 50};
    // Finalizing twice gives the history two versions. The second differs by the key term "grace"
    // and carries a reason, so the comparison at the end has a change to show.
    assist.finalizeBriefVersion(brief, {{BriefTurnRole::user, u"Families"_s}});
    brief.keyTerms = {u"grace"_s};
    assist.finalizeBriefVersion(brief, {}, u"The elders asked"_s);
    BriefViewScreen::push(app.context().brief);
    // Unlike the other tables, these steps are not undone between checks: each click needs what
    // the step before it opened. The first is empty because the brief is already pushed, and the
    // last compares version 2, opened just before, with version 1.
    const std::pair<std::string_view, std::function<void()>> steps[] = {
        {"the brief", [] {}},
        {"its actions", [&] { app->click(l10n.moreActions()); }},
        {"its versions", [&] { app->click(l10n.briefVersionHistoryButton()); }},
        {"a version", [&] { app->click(l10n.briefVersionLabel(2)); }},
        {"the changes of a version", [&] { app->click(l10n.briefCompareWithVersion(1)); }},
    };
    for (const auto& [name, open] : steps) {
        open();
        app->settle();
        EXPECT_EQ(faultsOf(app), QStringList()) << name;
    }
}

TEST_P(ScreenReaderInEachDirection, NamesAndReachesEveryControlOfTheRecorderAndTheTakesSheets) {
    test::TestApp app({.language = GetParam()});
    const AppLocalizations& l10n = app.l10n();
    const TranslationRecording take = app.addTake(test::makeTakeWithVerses());
    app.state().selection().selectPericope(
        test::makePericope(take.pericopeId, take.indexReference));
    app.navigator().showTab(tabIndex::translate);
    app->settle();
    const std::pair<std::string_view, std::function<void()>> sheets[] = {
        {"language", [&] { app->click(l10n.changeLanguageTooltip()); }},
        {"a take's menu", [&] { app->click(l10n.moreActions()); }},
        {"a project's stages",
         [&] {
             app.context().navigator.showProjectSelectorSheet();
             app->settle();
             // The last icon button in the app is taken to be the one that belongs to a project in
             // the sheet just opened. The settle before it matters, since without the sheet the
             // last button would be one on the tab.
             app->click(*app->all<IconButton>().back());
             app->click(l10n.stagesTitle());
         }},
    };
    for (const auto& [name, open] : sheets) {
        open();
        app->settle();
        EXPECT_EQ(faultsOf(app), QStringList()) << name;
        app.context().ui.pages.returnHome();
        app->settle();
    }

    // The recorder is checked in three states: before any sound, paused with a verse marked, and
    // while it asks whether to save. The same label opens the recorder and then starts the
    // recording.
    app->click(l10n.newRecording());
    ASSERT_TRUE(app->waitFor(u"1"_s));
    EXPECT_EQ(faultsOf(app), QStringList()) << "an empty recorder";
    app->clickWhenReady(l10n.newRecording());
    ASSERT_TRUE(app->waitFor(l10n.pauseTooltip()));
    // The verse is marked and the sound is fed while recording runs. The pause comes afterwards,
    // and the play button shows that the recorder has something to play.
    app->click(u"1"_s);
    app.audio.microphone()->speak(test::tone(440, std::chrono::milliseconds(1500)));
    app->click(l10n.pauseTooltip());
    ASSERT_TRUE(app->waitFor(l10n.playTooltip()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "a recorder with a verse";
    // Leaving with an unsaved recording brings up the question instead of closing the recorder.
    // Discarding then returns to the takes with a message that offers an undo, and this message is
    // checked as part of the page.
    app->goBack();
    ASSERT_TRUE(app->waitFor(l10n.saveRecordingDialog()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "whether to save";
    app->click(l10n.discardButton());
    ASSERT_TRUE(app->waitFor(l10n.discardedUndoMessage()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "the takes, with the undo";
    // Started without waiting for its answer, as the sheet ends only when someone chooses and the
    // test just reads it.
    launch(showPendingTakeRecoverySheet(app.context().ui));
    app->settle();
    EXPECT_EQ(faultsOf(app), QStringList()) << "what to do with an unsaved take";
}

// Applies to the whole suite, including the tests defined after this line. The parameter itself
// serves as the suffix of the test's name, so a failing run shows its language.
INSTANTIATE_TEST_SUITE_P(, ScreenReaderInEachDirection, testing::Values(u"en"_s, u"ar"_s),
                         [](const auto& info) { return info.param.toStdString(); });

// Combines a small window with a long project name, and then goes through the export and trust
// sheets by keyboard, following where the focus goes.
TEST_P(ScreenReaderInEachDirection, NamesAndReachesEveryControlOfTheShareTabsSheetsWhenNarrow) {
    test::TestApp app({.language = GetParam()});
    const AppLocalizations& l10n = app.l10n();
    app->resize(360, 560);
    Project project = *app.state().projects().activeProject();
    project.name = u"The Gospel of Mark in the language of the hills, second draft"_s;
    app.state().projects().updateProject(project);
    app.addTake(test::makeTakeWithVerses());
    for (const int tab : {tabIndex::choose, tabIndex::translate, tabIndex::share}) {
        app.navigator().showTab(tab);
        app->settle();
        EXPECT_EQ(faultsOf(app), QStringList()) << "a long project name over tab " << tab;
        // The indicator may shorten the name on screen, but its accessible name must still contain
        // all of it.
        EXPECT_TRUE(accessibleNameOf(&app->find<ProjectIndicatorButton>()).contains(project.name))
            << "the name is cut for the eye only";
    }

    // Choices made by the keyboard, each of which makes the options again.
    app->find(u"share-export"_s).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(u"share-export-options"_s));
    EXPECT_EQ(faultsOf(app), QStringList()) << "the export options";
    // Tab is pressed at most 12 times, so a choice that cannot be reached ends in the ASSERT below
    // and not in an endless loop.
    for (const QString& choice : {l10n.exportFormatZipFiles(), l10n.exportAllPassages()}) {
        for (int step = 0; step < 12 && focusedName() != choice; ++step) {
            app->press(Qt::Key_Tab);
        }
        ASSERT_EQ(focusedName(), choice);
        app->press(Qt::Key_Return);
        // Choosing makes the options again, so the focused widget may be a new one. The focus is
        // therefore compared by name: it must be on the same choice as before and must not have
        // fallen back to the start of the sheet.
        ASSERT_TRUE(test::waitUntil([&] { return focusedName() == choice; }));
        EXPECT_EQ(faultsOf(app), QStringList()) << qPrintable(choice);
    }
    app->press(Qt::Key_Escape);
    ASSERT_TRUE(app->waitForGone(u"share-export-options"_s));
    // Closing the sheet has to give the focus back to the button that opened it, or a keyboard
    // user would lose their place on the tab.
    EXPECT_EQ(focusedName(), accessibleNameOf(&app->find(u"share-export"_s)));

    // Remembered before the sheet opens, so that the end of the test can tell that Escape led back
    // to exactly this layer.
    const Layer* tab = layersOf(app).top();
    app->find(u"share-trust-exchange"_s).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(l10n.trustExchangeTitle()));
    app->click(l10n.enterCode());
    app->fill(app->find(u"trust-exchange-code-field"_s), u"orvel:not-a-code"_s);
    // Enter in the field ends the typing with the sheet's own button.
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->waitFor(l10n.invalidCode()));
    // The error must be part of the description of the field that has the focus. Shown merely as
    // text nearby, it would not be heard by someone who stays in the field.
    EXPECT_TRUE(accessibleDescriptionOf(QApplication::focusWidget()).contains(l10n.invalidCode()))
        << qPrintable(focusedName());
    EXPECT_EQ(faultsOf(app), QStringList()) << "an invalid code";
    app->press(Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return layersOf(app).top() == tab; }))
        << "Escape in the code field left the sheet open";
}

TEST_P(ScreenReaderInEachDirection,
       NamesAndReachesEveryControlOfTheGlossaryAndItsSheetsWhenNarrow) {
    test::TestApp app({.language = GetParam()});
    app->resize(360, 560);
    const KeyTermsContext& keyTerms = app.context().keyTerms;
    const auto bundles = keyTerms.makeBundles();
    // Both bundles are awaited before the glossary opens, because the page for adding terms from
    // resources draws on what they contain.
    for (const QString& id : {u"ofxguide-eng-41"_s, u"ofxdict-eng-0"_s}) {
        ASSERT_TRUE(test::await(bundles->importContentBundle(test::fixtureBundle(id))));
    }
    ProjectKeyTerm grace = test::makeTerm(u"Grace"_s, u"Neema"_s);
    // The path only needs a file behind it for the term to count as having audio. Its content is
    // plain text, as nothing in this test plays it.
    grace.translation.audioPath = test::makeFile(
        app.profile.supportPath(u"project_key_terms/grace.m4a"_s), "not played here");
    grace.remark.text = u"Chosen by the elders"_s;
    // The term is given a translation, audio, a remark and a source, so that its details show all
    // these sections, while "Covenant" stays bare. The marked take adds a place where the term is
    // used.
    grace.sources = {FiaTermSource{u"eng"_s, u"messenger"_s}};
    test::addTerms(app.state(), {grace, test::makeTerm(u"Covenant"_s)});
    app.addTake(test::makeMarkedTake(u"rec_1"_s, grace.id, {2000}));

    app.context().navigator.showProjectKeyTerms();
    ASSERT_TRUE(app->waitFor(u"Neema"_s));
    EXPECT_EQ(faultsOf(app), QStringList()) << "the glossary";
    app->click(app.l10n().projectKeyTermAdd());
    // Waits for the add button with a count of 0, which is its label while nothing is picked.
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermSeedAdd(0)));
    EXPECT_EQ(faultsOf(app), QStringList()) << "adding from resources";
    app->goBack();
    app->settle();

    // The task is kept so that it can be awaited after the sheet is closed. This makes sure that
    // the coroutine has ended before the next sheet opens and before the objects it uses go away.
    QCoro::Task<> details = showProjectKeyTermDetailSheet(keyTerms, grace, {});
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermSourcesSection()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "a term's details";
    app->goBack();
    test::await(std::move(details));

    QList<PassageTermOption> options;
    for (const ProjectKeyTerm& term : sortedActiveKeyTerms(app.state())) {
        options.append(passageTermOptionFor(term, termPlaybackHint(term)));
    }
    // The passage is given the first option alone and the catalog the full list, so the two
    // sections differ in length. Grace is passed as already chosen, which puts a selected entry
    // among the others.
    auto chosen = showProjectKeyTermCatalog(keyTerms, options.mid(0, 1), options, {grace.id});
    ASSERT_TRUE(app->waitFor(app.l10n().exportThisPassage()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "the catalog";
    app->goBack();
    test::await(std::move(chosen));
}

TEST_P(ScreenReaderInEachDirection, NamesAndReachesEveryControlOfTheTabsOfACollection) {
    test::TestApp app({.language = GetParam()});
    viewCollection(app);
    app.state().selection().selectPericope(
        test::makePericope(u"passage-1"_s, u"41001001-41001008"_s));
    // Goes through the five tabs with one passage of the collection selected. No return home is
    // needed in between, as switching tabs opens no layer.
    for (const int tab : {tabIndex::choose, tabIndex::understand, tabIndex::translate,
                          tabIndex::refine, tabIndex::share}) {
        app.navigator().showTab(tab);
        app->settle();
        EXPECT_EQ(faultsOf(app), QStringList()) << tab;
    }
}

} // namespace
} // namespace orvel
