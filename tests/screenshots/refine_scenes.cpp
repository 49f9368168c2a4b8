/*
 * Pictures the refine tab from its empty states to a thread of thousands of comments. Helpers put
 * a take with its passage on screen and fill a small thread through the stores, and the walks then
 * act on the window as a user would. Sound is scripted: the walks feed the microphone and move the
 * player's position themselves, so that waveforms and times come out alike in each run. Within a
 * walk the pictures depend on one another, since an open quote, a scroll position or a draft stays
 * until a step undoes it.
 */
#include "app/app_navigator.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/refine/comment_bubble.h"
#include "screenshots/scene.h"
#include "screenshots/team_work.h"
#include "support/audio/sound.h"
#include "support/refine/refine_stage.h"
#include "views/images/image_pager.h"
#include "views/images/image_thumbnail.h"
#include "views/kit/input/pan_scroller.h"
#include "views/kit/layout/scroll_column.h"

#include <QScrollBar>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// Puts a take on screen in the refine tab. The passage is built from the take's own id and
// reference, so that the two match, and the take that is opened is the one addTake returned, not
// the argument. Looking up the track before settling makes sure that the tab has really come up.
void openPrologue(TestApp& app, const TranslationRecording& take = makeTakeWithVerses()) {
    Pericope passage = makePericope(take.pericopeId, take.indexReference);
    passage.title = u"The Word and the light"_s;
    const TranslationRecording stored = app.addTake(take);
    app.state().selection().selectPericope(passage);
    app.navigator().openInRefine(stored);
    std::ignore = app->find<RefineTrack>();
    app->settle();
}

// Fills the thread with three unlike comments: one on a stretch of the sound with reactions, one
// spoken about a quoted word, and one imported with a picture. Other steps rely on their content,
// as the thread walk clicks the quoted word.
void addThread(TestApp& app) {
    // The comment stores just a fingerprint for its author; this entry gives the thread a name to
    // show for it.
    app.state().identities().addKnownIdentity(u"river-lantern-meadow"_s, u"Joseph"_s);
    RefineComment range = makeComment(u"range"_s);
    range.authorFingerprint = u"river-lantern-meadow"_s;
    range.text = u"This part goes by very quickly. Could you pause between the two verses?"_s;
    // A stretch of 8 s, from 6 s to 14 s. The verse label below is stored text and is not worked
    // out from these times, so a change to one calls for a look at the other.
    range.audioReferenceMs = 6000;
    range.audioReferenceEndMs = 14'000;
    range.audioReferenceVerseLabel = app.l10n().versePrefix(u"2–3"_s);
    range.reactions.insert(u"👍"_s, 1);
    range.reactions.insert(u"👂"_s, 1);

    RefineComment voice = makeComment(u"voice"_s);
    // The builder's text is removed so that the bubble shows the voice note alone. The duration is
    // stored apart from the file, and 4000 ms has to agree with the 4 s tone.
    voice.text.clear();
    voice.audioPath = writeAudioFile(app.profile.supportPath(u"note.m4a"_s), tone(440, 4s));
    voice.audioDurationMs = 4000;
    voice.textReference = u"Light"_s;
    voice.textReferenceVerseLabel = u"2"_s;

    RefineComment pictures = makeComment(u"pictures"_s);
    pictures.authorIsImported = true;
    pictures.text = u"We told it this way on Sunday, and the children understood."_s;
    pictures.images = {{.id = u"a"_s, .path = makeDrawing(app, u"a.png"_s)}};

    for (const RefineComment& comment : {range, voice, pictures}) {
        app.state().comments().addRefineComment(comment);
    }
}

// Each step supplies what the picture before it lacked: first no passage, then a passage without a
// take, then a take without comments.
const Scene emptyStates("refine-empty", [](TestApp& app, const Shoot& shoot) {
    app.state().settings().setTabIndex(tabIndex::refine);
    shoot(u"refine-no-passage"_s);
    app.state().selection().selectPericope(passageOnLove());
    shoot(u"refine-no-take"_s);
    openPrologue(app);
    shoot(u"refine-no-comments"_s);
});

const Scene thread("refine-thread", [](TestApp& app, const Shoot& shoot) {
    TranslationRecording take = makeTakeWithVerses();
    // Two marks of the same term lie half a second apart, which shows how the track copes with
    // marks that nearly touch.
    take.termMarks = {{u"light"_s, 2000, u"light"_s}, {u"light"_s, 2500, u"light"_s}};
    openPrologue(app, take);
    addThread(app);
    shoot(u"refine-thread"_s);
    auto& track = app->find<RefineTrack>();
    // Verse 3's tick just inside the track's end, where its label would be cut.
    shoot(u"refine-track-edge"_s, [&] {
        auto& scroller = *track.findChild<PanScroller*>();
        // viewXOf plus the offset is the tick's place in the whole track; taking off the width
        // puts it at the right edge, and the 1 brings it a pixel inside. With the tick at 900,
        // offset 0 and width 600 the jump is to 301, which leaves the tick at 599. It is worked
        // out after each change of size because the width is part of it.
        scroller.jumpTo(track.viewXOf(12'000) + scroller.offset() - track.width() + 1);
    });
    // Back to the start, so that the points at 3 s and 8 s are in view when the drag is aimed at
    // them.
    track.findChild<PanScroller*>()->jumpTo(0);
    app->drag(track, pointAt(track, 3000), pointAt(track, 8000));
    app->click(app.l10n().playTooltip());
    // The scripted player moves when told to; 4 s lies inside the 3 s to 8 s just selected.
    app.audio.player()->advanceTo(4s);
    shoot(u"refine-range"_s);

    app->click(u"Light"_s);
    shoot(u"refine-quote"_s);

    // The quote opened the text above the thread, and folding it away gives the end of the thread
    // its room back.
    app->click(app.l10n().collapseText());
    app->find<ScrollColumn>().scrollToEnd();
    shoot(u"refine-thread-end"_s);
    app->click(app.l10n().addReactionTooltip());
    shoot(u"refine-reactions"_s);
});

const Scene composer("refine-composer", [](TestApp& app, const Shoot& shoot) {
    openPrologue(app);
    addThread(app);
    app->click(app.l10n().replyTooltip());
    app->click(app.l10n().recordVoiceNote());
    std::ignore = app->find(app.l10n().sendVoiceNote());
    // Eight pieces of 400 ms make a note of 3.2 s, and their uneven loudness gives the waveform
    // bars of different heights.
    for (const double loudness : {-30, -12, -8, -20, -40, -15, -10, -25}) {
        app.audio.microphone()->speak(tone(440, 400ms, loudness));
    }
    shoot(u"refine-recording"_s);

    app->click(app.l10n().pauseTooltip());
    shoot(u"refine-recording-paused"_s);
    app->click(app.l10n().previewTooltip());
    std::ignore = app->find(app.l10n().continueRecording());
    // The preview plays once the note's parts are joined, a moment after it shows, and heeds where
    // the device says it is once its start has ended; the device says so as it plays.
    std::ignore = waitUntil([&] {
        ScriptedPlayer* player = app.audio.player();
        // A missing or not yet playing player means that the parts are still being joined, so the
        // wait goes on. Once it plays, the position is reported again on each try until the label
        // reads 0:01, as an early report may go unheeded.
        if (!player || player->state() != PlayerState::playing) {
            return false;
        }
        player->advanceTo(1s);
        app->settle();
        return app->shows(u"0:01"_s);
    });
    shoot(u"refine-preview"_s);

    // The draft is thrown away first, so that the composer is back to its plain form, where
    // pictures can be attached.
    app->click(app.l10n().discardVoiceNote());
    // More than a narrow window shows at once.
    app.fileDialogs.filesToPick = {{makeDrawing(app, u"c.png"_s), makeDrawing(app, u"d.png"_s),
                                    makeDrawing(app, u"e.png"_s), makeDrawing(app, u"f.png"_s),
                                    makeDrawing(app, u"g.png"_s)}};
    app->click(app.l10n().moreActions());
    app->click(app.l10n().uploadImage());
    std::ignore = app->find(app.l10n().removeImage());
    shoot(u"refine-pictures"_s);

    app->click(app.l10n().sendTooltip());
    app->settle();
    // The field keeps the focus for the next comment.
    shoot(u"refine-sent"_s);
    // The newest bubble holds the two pictures just sent.
    app->click(*app->all<CommentBubble>().last()->findChild<ImageThumbnail*>());
    std::ignore = app->find<ImagePager>();
    app->settle();
    shoot(u"refine-image-viewer"_s);
});

// A thread of thousands, whose bubbles between its first and its newest are made as they are seen:
// the middle of it, reached at once, shows bubbles and no gap.
const Scene longThread("refine-long-thread", [](TestApp& app, const Shoot& shoot) {
    openPrologue(app);
    app.state().identities().addKnownIdentity(u"river-lantern-meadow"_s, u"Joseph"_s);
    {
        // Holds the 5000 additions together as one batch. The enclosing block ends it before the
        // settle below, so that the screen has the whole thread when it comes to rest.
        const auto batch = app.state().batch();
        for (int number = 0; number < 5000; ++number) {
            RefineComment comment = makeComment(u"c"_s + QString::number(number));
            comment.text = u"Comment %1 on the second verse."_s.arg(number + 1);
            // Odd numbers go to the other author, so the bubbles alternate: number 0 reads as
            // Comment 1 by the builder's author, number 1 as Comment 2 by Joseph.
            if (number % 2 == 1) {
                comment.authorFingerprint = u"river-lantern-meadow"_s;
            }
            app.state().comments().addRefineComment(comment);
        }
    }
    app->settle();
    shoot(u"refine-long-thread-middle"_s, [&] {
        auto& page = app->find<ScrollColumn>();
        // The maximum is read after the window has its new size, as a narrow window wraps the
        // texts differently and so has another middle. The bar is set directly, which passes over
        // the bubbles in between.
        page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum() / 2);
    });
    shoot(u"refine-long-thread-end"_s, [&] { app->find<ScrollColumn>().scrollToEnd(); });
});

} // namespace
} // namespace orvel::test
