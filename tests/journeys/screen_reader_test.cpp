/*
 * Drives the app with keys, clicks and test audio, and checks what a screen reader would be told
 * and where the keyboard can go. The walks through tabs, pages and sheets open one screen at a
 * time and expect faultsOf to return an empty list for the layer on top. Other tests follow one
 * control through a change, such as a sheet closing, a comment going or a play button giving way
 * to pause, and compare the focused widget and its spoken name or value. Much of this happens
 * after the call that starts it, so the tests settle the app or wait for a condition before they
 * read. The parameterised tests run once in English and once in Arabic.
 */
#include "app/app_navigator.h"
#include "app/app_scope.h"
#include "app/main_window.h"
#include "l10n/app_localizations.h"
#include "l10n/audio_track_name.h"
#include "providers/assist/assist_store.h"
#include "providers/comments/comment_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "screens/app_info/emergency_ring.h"
#include "screens/brief/brief_view_screen.h"
#include "screens/progress/progress_summary_screen.h"
#include "screens/refine/comment_bubble.h"
#include "screens/refine/comment_thread.h"
#include "screens/refine/refine_track.h"
#include "screens/refine/status_button.h"
#include "screens/share/import_sheets.h"
#include "screens/understand/understand_screen.h"
#include "screens/understand/understand_view.h"
#include "services/content/install/content_bundle_service.h"
#include "services/key_terms/active_glossary.h"
#include "services/resource_root/resource_storage_state.h"
#include "services/understand/understand_frame.h"
#include "support/app/guide_term.h"
#include "support/app/test_app.h"
#include "support/audio/sound.h"
#include "support/content/fixture_content.h"
#include "support/key_terms/term_builders.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/refine/refine_stage.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/stepped_animation_timer.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "views/key_terms/key_terms_context.h"
#include "views/key_terms/project_key_term_catalog_sheet.h"
#include "views/key_terms/project_key_term_detail_sheet.h"
#include "views/key_terms/term_sources_section.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/controls/selectable_region.h"
#include "views/kit/kit_window.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/busy_dialog.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/page.h"
#include "views/kit/theme/motion.h"
#include "views/passages/recording_status_sheet.h"
#include "views/projects/project_indicator_button.h"
#include "views/recorder/pending_take_recovery_sheet.h"
#include "views/reference_player/reference_audio_player.h"
#include "views/section_text/section_row.h"
#include "views/section_text/section_text_menu.h"
#include "views/section_text/verse_text_sheet.h"
#include "views/understand_terms/key_term_sheet.h"
#include "views/waveform/waveform_timeline.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <functional>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// Asks Qt's accessibility interface and not the widget's own property, so a name that the
// interface derives, such as a button's text, counts too. A null widget gives an empty string,
// which lets a caller pass QApplication::focusWidget() straight in when nothing has the focus.
QString accessibleNameOf(QWidget* widget) {
    return widget ? QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name)
                  : QString();
}

// Works as accessibleNameOf does, null included, for the description: the text in which the tests
// look for a field's hint or its error.
QString accessibleDescriptionOf(QWidget* widget) {
    return widget ? QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description)
                  : QString();
}

// The cast is unchecked and relies on the test app's window being a KitWindow. In the stack,
// all().front() is the layer that holds the tabs and top() is the one opened last, so comparing
// the two tells whether anything lies over the tabs.
LayerStack& layersOf(test::TestApp& app) {
    return static_cast<KitWindow&>(app.window()).layers();
}

// Joins three kinds of fault for the top layer: those of reading it, a missing name of the layer
// itself, and those of tabbing round the controls that the reading found reachable. The round
// moves the focus, so a test that cares where the focus landed has to look before it calls this.
QStringList faultsOf(test::TestApp& app) {
    app->settle();
    // What is under a sheet or page is covered, and the keyboard rightly stays out of it.
    QWidget* layer = layersOf(app).top();
    QWidget& top = layer ? *layer : app.window();
    test::AccessibleReading found = test::readAccessibly(top);
    // With no reachable control there would be nothing to go round, and an empty screen could pass
    // for a faultless one. The message gives the class of the layer that was read.
    EXPECT_FALSE(found.reachable.isEmpty()) << top.metaObject()->className();
    // The focus enters a page, sheet or menu as it opens, and a reader speaks its name.
    if (layer && layer != layersOf(app).all().front() &&
        QAccessible::queryAccessibleInterface(layer)->text(QAccessible::Name).isEmpty()) {
        // The bottom layer is exempt, because it goes by the window's name and is expected to have
        // none of its own. The fault joins the list instead of ending the check, so one failure
        // shows everything that is wrong with the layer.
        found.faults.append(u"no name: the "_s +
                            QString::fromLatin1(layer->metaObject()->className()));
    }
    return found.faults + test::tabbingFaults(app.driver(), top, found.reachable);
}

/// A row of buttons that changes as the focus moves, and the faults of a keyboard round in it.
class ChangingButtonRow {
public:
    // Puts the button after those already there. The layout belongs to the row, so adding the
    // button also makes the row its parent and owner. It can be called while the row is on show,
    // even from the focus callback.
    QPushButton* add(const QString& name) {
        auto* button = new QPushButton(name);
        _layout->addWidget(button);
        return button;
    }

    /// Focuses `first`, lets `onFocus` change the row at each move of the focus, and goes round.
    QStringList tabbingFaultsFrom(QPushButton* first, std::function<void(QWidget*)> onFocus) {
        // The order matters. A widget that is not on show can't take the focus yet, so the window
        // comes first; the callback is connected next, so that it already hears of the move to
        // `first`.
        _window.show(_row);
        // The row is the context object, so the connection ends with it. The new focus is null
        // when the focus leaves the application, so `onFocus` must accept null; the callbacks here
        // only compare the pointer.
        QObject::connect(qApp, &QApplication::focusChanged, _row,
                         [onFocus = std::move(onFocus)](QWidget*, QWidget* now) { onFocus(now); });
        first->setFocus(Qt::TabFocusReason);
        _window.settle();
        // Read once the callback has answered the first move. A button that is visible just while
        // `first` has the focus is therefore among the reachable ones, and the round is expected
        // to meet it.
        const test::AccessibleReading found = test::readAccessibly(*_row);
        EXPECT_TRUE(found.reachable.contains(first));
        return test::tabbingFaults(_window, *_row, found.reachable);
    }

private:
    test::TestWindow _window;
    // Has to stand before _layout, whose initialiser takes it as parent: members are initialised
    // in the order of their declaration.
    QWidget* _row = new QWidget;
    QHBoxLayout* _layout = new QHBoxLayout(_row);
};

// Choose's header moves its information button from its start to its end once the passages have
// loaded, which can happen while the focus goes round: the round then goes by what shows after.
TEST(ScreenReader, TheKeyboardRoundFollowsControlsThatChangeWhileItGoes) {
    ChangingButtonRow row;
    QPushButton* early = row.add(u"Info"_s);
    row.add(u"Name"_s);
    QPushButton* language = row.add(u"Language"_s);
    QPushButton* late = row.add(u"Info"_s);
    // An explicit hide outlasts the showing of the parent, so the second Info stays out of the row
    // until the callback shows it.
    late->hide();
    EXPECT_EQ(row.tabbingFaultsFrom(early,
                                    [=](QWidget* focus) {
                                        // Up to here the row reads Info, Name, Language; from here
                                        // on it reads Name, Language, Info. The round must neither
                                        // miss the Info that has gone nor trip over the one that
                                        // has come, so the list of faults stays empty.
                                        if (focus == language) {
                                            early->hide();
                                            late->show();
                                        }
                                    }),
              QStringList());
}

// Going round again must not lose a control that shows only while the focus is beside it and
// that hides as Tab comes to it: the keyboard can never reach it.
TEST(ScreenReader, AControlThatHidesAsTabComesToItIsNeverReached) {
    ChangingButtonRow row;
    QPushButton* field = row.add(u"Field"_s);
    QPushButton* action = row.add(u"Action"_s);
    row.add(u"Next"_s);
    // Action is visible only while Field has the focus. Tab from Field moves the focus to Action,
    // the callback sees a focus that is not Field and hides it, and Qt passes the focus on.
    const QStringList faults =
        row.tabbingFaultsFrom(field, [=](QWidget* focus) { action->setVisible(focus == field); });
    // An assertion and not an expectation, because front() below needs an element. The message
    // lists the faults, one to a line, if there are more or fewer than one.
    ASSERT_EQ(faults.size(), 1) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(faults.front().startsWith(u"never focused by Tab: "_s));
    EXPECT_TRUE(faults.front().contains(u"Action"_s)) << faults.front().toStdString();
}

// A long list lets go of controls far out of view as the focus goes on, and makes others: the
// round still finds a step back, and reads nothing of a control let go of once it went by.
TEST(ScreenReader, TheKeyboardRoundFindsAStepBackAmongControlsLetGoOf) {
    ChangingButtonRow row;
    QPushButton* first = row.add(u"First"_s);
    QPushButton* second = row.add(u"Second"_s);
    QPushButton* third = row.add(u"Third"_s);
    row.add(u"Last"_s);
    // Tab goes by the layout, which shows these two the other way round.
    auto* shown = qobject_cast<QBoxLayout*>(first->parentWidget()->layout());
    auto* mirrored = new QHBoxLayout;
    // Second is added first and so stands at the right end of the pair, with Third to its left.
    mirrored->setDirection(QBoxLayout::RightToLeft);
    for (QPushButton* button : {second, third}) {
        shown->removeWidget(button);
        mirrored->addWidget(button);
    }
    // Index 1 is the place just after First, so the row shows First, Third, Second, Last. Tab
    // still goes from Second to Third, which is a step to the left, and that is the one fault
    // expected.
    shown->insertLayout(1, mirrored);
    // The callback's captures are const, so it holds a shared pointer, through which it can still
    // put a new button in. The QPointer inside turns null when its button is deleted, so it never
    // points at a dead one.
    const auto far = std::make_shared<QPointer<QPushButton>>(row.add(u"Far"_s));
    const QStringList faults = row.tabbingFaultsFrom(first, [first, far, &row](QWidget* focus) {
        if (focus == first) {
            // Runs each time First takes the focus, so also when a round comes back to it. The Far
            // that the reading listed is deleted then and another takes its place, and the round
            // has to cope with a listed control that no longer exists.
            delete far->data();
            *far = row.add(u"Far"_s);
        }
    });
    // The step back is the only fault allowed: the replaced Far must add none, neither as a
    // control never reached nor in any other way.
    ASSERT_EQ(faults.size(), 1) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(faults.front().startsWith(u"Tab goes back from \"Second\""_s))
        << faults.front().toStdString();
}

TEST(ScreenReader, TheWindowsContentGoesByTheWindowsNameAndNotByItsFirstText) {
    test::TestApp app;
    app->settle();
    // The bottom layer has to report an empty name. If it took over the first text inside it, a
    // reader would speak that text as the name of everything in the window.
    const QString name = accessibleNameOf(layersOf(app).all().front());
    EXPECT_EQ(name, QString()) << "the empty passage list's words name the whole window";
    app.context().navigator.showGetContent({});
    app->settle();
    // A page opened over the tabs is the opposite case: it must have a name, and that name is its
    // title.
    EXPECT_EQ(accessibleNameOf(layersOf(app).top()), app.l10n().getContent());
}

// Visits the pages one after another in one app. Each is left with goBack before the next opens,
// since faultsOf reads only the top layer.
TEST(ScreenReader, NamesAndReachesEveryControlOfThePagesWhoseFlowsAreServices) {
    test::TestApp app;
    app.context().navigator.showGetContent({});
    app->settle();
    EXPECT_EQ(faultsOf(app), QStringList()) << "get content";
    app->goBack();
    app->settle();

    app.context().navigator.showProjectKeyTerms();
    app->settle();
    EXPECT_EQ(faultsOf(app), QStringList()) << "key terms";
    app->goBack();
    app->settle();

    // A scripture project with a take, so that the page offers its exports.
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    // The active project was copied, so the change has no effect until the whole project is handed
    // back to the store.
    app.state().projects().updateProject(project);
    app.addTake(test::makeTakeWithVerses());
    ProgressSummaryScreen::push(app.context().progress);
    app->settle();
    EXPECT_EQ(faultsOf(app), QStringList()) << "progress summary";
    // The menu is opened with Space on the focused button, so this step fails if the menu can be
    // had only with the mouse.
    app->find(app.l10n().moreActions()).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(app.l10n().progressExportData()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "progress menu";
    // The first step back closes the menu and the second leaves the progress page.
    app->goBack();
    app->settle();
    app->goBack();
    app->settle();

    app->click(app.l10n().infoTooltip());
    app->settle();
    EXPECT_EQ(faultsOf(app), QStringList()) << "information and the emergency panel";
    auto& ringWidget = app->find<EmergencyRing>();
    QAccessibleInterface& ring = *QAccessible::queryAccessibleInterface(&ringWidget);
    EXPECT_EQ(ring.role(), QAccessible::Button) << "the ring that is held is a button";
    EXPECT_EQ(ring.text(QAccessible::Name), app.l10n().appInfoEmergencyLabel());
    // Only a hold of three seconds may start a wipe: nothing that a reader can do at once does.
    QAccessibleActionInterface* actions = ring.actionInterface();
    // A ring without an action interface offers nothing, which is an acceptable answer too; the
    // loop below then has nothing to run.
    const QStringList offered = actions ? actions->actionNames() : QStringList();
    EXPECT_FALSE(offered.contains(QAccessibleActionInterface::pressAction())) << offered.join(u' ');
    // The absence of a press action is not enough, because an action under another name could
    // begin the hold. Each one offered is carried out, and the ring's progress must still have no
    // value afterwards.
    for (const QString& action : offered) {
        actions->doAction(action);
    }
    app->settle();
    EXPECT_EQ(ringWidget.progress(), std::nullopt) << offered.join(u' ');
}

/// The study tab's cards of Mark 1:1–8, from the fixture's Bible, guide and notes.
void showStudyCards(test::TestApp& app) {
    // Prepares the study tab in a fixed order: the project's type, the bundles on disk, the notice
    // that they changed, the passage, and only then the tab. It returns once both the Bible text
    // and the guide are there to be shown.
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    for (const QString& publisher : {u"ofxbible"_s, u"ofxguide"_s, u"ofxotn"_s, u"ofxtn"_s}) {
        // Unpacks each bundle into a folder made from the parts of its name: ofxguide-eng-41 goes
        // to content_bundles/ofxguide/eng/41 in the test's own profile.
        test::extractFixtureBundle(
            publisher + u"-eng-41"_s,
            app.profile.supportPath(u"content_bundles/%1/eng/41"_s.arg(publisher)));
    }
    // The bundles were put on disk directly and not through an import in the app, so the app is
    // told that they have changed before it is asked for the passage.
    app.context().resourceStorage.bumpContentBundlesDiskGeneration();
    // The reference holds book, chapter and verse in groups of two, three and three digits:
    // 41001001 is book 41, chapter 1, verse 1, and 41001008 is verse 8 of the same chapter.
    app.state().selection().selectPericope(test::makePericope(u"mark-1"_s, u"41001001-41001008"_s));
    app.navigator().showTab(tabIndex::understand);
    UnderstandFrame& frame = app->find<UnderstandScreen>().view().frame();
    // A failed ASSERT in a helper leaves only the helper, and the calling test goes on. The
    // failure is still recorded, but what the caller reports after it may only be a consequence.
    ASSERT_TRUE(test::waitUntil([&] { return !frame.content().biblePassages.isEmpty(); }));
    // Started and not awaited; the wait below ends when the guide's passages have come in.
    launch(frame.reloadServices());
    ASSERT_TRUE(test::waitUntil([&] { return !frame.content().guidePericopes.isEmpty(); }));
}

// The parameter is the code of the interface language. English runs from left to right and Arabic
// from right to left, so each test checks names, reading order and the Tab round in both layouts.
class ScreenReaderInEachDirection : public testing::TestWithParam<QString> {};

TEST_P(ScreenReaderInEachDirection,
       NamesAndReachesInReadingOrderEveryControlOfCardsSheetsAndLists) {
    test::TestApp app({.language = GetParam()});
    const TranslationRecording take = app.addTake(test::makeTakeWithVerses());
    // Selects the passage that the take belongs to, so that the tabs opened below have this take
    // to show.
    app.state().selection().selectPericope(
        test::makePericope(take.pericopeId, take.indexReference));
    // Each entry is a label for failures and the way to its screen. The lambdas run only in the
    // loop below and capture by reference, so whatever they use has to be declared above the
    // table.
    const std::pair<std::string_view, std::function<void()>> screens[] = {
        {"the takes of a passage, under their action buttons",
         [&] { app.navigator().showTab(tabIndex::translate); }},
        {"the takes to export",
         [&] {
             app.navigator().showTab(tabIndex::share);
             app->click(u"share-export"_s);
             app->click(u"share-bundle-type-0"_s);
         }},
        {"the texts of a take that only reads",
         [&] {
             showVerseTextSheet(app.context().translate.sectionTexts, take, {.readOnly = true});
             ASSERT_TRUE(app->waitFor(app.l10n().playAllTooltip()));
         }},
        {"backup and recovery", [&] { app.context().navigator.showBackupRecoverySheet(); }},
        {"the study cards", [&] { showStudyCards(app); }},
    };
    for (const auto& [name, open] : screens) {
        open();
        app->settle();
        EXPECT_EQ(faultsOf(app), QStringList()) << name;
        // Goes back to the tabs between entries. Without it a sheet left open would stay on top,
        // and the next entry's faults would be read from the wrong layer.
        app.context().ui.pages.returnHome();
    }
}

/// A range, a voice note that quotes a verse, and pictures from someone else.
void addCommentsOfEveryKind(test::TestApp& app) {
    RefineComment range = test::makeComment(u"range"_s);
    // A comment on a stretch of the take has both a start and an end, here 6 s and 14 s. The
    // reaction adds one more thing to the bubble that has to be named.
    range.audioReferenceMs = 6000;
    range.audioReferenceEndMs = 14'000;
    range.reactions.insert(u"👍"_s, 1);
    RefineComment voice = test::makeComment(u"voice"_s);
    // The builder's text is removed, so that the bubble has to be named without any words of its
    // own.
    voice.text.clear();
    voice.audioPath =
        test::writeAudioFile(app.profile.supportPath(u"note.m4a"_s), test::tone(440, 2s));
    // Given in milliseconds, to agree with the two seconds of tone written to the file above.
    voice.audioDurationMs = 2000;
    voice.textReference = u"Light"_s;
    voice.textReferenceVerseLabel = u"2"_s;
    RefineComment pictures = test::makeComment(u"pictures"_s);
    pictures.authorIsImported = true;
    pictures.images = {{.id = u"a"_s, .path = test::makePictureFile(app, u"a.png"_s)},
                       {.id = u"b"_s, .path = test::makePictureFile(app, u"b.png"_s)}};
    for (const RefineComment& comment : {range, voice, pictures}) {
        app.state().comments().addRefineComment(comment);
    }
    app->settle();
}

// Each entry starts by choosing its tab or opening its sheet, but the entries share one app, so
// the comments added by one are still there for those after it. The long thread read to its end
// relies on this: it adds none and scrolls through the hundred of the entry before.
TEST_P(ScreenReaderInEachDirection, NamesAndReachesEveryControlOfTheStageTabsAndTheirSheets) {
    test::TestApp app({.language = GetParam()});
    test::openInRefine(app);
    const std::pair<std::string_view, std::function<void()>> screens[] = {
        {"refine", [&] { app.navigator().showTab(tabIndex::refine); }},
        {"refine status",
         [&] {
             app.navigator().showTab(tabIndex::refine);
             app->settle();
             // Space acts on the focused widget, so the status button is focused first. Its sheet
             // is thus opened the way a keyboard user would open it.
             app->find<StatusButton>().setFocus(Qt::TabFocusReason);
             app->press(Qt::Key_Space);
         }},
        {"refine thread",
         [&] {
             app.navigator().showTab(tabIndex::refine);
             addCommentsOfEveryKind(app);
             app->click(app.l10n().replyTooltip());
             app->click(app.l10n().expandText());
             // The drag goes over the track from 2000 to 4000, after a reply has been opened and a
             // text expanded, so the thread is read with all three in effect at once.
             app->drag(app->find<RefineTrack>(), test::pointAt(app->find<RefineTrack>(), 2000),
                       test::pointAt(app->find<RefineTrack>(), 4000));
         }},
        {"refine long thread",
         [&] {
             // Long enough that Tab meets groups of bubbles that are not made yet.
             app.navigator().showTab(tabIndex::refine);
             // Named so that it lives until the lambda ends; the batch then spans all hundred
             // additions. An unnamed result would be gone before the loop began.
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
             // The thread lies at some depth inside the page's scrolling column, so the search
             // climbs one parent at a time until the cast succeeds. It relies on there being such
             // a column above the thread.
             while (qobject_cast<ScrollColumn*>(holder) == nullptr) {
                 holder = holder->parentWidget();
             }
             auto& page = static_cast<ScrollColumn&>(*holder);
             QScrollBar* bar = page.verticalScrollBar();
             // Moves by one screenful and settles, so that each stretch of the thread really comes
             // into view; a single jump to the end would skip the middle. With a height of 600 and
             // a maximum of 1500 the values are 0, 600, 1200 and then 1500, because the bar clamps
             // 1800. The maximum is read again each time, since it may change as bubbles are made.
             for (bar->setValue(0); bar->value() < bar->maximum();) {
                 bar->setValue(bar->value() + page.viewport()->height());
                 app->settle();
             }
             bar->setValue(0);
         }},
        {"refine voice note",
         [&] {
             app.navigator().showTab(tabIndex::refine);
             app->click(app.l10n().recordVoiceNote());
             app.audio.microphone()->speak(test::tone(440, 1s));
             // Paused before the faults are read, so that the round goes over a recorder that
             // stands still.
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
        // Entries that only switch tabs leave the bottom layer on top, and goBack is not expected
        // to replace that one. For the others the layer seen here has to stop being the top one.
        // The pointer is only compared, never followed, since the layer may be gone by then.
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
    // Finalised twice from the same brief, with a key term added in between, so that comparing
    // version 2 with version 1 has a difference to show.
    assist.finalizeBriefVersion(brief, {{BriefTurnRole::user, u"Families"_s}});
    brief.keyTerms = {u"grace"_s};
    assist.finalizeBriefVersion(brief, {}, u"The elders asked"_s);
    BriefViewScreen::push(app.context().brief);
    // These steps build on one another: nothing returns home between them, so each click needs the
    // page or menu that the step before has opened. The first does nothing, because the brief was
    // already pushed above.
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

// The first half opens sheets from the Translate tab, each closed again by returnHome. The second
// half follows one recording from an empty recorder to its discarding, so the order of its steps
// can't be changed.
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
             // Chosen by position: the last icon button that the app finds is taken for the one
             // whose menu holds the stages. An icon button added after it would make this click
             // open something else.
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

    app->click(l10n.newRecording());
    // The chip of verse 1 shows that the recorder is there.
    ASSERT_TRUE(app->waitFor(u"1"_s));
    EXPECT_EQ(faultsOf(app), QStringList()) << "an empty recorder";
    // The same label names two buttons in turn: the one on the tab, clicked above, opened the
    // recorder, and this one inside it begins to record. Pause appears only once recording is
    // under way, hence the wait for it.
    app->clickWhenReady(l10n.newRecording());
    ASSERT_TRUE(app->waitFor(l10n.pauseTooltip()));
    // Marks verse 1 while the recording runs, so that the paused recorder is read with a marked
    // verse in it.
    app->click(u"1"_s);
    app.audio.microphone()->speak(test::tone(440, std::chrono::milliseconds(1500)));
    app->click(l10n.pauseTooltip());
    ASSERT_TRUE(app->waitFor(l10n.playTooltip()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "a recorder with a verse";
    // There is now a recording that is not saved, so going back asks what to do with it instead of
    // leaving at once.
    app->goBack();
    ASSERT_TRUE(app->waitFor(l10n.saveRecordingDialog()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "whether to save";
    app->click(l10n.discardButton());
    ASSERT_TRUE(app->waitFor(l10n.discardedUndoMessage()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "the takes, with the undo";
    // Opened directly, without an unsaved take having to be left behind first. The task is
    // launched and not awaited, as it belongs to a sheet that is still open when the test ends.
    launch(showPendingTakeRecoverySheet(app.context().ui));
    app->settle();
    EXPECT_EQ(faultsOf(app), QStringList()) << "what to do with an unsaved take";
}

// Covers the tests of this suite further down as well as those above, because GoogleTest combines
// tests and parameters only after all of them are registered.
INSTANTIATE_TEST_SUITE_P(, ScreenReaderInEachDirection, testing::Values(u"en"_s, u"ar"_s),
                         [](const auto& info) { return info.param.toStdString(); });

// Returns an empty string both when nothing has the focus and when the focused widget has no name.
// It looks the widget up at each call, so it can be polled while controls are being replaced.
QString focusedName() {
    QWidget* focused = QApplication::focusWidget();
    return focused ? accessibleNameOf(focused) : QString();
}

// An empty install makes the app start in its welcome. The test then takes both ways on from the
// setup step: restoring a backup first, then back and on through starting anew.
TEST_P(ScreenReaderInEachDirection, NamesAndReachesEveryControlOfTheWelcomesEntrySteps) {
    test::TestApp app({.install = test::Install::empty, .language = GetParam()});
    const AppLocalizations& l10n = app.l10n();
    // Tab comes into the languages at the one in use, as into any group of choices, so a round
    // that starts after it never meets those before it, which the arrows reach.
    const bool inUseComesFirst = GetParam() == u"en";
    // In English the full check is made, Tab round included. In Arabic only the reading counts,
    // which still reports controls without a name.
    EXPECT_EQ(inUseComesFirst ? faultsOf(app) : test::readAccessibly(app.window()).faults,
              QStringList())
        << "language";
    app->click(l10n.continueButton());
    ASSERT_TRUE(app->waitFor(l10n.welcomeRestoreBackupButton()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "setup";
    app->click(l10n.welcomeRestoreBackupButton());
    app->settle();
    EXPECT_EQ(faultsOf(app), QStringList()) << "recovery";

    // Returns from recovery to the setup step, which also has the button for starting anew.
    app->goBack();
    app->click(l10n.welcomeStartNewButton());
    ASSERT_TRUE(app->waitFor(l10n.welcomeNameHint()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "name";
    app->type(u"Ana"_s);
    app->click(l10n.continueButton());
    ASSERT_TRUE(app->waitFor(l10n.projectTypeLabel()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "project";
}

TEST_P(ScreenReaderInEachDirection, NamesAndReachesEveryControlOfTheShareTabsSheetsWhenNarrow) {
    test::TestApp app({.language = GetParam()});
    const AppLocalizations& l10n = app.l10n();
    // A small window and a long project name together leave the least room, so that names cut
    // short on screen come into play.
    app->resize(360, 560);
    Project project = *app.state().projects().activeProject();
    project.name = u"The Gospel of Mark in the language of the hills, second draft"_s;
    app.state().projects().updateProject(project);
    app.addTake(test::makeTakeWithVerses());
    for (const int tab : {tabIndex::choose, tabIndex::translate, tabIndex::share}) {
        app.navigator().showTab(tab);
        app->settle();
        EXPECT_EQ(faultsOf(app), QStringList()) << "a long project name over tab " << tab;
        EXPECT_TRUE(accessibleNameOf(&app->find<ProjectIndicatorButton>()).contains(project.name))
            << "the name is cut for the eye only";
    }

    // Choices made by the keyboard, each of which makes the options again.
    app->find(u"share-export"_s).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(u"share-export-options"_s));
    EXPECT_EQ(faultsOf(app), QStringList()) << "the export options";
    for (const QString& choice : {l10n.exportFormatZipFiles(), l10n.exportAllPassages()}) {
        // The round in faultsOf has left the focus somewhere in the options, so Tab is pressed
        // until the choice is reached. The limit of twelve steps turns a choice that Tab can't
        // reach into a failure below instead of an endless loop.
        for (int step = 0; step < 12 && focusedName() != choice; ++step) {
            app->press(Qt::Key_Tab);
        }
        ASSERT_EQ(focusedName(), choice);
        app->press(Qt::Key_Return);
        // The options are built again after a choice, so the button that was pressed may no longer
        // exist. The focus has to come to rest on its successor, which is why names are compared
        // here and not pointers.
        ASSERT_TRUE(test::waitUntil([&] { return focusedName() == choice; }));
        EXPECT_EQ(faultsOf(app), QStringList()) << qPrintable(choice);
    }
    app->press(Qt::Key_Escape);
    ASSERT_TRUE(app->waitForGone(u"share-export-options"_s));
    // Closing the options with Escape has to bring the keyboard back to the button that opened
    // them.
    EXPECT_EQ(focusedName(), accessibleNameOf(&app->find(u"share-export"_s)));

    // Remembered before the sheet opens, to tell at the end whether Escape has really brought the
    // tab back to the top.
    const Layer* tab = layersOf(app).top();
    app->find(u"share-trust-exchange"_s).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(l10n.trustExchangeTitle()));
    app->click(l10n.enterCode());
    app->fill(app->find(u"trust-exchange-code-field"_s), u"orvel:not-a-code"_s);
    // Enter in the field ends the typing with the sheet's own button.
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->waitFor(l10n.invalidCode()));
    // The focused widget has to carry the error in its description, so that a reader speaks it
    // with the field. An error only drawn beside the field would be missed. Checked before
    // faultsOf, which moves the focus.
    EXPECT_TRUE(accessibleDescriptionOf(QApplication::focusWidget()).contains(l10n.invalidCode()))
        << qPrintable(focusedName());
    EXPECT_EQ(faultsOf(app), QStringList()) << "an invalid code";
    app->press(Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return layersOf(app).top() == tab; }))
        << "Escape in the code field left the sheet open";
}

// A second click on the Share tab's export button lands on the options as they rise over it.
TEST(ScreenReader, ASecondClickOnARisingSheetChoosesNothingAndTheKeyboardStillEntersIt) {
    // Time for animations moves only when the test steps it, which lets a click land at an exact
    // moment of the sheet's rise. It is made before the app, so it is there for all of the app's
    // animations and outlives them.
    test::SteppedAnimationTimer animations;
    test::TestApp app;
    app.addTake(test::makeTakeWithVerses());
    app.navigator().showTab(tabIndex::share);
    app->settle();
    // Turned on only after the tab has settled, so that the rise of the options is what the steps
    // below drive.
    setMotionEnabled(app.window(), true);
    QWidget& opener = app->find(u"share-export"_s);
    // Taken in the window's coordinates while the button is still in the open. The second click
    // uses this point on the window and not the button, so it goes to whatever lies there by then.
    const QPoint press = opener.mapTo(&app.window(), opener.rect().center());
    app->click(opener);
    ASSERT_TRUE(test::waitUntil([&] { return animations.isRunning(); }));
    test::drainEvents();
    animations.step(motion::entrance / 2);
    // Checks the premise of the test. If the rising sheet had not yet reached this point, the
    // second click would land on the button and prove nothing about the sheet.
    QWidget* under = app.window().childAt(press);
    ASSERT_TRUE(under && app->find(u"share-export-options"_s).isAncestorOf(under))
        << "the rising options are not yet over the button";
    const QString before = focusedName();
    QTest::mouseClick(app.window().windowHandle(), Qt::LeftButton, {}, press);
    // Half of the entrance has been stepped already, so a full length more is sure to end it.
    animations.step(motion::entrance);
    app->settle();
    EXPECT_TRUE(app->shows(u"share-export-options"_s)) << "the click closed the options";
    // Both halves count: the click changes nothing about the focus, and the focus is inside the
    // options and not left on the tab underneath.
    EXPECT_EQ(focusedName(), before) << "the click moved the focus";
    EXPECT_TRUE(app->find(u"share-export-options"_s).isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(faultsOf(app), QStringList());
}

TEST(ScreenReader, ASheetOrMenuOpenedFromTheKeyboardGivesTheFocusBackToWhatOpenedIt) {
    test::TestApp app;
    const AppLocalizations& l10n = app.l10n();
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    app.addTake(test::makeTakeWithVerses());
    // These two make the functions for the table below. They capture the tab and the name by
    // value, since both are parameters that are gone when the functions run; a captured name is
    // looked up anew at each call.
    const auto home = [&app](int tab) { return [&app, tab] { app.navigator().showTab(tab); }; };
    const auto named = [&app](QString name) { return [&app, name] { return &app->find(name); }; };
    // One way to open a sheet or menu: how to get to its page, how to find the control that opens
    // it, and a label for failures. The control is a function and not a pointer, because it may
    // not exist before its page is open and may be replaced afterwards.
    struct Opener {
        std::function<void()> goThere;
        std::function<QWidget*()> find;
        const char* what;
    };
    const Opener openers[] = {
        {home(tabIndex::choose), [&] { return &app->find<ProjectIndicatorButton>(); }, "projects"},
        {home(tabIndex::share), named(u"share-export"_s), "export"},
        // The starter's work runs while its "Where should it go?" sheet is open.
        {home(tabIndex::share), named(u"share-starter"_s), "the starter"},
        // The identity's card and the circles are made anew once the exchange closes.
        {home(tabIndex::share), named(u"share-trust-exchange"_s), "the trust exchange"},
        {home(tabIndex::share), named(u"trust-circles-add"_s), "adding someone"},
        {[&] { app.context().navigator.showProjectKeyTerms(); }, named(u"glossaryKebab"_s),
         "the glossary's menu"},
        {[&] { ProgressSummaryScreen::push(app.context().progress); }, named(l10n.moreActions()),
         "the progress page's menu"},
        {[&] { app.context().navigator.showGetContent({}); }, named(l10n.moreActions()),
         "Get Content's menu"},
    };
    for (const auto& [goThere, find, what] : openers) {
        goThere();
        app->settle();
        QWidget& opener = *find();
        // Taken after goThere, so for a menu on a page this is the page and not the tab. Only a
        // layer above it counts as opened.
        const Layer* under = layersOf(app).top();
        opener.setFocus(Qt::TabFocusReason);
        app->settle();
        // Makes sure that Space will go to the opener; pressed elsewhere it would do something
        // else and the failure would be misleading.
        ASSERT_EQ(QApplication::focusWidget(), &opener) << what;
        app->press(Qt::Key_Space);
        ASSERT_TRUE(test::waitUntil([&] { return layersOf(app).top() != under; })) << what;
        app->settle();
        EXPECT_FALSE(accessibleNameOf(layersOf(app).top()).isEmpty()) << what;
        app->goBack();
        // Calls find() again at each try and does not use `opener`, because some of these controls
        // are made anew when the sheet closes and the old reference then names a widget that is
        // gone.
        EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == find(); })) << what;
        app.context().ui.pages.returnHome();
    }
}

// By the keyboard alone: Enter sends what is typed, and removing a comment leaves the keyboard on
// the one that takes its place rather than on nothing.
TEST(ScreenReader, RemovingACommentLeavesTheKeyboardOnTheNextOne) {
    test::TestApp app;
    const AppLocalizations& l10n = app.l10n();
    test::openInRefine(app);
    for (const QString& text : {u"first"_s, u"second"_s}) {
        app->find(l10n.addCommentHint()).setFocus(Qt::TabFocusReason);
        app->type(text);
        app->press(Qt::Key_Return);
    }
    // Counts the stored comments first; settling afterwards gives their bubbles time to appear
    // before they are looked up.
    ASSERT_TRUE(test::waitUntil([&] { return test::commentsOn(app).size() == 2; }));
    app->settle();
    const QList<CommentBubble*> bubbles = app->all<CommentBubble>();
    // Looks the bubble up by its spoken name, so the test does not depend on the order in which
    // the app lists bubbles.
    const auto first = std::ranges::find(
        bubbles, u"first"_s, [](CommentBubble* bubble) { return accessibleNameOf(bubble); });
    ASSERT_NE(first, bubbles.end());
    (*first)->setFocus(Qt::TabFocusReason);
    // Shift+F10 is the usual key for a context menu, so the bubble's menu opens without a right
    // click.
    app->press(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(app->waitFor(l10n.removeAction()));
    app->settle();
    // End goes to the last entry, which is expected to be the removal. The assertion below keeps
    // Return from carrying out another entry should the menu's order change.
    app->press(Qt::Key_End);
    ASSERT_EQ(focusedName(), l10n.removeAction());
    app->press(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return test::commentsOn(app).size() == 1; }));
    // Waited for, because the comment leaves the store before the focus has to have moved. With
    // the first comment gone, the second is the one that takes its place.
    EXPECT_TRUE(test::waitUntil([] { return focusedName() == u"second"_s; }))
        << qPrintable(focusedName());
}

/// An elder's affirmed source recording of the take's passage, which the study tab plays.
void addElderSource(test::TestApp& app, const TranslationRecording& take) {
    // Starts from an ordinary take and sets it apart by purpose and status. It carries the same
    // passage and reference as `take`, so that selecting that passage brings up both.
    TranslationRecording source = test::makeTake(u"rec_source"_s, take.pericopeId);
    source.purpose = RecordingPurpose::source;
    source.status = RecordingStatus::affirmed;
    source.label = u"Elder"_s;
    source.indexReference = take.indexReference;
    app.addTake(source);
}

TEST(ScreenReader, NamesWhatOpensWithoutAControlOrWhoseFirstTextIsNoNameForWhatItIsAbout) {
    test::TestApp app;
    const AppLocalizations& l10n = app.l10n();
    const TranslationRecording take = app.addTake(test::makeTakeWithVerses());
    app.state().selection().selectPericope(
        test::makePericope(take.pericopeId, take.indexReference));
    // Kept outside the lambdas so that the tasks last as long as the test and not just until the
    // sheet is open. They start empty because each is filled only when its case runs; the second
    // preview replaces the first one's task, whose sheet has been closed by then.
    std::optional<QCoro::Task<std::optional<RecordingWorkflowPick>>> pick;
    std::optional<QCoro::Task<bool>> preview;
    const auto showPreview = [&app, &preview](const QString& project) {
        BundleImportResult probe;
        // A null string, as the case without a project passes, leaves the manifest with no name to
        // show, and the preview has to fall back on its general label.
        probe.manifest.project.name = project;
        preview = showImportPreview(app.context().ui, probe, std::nullopt);
    };
    const auto showInfo = [&app] { app.context().navigator.showAppInfoSheet(); };
    // The name is what the top layer must be called once `open` has run. The tasks, the take and
    // the functions it uses are captured by reference and so stand above the table.
    struct Case {
        const char* what;
        std::function<void()> open;
        QString name;
    };
    const Case cases[] = {
        {"a take's menu opened on its card",
         [&] {
             app.navigator().showTab(tabIndex::translate);
             ASSERT_TRUE(app->waitFor(l10n.recordingNumber(1)));
             // Clicks on a text of the card and not on a button, since the menu has to open from
             // the card itself. It is then named by the take and not by its own first entry.
             app->rightClick(l10n.contributorYou());
         },
         l10n.recordingNumber(1)},
        {"the status of a take",
         [&] { pick = showRecordingStatusSheet(app.context().ui, take.status, take.stage, {}); },
         l10n.coverageLensStatus()},
        // Their first texts are a separator and the identity's words.
        {"the texts of a take",
         [&] { showVerseTextSheet(app.context().translate.sectionTexts, take, {}); },
         sectionTextKindLabel(l10n, SectionTextKind::backTranslation)},
        {"the information", showInfo, l10n.infoTooltip()},
        {"the confirmation that holding the emergency ring asks for",
         [&] {
             showInfo();
             // The button is held until the confirmation is there and released only afterwards:
             // letting go sooner would end the hold before it had its effect.
             app->mouseDown(app->find(u"emergencyDeleteButton"_s));
             ASSERT_TRUE(app->waitFor(l10n.deleteAction()));
             app->mouseUp();
         },
         l10n.appInfoEmergencyLabel()},
        {"a source's menu opened on its card",
         [&] {
             addElderSource(app, take);
             app.navigator().showTab(tabIndex::understand);
             ASSERT_TRUE(
                 test::waitUntil([&] { return !app->all<ReferenceAudioPlayer>().isEmpty(); }));
             app->rightClick(*app->all<ReferenceAudioPlayer>().front());
         },
         u"Elder"_s},
        // An encrypted bundle's preview, otherwise named by its sender or its project.
        {"the preview of a bundle that names neither sender nor project", [&] { showPreview({}); },
         l10n.importLabel()},
        {"the preview of a bundle that names its project", [&] { showPreview(u"Lakeside"_s); },
         u"Lakeside"_s},
    };
    for (const auto& [what, open, name] : cases) {
        const Layer* home = layersOf(app).top();
        open();
        // Until another layer is on top, the name read below would be that of the tabs. Switching
        // tabs inside `open` does not count as a new layer.
        ASSERT_TRUE(test::waitUntil([&] { return layersOf(app).top() != home; })) << what;
        app->settle();
        EXPECT_EQ(accessibleNameOf(layersOf(app).top()), name) << what;
        app.context().ui.pages.returnHome();
        app->settle();
    }
}

TEST(ScreenReader, AVerseFieldIsNamedByItsVerseAndDescribedByItsHint) {
    test::TestApp app;
    const TranslationRecording take = app.addTake(test::makeTakeWithVerses());
    showVerseTextSheet(app.context().translate.sectionTexts, take, {});
    // The take has three verses and each gets a row; waiting for all three keeps the names below
    // from being compared with a list that is still growing.
    ASSERT_TRUE(test::waitUntil([&] { return app->all<SectionRow>().size() == 3; }));
    app->settle();
    QStringList names;
    QStringList descriptions;
    for (SectionRow* row : app->all<SectionRow>()) {
        // A row holds more than its field, so the text edit inside it is asked: that is where the
        // focus goes when someone types.
        QAccessibleInterface& field =
            *QAccessible::queryAccessibleInterface(row->findChild<QTextEdit*>());
        names.append(field.text(QAccessible::Name));
        descriptions.append(field.text(QAccessible::Description));
    }
    const AppLocalizations& l10n = app.l10n();
    EXPECT_EQ(names, QStringList({l10n.verseChipName(u"1"_s), l10n.verseChipName(u"2"_s),
                                  l10n.verseChipName(u"3"_s)}));
    // Either of the two hints will do, but it must be the whole description. The hint belongs
    // there and not in the name, where it would hide which verse the field is for.
    EXPECT_TRUE(std::ranges::all_of(descriptions, [&](const QString& description) {
        return description == l10n.verseTextEmptyHintTypeOrSpeak() ||
               description == l10n.verseTextEmptyHintTypeHere();
    })) << descriptions.join(u" | "_s).toStdString();
}

// The arrows move a take's track; a reader on it hears the verse and the second it stands at.
TEST(ScreenReader, ATrackIsASliderThatSaysTheVerseAndSecondItStandsAtAsTheArrowsMoveIt) {
    test::TestApp app;
    test::openInRefine(app);
    auto& track = app->find<RefineTrack>();
    track.setFocus(Qt::TabFocusReason);
    app->settle();
    QAccessibleInterface& node = *QAccessible::queryAccessibleInterface(&track);
    ASSERT_EQ(node.role(), QAccessible::Slider);
    ASSERT_TRUE(node.valueInterface());
    // The slider counts whole seconds: this take gives it a maximum of 20, and one press of the
    // right arrow adds 1.
    EXPECT_EQ(node.valueInterface()->maximumValue().toInt(), 20);
    EXPECT_EQ(node.valueInterface()->currentValue().toInt(), 0);
    EXPECT_EQ(node.text(QAccessible::Value), u"Verse 1 at 0:00"_s);
    QStringList heard;
    for (int second = 1; second <= 6; ++second) {
        app->press(Qt::Key_Right);
        // Waits after each press, so that the text collected below belongs to this second and not
        // to the one before.
        EXPECT_TRUE(test::waitUntil([&] {
            return node.valueInterface()->currentValue() == second;
        })) << node.valueInterface()->currentValue().toInt();
        heard.append(node.text(QAccessible::Value));
    }
    // Dropping the first three leaves seconds 4, 5 and 6, which lie on both sides of a verse's
    // start: the spoken verse changes from 1 to 2 at 0:05.
    EXPECT_EQ(heard.mid(3),
              QStringList({u"Verse 1 at 0:04"_s, u"Verse 2 at 0:05"_s, u"Verse 2 at 0:06"_s}));
    EXPECT_EQ(faultsOf(app), QStringList());
}

// A marker that the mouse drags along the recorder's waveform is heard with its verse and its new
// time, and the waveform speaks of where it plays again once the marker is let go. Its chip tells
// the same.
TEST(ScreenReader, AVerseMarkerDraggedInTheRecorderIsHeardWithItsVerseAndTime) {
    test::TestApp app;
    const AppLocalizations& l10n = app.l10n();
    app.state().selection().selectPericope(test::makePericope());
    app.navigator().showTab(tabIndex::translate);
    app->click(l10n.newRecording());
    app->clickWhenReady(l10n.newRecording());
    ASSERT_TRUE(app->waitFor(l10n.pauseTooltip()));
    app.audio.microphone()->speak(test::tone(440, 3s));
    // Marked after three seconds of tone, so that the marker has enough recording to its left to
    // be dragged there.
    app->click(u"17"_s);
    app->click(l10n.pauseTooltip());
    ASSERT_TRUE(app->waitFor(l10n.playTooltip()));

    auto& timeline = app->find<WaveformTimeline>();
    // Reads the timeline's state anew at each call, because the drag changes it. With one verse
    // marked, the first marker is the one for 17.
    const auto markerOf17 = [&timeline] { return timeline.state().verseMarkers.first(); };
    const qint64 placedMs = markerOf17().positionMs;
    // Turns a time into a point on the marker's badge, 10 pixels below the top of the timeline.
    const auto onBadge = [&timeline](qint64 ms) {
        return QPoint(qRound(timeline.xOf(std::chrono::milliseconds(ms))), 10);
    };
    // The badge is a child widget with an accessible node of its own, found by the point where it
    // was placed. The same node is asked during the drag and after it.
    QAccessibleInterface& node =
        *QAccessible::queryAccessibleInterface(timeline.childAt(onBadge(placedMs)));
    ASSERT_EQ(node.role(), QAccessible::Slider);
    app->mouseDown(timeline, onBadge(placedMs));
    // Six moves of 250 ms take the pointer 1500 ms to the left, in small steps as a hand would.
    // The check below asks only for more than 1000 ms, so it does not depend on where exactly the
    // marker comes to rest.
    for (int step = 1; step <= 6; ++step) {
        app->mouseMove(timeline, onBadge(placedMs - step * 250));
    }
    const qint64 draggedMs = markerOf17().positionMs;
    ASSERT_LT(draggedMs, placedMs - 1000);
    EXPECT_EQ(node.text(QAccessible::Value), verseMomentName(l10n, u"17"_s, draggedMs));
    app->mouseUp();
    // Letting go must not shift the marker: its final place is the one last heard. The node's
    // value, by contrast, has to change, since it no longer speaks of the marker.
    EXPECT_EQ(markerOf17().positionMs, draggedMs);
    EXPECT_NE(node.text(QAccessible::Value), verseMomentName(l10n, u"17"_s, draggedMs));
    // The chips say which verses are marked, and where.
    EXPECT_EQ(accessibleNameOf(&app->find(u"17"_s)), verseMomentName(l10n, u"17"_s, draggedMs));
    // Verse 16 was never marked, so its chip keeps the plain verse name without a time.
    EXPECT_EQ(accessibleNameOf(&app->find(u"16"_s)), l10n.verseChipName(u"16"_s));
}

// A card's play or listen button makes way for what it starts: the keyboard goes on to the button
// that now pauses it, in the same card, and not to whatever follows.
TEST(ScreenReader, TheKeyboardGoesOnFromACardsPlayButtonToWhatPausesIt) {
    test::TestApp app;
    const AppLocalizations& l10n = app.l10n();
    const TranslationRecording take = app.addTake(test::makeTakeWithVerses());
    addElderSource(app, take);
    app.state().selection().selectPericope(
        test::makePericope(take.pericopeId, take.indexReference));
    app.navigator().showTab(tabIndex::understand);
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<ReferenceAudioPlayer>().isEmpty(); }));
    app->settle();
    ReferenceAudioPlayer& player = *app->all<ReferenceAudioPlayer>().front();
    QWidget* play = nullptr;
    // Searches only what is reachable inside this card, so a play button elsewhere on the tab
    // can't be taken for it.
    for (QWidget* control : test::readAccessibly(player).reachable) {
        if (accessibleNameOf(control) == l10n.playTooltip()) {
            play = control;
        }
    }
    ASSERT_TRUE(play);
    play->setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    EXPECT_TRUE(test::waitUntil([&] { return focusedName() == l10n.pauseTooltip(); }))
        << focusedName().toStdString();
    // The right name alone is not enough, as a pause button outside the card would have it too;
    // the focused one has to lie inside this player.
    EXPECT_TRUE(player.isAncestorOf(QApplication::focusWidget()));
}

TEST(ScreenReader, TheKeyboardGoesOnFromANotesListenButtonToWhatPausesTheReading) {
    test::TestApp app;
    app.state().selection().selectPericope(test::makePericope(u"mark-1"_s, u"41001001-41001008"_s));
    showStudyCards(app);
    app->settle();
    QWidget* listen = nullptr;
    for (QWidget* control : test::readAccessibly(*layersOf(app).top()).reachable) {
        // Keeps the first match: once `listen` is set, the later notes' buttons with the same name
        // are passed over.
        if (!listen && accessibleNameOf(control) == app.l10n().ttsListen()) {
            listen = control;
        }
    }
    ASSERT_TRUE(listen);
    listen->setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    EXPECT_TRUE(test::waitUntil([&] { return focusedName() == app.l10n().pauseTooltip(); }))
        << focusedName().toStdString();
}

TEST(ScreenReader, ABusyDialogTellsWhatRunsAndGivesTheFocusBackOnceDone) {
    test::TestApp app;
    app.navigator().showTab(tabIndex::share);
    QWidget& importCard = app->find(u"share-import"_s);
    // Focused before the dialog opens, so that there is a known control for the dialog to give the
    // focus back to.
    importCard.setFocus(Qt::TabFocusReason);
    BusyDialog busy =
        BusyDialog::open(app.context().ui, {.message = u"Importing"_s, .name = u"busy"_s});
    app->settle();
    QWidget& dialog = app->find(u"busy"_s);
    // The focus may be on the dialog itself or on something within it; either way it has left the
    // card underneath, and what is focused has to speak the message.
    ASSERT_TRUE(dialog.isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == &dialog);
    EXPECT_EQ(accessibleNameOf(QApplication::focusWidget()), u"Importing"_s);
    busy.setMessage(u"Importing 1 / 2"_s);
    // The new message must be heard from the focused widget without the focus moving, because
    // nothing else would tell a reader of the progress.
    EXPECT_EQ(accessibleNameOf(QApplication::focusWidget()), u"Importing 1 / 2"_s);
    // A key goes to whatever has the focus. Were that still the import card, Space would press it;
    // here it must neither do that nor close the dialog.
    app->press(Qt::Key_Space);
    EXPECT_TRUE(busy.isOpen()) << "what lies under it cannot be pressed";

    busy.close();
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == &importCard; }));
}

TEST_P(ScreenReaderInEachDirection,
       NamesAndReachesEveryControlOfTheGlossaryAndItsSheetsWhenNarrow) {
    test::TestApp app({.language = GetParam()});
    app->resize(360, 560);
    const KeyTermsContext& keyTerms = app.context().keyTerms;
    const auto bundles = keyTerms.makeBundles();
    for (const QString& id : {u"ofxguide-eng-41"_s, u"ofxdict-eng-0"_s}) {
        // Imports are awaited one by one, so both bundles are in place before the glossary and its
        // sheet of suggestions open.
        ASSERT_TRUE(test::await(bundles->importContentBundle(test::fixtureBundle(id))));
    }
    // Given a translation with audio, a remark and a source, so that the details sheet has
    // controls for each of them; the second term stays bare, for contrast.
    ProjectKeyTerm grace = test::makeTerm(u"Grace"_s, u"Neema"_s);
    grace.translation.audioPath = test::makeFile(
        app.profile.supportPath(u"project_key_terms/grace.m4a"_s), "not played here");
    grace.remark.text = u"Chosen by the elders"_s;
    grace.sources = {FiaTermSource{u"eng"_s, u"messenger"_s}};
    test::addTerms(app.state(), {grace, test::makeTerm(u"Covenant"_s)});
    // Marks the term at 2000 ms in a take, so that there is a recorded place where it occurs.
    app.addTake(test::makeMarkedTake(u"rec_1"_s, grace.id, {2000}));

    app.context().navigator.showProjectKeyTerms();
    ASSERT_TRUE(app->waitFor(u"Neema"_s));
    EXPECT_EQ(faultsOf(app), QStringList()) << "the glossary";
    app->click(app.l10n().projectKeyTermAdd());
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermSeedAdd(0)));
    EXPECT_EQ(faultsOf(app), QStringList()) << "adding from resources";
    app->goBack();
    app->settle();

    // The task is kept and awaited only after goBack: it ends when the sheet closes, so awaiting
    // it while the sheet is open would wait in vain.
    QCoro::Task<> details = showProjectKeyTermDetailSheet(keyTerms, grace, {});
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermSourcesSection()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "a term's details";
    app->goBack();
    test::await(std::move(details));

    QList<PassageTermOption> options;
    for (const ProjectKeyTerm& term : sortedActiveKeyTerms(app.state())) {
        options.append(passageTermOptionFor(term, termPlaybackHint(term)));
    }
    // mid(0, 1) hands over the first option alone beside the full list, so that the catalog has a
    // smaller and a larger set to show. Grace is passed by its id.
    auto chosen = showProjectKeyTermCatalog(keyTerms, options.mid(0, 1), options, {grace.id});
    ASSERT_TRUE(app->waitFor(app.l10n().exportThisPassage()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "the catalog";
    app->goBack();
    test::await(std::move(chosen));
}

TEST(ScreenReader, ATermSheetIsNamedAndKeepsTheFocusOnWhatReadsIt) {
    test::TestApp app;
    const std::optional<ProjectKeyTerm> term = test::addTermSourcedInTheGuide(app);
    ASSERT_TRUE(term);
    const ProjectKeyTerm& repent = *term;
    // Two sheets end up on top of each other: the details opened here, and the term's own sheet
    // opened from the first source listed in them.
    QCoro::Task<> details =
        showProjectKeyTermDetailSheet(app.context().translate.keyTerms, repent, {});
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<TermSourcesSection>().isEmpty(); }));
    app->click(*app->all<TermSourcesSection>().front()->findChild<Tappable*>());
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<FiaKeyTermSheet>().isEmpty(); }));
    app->settle();
    FiaKeyTermSheet& sheet = *app->all<FiaKeyTermSheet>().front();
    // Taken from the sheet itself, so the test does not repeat the fixture's text. It must not be
    // empty, or the comparison below would also hold for a focused widget without a name.
    const QString title = sheet.findChild<OrvelSelectableRegion*>()->toPlainText();
    ASSERT_FALSE(title.isEmpty());
    EXPECT_EQ(accessibleNameOf(QApplication::focusWidget()), title);
    EXPECT_EQ(test::readAccessibly(sheet).faults, QStringList()) << "its title is read, not typed";

    const AppLocalizations& l10n = app.l10n();
    app->find(l10n.playTooltip()).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return app->shows(l10n.pauseTooltip()); }));
    // Play gives way to pause while the sound runs. The focus has to follow to the new button, so
    // that a second Space pauses what the first one started, and then come back to play.
    EXPECT_TRUE(test::waitUntil([&] {
        return accessibleNameOf(QApplication::focusWidget()) == l10n.pauseTooltip();
    })) << accessibleNameOf(QApplication::focusWidget()).toStdString();
    app->press(Qt::Key_Space);
    EXPECT_TRUE(test::waitUntil([&] {
        return accessibleNameOf(QApplication::focusWidget()) == l10n.playTooltip();
    })) << accessibleNameOf(QApplication::focusWidget()).toStdString();
    // A press that missed the play or pause button and went to the passages would have opened this
    // list.
    EXPECT_FALSE(app->shows(u"term-occurrence-list"_s)) << "the presses reached the passages";
    // Closed from the top down: the term's sheet first, then the details by goBack. Only then can
    // the task of the details end and be awaited.
    sheet.dismiss();
    app->goBack();
    test::await(std::move(details));
}

} // namespace
} // namespace orvel
