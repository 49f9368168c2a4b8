/*
 * Draws the explanation of one passage with its reading controls, on the study tab or filling the
 * focus view. `setPassage` and the signals of speech and explanations ask the refresher, which
 * calls `refresh`; that gathers the state, sets the header and, if the card is open, calls
 * `refreshBody`. The body is rebuilt only when its shape changes, while `refreshReading` brings
 * the controls up to date at each pass. Taps go to `PassageExplanations` or to the card's actions,
 * whose state the next refresh reads back. Until `setPassage` has given a key, `refresh` does
 * nothing.
 */
#include "views/explanation/passage_explanation_card.h"

#include "l10n/display_text.h"
#include "models/content_text/html_text.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/assist_reports/passage_explanations.h"
#include "services/speech/speech_locales.h"
#include "services/speech/tts_service.h"
#include "services/system/connectivity_provider.h"
#include "utils/async.h"
#include "views/assist/ai_wait_indicator.h"
#include "views/assist/assist_actions.h"
#include "views/audio_cards/card_buttons.h"
#include "views/branding/logo.h"
#include "views/content_views/otn_rich_content.h"
#include "views/explanation/explanation_card_context.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/layout/adaptive_control_row.h"
#include "views/kit/layout/fades.h"
#include "views/kit/layout/fitting_scroll_column.h"
#include "views/kit/layout/flex_layout.h"
#include "views/speech/tts_controls.h"

namespace orvel {
namespace {

/// On the tab the explanation scrolls inside this height; the focus view shows it whole.
constexpr int textHeightLimit = 220;
/// How long the text's box takes to follow a change of the text's height.
constexpr std::chrono::milliseconds textResize{180};
/// The prompt's one button, as large a target as an icon button's.
constexpr int promptButtonHeight = 48;

bool isOnline(const ExplanationCardContext& app) {
    return app.connectivity.isOnline();
}

/// What the prompt says went wrong; empty when nothing did.
QString failureText(std::optional<AssistFailure> failure, const AppLocalizations& l10n) {
    return failure ? assistFailureText(*failure, l10n) : QString();
}

} // namespace

PassageExplanationCard::PassageExplanationCard(const ExplanationCardContext& app, bool focused)
    : ElevatedCard(column({})),
      _app(app),
      _focused(focused),
      _pin(new ReferencePin([this] {
          // Tested at the tap, since the reference comes and goes with the explanation.
          if (_reference) {
              _app.actions.togglePin(*_reference);
          }
      })),
      _badge(new OrvelAssistBadge(colors::primary)),
      _title(new Label({.style = type::bodyLarge.bold(), .maxLines = 2})),
      _listen(new IconButton(
          {.icon = Icon::Campaign, .color = colors::primary, .onTap = [this] { listen(); }})),
      _more(new IconButton({.icon = Icon::MoreVert,
                            .color = colors::onSurfaceVariant,
                            .onTap = [this] { showActions(); }})),
      _immersive(new OpenImmersiveButton([this] { _app.actions.openFocus(_key); })),
      _expand(new ExpandCollapseButton([this] { toggleExpanded(); })),
      _bodyBox(column({})),
      _refresher(app.ui, this, [this] { refresh(); }) {
    // Named by its title, as the other study cards' headers are, so that a reader tells its pin
    // and buttons from theirs.
    makeGroup(*this);
    // On the tab the whole header opens and closes the card. In the focus view the card is open
    // throughout, so the header takes no taps.
    auto* header =
        new Tappable({.decoration = {.radius = 12},
                      .onTap =
                          [this] {
                              if (!_focused) {
                                  toggleExpanded();
                              }
                          }},
                     row({.padding = {12, 8}},
                         {expanded(new AdaptiveControlRow(
                             {.pack = AdaptiveRowPack::Header, .spacing = 4, .titleMayWrap = true},
                             {{.view = _pin},
                              {.view = _badge, .withTitle = true},
                              {.view = _title, .flexible = true, .gapBefore = 8},
                              {.view = _listen},
                              {.view = _more, .gapBefore = 0},
                              _immersive->headerControl(),
                              {.view = _expand, .gapBefore = 0}}))}));
    header->setInteractive(!focused);
    if (focused) {
        // Its answer, or what stands in for it, fills the focus view.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }
    // The base class is built before the members, so it was given an empty column, which is filled
    // here. The cast is unchecked and relies on that column being the first item of the card's
    // layout.
    auto& content = static_cast<FlexLayout&>(*layout()->itemAt(0)->layout());
    content.add(header);
    content.add(focused ? expanded(boxed(_bodyBox)) : FlexItem(boxed(_bodyBox)));
    _refresher.on(&app.tts, &TtsService::changed);
    _refresher.on(&app.explanations, &PassageExplanations::changed);
    app.ui.onLanguage(this, [this](const AppLocalizations&) {
        // The body's words are written when it is made, and its shape does not cover them all: the
        // offline note, for one, has an empty detail in any language. Without the reset, a change
        // of language would leave the old words standing.
        _bodyShape.reset();
        _refresher.request();
    });
}

PassageExplanationCard::~PassageExplanationCard() = default;

// Stores what later refreshes and taps read; the drawing itself waits for the refresher. The
// request is kept because the buttons that ask the assistant send it again.
void PassageExplanationCard::setPassage(const Pericope& passage,
                                        const ExplainPassageRequest& request,
                                        const UnderstandConditions& conditions) {
    _passage = passage;
    _request = request;
    _conditions = conditions;
    _key = assistKey(passage.id);
    _refresher.request();
}

// What a reading is started with. Key and text must be the same as those `refresh` gives to the
// lookups, which tell by them whether the card is being read. The text is empty while there is no
// explanation.
InlineText PassageExplanationCard::cardText() const {
    // The assistant's own words are read as written, numbers with colons included.
    return {.key = _key,
            .text = _reference ? _reference->speakableText : QString(),
            .locale = _locale,
            .normalizeReferences = false};
}

void PassageExplanationCard::refresh() {
    if (_key.isEmpty()) {
        return;
    }
    const AppLocalizations& l10n = _app.ui.l10n();
    const QString uiLanguage = _app.state.settings().uiLanguage();
    const PassageExplanations& explanations = _app.explanations;
    const auto shown = shownPassageExplanation(_app.state.assist(), _passage.id, isOnline(_app));
    // Each reading step refreshes the card: the text is converted only when it changed.
    auto made = std::tuple(_passage.id, shown, l10n.localeName());
    // The passage, the explanation and the interface language together decide the reference, so a
    // change in any of them makes it anew.
    if (_referenceMadeFrom != made) {
        _reference = assistReferenceAudio(_passage.id, shown, l10n);
        _referenceMadeFrom = std::move(made);
    }
    _locale = ttsLocaleFor(uiLanguage);
    _contentLanguage = shown ? shown->language : uiLanguage;
    const QString text = _reference ? _reference->speakableText : QString();
    // A lookup may be unset, and a default state then stands in.
    const CardPlaybackLookups& lookups = _app.lookups;
    const InlineReadingState reading =
        lookups.readAloud ? lookups.readAloud(_key, text) : InlineReadingState();
    // `hasExplanation` follows the converted reference and not `shown`, because the explanation
    // body takes its text from the reference without testing it.
    const ExplanationCardState state =
        explanationCardState({.focused = _focused,
                              .expanded = explanations.isExpanded(_key),
                              .generating = explanations.isGenerating(_key),
                              .hasExplanation = _reference.has_value(),
                              .hasSpokenText = !text.isEmpty(),
                              .online = isOnline(_app)});

    _title->setText(l10n.understandExplainTitle());
    setAccessibleName(_title->text());
    _listen->setTooltip(l10n.ttsListen());
    _more->setTooltip(l10n.moreActions());
    setShown(*_pin, state.showsPin);
    _pin->setPinned(_reference && _conditions.isPinned(*_reference));
    _badge->setActive(reading.active);
    setShown(*_listen, state.showsListen);
    setShown(*_more, state.showsMore);
    setShown(*_immersive, state.showsFocusButton);
    setShown(*_expand, state.showsExpandButton);
    _expand->setExpanded(state.open);
    setElevation(reading.active ? raisedElevation : restingElevation);

    // The box is a layout, so it is the widget around it that is shown or hidden. A closed card
    // keeps its last body, which is compared with the present state once the card opens again.
    setShown(*_bodyBox->parentWidget(), state.open);
    if (state.open) {
        refreshBody(state.body, shown);
    }
}

// Rebuilds the body when its kind or its detail differs from the last one, so that a mere step of
// the reading leaves the text and its scroll position alone. `_reference` is set whenever `body`
// is `explanation`, as `refresh` derives the one from the other.
void PassageExplanationCard::refreshBody(ExplanationBody body,
                                         const std::optional<CachedPassageExplanation>& shown) {
    QString detail;
    if (body == ExplanationBody::explanation) {
        // Covers the text, its language and whether that differs from the interface's. If the
        // interface goes from `en` to `de` while the explanation stays in `en`, the last part
        // changes from empty to `other`, and the body is rebuilt with the row that names the
        // language.
        detail = _reference->html + u'\n' + _contentLanguage + u'\n' +
                 (_contentLanguage != _app.state.settings().uiLanguage() ? u"other"_s : QString());
    } else if (body == ExplanationBody::prompt) {
        // The failure is part of the shape, so a prompt already on screen is rebuilt when an error
        // appears, changes or goes.
        detail = failureText(_app.explanations.failure(_key), _app.ui.l10n());
    }
    auto shape = std::pair(body, detail);
    if (_bodyShape != shape) {
        // A failure is heard as the wait for it ends, and not again when the card is drawn anew.
        const bool afterWait = _bodyShape && _bodyShape->first == ExplanationBody::waiting;
        // Replaced only after `afterWait` has looked at the old shape; the other way round, the
        // end of a wait would go unnoticed.
        _bodyShape = std::move(shape);
        // The pointers reset below lead into the body that is cleared here. Only an explanation
        // body sets them again, and without a controls shape `refreshReading` gives the new
        // controls their actions.
        _bodyBox->clear();
        _controls = nullptr;
        _controlsShape.reset();
        _textScroll = nullptr;
        _text = nullptr;
        _body = makeBody(body, shown, afterWait);
        _bodyBox->add(_focused && body == ExplanationBody::explanation ? expanded(_body)
                                                                       : FlexItem(_body));
    }
    // Runs at each pass, whether or not the body was rebuilt, since the reading, the speed and the
    // voices change while the text stays.
    if (body == ExplanationBody::explanation) {
        const CardPlaybackLookups& lookups = _app.lookups;
        const bool audioPossible = lookups.hasVoice && lookups.hasVoice(_locale);
        // Without a voice the text shows whatever the setting says, as it could otherwise be
        // neither heard nor read.
        const bool textShown = !audioPossible || _app.state.settings().showPlaybackText(
                                                     PlaybackTextContentType::assist);
        refreshReading(audioPossible, textShown);
    }
}

QWidget* PassageExplanationCard::makeBody(ExplanationBody body,
                                          const std::optional<CachedPassageExplanation>& shown,
                                          bool afterWait) {
    // `offline` breaks out of the switch and is built after it.
    switch (body) {
    case ExplanationBody::waiting:
        return makeWaitingBody();
    case ExplanationBody::explanation:
        return makeExplanationBody(shown);
    case ExplanationBody::prompt:
        return makePromptBody(afterWait);
    case ExplanationBody::offline:
        break;
    }
    const AppLocalizations& l10n = _app.ui.l10n();
    return boxed(row({.padding = {16, 0, 12, 12}, .spacing = 8},
                     {new IconView({.icon = Icon::CloudOff, .size = 20}),
                      expanded(label(l10n.assistOffline(), type::bodyMedium.muted()))}));
}

QWidget* PassageExplanationCard::makeWaitingBody() {
    const AppLocalizations& l10n = _app.ui.l10n();
    return boxed(padded({0, 18}, centered(new AiWaitIndicator(
                                     _app.ui, _app.state.clock(),
                                     {.indicator = new PulsingFade(orvelLogo(22)),
                                      .label = l10n.assistGenerating(),
                                      .slowLabel = l10n.assistStillWorking(),
                                      .cancelLabel = l10n.aiWaitCancel(),
                                      .onCancel = [this] { _app.explanations.cancel(_key); },
                                      .gap = 10}))));
}

QWidget*
PassageExplanationCard::makeExplanationBody(const std::optional<CachedPassageExplanation>& shown) {
    const AppLocalizations& l10n = _app.ui.l10n();
    FlexLayout* parts = column({.padding = {12, 0, 12, 12}, .spacing = 4}, {});
    // An explanation in a language other than the interface's is still shown, with its language
    // named and a button that asks for a new one.
    if (shown && shown->language != _app.state.settings().uiLanguage()) {
        const QString interfaceName = contentLanguageEndonym(_app.state.settings().uiLanguage());
        parts->add(row(
            {.padding = {4, 0}, .spacing = 8},
            // The language keeps its one word whole; the button, the wider, wraps first.
            {new IconView({.icon = Icon::Language, .size = 16}),
             label(contentLanguageEndonym(shown->language), type::bodySmall.muted()), spacer(),
             new Button({.text = l10n.assistRegenerateInLanguage(interfaceName),
                         .icon = Icon::Refresh,
                         .kind = ButtonKind::Text,
                         .onTap = [this] { _app.explanations.generate(_passage, _request); }})}));
    }
    _controls = new TtsControls(_app.ui, _app.tts, {});
    parts->add(_controls);
    // On the tab the text scrolls within the limit. The focus view passes 0 and lets the column
    // expand with the card instead.
    _textScroll =
        new FittingScrollColumn({.limit = _focused ? 0 : textHeightLimit, .duration = textResize});
    // The text opens downwards from the header.
    _textScroll->close();
    // The spoken text is the same string that `cardText` hands over, so the number of a tapped
    // sentence fits the text that `readFrom` starts in.
    _text = new OtnRichContent(
        _app.ui, _app.tts,
        {.html = _reference->html,
         .spokenText = _reference->speakableText,
         .onSentenceTap = [this](int sentence) { readFrom(sentence); },
         .textDirection = contentTextDirection(_contentLanguage, _reference->speakableText),
         .dropOriginalScripts = false,
         .contentLanguage = _contentLanguage});
    _textScroll->content().add(_text);
    parts->add(_focused ? expanded(padded({4, 0}, _textScroll))
                        : FlexItem(padded({4, 0}, _textScroll)));
    return boxed(parts);
}

// A failure takes the place of the invitation, in the error colour, and turns the button into a
// retry; in both cases the button sends the same request.
QWidget* PassageExplanationCard::makePromptBody(bool afterWait) {
    const AppLocalizations& l10n = _app.ui.l10n();
    const QString error = failureText(_app.explanations.failure(_key), l10n);
    Label* said =
        label(error.isEmpty() ? l10n.assistExplainPrompt() : error,
              error.isEmpty() ? type::bodyMedium.muted() : type::bodyMedium.colored(colors::error));
    if (!error.isEmpty()) {
        makeAlertHeardOnce(*said, error, afterWait);
    }
    return boxed(
        row({.padding = {16, 0, 12, 12}, .spacing = 8},
            {expanded(said),
             new Button({.text = error.isEmpty() ? l10n.assistExplainButton() : l10n.retryButton(),
                         .icon = error.isEmpty() ? Icon::AutoAwesome : Icon::Refresh,
                         .kind = ButtonKind::Text,
                         .height = promptButtonHeight,
                         .onTap = [this] { _app.explanations.generate(_passage, _request); }})}));
}

// Needs the widgets that `makeExplanationBody` sets, so it is called for an explanation body
// alone, and after any rebuild. The state is set at each call, the actions only when their shape
// differs.
void PassageExplanationCard::refreshReading(bool audioPossible, bool textShown) {
    const CardPlaybackLookups& lookups = _app.lookups;
    const QString text = _reference->speakableText;
    // The speech service is not this card's alone, so whether the reading is its own is asked by
    // key and text.
    const bool live = lookups.isLiveReadAloud && lookups.isLiveReadAloud(_key, text);
    SettingsStore& settings = _app.state.settings();
    _controls->setState({.text = text,
                         .locale = _locale,
                         .color = colors::primary,
                         .speechRate = settings.ttsSpeechRate(),
                         .textVisible = textShown,
                         .icon = Icon::Campaign,
                         .isOwner = live,
                         .allowSpeedWhilePlaying = true});
    // The bar's actions are made with it, and again only when the controls it offers change.
    const auto shape = std::pair(!_app.tts.voices().isEmpty(), audioPossible);
    // When the list of voices fills after the controls were made, for instance, the first half of
    // the pair goes from false to true, and the actions are made again with the one for changing
    // the voice.
    if (_controlsShape != shape) {
        _controlsShape = shape;
        _controls->setActions(readingActions(shape.first, shape.second));
    }
    setShown(*_textScroll, textShown && !text.isEmpty());
    _textScroll->fit();
}

// An action left unset is one the controls are not to offer. `cardText` is called at the tap, so
// the actions keep to the present passage even when they are not made again. The captured
// references belong to the context, which outlives the card.
TtsControlsActions PassageExplanationCard::readingActions(bool voices, bool textToggle) {
    CardReadingActions& on = _app.actions;
    SettingsStore& settings = _app.state.settings();
    TtsControlsActions actions{
        .onCycleSpeed = [this] { launch(cycleSpeed()); },
        .onRestart = [this] { readFrom(0); },
        .onBeforePlay = [&on] { on.beforeReadAloud(); },
        .onTogglePlayPause = [this, &on] { on.toggleReadAloud(cardText()); }};
    if (voices) {
        actions.onChangeVoice = [this] { changeVoice(); };
    }
    // Hiding the text is offered only where the reading can be heard in its stead.
    if (textToggle) {
        actions.onToggleText = [&settings] {
            settings.toggleShowPlaybackText(PlaybackTextContentType::assist);
        };
    }
    return actions;
}

void PassageExplanationCard::toggleExpanded() {
    // The card holds no open flag of its own: `refresh` reads it back from `PassageExplanations`
    // by the key.
    _app.explanations.toggleExpanded(_passage, _request);
}

void PassageExplanationCard::listen() {
    // The button shows on a closed card, so the card is opened as well, which brings up the
    // controls of the reading it starts.
    _app.explanations.expand(_key);
    _app.actions.toggleReadAloud(cardText());
}

void PassageExplanationCard::readFrom(int sentence) {
    _app.actions.readFromSentence(cardText(), sentence);
}

/// A new speed or voice is heard at once: the reading starts again from its sentence.
void PassageExplanationCard::reSpeakIfLive() {
    const auto& live = _app.lookups.isLiveReadAloud;
    // All conditions must hold, so a paused reading is not started and another card's is not cut
    // off. A negative sentence index is raised to 0: -1 starts from the beginning, while 3 stays
    // 3.
    if (isVisible() && _app.tts.isPlaying() && live && live(_key, cardText().text)) {
        readFrom(std::max(0, _app.tts.currentSentenceIndex()));
    }
}

QCoro::Task<> PassageExplanationCard::cycleSpeed() {
    // The restart has to follow the finished change, or the sentence would be spoken again at the
    // old speed.
    co_await guarded(this, _app.actions.cycleSpeechRate());
    reSpeakIfLive();
}

void PassageExplanationCard::changeVoice() {
    // The choice may come after the card is gone, hence the QPointer and not a bare `this`.
    _app.actions.changeVoice([self = QPointer(this)] {
        if (self) {
            self->reSpeakIfLive();
        }
    });
}

void PassageExplanationCard::showActions() {
    // The actions work on the explanation's text, so without one there is nothing to open them
    // for.
    if (!_reference) {
        return;
    }
    // Stays empty while offline, so that the actions are given no way to ask again. Online it
    // holds the card through a QPointer, as it may be called after the card is gone.
    std::function<void()> regenerate;
    if (isOnline(_app)) {
        regenerate = [self = QPointer(this)] {
            if (self) {
                self->_app.explanations.generate(self->_passage, self->_request);
            }
        };
    }
    launch(showAssistActions(_app.ui, this, htmlToPlainText(_reference->html, {.forSpeech = false}),
                             std::move(regenerate)));
}

} // namespace orvel
