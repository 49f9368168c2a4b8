/*
 * Runs the refine stage: it finds the take to discuss for the selected passage and hands it to the
 * info bar, the player, the tools, the card and the comment thread. State flows one way through
 * refresh(), which reads the app's stores and either shows a take or one of two empty notices. The
 * views share the screen's player, selection and composer by reference, and the thread calls back
 * into the screen when a comment's audio, quote or reply is asked for. Whatever hides the controls
 * also pauses what they play or record.
 */
#include "screens/refine/refine_screen.h"

#include "l10n/display_text.h"
#include "l10n/pericope_labels.h"
#include "models/formats/time_format.h"
#include "models/takes/translation_recording.h"
#include "providers/comments/comment_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/selection/selection_store.h"
#include "providers/takes/take_store.h"
#include "screens/refine/ai_tools_bar.h"
#include "screens/refine/comment_thread.h"
#include "screens/refine/composer_bar.h"
#include "screens/refine/player_card.h"
#include "screens/refine/refine_context.h"
#include "screens/refine/verse_text_panel.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/context/app_lifecycle.h"
#include "views/import_failure/import_failure.h"
#include "views/kit/controls/info_bars.h"
#include "views/kit/controls/state_view.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/passages/no_passage_selected.h"

namespace orvel {

namespace {

/// The thread glides down to a comment just sent.
constexpr std::chrono::milliseconds sentCommentScrollTime{300};

} // namespace

RefineScreen::RefineScreen(const RefineContext& app)
    : _app(app),
      _player(app.playback, _selection),
      _composer({app.state, app.identity, app.recording, app.fileDialogs, app.images,
                 app.unsentVoiceNote, app.l10n()},
                _selection),
      _noPassage(new NoPassageSelected(app, Icon::AutoFixHigh)),
      _noTake(new EmptyState) {
    // The chat comes first: the layout takes _chat, and the connections below use _page and
    // _thread, all of which are null until then.
    createChat();
    setLayout(column({expanded(_noPassage), expanded(_noTake), expanded(_chat)}));
    connectControllers();
    _refresher.on(&_dayTurn, &DayTurn::turned);
}

// The members are destroyed right after this body, while QWidget deletes its remaining children
// later still, in its own destructor.
RefineScreen::~RefineScreen() {
    // Its views hold the controllers, which would otherwise go first.
    delete _chat;
}

void RefineScreen::createChat() {
    _infoBar = new PassageInfoBar;
    _tools = new AiToolsBar(_app);
    _card = new PlayerCard(_app, _player, _selection);
    _thread = new CommentThread(
        _app, {.playReference = std::bind_front(&RefineScreen::playReference, this),
               .openQuote = std::bind_front(&RefineScreen::openQuote, this),
               .reply = std::bind_front(&RefineScreen::replyTo, this)});
    // The pinned references stand between the assistant's tools and the player.
    QWidget* pinned = _app.makePinnedReferences ? _app.makePinnedReferences() : nullptr;
    _page =
        new ScrollColumn({}, {_tools, pinned, padded({12, 4, 12, 6}, _card), expanded(_thread)});
    _composerBar = new ComposerBar(_app.ui, _composer, _selection, _player);
    _chat = boxed(column({_infoBar, expanded(_page), _composerBar}));
}

void RefineScreen::connectControllers() {
    connect(this, &StageTab::left, this, [this] {
        _player.pause();
        _composer.voiceNote().pause();
        _composer.voiceNote().preview().pause();
        _thread->pauseVoiceNotes();
    });
    // Nothing is heard or played for a note whose controls are out of sight, also when the tab
    // was left while its recording was still starting or turning into its preview.
    connect(&_composer.voiceNote(), &VoiceNoteRecorder::changed, this, [this] {
        if (!isCurrent()) {
            _composer.voiceNote().pause();
            _composer.voiceNote().preview().pause();
        }
    });
    connect(&_player, &RefinePlayer::failed, this, [this](TakeAudioOpenFailure failure) {
        _app.ui.snackBars.show(takeAudioFailureMessage(_app.l10n(), failure));
    });
    connect(&_composer.voiceNote(), &VoiceNoteRecorder::failed, this,
            [this](const RecordingFailure& failure) {
                _app.ui.snackBars.showError(recordingFailedMessage(_app.l10n(), failure));
            });
    connect(&_composer, &CommentComposer::noticed, this,
            [this](const QString& message) { _app.ui.snackBars.show(message); });
    connect(&_composer, &CommentComposer::importFailed, this, [this](std::exception_ptr error) {
        presentImportFailure(_app.ui, this, error, _app.l10n().importFailed());
    });
    // Queued, so the scroll runs from the event loop once the code that sent the comment has
    // returned, and not in the middle of it. With the page as the context, a scroll still waiting
    // is dropped if the page is deleted first.
    connect(
        &_composer, &CommentComposer::sent, _page,
        [this] { _page->scrollToEnd(sentCommentScrollTime); }, Qt::QueuedConnection);
    // An exit request is cancelled while the composer reports that it holds the exit, and is let
    // through otherwise.
    _app.lifecycle.onExitRequest(&_composer, [this] {
        return _composer.holdExit(_app.quitBarrier) ? ExitAnswer::cancel : ExitAnswer::exit;
    });
}

// Exactly one of the three parts ends up visible: the passage notice without a passage, the take
// notice with a passage but no take, and the chat with a take. A take is looked up only when there
// is a passage.
void RefineScreen::refresh() {
    const AppLocalizations& l10n = _app.l10n();
    const bool isReadOnly = _app.state.collections().isViewingCollection();
    const auto passage = _app.state.selection().selectedPericope();
    const auto take = passage ? takeToRefine() : std::nullopt;

    _noPassage->setMessage(isReadOnly ? l10n.collectionRefineChooseHint()
                                      : l10n.refineChooseHint());
    _noPassage->setVisible(!passage);
    _noTake->set({.icon = Icon::AutoFixHigh, .title = l10n.refineRecordFirst()});
    _noTake->setVisible(passage && !take);
    if (take) {
        showTake(*passage, *take);
    } else {
        // Nothing plays on without its controls.
        _player.pause();
        _thread->showThread({}, isReadOnly);
    }
    // A viewed collection hides the composer bar even when there is a take, so the note and its
    // preview lose their controls in that case too.
    if (!take || isReadOnly) {
        _composer.voiceNote().pause();
        _composer.voiceNote().preview().pause();
    }
    _composerBar->setVisible(!isReadOnly);
    _chat->setVisible(take.has_value());
}

// A take already in focus wins. Otherwise the preferred one is written into the shared focus, so
// this lookup can change the state during a refresh. The result stays empty when the focus still
// holds no take afterwards.
std::optional<TranslationRecording> RefineScreen::takeToRefine() {
    TakeStore& takes = _app.state.takes();
    if (!takes.focus().refineRecording()) {
        takes.focus().setRefineRecording(takes.preferredRefineRecordingForCurrentPericope());
    }
    return takes.focus().refineRecording();
}

void RefineScreen::showTake(const Pericope& passage, const TranslationRecording& take) {
    const AppLocalizations& l10n = _app.l10n();
    const qsizetype comments = _app.state.comments().threadSize(take.id);
    // A take without a name is shown by its number instead.
    const QString name = shownTakeName(take).value_or(QString());
    // Each fact keeps its own direction: a Latin name beside an Arabic date would otherwise take
    // the date's day number over to its side.
    const QStringList facts{
        isolated(name.isEmpty() ? l10n.recordingNumber(_app.state.takes().takeNumber(take)) : name),
        isolated(formatTimestamp(take.createdAt, _app.clock.now(), l10n)),
        isolated(l10n.commentCount(comments))};
    // A passage's title may come from another install too.
    const QString title = isolatedName(passage.title);
    // A title may be present and still show nothing, so the test is for visible text, and the book
    // with its reference stands in.
    _infoBar->set({.icon = Icon::AutoFixHigh,
                   .title = hasVisibleText(title) ? title
                                                  : formatPericopeBookReference(passage.book, l10n,
                                                                                passage.reference),
                   .subtitle = facts.join(u"  ·  "_s)});

    // A reply target belongs to the thread of one take, so a change of take drops it. A refresh
    // with the same take keeps it, and so does a spell without a take, because _takeId is not
    // cleared then.
    if (std::exchange(_takeId, take.id) != take.id) {
        _composer.setReplyTarget({});
    }
    _player.setTake(take);
    _tools->setTake(passage, take);
    _card->setTake(take);
    _thread->showThread(take.id, _app.state.collections().isViewingCollection());
}

// Uses the take that the comment was made on. If it can't be found, its length counts as 0 ms. A
// reference with an end plays as a range; one without an end only moves the playhead.
void RefineScreen::playReference(const RefineComment& comment) {
    // What its chip shows: the part of the stretch that the take still holds.
    const auto take = _app.state.takes().recordingById(comment.recordingId);
    const AudioReference reference =
        comment.audioReference().value_or(AudioReference()).within(take ? take->durationMs : 0);
    if (reference.endMs) {
        _player.playRange({reference.startMs, *reference.endMs});
    } else {
        _player.seekTo(reference.startMs);
    }
}

// The quote is selected and the verses are unfolded before the reveal is queued, since the reveal
// needs both.
void RefineScreen::openQuote(const RefineComment& comment) {
    const VerseQuote quote{comment.textReference.value_or(QString()),
                           comment.textReferenceVerseLabel};
    _selection.setQuote(quote);
    _card->verseText().setExpanded(true);
    if (const auto take = _app.state.takes().recordingById(_takeId); take && quote.verseLabel) {
        // The first marker with the quote's label is taken. When none has it, the playhead stays
        // where it is and the quote is still revealed.
        const auto marker = std::ranges::find(take->verseMarkers, *quote.verseLabel,
                                              &TranslationVerseMarker::label);
        if (marker != take->verseMarkers.end()) {
            _player.seekTo(marker->positionMs);
        }
    }
    // The verses that were just added show, and so get their places, on the next turn.
    QMetaObject::invokeMethod(
        _page, [this] { _card->verseText().revealQuote(*_page); }, Qt::QueuedConnection);
}

void RefineScreen::replyTo(const RefineComment& comment) {
    _composer.setReplyTarget(comment);
    _composerBar->focusField();
}

} // namespace orvel
