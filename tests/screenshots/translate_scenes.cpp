#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/translate/take_list_view.h"
#include "screenshots/scene.h"
#include "screenshots/team_work.h"
#include "support/audio/scripted_player.h"
#include "support/audio/sound.h"
#include "support/records/builders.h"
#include "views/kit/controls/floating_action_button.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/snack_bar.h"

#include <QScrollBar>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

void addTakes(TestApp& app) {
    TranslationRecording own = makeTake(u"rec_1"_s);
    own.verseMarkers = makeMarkers(3);
    own.verseMarkers[0].backTranslation =
        u"God loved all people so much that he gave his only son"_s;
    own.verseMarkers[1].backTranslation = u"He did not send him to judge them"_s;
    own.verseMarkers[1].transcription = u"Maana Mungu hakumtuma Mwana ulimwenguni"_s;
    app.addTake(own);

    TranslationRecording other = makeTake(u"rec_3"_s, u"custom-1"_s);
    other.authorFingerprint = u"river-lantern-meadow"_s;
    other.label = u"After the village check"_s;
    other.status = RecordingStatus::refined;
    app.state().identities().addKnownIdentity(other.authorFingerprint, u"Baraka"_s);
    app.addTake(other);
    RefineComment comment = makeComment(u"comment-1"_s, other.id);
    comment.authorFingerprint = other.authorFingerprint;
    app.state().comments().addRefineComment(comment);
}

const Scene takes("translate", [](TestApp& app, const Shoot& shoot) {
    const AppLocalizations& l10n = app.l10n();
    app.state().settings().setTabIndex(tabIndex::translate);
    shoot(u"translate-no-passage"_s);
    app.state().selection().selectPericope(passageOnLove());
    shoot(u"translate-no-takes"_s);

    app.fileDialogs.filesToPick = {{makeDrawing(app, u"Evening story.png"_s)}};
    app->click(l10n.moreActions());
    app->click(l10n.uploadImage());
    std::ignore = waitUntil([&] { return app->find(l10n.doneButton()).isEnabled(); });
    for (int step = 0; step < 8; ++step) {
        app->press(Qt::Key_Left, Qt::ShiftModifier);
    }
    shoot(u"translate-crop"_s);
    app->click(l10n.doneButton());
    app->click(u"Evening story"_s);
    app.context().ui.snackBars.clear();
    shoot(u"translate-image"_s);
    app->goBack();

    addTakes(app);
    app->click(l10n.playTooltip());
    std::ignore = app->find(l10n.pauseTooltip());
    app.audio.player()->advanceTo(4200ms);
    shoot(u"translate-takes"_s);
    app.addTake(makeTake(u"rec_2"_s));
    app.state().takes().softDeleteRecording(u"rec_2"_s);
    app->click(l10n.expandText());
    shoot(u"translate-texts"_s);
    shoot(u"translate-end"_s, [&] {
        QScrollBar& bar =
            *app->find<TakeListView>().findChild<ScrollColumn*>()->verticalScrollBar();
        bar.setValue(bar.maximum());
    });
    app->rightClick(l10n.contributorYou());
    shoot(u"translate-menu"_s);
    app->click(l10n.editName());
    shoot(u"translate-rename"_s);
});

} // namespace
} // namespace orvel::test

namespace orvel::test {
namespace {

/// John 3:16–18 as the Understand tab would have pinned it, read aloud for want of audio.
ReferenceAudio pinnedScripture() {
    ScripturePassage passage;
    passage.translation = u"bsb"_s;
    passage.reference = u"John 3:16-18"_s;
    passage.text = u"16 For God so loved the world that He gave His one and only Son.\n"
                   u"17 For God did not send His Son into the world to condemn the world.\n"
                   u"18 Whoever believes in Him is not condemned."_s;
    passage.verseMarkers = {
        {16, 0, u"16 For God so loved the world that He gave His one and only Son."_s, 43003016},
        {17, 0, u"17 For God did not send His Son into the world to condemn the world."_s,
         43003017},
        {18, 0, u"18 Whoever believes in Him is not condemned."_s, 43003018}};
    ReferenceAudio reference;
    reference.type = u"scripture"_s;
    reference.sourceId = u"bsb"_s;
    reference.label = u"Berean Standard Bible"_s;
    reference.passage = passage;
    reference.translationInfo = BibleTranslationInfo{.id = u"bsb"_s,
                                                     .name = u"Berean Standard Bible"_s,
                                                     .abbreviation = u"BSB"_s,
                                                     .language = u"eng"_s};
    reference.contentLanguage = u"eng"_s;
    return reference;
}

ReferenceAudio pinnedNote() {
    ReferenceAudio reference;
    reference.type = u"otn"_s;
    reference.sourceId = u"eng:43003016-43003018"_s;
    reference.label = u"John 3:16–18"_s;
    reference.speakableText =
        u"The world means the people of the world. God gave his Son so that people would "
        u"not be lost, but live for ever."_s;
    reference.html = u"<p>"_s + reference.speakableText + u"</p>"_s;
    reference.contentLanguage = u"eng"_s;
    return reference;
}

/// What the assistant said of the passage, kept for listening beside the recorder.
ReferenceAudio pinnedAssist() {
    ReferenceAudio reference;
    reference.type = u"assist"_s;
    reference.sourceId = u"brief-43003016"_s;
    reference.label = u"Brief"_s;
    reference.speakableText = u"Love here is a gift that is given, not earned."_s;
    reference.contentLanguage = u"eng"_s;
    return reference;
}

const Scene references("translate-reference", [](TestApp& app, const Shoot& shoot) {
    const AppLocalizations& l10n = app.l10n();
    app.state().settings().setTabIndex(tabIndex::translate);
    app.state().selection().selectPericope(passageOnLove());
    addTakes(app);
    ReferenceAudioStore& store = app.state().referenceAudio();
    store.setAvailableReferenceAudios({pinnedScripture(), pinnedNote(), pinnedAssist()});
    for (const ReferenceAudio& reference : store.availableReferenceAudios()) {
        store.togglePinReferenceAudio(reference);
    }
    store.setActiveReferenceAudio(pinnedScripture());

    app->click(*app->all<FloatingActionButton>().front());
    std::ignore = app->find(l10n.newRecording());
    app->settle();
    shoot(u"translate-reference-scripture"_s);
    app->click(l10n.recordingNumber(1) + u" (0:10)"_s);
    shoot(u"translate-reference-take"_s);
    app->click(u"John 3:16–18"_s);
    shoot(u"translate-reference-note"_s);
    app->click(l10n.newRecording());
    std::ignore = app->find(l10n.pauseTooltip());
    app.audio.microphone()->speak(tone(220, 1s, -20));
    shoot(u"translate-reference-locked"_s);
    app->click(l10n.pauseTooltip());
    std::ignore = app->find(l10n.playTooltip());
});

} // namespace
} // namespace orvel::test
