/*
 * Opens sheets, menus and tracks in a running test app and compares what Qt's accessibility
 * interface says of them with the app's own localized texts. Layers are read through `layersOf`,
 * whose front is the window's content and whose top is what opened last, while single widgets are
 * queried directly for name, description, value and role. Much of what opens does so
 * asynchronously, so the tests wait for a text, a widget count or a new top layer and then settle
 * the app before reading. Reading earlier could find a layer or row that is not there yet. Each
 * test builds its own `TestApp`, so no state passes between them.
 */
#include "screen_reader.h"

#include "app/app_navigator.h"
#include "l10n/app_localizations.h"
#include "l10n/audio_track_name.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "screens/refine/refine_track.h"
#include "screens/share/import_sheets.h"
#include "support/app/test_app.h"
#include "support/refine/refine_stage.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "views/audio_cards/card_buttons.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/page.h"
#include "views/passages/recording_status_sheet.h"
#include "views/reference_player/reference_audio_player.h"
#include "views/section_text/section_row.h"
#include "views/section_text/section_text_menu.h"
#include "views/section_text/verse_text_sheet.h"
#include "views/waveform/waveform_timeline.h"

#include <QAccessible>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <functional>

namespace orvel {
namespace {

using namespace std::chrono_literals;

TEST(ScreenReader, TheWindowsContentGoesByTheWindowsNameAndNotByItsFirstText) {
    test::TestApp app;
    app->settle();
    // With nothing opened yet, the front layer is the window's content. It is expected to have no
    // name of its own, because a name borrowed from the first text inside it would be read out for
    // the whole window.
    const QString name = accessibleNameOf(layersOf(app).all().front());
    EXPECT_EQ(name, QString()) << "the empty passage list's words name the whole window";
    app.context().navigator.showGetContent({});
    app->settle();
    // The counterpart of the empty name above: a page that opens over the content does have a
    // name, which is its title.
    EXPECT_EQ(accessibleNameOf(layersOf(app).top()), app.l10n().getContent());
}

// Runs a table of openings against one app. Each case opens something over the content, and the
// accessible name of the top layer must equal the expected name. The cases share the app's state
// and run in the order written.
TEST(ScreenReader, NamesWhatOpensWithoutAControlOrWhoseFirstTextIsNoNameForWhatItIsAbout) {
    test::TestApp app;
    const AppLocalizations& l10n = app.l10n();
    const TranslationRecording take = app.addTake(test::makeTakeWithVerses());
    app.state().selection().selectPericope(
        test::makePericope(take.pericopeId, take.indexReference));
    // The tasks are kept outside the lambdas that start them, so they live on while the loop below
    // waits for the sheet and reads its name. A task local to a lambda would be destroyed as soon
    // as `open` returned.
    std::optional<QCoro::Task<std::optional<RecordingWorkflowPick>>> pick;
    std::optional<QCoro::Task<bool>> preview;
    // Sets nothing in the manifest but the project's name, so the same helper serves both preview
    // cases: an empty string leaves the bundle nameless and falls back to the import label, while
    // "Lakeside" becomes the sheet's name.
    const auto showPreview = [&app, &preview](const QString& project) {
        BundleImportResult probe;
        probe.manifest.project.name = project;
        preview = showImportPreview(app.context().ui, probe, std::nullopt);
    };
    const auto showInfo = [&app] { app.context().navigator.showAppInfoSheet(); };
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
             // The confirmation comes up while the button is still held, so the mouse is released
             // only after the delete action shows. Releasing sooner would end the hold before it
             // had asked anything.
             showInfo();
             app->mouseDown(app->find(u"emergencyDeleteButton"_s));
             ASSERT_TRUE(app->waitFor(l10n.deleteAction()));
             app->mouseUp();
         },
         l10n.appInfoEmergencyLabel()},
        {"a source's menu opened on its card",
         [&] {
             addElderSource(app, take);
             app.navigator().showTab(tabIndex::understand);
             // The list of players must not be empty before `front()` is taken below, since the
             // tab may still be building its cards when `showTab` returns.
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
        // Last, as it makes the project one of scripture.
        {"the corrections of a passage opened on its row",
         [&] {
             // Works on a copy of the active project and hands it back through `updateProject`, so
             // the change goes through the store. The click on "John" then opens the book whose
             // passages hold the row that is right-clicked.
             Project project = *app.state().projects().activeProject();
             project.projectType = ProjectType::ancient;
             app.state().projects().updateProject(project);
             app.state().selection().setDivisionType(DivisionType::project);
             app.navigator().showTab(tabIndex::choose);
             app->click(u"John"_s);
             ASSERT_TRUE(app->waitFor(u"John 1:1–3"_s));
             app->rightClick(u"John 1:1–3"_s);
         },
         u"John 1:1–3"_s},
    };
    // The top layer is remembered before `open` runs, and a different top layer afterwards is the
    // sign that something opened. An ASSERT inside `open` leaves only that lambda, so this wait is
    // also what ends the test when nothing came up.
    for (const auto& [what, open, name] : cases) {
        const Layer* home = layersOf(app).top();
        open();
        ASSERT_TRUE(test::waitUntil([&] { return layersOf(app).top() != home; })) << what;
        app->settle();
        EXPECT_EQ(accessibleNameOf(layersOf(app).top()), name) << what;
        // Returns to the content, so that the next case again takes the layer beneath as its
        // `home` and not a sheet left over from this one.
        app.context().ui.pages.returnHome();
        app->settle();
    }
}

TEST(ScreenReader, AVerseFieldIsNamedByItsVerseAndDescribedByItsHint) {
    test::TestApp app;
    const TranslationRecording take = app.addTake(test::makeTakeWithVerses());
    showVerseTextSheet(app.context().translate.sectionTexts, take, {});
    // The take has three verses and the sheet makes one row for each. Going on with fewer rows
    // would compare incomplete lists below.
    ASSERT_TRUE(test::waitUntil([&] { return app->all<SectionRow>().size() == 3; }));
    app->settle();
    QStringList names;
    QStringList descriptions;
    QStringList voiceTypingGroups;
    // Collects three lists in the order of the rows, so that comparing them with the verses checks
    // order and count as well as wording.
    for (SectionRow* row : app->all<SectionRow>()) {
        QAccessibleInterface& field =
            *QAccessible::queryAccessibleInterface(row->findChild<QTextEdit*>());
        names.append(field.text(QAccessible::Name));
        descriptions.append(field.text(QAccessible::Description));
        for (QWidget* control : row->findChildren<QWidget*>()) {
            // The voice typing control is recognised by its tooltip. What is recorded is the name
            // of the group around it, as the control's own label would be the same in each row.
            if (control->toolTip() == app.l10n().voiceTypingTooltip()) {
                voiceTypingGroups.append(test::groupNameOf(*control));
            }
        }
    }
    const AppLocalizations& l10n = app.l10n();
    const QStringList verses{l10n.verseChipName(u"1"_s), l10n.verseChipName(u"2"_s),
                             l10n.verseChipName(u"3"_s)};
    EXPECT_EQ(names, verses);
    // Each row's voice typing is heard with its verse.
    EXPECT_EQ(voiceTypingGroups, verses);
    // Either hint is accepted, as the wording depends on whether speaking is offered. An empty
    // list would pass `all_of`, but one description is added along with each name, and the names
    // were just compared with three verses.
    EXPECT_TRUE(std::ranges::all_of(descriptions, [&](const QString& description) {
        return description == l10n.verseTextEmptyHintTypeOrSpeak() ||
               description == l10n.verseTextEmptyHintTypeHere();
    })) << descriptions.join(u" | "_s).toStdString();
}

// The study tab holds a pin on every card: each is heard with the card that it pins.
TEST(ScreenReader, EveryPinOnTheStudyTabIsHeardWithItsCard) {
    test::TestApp app;
    showStudyCards(app);
    // Waits for the full set of five pins, because the cards may arrive one after another and the
    // comparison below expects them all, in this order.
    ASSERT_TRUE(test::waitUntil([&] { return app->all<ReferencePin>().size() == 5; }));
    app->settle();
    QStringList cards;
    for (ReferencePin* pin : app->all<ReferencePin>()) {
        cards.append(test::groupNameOf(*pin));
    }
    EXPECT_EQ(cards, (QStringList{u"Mark 1:1–8"_s, u"Listen"_s, u"Picture it"_s, u"Key words"_s,
                                  u"Mark 1:1"_s}));
}

// The arrows move a take's track; a reader on it hears the verse and the second it stands at.
TEST(ScreenReader, ATrackIsASliderThatSaysTheVerseAndSecondItStandsAtAsTheArrowsMoveIt) {
    test::TestApp app;
    test::openInRefine(app);
    auto& track = app->find<RefineTrack>();
    track.setFocus(Qt::TabFocusReason);
    app->settle();
    QAccessibleInterface& node = *QAccessible::queryAccessibleInterface(&track);
    // Role and value interface are asserted, not just expected: the lines below dereference
    // `valueInterface()`, which is null for a node that has no value.
    ASSERT_EQ(node.role(), QAccessible::Slider);
    ASSERT_TRUE(node.valueInterface());
    // The slider counts in whole seconds, so a maximum of 20 stands for a take of twenty seconds
    // and one arrow press is expected to move it by 1.
    EXPECT_EQ(node.valueInterface()->maximumValue().toInt(), 20);
    EXPECT_EQ(node.valueInterface()->currentValue().toInt(), 0);
    EXPECT_EQ(node.text(QAccessible::Value), u"Verse 1 at 0:00"_s);
    QStringList heard;
    for (int second = 1; second <= 6; ++second) {
        app->press(Qt::Key_Right);
        // The position may follow the key press a little later, so the spoken value is read only
        // once the number has arrived. Reading at once could record the previous second.
        EXPECT_TRUE(test::waitUntil([&] {
            return node.valueInterface()->currentValue() == second;
        })) << node.valueInterface()->currentValue().toInt();
        heard.append(node.text(QAccessible::Value));
    }
    // `heard` holds seconds 1 to 6 at indexes 0 to 5, so `mid(3)` keeps seconds 4, 5 and 6. These
    // lie around the change of verse: second 4 is still in verse 1 and second 5 is already in
    // verse 2.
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
    // The first click opens the recorder and the second, once its button is ready, starts
    // recording. The pause button's appearance shows that recording runs, and only then is sound
    // fed to the microphone.
    app->click(l10n.newRecording());
    app->clickWhenReady(l10n.newRecording());
    ASSERT_TRUE(app->waitFor(l10n.pauseTooltip()));
    app.audio.microphone()->speak(test::tone(440, 3s));
    // Clicking the chip while recording places the verse's marker at the moment reached, after the
    // spoken tone. That leaves room to drag the marker back towards the start.
    app->click(u"17"_s);
    app->click(l10n.pauseTooltip());
    ASSERT_TRUE(app->waitFor(l10n.playTooltip()));

    auto& timeline = app->find<WaveformTimeline>();
    // Reads the marker from the timeline's state on each call, since the drag changes its position
    // and a copy taken once would keep the old time.
    const auto markerOf17 = [&timeline] { return timeline.state().verseMarkers.first(); };
    const qint64 placedMs = markerOf17().positionMs;
    const auto onBadge = [&timeline](qint64 ms) {
        return QPoint(qRound(timeline.xOf(std::chrono::milliseconds(ms))), 10);
    };
    QAccessibleInterface& node =
        *QAccessible::queryAccessibleInterface(timeline.childAt(onBadge(placedMs)));
    ASSERT_EQ(node.role(), QAccessible::Slider);
    app->mouseDown(timeline, onBadge(placedMs));
    // Moves left in six steps of 250 ms, 1500 ms in all. The check below asks for more than 1000
    // ms, so the marker need not follow the pointer exactly.
    for (int step = 1; step <= 6; ++step) {
        app->mouseMove(timeline, onBadge(placedMs - step * 250));
    }
    const qint64 draggedMs = markerOf17().positionMs;
    ASSERT_LT(draggedMs, placedMs - 1000);
    // Read while the button is still down: during the drag the slider's value is the marker's
    // verse and time. After the release the same node must say something else, though the marker
    // stays where it was dropped.
    EXPECT_EQ(node.text(QAccessible::Value), verseMomentName(l10n, u"17"_s, draggedMs));
    app->mouseUp();
    EXPECT_EQ(markerOf17().positionMs, draggedMs);
    EXPECT_NE(node.text(QAccessible::Value), verseMomentName(l10n, u"17"_s, draggedMs));
    // The chips say which verses are marked, and where.
    EXPECT_EQ(accessibleNameOf(&app->find(u"17"_s)), verseMomentName(l10n, u"17"_s, draggedMs));
    // Verse 16 was given no marker, so its chip has the plain verse name without a time.
    EXPECT_EQ(accessibleNameOf(&app->find(u"16"_s)), l10n.verseChipName(u"16"_s));
}

} // namespace
} // namespace orvel
