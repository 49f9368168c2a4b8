/*
 * Pages through a list of key terms and shows the current one's name, recording or read-aloud bar,
 * definition and passages. A page change runs showTerm, which loads what belongs to the term and
 * ends in refresh. That method derives which controls show, and in what state, from the player,
 * the voice, the reading settings and the term. Signals of the player, the pager, the speech
 * service and the app state lead back to it, so most handlers only act on the source. The widgets
 * have to exist before signals are connected and the first term is shown.
 */
#include "views/understand_terms/key_term_sheet.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "models/content_text/html_text.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/playback/playback_audio_engine.h"
#include "services/speech/speech_locales.h"
#include "services/speech/tts_service.h"
#include "services/system/connectivity_provider.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/audio_cards/audio_controls.h"
#include "views/audio_cards/audio_progress.h"
#include "views/audio_cards/card_buttons.h"
#include "views/audio_cards/transport_buttons.h"
#include "views/content_entry/key_terms_download_gate.h"
#include "views/content_views/otn_rich_content.h"
#include "views/key_terms/term_occurrence_group.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/selectable_region.h"
#include "views/kit/layout/adaptive_control_row.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/surface.h"
#include "views/kit/overlays/paged_sheet.h"
#include "views/kit/overlays/sheet_dismiss_header.h"
#include "views/speech/playback_notices.h"
#include "views/speech/playback_text_toggle.h"
#include "views/speech/tts_controls.h"

#include <QApplication>

namespace orvel {
namespace {

using namespace std::chrono;

// Green marks the recording and read-aloud controls and, faded, the line above the definition;
// blue is kept for the selected range of the recording.
constexpr QColor termGreen = colors::green800;
constexpr QColor rangeBlue = colors::blue800;
// Used by the transport's two seek buttons; seekRelative takes its own number of seconds instead.
constexpr auto seekStep = 5s;
constexpr int definitionPadding = 16;
/// Of the line above the definition.
constexpr double definitionEdge = 0.2;
/// Above and below the hairline, which together make a 14-pixel divider.
constexpr int dividerSpace = 7;

} // namespace

// The members are initialised in the order the header declares them. _options must be filled
// before _audio takes the audio part out of it, so _options.audio may be empty afterwards and must
// not be read again.
FiaKeyTermSheet::FiaKeyTermSheet(const Ui& ui, TermSheetContext context,
                                 KeyTermSheetOptions options)
    : Sheet(ui, termSheetOptions()),
      _context(context),
      _options(std::move(options)),
      _readAloud(_context, *this),
      _audio(new KeyTermAudio(_context.coordinator, std::move(_options.audio), this)),
      _pages(new PagedSheetState([this] { return int(_options.terms.size()); },
                                 [this] { return leavePage(); }, this)),
      _badge(new StepBadge(Icon::Key, termGreen)),
      _title(new OrvelSelectableRegion({.style = type::bodyLarge.semiBold()})),
      _pager(new PagerButtons(*_pages)),
      _textToggle(new PlaybackTextToggle(ui, colors::primary,
                                         [this] {
                                             // The choice is kept in the reading settings of the
                                             // context, not in this sheet; the refresh applies it
                                             // here at once.
                                             _context.reading->toggleText();
                                             refresh();
                                         })),
      _play(new AudioButton({.color = termGreen,
                             .icon = Icon::PlayArrowRounded,
                             .onPressed = [this] { togglePlay(); }})),
      _progress(new AudioProgress(ui, {.color = termGreen, .selectionColor = rangeBlue})),
      _transport(new AudioControls(ui)),
      _readAloudBar(new TtsControls(ui, _context.tts, {})),
      _divider(boxed(padded({0, dividerSpace, 0, dividerSpace}, divider()))),
      _definition(new ScrollColumn({.padding = definitionPadding})),
      // The space above goes inside the box: a hidden box then leaves no stretch behind.
      _definitionBox(boxed(column(
          {.padding = {0, 8, 0, 0}},
          {divider(Qt::Horizontal, faded(termGreen, definitionEdge)), expanded(_definition)}))),
      _unavailable(nullptr),
      _downloadGate(nullptr),
      _passages(_context, *this) {
    // Set while no handler is connected, so a page signal raised here could not run showTerm
    // early. The first term is shown by the call at the end.
    _pages->initPageIndex(_options.initialIndex);
    // Creates _unavailable and _downloadGate, which are null until then and which layOut adds to
    // the sheet.
    makeNotices(ui);
    connectControls();
    layOut();
    connectChanges();
    showTerm();
}

FiaKeyTermSheet::~FiaKeyTermSheet() = default;

// Makes the two widgets that stand in for a term with neither definition nor recording. refresh
// shows at most one of them, chosen by keyTermsInstalled.
void FiaKeyTermSheet::makeNotices(const Ui& ui) {
    auto* note = new Label({.style = type::bodySmall.muted()});
    _unavailable =
        boxed(row({.padding = {52, 0, 0, 0}, .spacing = 8},
                  {iconView(Icon::InfoOutlined, 18, colors::onSurfaceVariant), expanded(note)}));
    _downloadGate = new KeyTermsDownloadGate([this] {
        // Copied before the sheet is dismissed, so that the call below does not depend on _options
        // still being there.
        auto download = _options.onDownloadKeyTerms;
        dismiss();
        if (download) {
            download();
        }
    });
    ui.onLanguage(this, [this, note](const AppLocalizations& l10n) {
        note->setText(l10n.definitionNotAvailable());
        // The name starts beside the badge, whatever its script.
        _title->setTextDirection(l10n.layoutDirection());
    });
}

void FiaKeyTermSheet::connectControls() {
    // These handlers touch no widget: they act on _audio, whose changed signal runs refresh.
    _progress->setActions(
        {.onSeek = [this](milliseconds position) { _audio->seekTo(position); },
         .onRangeSelected = [this](qint64 a, qint64 b) { selectAudioTimeRange(a, b); },
         .onSelectionTap = [this] { clearAudioRangeSelection(); }});
    // The text toggle is left out here because it depends on the term; refresh replaces the whole
    // set with one that includes it.
    _transport->setActions({.onPlayPause = [this] { togglePlay(); },
                            .onSeekBack = [this] { _audio->seekBy(-seekStep); },
                            .onSeekForward = [this] { _audio->seekBy(seekStep); },
                            .onSpeedTap = [this] { cycleSpeed(); }});
}

// Adds each part once, whatever the first term has. Paging only shows and hides them, so the order
// here is the order on the screen for every term.
void FiaKeyTermSheet::layOut() {
    if (SheetDismissHeader* header = dismissHeader()) {
        header->setHandleColor(faded(colors::onSurfaceVariant, 0.4));
    }
    // A name that leaves too little room beside the controls takes a line of its own, so that
    // it breaks only between its words.
    add(new AdaptiveControlRow({.spacing = 0, .titleMayWrap = true},
                               {{.view = _badge},
                                {.view = _title, .flexible = true, .gapBefore = 12},
                                {.view = _pager},
                                {.view = _textToggle},
                                // The gap stays while the button is hidden.
                                {.view = boxed(row({gap(4), _play}))}}));
    add(padded({0, 4, 0, 0}, _progress));
    add(_transport);
    add(padded({0, 8, 0, 0}, _readAloudBar));
    add(_divider);
    add(expanded(_definitionBox));
    add(padded({0, 8, 0, 0}, _unavailable));
    add(padded({0, 8, 0, 0}, _downloadGate));
    add(_passages.box());
}

// A new page reloads the term, while the other changes only refresh the controls. That is enough
// for the network and the cache, since hasAudio asks its conditions afresh on each refresh.
// Connectivity, cache and state may be null, and the sheet then does not follow them.
void FiaKeyTermSheet::connectChanges() {
    connect(_audio, &KeyTermAudio::changed, this, [this] { refresh(); });
    connect(_audio, &KeyTermAudio::startFailed, this, [this] { readInsteadOfRecording(); });
    connect(_pages, &PagedSheetState::pageChanged, this, [this] { showTerm(); });
    connect(_pages, &PagedSheetState::changed, this, [this] { refresh(); });
    connect(&_context.tts, &TtsService::changed, this, [this] { refresh(); });
    if (_options.connectivity) {
        connect(_options.connectivity, &ConnectivityProvider::changed, this, [this] { refresh(); });
    }
    if (_options.contentCache) {
        connect(_options.contentCache, &ContentCacheProvider::changed, this, [this] { refresh(); });
    }
    if (_context.state) {
        connect(_context.state, &OrvelAppState::changed, this, [this] {
            followTab();
            refresh();
        });
        // Records the tab at opening, so that the first change afterwards can already count as
        // leaving it.
        followTab();
    }
}

// The reference points into _options.terms, or to an empty term when the list is empty, so callers
// need no check of their own. That empty term has no entry and therefore no language, definition
// or recording.
const KeyTermPage& FiaKeyTermSheet::currentTerm() const {
    static const KeyTermPage none;
    return _options.terms.isEmpty() ? none : _options.terms[_pages->pageIndex()];
}

int FiaKeyTermSheet::pageIndex() const {
    return _pages->pageIndex();
}

// Empty for a term without an installed entry. Speech then falls back to English, and the search
// for passages covers every language.
QString FiaKeyTermSheet::language() const {
    return currentTerm().enriched ? currentTerm().enriched->language : QString();
}

// The recording's address identifies the owner when there is an entry, else the name does: a term
// "grace" without an entry gives "understand:keyTerm:grace".
QString FiaKeyTermSheet::playbackOwnerId() const {
    const KeyTermPage& term = currentTerm();
    return u"understand:keyTerm:"_s + (term.enriched ? term.enriched->audioMp3 : term.name);
}

bool FiaKeyTermSheet::hasDefinition() const {
    return currentTerm().enriched && !currentTerm().enriched->definitionHtml.isEmpty();
}

QString FiaKeyTermSheet::speakLocale() const {
    return ttsLocaleForContentLanguage(language().isEmpty() ? u"eng"_s : language());
}

bool FiaKeyTermSheet::hasVoice() const {
    return _readAloud.hasVoice(speakLocale());
}

bool FiaKeyTermSheet::isActive() const {
    return _audio->isActive();
}

// Decides whether the recording is offered or the definition is left to the voice. The order of
// the checks matters: a recording under way wins over a failure and over the conditions, and a
// failed one is not offered however good the conditions are.
bool FiaKeyTermSheet::hasAudio() const {
    const KeyTermPage& term = currentTerm();
    if (!term.enriched || term.enriched->audioMp3.isEmpty() || !_audio->hasEngine()) {
        return false;
    }
    // Without this early answer, a change of network or voice could swap the transport for the
    // read-aloud bar in the middle of playback.
    if (isActive()) {
        return true;
    }
    if (_audio->failed()) {
        return false;
    }
    // Without a callback the default conditions apply. The address and the voice are filled in
    // afterwards in both cases, so what the callback puts there does not count.
    AudioSourceConditions conditions = _options.audioConditions
                                           ? _options.audioConditions(term.enriched->audioMp3)
                                           : AudioSourceConditions{};
    conditions.audioUrl = term.enriched->audioMp3;
    conditions.voiceAvailable = hasVoice();
    return !audioShouldUseTts(conditions);
}

// Text may be hidden only while something can be heard. With the setting at false, a term with a
// voice hides its definition, but one with neither recording nor voice shows it all the same. A
// setting not yet made counts as shown.
bool FiaKeyTermSheet::textVisible() const {
    const bool canPlay = hasAudio() || hasVoice();
    return !canPlay || _context.reading->showsText().value_or(true);
}

// Runs at opening and on each page change. The player must get the new term before the final
// refresh, because hasAudio and isActive answer from the player.
void FiaKeyTermSheet::showTerm() {
    const KeyTermPage& term = currentTerm();
    _title->setText(termSheetTitle(term.name));
    // Its title is selectable text, not the sheet's own title, which would name it.
    setAccessibleName(_title->toPlainText());
    // A term without an entry passes no address at all, which differs from an entry whose address
    // is empty.
    _audio->showTerm(term.enriched ? std::optional(term.enriched->audioMp3) : std::nullopt,
                     playbackOwnerId());
    // Cleared when there is no definition, which hides the read-aloud bar and keeps
    // readInsteadOfRecording from speaking the text of the term before.
    _plainText = hasDefinition() ? htmlToPlainText(term.enriched->definitionHtml,
                                                   {.contentLanguage = language()})
                                 : QString();
    // A term without a definition leaves the former content in place; refresh hides the box around
    // it.
    if (hasDefinition()) {
        OtnRichContent::Options content{
            .html = term.enriched->definitionHtml,
            .onBlockTap =
                [this](const QString& block) {
                    // Asked at the moment of the tap, since the answer can change while the term
                    // is shown. With a recording on offer, a tap on the text starts no speech.
                    if (!hasAudio()) {
                        launch(_readAloud.speak(block, speakLocale(), std::nullopt));
                    }
                },
            .spokenText = _plainText,
            .onSentenceTap =
                [this](int sentence) {
                    // The sentence number refers to spokenText, so the text spoken here has to be
                    // the same string, _plainText.
                    if (!hasAudio()) {
                        launch(_readAloud.speak(_plainText, speakLocale(), sentence));
                    }
                },
            .textDirection = contentTextDirection(language()),
            .contentLanguage = language()};
        if (_context.resolvePassageLink) {
            content.links.passages =
                PassageReferenceHandler{.resolve = _context.resolvePassageLink,
                                        .open = [this](const LocalReferenceHit& hit) {
                                            _context.openPassageFrom(*this, hit);
                                        }};
        }
        // The widget is made for the first term that has a definition; later terms only swap its
        // options.
        if (_content) {
            _content->setOptions(std::move(content));
        } else {
            _content = new OtnRichContent(ui(), _context.tts, std::move(content));
            _definition->content().add(_content);
        }
    }

    const QString termLanguage = language();
    // Opening or closing the list has to run refresh, because it changes which part fills the
    // sheet's height.
    _passages.show(_options.occurrences ? _options.occurrences(term.name, termLanguage)
                                        : QStringList(),
                   termLanguage, [this](bool) { refresh(); });
    if (_options.makeSeedButton) {
        // A seed button stands for one term, so each page gets a new one.
        _passages.replaceSeedButton([&] { return _options.makeSeedButton(term); });
    }
    refresh();
}

// Sets all controls from the present state, so it can run at any time and any number of times. A
// recording at rest shows the play button, one under way the transport, and a definition without a
// usable recording the read-aloud bar.
void FiaKeyTermSheet::refresh() {
    const bool audio = hasAudio();
    const bool active = isActive();
    const bool visible = textVisible();
    const bool definitionShown = visible && hasDefinition();
    const KeyTermAudio& playback = *_audio;
    const PlayerState state = playback.state();
    const milliseconds duration = playback.duration();
    const auto& range = playback.range();

    _badge->setActive(state == PlayerState::playing);
    setShown(*_pager, _options.terms.size() > 1);
    // Serves a recording at rest only: the transport and the read-aloud bar bring a text toggle of
    // their own.
    setShown(*_textToggle, hasDefinition() && audio && !active);
    _textToggle->setShowingText(visible);
    // The button that was pressed gives way to the other, which takes over its focus; else the
    // focus would move on to the passages, and the next press would open them.
    const bool playHadFocus = _play->hasFocus();
    // Both focus checks must come before the buttons are shown or hidden, because Qt takes the
    // focus away from a widget that gets hidden.
    const bool transportHadFocus = _transport->isAncestorOf(QApplication::focusWidget());
    setShown(*_play, audio && !active);
    // An active player may not know its duration yet; the transport shows already, while the bar
    // waits for a length above zero.
    setShown(*_progress, active && duration > 0ms);
    _progress->setTrack(
        {.durationMs = duration.count(),
         .selectedTime =
             range ? std::optional<TrackTimeRange>({range->first, range->second}) : std::nullopt});
    _progress->setPositionMs(playback.position().count());
    setShown(*_transport, active);
    _transport->setState({.isPlaying = state == PlayerState::playing,
                          .isPaused = state == PlayerState::paused,
                          .color = termGreen,
                          .speed = playback.playbackRate(),
                          .textVisible = visible});
    // Set on each run because the toggle depends on the term: without a definition there is no
    // text to hide, and it gets an empty callback.
    _transport->setActions({.onPlayPause = [this] { togglePlay(); },
                            .onSeekBack = [this] { _audio->seekBy(-seekStep); },
                            .onSeekForward = [this] { _audio->seekBy(seekStep); },
                            .onSpeedTap = [this] { cycleSpeed(); },
                            .onToggleText = hasDefinition() ? _context.textToggle() : Callback()});
    if (playHadFocus && active) {
        _transport->focusPlayPause();
    } else if (transportHadFocus && !active && _play->isVisibleTo(this)) {
        // The play button may be hidden here too, as after a failed recording, and then must not
        // receive the focus.
        _play->setFocus(Qt::OtherFocusReason);
    }

    // Depends on the text and not on a voice: without a voice the bar still shows, but gets no
    // text toggle.
    const bool readAloud = !audio && !_plainText.isEmpty();
    setShown(*_readAloudBar, readAloud);
    if (readAloud) {
        refreshReadAloudBar(visible);
    }
    setShown(*_divider, readAloud && visible && hasDefinition());
    setShown(*_definitionBox, definitionShown);
    // A recording without a definition brings up neither notice. With both missing, installed key
    // terms lead to the note and others to the download offer.
    const bool nothing = !hasDefinition() && !audio;
    setShown(*_unavailable, nothing && _options.keyTermsInstalled);
    setShown(*_downloadGate, nothing && !_options.keyTermsInstalled);

    // A definition or an open list of passages takes the height it is given; otherwise the sheet
    // hugs its content.
    const bool listOpen = _passages.isOpen();
    // Only one part may stretch. With definition and list both open, the definition gets the
    // height and the list does not fill; with the list alone, the list fills; with neither, the
    // sheet shrinks to its content.
    _passages.setFillsHeight(listOpen && !definitionShown);
    setFillsHeight(definitionShown || listOpen);
}

void FiaKeyTermSheet::refreshReadAloudBar(bool textVisible) {
    _readAloudBar->setState({.text = _plainText,
                             .locale = speakLocale(),
                             .color = termGreen,
                             .speechRate = _context.reading->speechRate(),
                             .textVisible = textVisible,
                             .icon = Icon::Campaign});
    // The actions get functions instead of values, so a press reads the text and locale of the
    // term shown at that moment.
    _readAloudBar->setActions(
        _readAloud.barActions([this] { return _plainText; }, [this] { return speakLocale(); },
                              hasDefinition() && hasVoice() ? _context.textToggle() : Callback()));
}

// Pauses the recording only on the step from the study tab to another. The exchange stores the new
// value and yields the old one: none to true only records, true to false pauses, false to false
// does nothing. Needs a state in the context.
void FiaKeyTermSheet::followTab() {
    const bool onStudyTab = _context.state->settings().currentTabIndex() == tabIndex::understand;
    if (std::exchange(_wasOnStudyTab, onStudyTab) == true && !onStudyTab) {
        launch(pauseForInterruption());
    }
}

void FiaKeyTermSheet::togglePlay() {
    _audio->togglePlay();
}

// Speaks the definition when there is both a voice and a text. Otherwise the user gets a message,
// for English when the term has no language, so that a press on play is not left without an
// answer.
void FiaKeyTermSheet::readInsteadOfRecording() {
    if (hasVoice() && !_plainText.isEmpty()) {
        launch(_readAloud.speak(_plainText, speakLocale(), std::nullopt));
    } else {
        showAudioUnavailableMessage(ui(), language().isEmpty() ? u"eng"_s : language());
    }
}

void FiaKeyTermSheet::selectAudioTimeRange(qint64 startMs, qint64 endMs) {
    _audio->selectRange(startMs, endMs);
}

void FiaKeyTermSheet::clearAudioRangeSelection() {
    _audio->clearRange();
}

// Negative values go back: -5 does the same as the transport's back button.
void FiaKeyTermSheet::seekRelative(int seconds) {
    _audio->seekBy(seconds * 1s);
}

void FiaKeyTermSheet::cycleSpeed() {
    _audio->cycleSpeed();
}

// Concerns the recording only; stopping the voice as well is left to leavePage. The caller has to
// await or launch the task.
QCoro::Task<> FiaKeyTermSheet::pauseForInterruption(bool releaseFocus) {
    return _audio->pauseForInterruption(releaseFocus);
}

// Handed to the pager for leaving a page. Ends the recording first and the voice after it, so that
// neither is heard over the next term.
QCoro::Task<> FiaKeyTermSheet::leavePage() {
    co_await guarded(this, _audio->leavePage());
    co_await guarded(this, _readAloud.stop());
}

} // namespace orvel
