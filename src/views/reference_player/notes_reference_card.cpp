/*
 * Lays out a note as a header that opens and closes the card, with the read-aloud controls and two
 * alternative texts below, one made from markup and one plain. refresh() reads the host's state,
 * and runs again when the speech service reports a change; it sets the header, then the controls,
 * then the text. The card passes its actions to the host and keeps no playback state of its own.
 * The trimmed text is handed down as one string, so that state, controls and sentence taps speak
 * of the same reading.
 */
#include "views/reference_player/notes_reference_card.h"

#include "l10n/display_text.h"
#include "models/spoken_text/sentences.h"
#include "services/speech/tts_service.h"
#include "utils/text.h"
#include "views/audio_cards/card_buttons.h"
#include "views/audio_cards/transport_buttons.h"
#include "views/content_views/otn_rich_content.h"
#include "views/kit/controls/label.h"
#include "views/kit/input/focus_handing.h"
#include "views/kit/layout/elevated_card.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/scroll_column.h"
#include "views/reference_player/reference_audio_player.h"
#include "views/speech/tts_controls.h"
#include "views/speech/tts_sentence_highlight.h"

namespace orvel {
namespace {

constexpr QColor accent = colors::scriptureAccent;
constexpr int plainTextHeightLimit = 140;

} // namespace

NotesReferenceCard::NotesReferenceCard(ReferenceAudioPlayer& player)
    : NotesReferenceCard(player, new ElevatedCard(column({}))) {}

// The host is the same player seen through its narrower interface; the callbacks go through it, so
// the player must outlive the card.
NotesReferenceCard::NotesReferenceCard(ReferenceAudioPlayer& player, ElevatedCard* card)
    : ReferenceCard(player, card),
      _host(player),
      _card(card),
      _noteBadge(new StepBadge(Icon::Notes, accent)),
      _assistBadge(new OrvelAssistBadge(accent)),
      _label(new Label({.style = type::bodyLarge.semiBold(), .maxLines = 2})),
      _expandIndicator(iconView(Icon::ExpandMore, 24, colors::onSurfaceVariant)),
      _play(new AudioButton({.color = accent,
                             .icon = Icon::Campaign,
                             .onPressed = [this] { _host.playReading(text()); }})),
      _listen(new IconButton({.icon = Icon::Campaign,
                              .color = accent,
                              .onTap = [this] { _host.playReading(text()); }})),
      _controls(new TtsControls(player.ui(), _host.speech(), {})),
      _richScroll(new ScrollColumn),
      _plain(new TtsSentenceHighlight(player.ui(), _host.speech())),
      _refresher(player.ui(), this, [this] { refresh(); }) {
    // As a member _header is declared before the widgets it contains, so it is made here, once
    // they exist.
    _header = new Tappable(
        {.decoration = {.radius = 12}, .onTap = [this] { _host.toggleExpanded(); }},
        row({.padding = {12, 8}, .spacing = 8},
            {_noteBadge, _assistBadge, expanded(_label), _expandIndicator, _play, _listen}));
    auto& body = static_cast<FlexLayout&>(*card->layout()->itemAt(0)->layout());
    body.add(_header);
    body.add(padded({12, 0, 12, 0}, _controls));
    const bool fill = player.options().fillsAvailableHeight;
    // Each text goes with its margin: a card that fills its pane would otherwise keep the margins
    // of the hidden texts as a band under a closed header.
    for (QWidget* text : std::initializer_list<QWidget*>{_richScroll, _plain}) {
        QWidget* box = boxed(padded({16, 0, 16, 12}, text));
        // Only a card that fills its pane lets the text boxes stretch; otherwise they take their
        // own height.
        body.add(fill ? expanded(box) : FlexItem(box));
    }
    _refresher.on(&_host.speech(), &TtsService::changed);
    player.ui().onLanguage(
        this, [this](const AppLocalizations& l10n) { _listen->setTooltip(l10n.ttsListen()); });
}

// Trimming happens in this one place, so the text asked about in readingState and the text sent to
// playReading match exactly.
QString NotesReferenceCard::text() const {
    return _host.reference().speakableText.trimmed();
}

void NotesReferenceCard::refresh() {
    const ReferenceAudio& reference = _host.reference();
    const QString spoken = text();
    const InlineReadingState view = _host.readingState(spoken);
    const bool expanded = _host.isExpanded();

    setShown(*_assistBadge, reference.isAssist());
    setShown(*_noteBadge, !reference.isAssist());
    _assistBadge->setActive(view.active);
    _noteBadge->setActive(view.active);
    _label->setText(withReferencesIsolated(printableName(reference.label)));
    _expandIndicator->setIcon(expanded ? Icon::ExpandLess : Icon::ExpandMore);
    _header->setExpandedState(expanded);
    // Listening turns its button into the pause of what it reads, in the header or in the controls
    // that it opens, and back once that has ended.
    QWidget* pause = _controls->playPause();
    // Hiding a focused button would otherwise leave the next focus to Qt. Each pair names the
    // widget left and the one that takes over: {_listen, _play} serves a closed card, {_listen,
    // pause} one that listening opens, and the last two the way back.
    handFocusOn(
        [&] {
            setShown(*_play, !expanded && view.active);
            setShown(*_listen, !expanded && !view.active);
            setShown(*_controls, expanded);
        },
        {{_listen, _play}, {_listen, pause}, {_play, _listen}, {pause, _listen}});
    _play->setPlayback(view.playing, view.paused);

    refreshControls(spoken);
    refreshText(spoken, expanded && _host.showsText());
    _card->setElevation(view.active ? ElevatedCard::raisedElevation
                                    : ElevatedCard::restingElevation);
}

void NotesReferenceCard::refreshControls(const QString& spoken) {
    // The lambdas capture the player object behind this reference, so they stay valid after the
    // call returns for as long as the player lives.
    ReadingCardHost& host = _host;
    _controls->setState({.text = spoken,
                         .locale = host.readingLocale(),
                         .color = accent,
                         .speechRate = host.speechRate(),
                         .textVisible = host.showsText(),
                         .icon = Icon::Campaign,
                         .isOwner = host.ownsReading()});
    // Set again on each refresh, as the lambdas carry a copy of the text and must speak the
    // current one. An empty callback stands for an action that is not available: no voices to
    // choose from, or no switch for the text.
    _controls->setActions(
        {.onCycleSpeed = [&host] { host.cycleSpeechSpeed(); },
         .onRestart = [&host, spoken] { host.readFrom(spoken, 0); },
         .onBeforePlay = [&host] { host.silenceBeforeReading(); },
         .onTogglePlayPause = [&host, spoken] { host.toggleReading(spoken); },
         .onChangeVoice = host.speech().voices().isEmpty() ? Callback() : Callback([&host] {
             host.showVoicePicker();
         }),
         .onToggleText =
             host.canToggleText() ? Callback([&host] { host.toggleShowText(); }) : Callback()});
}

void NotesReferenceCard::refreshText(const QString& spoken, bool textShown) {
    const ReferenceAudioPlayer& owner = player();
    ReadingCardHost& host = _host;
    const ReferenceAudio& reference = host.reference();
    const ReferenceAudioPlayerOptions& options = owner.options();
    const bool rich = !reference.html.trimmed().isEmpty();
    // Each text is shown and hidden with the box that holds its margin.
    setShown(*_richScroll->parentWidget(), textShown && rich);
    setShown(*_plain->parentWidget(), textShown && !rich);
    // A closed card, or one without its text, gives the free height back even when its player
    // fills the pane.
    setTakesFreeHeight(*_card, options.fillsAvailableHeight && textShown);
    const auto onSentenceTap = [&host, spoken](int sentence) { host.readFrom(spoken, sentence); };
    // A block is found by its text and turned into a sentence index, so both kinds of tap start
    // readFrom at a sentence.
    const auto onBlockTap = [&host, spoken](const QString& block) {
        host.readFrom(spoken, sentenceIndexForBlockText(spoken, block));
    };
    // While no text is shown, nothing here is updated; the comparison below brings the rich text
    // up to date when it is shown again.
    if (textShown && rich) {
        OtnRichContentOptions content{.html = reference.html,
                                      .onBlockTap = onBlockTap,
                                      .spokenText = spoken,
                                      .onSentenceTap = onSentenceTap,
                                      .textDirection = host.readingDirection(),
                                      .dropOriginalScripts = reference.dropOriginalScripts,
                                      .contentLanguage = reference.contentLanguage};
        // The speech service changes often while the card reads; the text's blocks, whose
        // finding is what costs, are made again only when what they are made from changes.
        RichText made{.html = reference.html,
                      .spoken = spoken,
                      .direction = host.readingDirection(),
                      .dropOriginalScripts = reference.dropOriginalScripts,
                      .contentLanguage = reference.contentLanguage};
        if (_rich == nullptr) {
            _rich = new OtnRichContent(owner.ui(), host.speech(), std::move(content));
            _richScroll->content().add(_rich);
        } else if (made != _richMade) {
            // Comparing the spoken text as well renews the tap callbacks, which carry their own
            // copy of it.
            _rich->setOptions(std::move(content));
        }
        _richMade = std::move(made);
        _richScroll->setLayoutDirection(host.readingDirection());
        // QWIDGETSIZE_MAX lifts the limit, so the pane decides; elsewhere the rich text is held to
        // maxTextHeight.
        _richScroll->setMaximumHeight(options.fillsAvailableHeight ? QWIDGETSIZE_MAX
                                                                   : options.maxTextHeight);
    } else if (textShown) {
        _plain->setText(ReadAloudText::plain(spoken));
        _plain->setTextDirection(host.readingDirection());
        _plain->setLayoutDirection(host.readingDirection());
        _plain->setOnSentenceTap(onSentenceTap);
        // Plain text has its own fixed limit of 140 in place of maxTextHeight.
        _plain->setMaximumHeight(options.fillsAvailableHeight ? QWIDGETSIZE_MAX
                                                              : plainTextHeightLimit);
    }
}

} // namespace orvel
