/*
 * Pictures the Understand tab from its empty states to study content being played and read aloud.
 * Scenes set up the project, content and passage through the stores, then reach the tab's
 * `UnderstandFrame` to collapse, focus or reload what it shows. Loading runs in the background, so
 * a scene waits for the content it needs before it takes `front()` of a list. The playing scene
 * also drives the playback controller and moves scripted audio and speech along by hand.
 */
#include "app/app_navigator.h"
#include "l10n/display_text.h"
#include "models/references/reference_audio.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/understand/understand_screen.h"
#include "screens/understand/understand_sections.h"
#include "screens/understand/understand_view.h"
#include "screenshots/scene.h"
#include "screenshots/team_work.h"
#include "services/backup/backup_state_service.h"
#include "services/reference_playback/understand_playback_controller.h"
#include "services/understand/understand_frame.h"
#include "support/assist/assist_setup.h"
#include "support/audio/scripted_player.h"
#include "support/records/builders.h"
#include "support/speech/scripted_speech_engine.h"
#include "support/waiting.h"
#include "views/audio_cards/card_buttons.h"
#include "views/kit/layout/scroll_column.h"
#include "views/understand/notes_section.h"

#include <QScrollBar>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// Changes the type on a copy and stores it. A project must be active, and the scenes call this
// before they open the tab.
void studyAncientText(TestApp& app) {
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
}

// Makes a source recording rather than a translation take: the purpose is what sets it apart. A
// label of `nullopt` leaves it unnamed, and the default range is John 3:16–18.
TranslationRecording addSource(TestApp& app, const QString& id, std::optional<QString> label,
                               const QString& indexReference = u"43003016-43003018"_s) {
    TranslationRecording take = makeTake(id);
    take.purpose = RecordingPurpose::source;
    take.status = RecordingStatus::affirmed;
    take.label = std::move(label);
    take.indexReference = indexReference;
    return app.addTake(take);
}

// Looks the screen up anew on each call, so the Understand tab has to be showing.
UnderstandFrame& frameOf(TestApp& app) {
    return app->find<UnderstandScreen>().view().frame();
}

const Scene emptyStates("understand-empty", [](TestApp& app, const Shoot& shoot) {
    app.state().settings().setTabIndex(tabIndex::understand);
    // Each `find` in this scene comes before its picture, so a state that did not appear is
    // noticed there and not just in the image.
    std::ignore = app->find(app.l10n().choosePassageFirst());
    shoot(u"understand-no-passage"_s);

    // Has a title but no index reference, so there are no verses to look up content for.
    Pericope untitled = makePericope(u"untitled"_s, {});
    untitled.title = u"The lost coin"_s;
    app.state().selection().selectPericope(untitled);
    std::ignore = app->find(app.l10n().noContentAvailable(isolated(untitled.title)));
    shoot(u"understand-no-content"_s);

    app.state().selection().selectPericope(passageOnLove());
    std::ignore = app->find(app.l10n().noResourcesTitle());
    shoot(u"understand-no-resources"_s);
    // Going offline comes after the online picture of the same passage. The frame learns of it in
    // its own time, hence the wait.
    app.network.setKinds({ConnectionKind::none});
    std::ignore = waitUntil([&] { return !frameOf(app).isOnline(); });
    app->settle();
    shoot(u"understand-no-resources-offline"_s);
});

const Scene sources("understand-sources", [](TestApp& app, const Shoot& shoot) {
    studyAncientText(app);
    app.state().selection().selectPericope(passageOnLove());
    app.state().settings().setTabIndex(tabIndex::understand);
    addSource(app, u"rec_1"_s, u"Told by the elders"_s);
    // Covers John 3:1–21, wider than the selected 3:16–18, and has no label.
    addSource(app, u"rec_2"_s, std::nullopt, u"43003001-43003021"_s);
    const TranslationRecording gone = addSource(app, u"rec_3"_s, u"First try"_s);
    std::ignore = app.state().takes().softDeleteRecording(gone.id);
    // The restore button belongs to the deleted third recording, so finding it shows that the list
    // has caught up with the deletion.
    std::ignore = app->find(app.l10n().restoreTooltip());
    shoot(u"understand-sources"_s);

    frameOf(app).toggleSourcesCollapsed();
    app->settle();
    shoot(u"understand-sources-collapsed"_s);
    // Opens the list again, so that the focused picture starts from the same state as the first.
    frameOf(app).toggleSourcesCollapsed();

    // A source's focus key is `source:` followed by the id of its recording.
    frameOf(app).enterFocus(u"source:rec_1"_s);
    app->settle();
    shoot(u"understand-source-focus"_s);
    app->goBack();
    app->settle();

    // The panel stands above the take on the Refine tab.
    TranslationRecording take = makeTake(u"rec_9"_s);
    take.verseMarkers = makeMarkers(3);
    app.navigator().openInRefine(app.addTake(take));
    app->settle();
    shoot(u"understand-refine-panel"_s);
});

// The tab's bar with every button it can hold: the brief, progress, key terms, content, cloud
// backup, language and information.
const Scene fullBar("understand-full-bar",
                    [](TestApp& app, const Shoot& shoot) {
                        studyAncientText(app);
                        app.state().settings().setOrvelAssistEnabled(true);
                        ManagedCloudBackupStateService& states = app.context().backup.cloud.states;
                        // The service is initialized before a state is saved to it. The saved
                        // state has a backup done just now, for the active project and the local
                        // user.
                        states.initialize();
                        states.saveState(
                            app.state().projects().activeProjectId(),
                            {.projectId = u"bp-1"_s,
                             .orgId = u"org-support"_s,
                             .creatorFingerprint = app.state().identities().localFingerprint(),
                             .enabled = true,
                             .lastSuccessfulBackupAt = app.context().clock.now()});
                        app.state().selection().selectPericope(passageOnLove());
                        app.state().settings().setTabIndex(tabIndex::understand);
                        std::ignore = app->find(app.l10n().noResourcesTitle());
                        app->settle();
                        shoot(u"understand-full-bar"_s);
                    },
                    {.cloudBackup = closedBackendConfig()});

const Scene content("understand-content", [](TestApp& app, const Shoot& shoot) {
    // The fixture's media addresses lead nowhere.
    app.network.setKinds({ConnectionKind::none});
    studyAncientText(app);
    // The bundles are put on disk before the passage is selected, so that they are there when its
    // content is looked up.
    installStudyContent(app);
    app.state().selection().selectPericope(markOpening());
    app.state().settings().setTabIndex(tabIndex::understand);
    UnderstandFrame& frame = frameOf(app);
    std::ignore = waitUntil([&] { return !frame.content().biblePassages.isEmpty(); });
    // Started but not awaited, so the guide and the notes are waited for below. The first wait
    // makes sure that the Bible text is there before the reload.
    launch(frame.reloadServices());
    std::ignore = waitUntil([&] {
        return !frame.content().guidePericopes.isEmpty() &&
               !frame.content().translatorNoteGroups.isEmpty();
    });
    app->settle();
    shoot(u"understand-content"_s);
    shoot(u"understand-content-end"_s, [&] {
        ScrollColumn& list = *app->find<UnderstandScreen>().view().scroller();
        settleLayouts();
        list.scrollTo(list.verticalScrollBar()->maximum(), 0ms);
        // Notes cards are made as they come into view.
        app->settle();
        settleLayouts();
        // The first scroll brings new cards into view, which can make the list longer. The maximum
        // is therefore read again, and the second scroll goes to the new end.
        list.scrollTo(list.verticalScrollBar()->maximum(), 0ms);
        app->settle();
    });

    // Back to the top, without animation, where the Bible section stands.
    app->find<UnderstandScreen>().view().scroller()->scrollTo(0, 0ms);
    frame.toggleBiblesCollapsed();
    app->settle();
    shoot(u"understand-bibles-collapsed"_s);
    frame.toggleBiblesCollapsed();

    // Focus is set by the passage's own key, and `goBack` below leaves it again.
    frame.enterFocus(scripturePassageKey(frame.content().biblePassages.front()));
    app->settle();
    shoot(u"understand-scripture-focus"_s);
    app->goBack();
    app->settle();
});

const Scene playing("understand-playing", [](TestApp& app, const Shoot& shoot) {
    studyAncientText(app);
    installStudyContent(app);
    // Mark 1:7 to 2:2 begins in the first chapter's file and ends in the second's.
    Pericope passage = makePericope(u"mark-join"_s, u"41001007-41002002"_s);
    passage.book = u"Mark"_s;
    passage.reference = u"1:7–2:2"_s;
    passage.title = u"The one who is coming"_s;
    app.state().selection().selectPericope(passage);
    app.state().settings().setTabIndex(tabIndex::understand);
    UnderstandView& view = app->find<UnderstandScreen>().view();
    UnderstandFrame& frame = view.frame();
    // Each check starts another reload, until the Bible text for the passage has arrived.
    std::ignore = waitUntil([&] {
        launch(frame.reloadServices());
        return !frame.content().biblePassages.isEmpty();
    });
    app->settle();
    // Kept as a copy, since the frame's content is replaced when another passage is selected later
    // in the scene.
    const ScripturePassage bible = frame.content().biblePassages.front();
    app.state().referenceAudio().togglePinReferenceAudio(scripturePin(bible, std::nullopt));
    UnderstandPlaybackController& player = view.findChild<UnderstandSections*>()->playback();
    // The card is expanded before it plays, so that the picture shows its text along with the
    // playback.
    launch(player.focus().toggleExpanded(scripturePassageKey(bible)));
    launch(player.scripture().play(bible));
    std::ignore = waitUntil([&] { return player.card().state() == PlayerState::playing; });
    // A stream's start shows before the device plays; the device's positions count once it does.
    app->settle();
    // Past the end of the first file's stretch, and a second into the next file.
    ScriptedPlayer& device = *app.audio.players().back();
    // The segment's end is in seconds and is rounded to whole milliseconds: 12.3456 becomes 12346.
    device.advanceTo(
        std::chrono::milliseconds(std::lround(bible.audioSegments.front().endSeconds * 1000)));
    app->settle();
    // The newest player is asked for again, because the second file may be played by another one
    // than `device`.
    app.audio.players().back()->advanceTo(1500ms);
    app->settle();
    shoot(u"understand-playing-join"_s);

    // On the passage's opening, a note read aloud, its last words heard.
    app.state().selection().selectPericope(markOpening());
    std::ignore = waitUntil([&] { return !frame.content().translatorNoteGroups.isEmpty(); });
    // Turns on the text of translator notes during playback, before the note is read.
    app.state().settings().setShowPlaybackText(PlaybackTextContentType::otn, true);
    // Cards are made as they come into view, so the list has to be scrolled down before a card can
    // be found and expanded.
    view.scroller()->scrollToEnd();
    app->settle();
    auto* notes = view.findChild<UnderstandSections*>()->translatorNotes();
    std::ignore = waitUntil([&] { return !notes->madeCardKeys().isEmpty(); });
    app->click(*notes->findChild<ExpandCollapseButton*>());
    app->settle();
    // Built from the first note group, so its key, text and locale are those of the first card.
    const NotesCardSpec note =
        notesCardSpec(frame.content().translatorNoteGroups.front(), frame.notesText());
    launch(player.reading().toggle(
        {.key = note.reference.key(), .text = note.plainText, .locale = note.locale}));
    // Speech starts in the background, and the engine can be moved along once it is speaking.
    std::ignore = waitUntil([&] { return player.reading().isSpeaking(); });
    const QStringList words = note.plainText.split(u' ', Qt::SkipEmptyParts);
    // Reaches the last word but one: of ten words, index 8, the ninth. Without a scripted engine,
    // or with fewer than three words, the reading stays where it is.
    if (app.speech.engine && words.size() > 2) {
        app.speech.engine->reach(words[words.size() - 2]);
    }
    app->settle();
    // The notes are brought back into view inside the callback, after the layouts have settled,
    // since a position taken earlier could be out of date.
    shoot(u"understand-playing-note"_s, [&] {
        settleLayouts();
        view.scroller()->reveal(*notes, 0.0, {});
        app->settle();
    });
});

} // namespace
} // namespace orvel::test
