#include "views/reference_player/notes_reference_card.h"

#include "models/spoken_text/sentences.h"
#include "services/speech/tts_service.h"
#include "views/audio_cards/card_buttons.h"
#include "views/audio_cards/transport_buttons.h"
#include "views/content_views/otn_rich_content.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/elevated_card.h"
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

NotesReferenceCard::NotesReferenceCard(ReferenceAudioPlayer& player, ElevatedCard* card)
    : ReferenceCard(player, card),
      _card(card),
      _noteBadge(new StepBadge(Icon::Notes, accent)),
      _assistBadge(new OrvelAssistBadge(accent)),
      _label(new Label({.style = type::bodyLarge.semiBold(), .maxLines = 2})),
      _expandIndicator(iconView(Icon::ExpandMore, 24, colors::onSurfaceVariant)),
      _play(new AudioButton({.color = accent,
                             .icon = Icon::Campaign,
                             .onPressed = [this] { this->player().runInlinePlayAction(text()); }})),
      _listen(new IconButton({.icon = Icon::Campaign,
                              .color = accent,
                              .onTap = [this] { this->player().runInlinePlayAction(text()); }})),
      _controls(new TtsControls(player.ui(), player.controller().tts(), {})),
      _richScroll(new ScrollColumn),
      _plain(new TtsSentenceHighlight(player.ui(), player.controller().tts())),
      _refresher(player.ui(), this, [this] { refresh(); }) {
    auto* header = new Tappable(
        {.decoration = {.radius = 12}, .onTap = [this] { this->player().toggleExpanded(); }},
        row({.padding = {12, 8}, .spacing = 8},
            {_noteBadge, _assistBadge, expanded(_label), _expandIndicator, _play, _listen}));
    auto& body = static_cast<FlexLayout&>(*card->layout()->itemAt(0)->layout());
    body.add(header);
    body.add(padded({12, 0, 12, 0}, _controls));
    const bool fill = player.options().fillsAvailableHeight;
    for (QWidget* text : std::initializer_list<QWidget*>{_richScroll, _plain}) {
        QLayout* padded = orvel::padded({16, 0, 16, 12}, text);
        body.add(fill ? expanded(padded) : FlexItem(padded));
    }
    _refresher.on(&player.controller().tts(), &TtsService::changed);
    player.ui().onLanguage(
        this, [this](const AppLocalizations& l10n) { _listen->setTooltip(l10n.ttsListen()); });
}

QString NotesReferenceCard::text() const {
    return player().controller().reference().speakableText.trimmed();
}

void NotesReferenceCard::refresh() {
    ReferenceAudioPlayerController& controller = player().controller();
    const ReferenceAudio& reference = controller.reference();
    const QString spoken = text();
    const InlineReadingState view = controller.inlineReading().viewState(spoken);
    const bool expanded = controller.isExpanded();

    setShown(*_assistBadge, reference.isAssist());
    setShown(*_noteBadge, !reference.isAssist());
    _assistBadge->setActive(view.active);
    _noteBadge->setActive(view.active);
    _label->setText(reference.label);
    _expandIndicator->setIcon(expanded ? Icon::ExpandLess : Icon::ExpandMore);
    setShown(*_play, !expanded && view.active);
    _play->setPlayback(view.playing, view.paused);
    setShown(*_listen, !expanded && !view.active);

    setShown(*_controls, expanded);
    refreshControls(spoken);
    refreshText(spoken, expanded && controller.showText());
    _card->setElevation(view.active ? ElevatedCard::raisedElevation
                                    : ElevatedCard::restingElevation);
}

void NotesReferenceCard::refreshControls(const QString& spoken) {
    ReferenceAudioPlayer& owner = player();
    ReferenceAudioPlayerController& controller = owner.controller();
    _controls->setState(
        {.text = spoken,
         .locale = controller.inlineTtsLocale(),
         .color = accent,
         .speechRate = controller.ttsSpeechRate(),
         .textVisible = controller.showText(),
         .icon = Icon::Campaign,
         .isOwner = controller.inlineReading().isActiveFor(controller.reference())});
    _controls->setActions(
        {.onCycleSpeed = [&owner] { owner.run(owner.controller().transport().cycleTtsSpeed()); },
         .onRestart = [&owner, spoken] { owner.speakInlineTtsFromSentence(spoken, 0); },
         .onBeforePlay = [&owner] { owner.run(owner.controller().stopIfPlaying()); },
         .onTogglePlayPause = [&owner, spoken] { owner.toggleInlineTts(spoken); },
         .onChangeVoice = controller.tts().voices().isEmpty() ? Callback() : Callback([&owner] {
             owner.showVoicePicker();
         }),
         .onToggleText = controller.audioPossibleForActiveReference()
                             ? Callback([&owner] { owner.controller().toggleShowText(); })
                             : Callback()});
}

void NotesReferenceCard::refreshText(const QString& spoken, bool textShown) {
    ReferenceAudioPlayer& owner = player();
    ReferenceAudioPlayerController& controller = owner.controller();
    const ReferenceAudio& reference = controller.reference();
    const ReferenceAudioPlayerOptions& options = owner.options();
    const bool rich = !reference.html.trimmed().isEmpty();
    setShown(*_richScroll, textShown && rich);
    setShown(*_plain, textShown && !rich);
    const auto onSentenceTap = [&owner, spoken](int sentence) {
        owner.speakInlineTtsFromSentence(spoken, sentence);
    };
    const auto onBlockTap = [&owner, spoken](const QString& block) {
        owner.speakInlineTtsFromSentence(spoken, sentenceIndexForBlockText(spoken, block));
    };
    if (textShown && rich) {
        OtnRichContentOptions content{.html = reference.html,
                                      .onBlockTap = onBlockTap,
                                      .spokenText = spoken,
                                      .onSentenceTap = onSentenceTap,
                                      .textDirection = controller.inlineTextDirection(),
                                      .dropOriginalScripts = reference.dropOriginalScripts,
                                      .contentLanguage = reference.contentLanguage};
        if (_rich == nullptr) {
            _rich = new OtnRichContent(owner.ui(), controller.tts(), std::move(content));
            _richScroll->content().add(_rich);
        } else {
            _rich->setOptions(std::move(content));
        }
        _richScroll->setLayoutDirection(controller.inlineTextDirection());
        _richScroll->setMaximumHeight(options.fillsAvailableHeight ? QWIDGETSIZE_MAX
                                                                   : options.maxTextHeight);
    } else if (textShown) {
        _plain->setText(ReadAloudText::plain(spoken));
        _plain->setTextDirection(controller.inlineTextDirection());
        _plain->setLayoutDirection(controller.inlineTextDirection());
        _plain->setOnSentenceTap(onSentenceTap);
        _plain->setMaximumHeight(options.fillsAvailableHeight ? QWIDGETSIZE_MAX
                                                              : plainTextHeightLimit);
    }
}

} // namespace orvel
