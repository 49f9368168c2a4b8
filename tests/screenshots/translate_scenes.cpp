/*
 * Pictures the Translate tab as its content grows: no passage, no takes, an uploaded image, then
 * takes with texts, menus and reference audio. `addTakes` supplies a user's and a colleague's take
 * to two of the scenes, while the helper scene builds its own pair to show a merge. State is added
 * between pictures, so a step moved earlier would change the ones after it. Playback and recording
 * run on scripted devices, which the scenes move forward by set amounts.
 */
#include "models/references/reference_audio.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/translate/take_list_view.h"
#include "screens/understand/understand_screen.h"
#include "screens/understand/understand_view.h"
#include "screenshots/scene.h"
#include "screenshots/team_work.h"
#include "services/understand/understand_frame.h"
#include "support/audio/scripted_player.h"
#include "support/audio/sound.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "views/kit/controls/floating_action_button.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/understand/notes_section.h"

#include <QScrollBar>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

/// Two takes of `passage`: the user's own, with texts, and a colleague's, refined and commented.
void addTakes(TestApp& app, const Pericope& passage = passageOnLove()) {
    // Characters 5 to 7 of the index reference are the first verse: `41001001-41001008` gives
    // `001`, so the markers start at verse 1.
    const int firstVerse = passage.indexReference.mid(5, 3).toInt();
    TranslationRecording own = makeTake(u"rec_1"_s, passage.id);
    own.indexReference = passage.indexReference;
    own.verseMarkers = makeMarkers(3, firstVerse);
    // The three markers show three cases: the first has a back translation, the second also a
    // transcription, and the third no text from here.
    own.verseMarkers[0].backTranslation =
        u"God loved all people so much that he gave his only son"_s;
    own.verseMarkers[1].backTranslation = u"He did not send him to judge them"_s;
    own.verseMarkers[1].transcription = u"Maana Mungu hakumtuma Mwana ulimwenguni"_s;
    app.addTake(own);

    TranslationRecording other = makeTake(u"rec_3"_s, u"custom-1"_s);
    other.indexReference = passage.indexReference;
    other.authorFingerprint = u"river-lantern-meadow"_s;
    other.label = u"After the village check"_s;
    other.status = RecordingStatus::refined;
    // Ties a readable name to the fingerprint that the take and its comment both carry.
    app.state().identities().addKnownIdentity(other.authorFingerprint, u"Baraka"_s);
    app.addTake(other);
    RefineComment comment = makeComment(u"comment-1"_s, other.id);
    comment.authorFingerprint = other.authorFingerprint;
    app.state().comments().addRefineComment(comment);
}

const Scene takes("translate", [](TestApp& app, const Shoot& shoot) {
    const AppLocalizations& l10n = app.l10n();
    app.state().settings().setTabIndex(tabIndex::translate);
    // Taken before a passage is selected; the next picture needs the passage but no takes, which
    // is why `addTakes` comes much later.
    shoot(u"translate-no-passage"_s);
    app.state().selection().selectPericope(passageOnLove());
    shoot(u"translate-no-takes"_s);

    // Assigned, not appended, so this drawing is the one thing queued for the dialog.
    app.fileDialogs.filesToPick = {{makeDrawing(app, u"Evening story.png"_s)}};
    app->click(l10n.moreActions());
    app->click(l10n.uploadImage());
    // The crop view is ready to be worked on when its Done button becomes enabled.
    std::ignore = waitUntil([&] { return app->find(l10n.doneButton()).isEnabled(); });
    for (int step = 0; step < 8; ++step) {
        app->press(Qt::Key_Left, Qt::ShiftModifier);
    }
    shoot(u"translate-crop"_s);
    app->click(l10n.doneButton());
    // The image is found by its file name without the extension.
    app->click(u"Evening story"_s);
    app.context().ui.snackBars.clear();
    shoot(u"translate-image"_s);
    app->goBack();

    addTakes(app);
    app->click(l10n.playTooltip());
    // Finding the pause button confirms that playback has started before the scripted player is
    // moved to 4.2 seconds.
    std::ignore = app->find(l10n.pauseTooltip());
    app.audio.player()->advanceTo(4200ms);
    shoot(u"translate-takes"_s);
    // Added and deleted at once, so that the list also holds a deleted take in the pictures that
    // follow.
    app.addTake(makeTake(u"rec_2"_s));
    app.state().takes().softDeleteRecording(u"rec_2"_s);
    app->click(l10n.expandText());
    shoot(u"translate-texts"_s);
    // The maximum is read inside the callback, so the scroll fits the layout as it is when the
    // callback runs.
    shoot(u"translate-end"_s, [&] {
        QScrollBar& bar =
            *app->find<TakeListView>().findChild<ScrollColumn*>()->verticalScrollBar();
        bar.setValue(bar.maximum());
    });
    // The menu is opened on the user's own take, found by its contributor label, and leads on to
    // renaming.
    app->rightClick(l10n.contributorYou());
    shoot(u"translate-menu"_s);
    app->click(l10n.editName());
    shoot(u"translate-rename"_s);
});

// A helper typed the texts of a take that the user has since recorded again.
const Scene helperWork("translate-helper-work", [](TestApp& app, const Shoot& shoot) {
    app.state().settings().setTabIndex(tabIndex::translate);
    app.state().selection().selectPericope(passageOnLove());
    TranslationRecording own = makeTake(u"rec_1"_s, passageOnLove().id);
    own.verseMarkers = makeMarkers(3, 16);
    // The user's take now has the sound `again` but still names `first` as its source. The
    // helper's take below has `first` for both, which links the two while showing that the typed
    // texts belong to the earlier sound.
    own.checksum = u"again"_s;
    own.sourceRecordingId = u"first"_s;
    // The stored take is kept, because its passage and project ids are used for the helper's copy.
    own = app.addTake(own);

    TranslationRecording helped = makeTake(u"rec_helped"_s, own.pericopeId, own.projectId);
    helped.authorFingerprint = u"river-lantern-meadow"_s;
    helped.checksum = u"first"_s;
    helped.sourceRecordingId = u"first"_s;
    // This take is not added through `addTake`, so its audio file is written here first.
    helped.filePath = writeTakeAudio(app.profile, helped.id, tone(330, 10s));
    helped.verseMarkers = makeMarkers(3, 16);
    helped.verseMarkers[0].backTranslation = u"God loved all people so much"_s;
    // These three fields mark the back translation as the helper's own edit, made once.
    helped.btUpdatedBy = helped.authorFingerprint;
    helped.btUpdatedAt = recordTime();
    helped.btEditCount = 1;
    // Goes through the import path, as a take received from someone else would, so that it can be
    // merged with the user's.
    std::ignore = await(app.state().takes().imports().importOrMergeRecording(helped));
    shoot(u"translate-helper-work"_s);
});

} // namespace
} // namespace orvel::test

namespace orvel::test {
namespace {

// The study content of a passage, pinned on the Understand tab as a user pins it, and heard beside
// the recorder.
const Scene references("translate-reference", [](TestApp& app, const Shoot& shoot) {
    const AppLocalizations& l10n = app.l10n();
    // The fixture's media addresses lead nowhere.
    app.network.setKinds({ConnectionKind::none});
    installStudyContent(app);
    const Pericope passage = markOpening();
    app.state().selection().selectPericope(passage);
    addTakes(app, passage);
    app.state().settings().setTabIndex(tabIndex::understand);
    UnderstandFrame& frame = app->find<UnderstandScreen>().view().frame();
    // The reload is started again on each check until Bible text and notes are both there. The
    // scene stops with an error if they never come, because `front()` below needs at least one of
    // each.
    if (!waitUntil([&] {
            launch(frame.reloadServices());
            return !frame.content().biblePassages.isEmpty() &&
                   !frame.content().translatorNoteGroups.isEmpty();
        })) {
        throw std::runtime_error("the study content did not load");
    }
    app->settle();
    ReferenceAudioStore& store = app.state().referenceAudio();
    const ReferenceAudio bible = scripturePin(frame.content().biblePassages.front(), std::nullopt);
    const ReferenceAudio note =
        notesCardSpec(frame.content().translatorNoteGroups.front(), frame.notesText()).reference;
    // Pinning is a toggle, so this counts on neither reference being pinned yet. The Bible is then
    // made active, which is the state of the first picture.
    store.togglePinReferenceAudio(bible);
    store.togglePinReferenceAudio(note);
    store.setActiveReferenceAudio(bible);
    app.state().settings().setTabIndex(tabIndex::translate);

    app->click(*app->all<FloatingActionButton>().front());
    std::ignore = app->find(l10n.newRecording());
    app->settle();
    shoot(u"translate-reference-scripture"_s);
    // The take's chip is labelled with its number and length, here ten seconds.
    app->click(l10n.recordingNumber(1) + u" (0:10)"_s);
    shoot(u"translate-reference-take"_s);
    app->click(note.chipLabel());
    shoot(u"translate-reference-note"_s);
    app->click(l10n.newRecording());
    // The pause button shows that recording has begun; sound spoken into the microphone before
    // that would not belong to it.
    std::ignore = app->find(l10n.pauseTooltip());
    app.audio.microphone()->speak(tone(220, 1s, -20));
    shoot(u"translate-reference-locked"_s);
    // Pauses the recording and waits for the play button, so that the scene does not end while
    // sound is still being taken in.
    app->click(l10n.pauseTooltip());
    std::ignore = app->find(l10n.playTooltip());
});

} // namespace
} // namespace orvel::test
