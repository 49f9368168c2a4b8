#include "screens/brief/brief_interview_screen.h"

#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/assist/brief_interview.h"
#include "services/speech/spoken_prompt.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/literals.h"
#include "views/assist/ai_wait_indicator.h"
#include "views/brief/brief_sections.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/progress.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/surface.h"
#include "views/kit/lists/listed_column.h"
#include "views/kit/overlays/dialogs.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/snack_bar.h"

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <numeric>
#include <utility>

namespace orvel {
namespace {

constexpr int answerMaxLines = 4;
/// The silence that ends a dictated answer.
constexpr std::chrono::milliseconds dictationPause = std::chrono::seconds(3);
constexpr int reasonMaxLines = 3;
constexpr int turnSpacing = 12;
constexpr std::chrono::milliseconds scrollToEndDuration{200};
/// The share of the page's height that the hint below an unsaveable draft may take.
constexpr int floorHintHeightDivisor = 5;

} // namespace

BriefInterviewScreen& BriefInterviewScreen::push(const BriefContext& app,
                                                 std::optional<TranslationBrief> seed) {
    return app.ui.pages.push(new BriefInterviewScreen(app, std::move(seed)));
}

BriefInterviewScreen::BriefInterviewScreen(const BriefContext& app,
                                           std::optional<TranslationBrief> seed)
    : Page(app.ui),
      _app(app),
      _interview(new BriefInterview(app.state, app.clock, app.interview, std::move(seed), this)),
      _voiceTyping(app.speech),
      _discard(appBar().addAction({.icon = Icon::Delete, .onTap = [this] { launch(discard()); }})),
      _prompt(new SpokenPrompt(app.tts, app.playback, u"briefInterview"_s)),
      _content(column({})) {
    _prompt->setParent(this);
    body().add(expanded(boxed(_content)));
    connect(&app.tts, &TtsService::changed, this, &BriefInterviewScreen::onSpeechChanged);
    connect(&_voiceTyping, &VoiceTyping::changed, this, &BriefInterviewScreen::showDictation);
    connect(&_voiceTyping, &VoiceTyping::textDictated, this, [this](const QString& text) {
        if (_answer) {
            _answer->setText(text);
        }
    });
    connect(&app.tts, &TtsService::speechFailed, this, [this] {
        if (_speakingTurn) {
            stopReading();
        }
    });
    connect(_interview, &BriefInterview::changed, this, &BriefInterviewScreen::show);
    appBar().title().keepToOneLine();
    app.ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        appBar().setTitle(l10n.translationBriefTitle(), Icon::Explore);
        _discard->setTooltip(l10n.briefDiscardDraftTooltip());
        // The turns take the new language's direction.
        clearContent(false);
        show();
    });
    if (_interview->hasAssistant() && _interview->awaitsAssistant()) {
        launch(_interview->ask());
    }
}

void BriefInterviewScreen::send() {
    const QString text = _answer ? _answer->text().trimmed() : QString();
    if (text.isEmpty() || _interview->isWaiting()) {
        return;
    }
    // Words still on their way belong to the answer that has gone.
    _voiceTyping.cancel();
    _answer->setText({});
    _answer = nullptr;
    launch(_interview->answer(text));
}

QCoro::Task<> BriefInterviewScreen::save() {
    _saving = true;
    show();
    // The page goes only once the version is on the disk, where nothing can take it away.
    const bool kept =
        co_await guarded(this, _interview->save(_reason ? _reason->text().trimmed() : QString()));
    _saving = false;
    if (kept) {
        _app.ui.pages.goBack();
        co_return;
    }
    show();
    _app.ui.snackBars.showError(_app.l10n().briefQuickStartSaveFailed());
}

QCoro::Task<> BriefInterviewScreen::discard() {
    const AppLocalizations& l10n = _app.l10n();
    const bool confirmed = co_await guarded(
        this, showDestructiveConfirm(_app.ui, l10n.briefDiscardDraftTitle(),
                                     l10n.briefDiscardDraftBody(), l10n.discardButton()));
    if (confirmed) {
        _interview->discard();
        _app.ui.pages.goBack();
    }
}

void BriefInterviewScreen::toggleDictation() {
    if (_voiceTyping.isListening()) {
        _voiceTyping.cancel();
    } else if (!_interview->isWaiting() && _answer) {
        _voiceTyping.start(_answer->text(), _app.ui.localization.language(), dictationPause);
    }
}

void BriefInterviewScreen::showDictation() {
    if (!_dictate) {
        return;
    }
    const bool listening = _voiceTyping.isListening();
    // Before it is laid out the button has no parent, and showing it would open it as a window.
    setShown(*_dictate, listening || _voiceTyping.isAvailable(_app.ui.localization.language()));
    _dictate->setIcon(listening ? Icon::Stop : Icon::Mic);
    _dictate->setPressedState(listening);
    _dictate->setColor(listening ? colors::error : colors::onSurfaceVariant);
    _dictate->setTooltip(listening ? _app.l10n().briefStopTooltip()
                                   : _app.l10n().briefSpeakAnswerTooltip());
}

void BriefInterviewScreen::readAloud(int turn) {
    _voiceTyping.cancel();
    if (_speakingTurn == turn) {
        stopReading();
        return;
    }
    {
        const SettingsStore& settings = _app.state.settings();
        _speakingTurn = turn;
        _speechStarted = false;
        _prompt->speak(_interview->turns()[turn].text, {.uiLanguage = settings.uiLanguage(),
                                                        .voiceName = settings.ttsVoiceName(),
                                                        .rate = settings.ttsSpeechRate()});
    }
    showSpeakingTurn();
}

void BriefInterviewScreen::onSpeechChanged() {
    if (!_speakingTurn) {
        return;
    }
    // The service is still being set up until our text is heard; after that, anything else means
    // that the reading ended, failed, or gave way to another player's.
    if (_prompt->isOurSpeech()) {
        _speechStarted = true;
    } else if (_speechStarted) {
        stopReading();
    }
}

void BriefInterviewScreen::stopReading() {
    _prompt->stop();
    _speakingTurn.reset();
    _speechStarted = false;
    showSpeakingTurn();
}

void BriefInterviewScreen::showSpeakingTurn() {
    // In place: a redraw would start the waiting line's count again.
    if (_conversation.turnRows) {
        listTurns();
    }
}

void BriefInterviewScreen::show() {
    // The redraw takes the focused control away with the rest, and a keyboard must not be left
    // with nowhere to go on. Only the app bar stays; the page's opening gives the first focus.
    const QWidget* focused = QApplication::focusWidget();
    const bool keyboardStays =
        !isVisible() || (focused && focused != this && isAncestorOf(focused) &&
                         !_content->parentWidget()->isAncestorOf(focused));
    const QString typed = _answer ? _answer->text() : QString();
    const QString reason = _reason ? _reason->text() : QString();
    const bool keepTurns = _interview->hasAssistant() && !_interview->draft();
    // A user who went on to an earlier turn, as to hear it while the assistant works, stays there
    // when the turns stay as they are.
    const ListedColumn* turnRows = _conversation.turnRows;
    const QPointer<const QWidget> onTurn =
        keepTurns && turnRows && focused && turnRows->isAncestorOf(focused) ? focused : nullptr;
    // Held by the page while its controls go, so that the window does not move the focus on to
    // one that stays, which would pass for the user's choice at the next redraw.
    if (focused && !onTurn && _content->parentWidget()->isAncestorOf(focused)) {
        setFocus(Qt::OtherFocusReason);
    }
    clearContent(keepTurns);
    _answer = nullptr;
    _dictate = nullptr;
    _reason = nullptr;
    _floorHint = nullptr;
    _keyboardEntry = this;
    _discard->setVisible(_interview->hasAssistant() &&
                         (!_interview->turns().isEmpty() || _interview->draft()));
    if (!_interview->hasAssistant()) {
        _content->add(expanded(centered(new Label({.text = _app.l10n().briefAssistantUnavailable(),
                                                   .style = type::bodyLarge.muted(),
                                                   .align = TextAlign::Center}))));
    } else if (_interview->draft()) {
        showReview();
    } else {
        showConversation();
    }
    _floorHintHeard = _floorHintHeard && _floorHint;
    if (_answer) {
        _answer->setText(typed);
    }
    if (_reason) {
        _reason->setText(reason);
    }
    if (!keyboardStays && !(onTurn && onTurn->hasFocus())) {
        // Only a control that shows takes the focus, and the new ones show on the next turn; one
        // that a dialog covers takes it once the dialog has gone.
        QTimer::singleShot(0, _keyboardEntry, [entry = _keyboardEntry] {
            LayerStack::focusOrKeep(*entry, Qt::OtherFocusReason);
        });
    }
}

void BriefInterviewScreen::clearContent(bool keepTurns) {
    // A long conversation takes longer than a frame to show again, and its turns only grow.
    if (keepTurns && _conversation.turns && _turnsShown <= _interview->turns().size()) {
        _conversation.belowTurns->clear();
        return;
    }
    _content->clear();
    _conversation = {};
}

void BriefInterviewScreen::showConversation() {
    const bool waiting = _interview->isWaiting();
    const bool opening = !_conversation.turns;
    if (opening) {
        // A long conversation opens at its end, and makes its earlier turns as they scroll into
        // view.
        _conversation.turnRows =
            new ListedColumn([this] { listTurns(); }, {.spacing = turnSpacing},
                             ListedColumn::From::end, turnsListedAtOnce(_interview->turns()));
        _conversation.turns =
            column({.padding = 16, .spacing = turnSpacing, .maxWidth = readingWidth},
                   {_conversation.turnRows});
        _conversation.scroll = new ScrollColumn({}, {_conversation.turns});
        _conversation.belowTurns = column();
        _content->add(expanded(_conversation.scroll));
        _content->add(_conversation.belowTurns);
        followEnd();
    }
    showTurns(waiting);
    if (_interview->hasFailed()) {
        _conversation.belowTurns->add(failureRow(waiting));
    } else {
        _failureShown = false;
    }
    _conversation.belowTurns->add(answerRow(waiting));
    // The conversation opens at its end, without passing through the turns before, which would
    // make their rows on the way; after that, the view moves on to the turns that come.
    QTimer::singleShot(0, _conversation.scroll, [scroll = _conversation.scroll, opening] {
        settleLayouts();
        scroll->scrollTo(scroll->verticalScrollBar()->maximum(),
                         opening ? std::chrono::milliseconds(0) : scrollToEndDuration);
    });
    if (!waiting) {
        _keyboardEntry = _answer;
    }
}

void BriefInterviewScreen::followEnd() {
    // Until the user scrolls away from it, the view keeps to the end as the page takes its size
    // and the turns their heights.
    _followsEnd = true;
    QScrollBar* bar = _conversation.scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, _conversation.scroll,
            [this, bar](int value) { _followsEnd = value == bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, _conversation.scroll, [this, bar](int, int maximum) {
        if (_followsEnd) {
            bar->setValue(maximum);
        }
    });
}

void BriefInterviewScreen::showTurns(bool waiting) {
    const AppLocalizations& l10n = _app.l10n();
    delete std::exchange(_conversation.waitingRow, nullptr);
    const QList<BriefTurn>& shown = _interview->turns();
    // A question is spoken as it comes, and after that is one turn among the others. What the
    // conversation held when it opened is there to be read.
    const qsizetype known = _turnsShown.value_or(shown.size());
    _turnsShown = shown.size();
    _conversation.arrivals.clear();
    for (auto index = static_cast<int>(known); index < shown.size(); ++index) {
        if (shown[index].role == BriefTurnRole::assistant) {
            _conversation.arrivals.append(index);
        }
    }
    listTurns();
    if (waiting) {
        _conversation.waitingRow = new Surface(
            {.color = colors::surfaceContainerHighest, .radius = 14},
            padded({14, 10},
                   new AiWaitIndicator(_app.ui, _app.clock,
                                       {.indicator = new ProgressRing({.size = 16, .thickness = 2}),
                                        .label = l10n.helperThinking(),
                                        .slowLabel = l10n.assistStillWorking(),
                                        .gap = 8})));
        _conversation.turns->add(aligned(Align::Start, _conversation.waitingRow));
    }
}

void BriefInterviewScreen::listTurns() {
    QList<int> turns(_interview->turns().size());
    std::iota(turns.begin(), turns.end(), 0);
    // An arrival's bubble gives way to a plain one at the next redraw.
    _conversation.turnRows->syncListed(
        turns,
        [this](int turn) {
            return _conversation.arrivals.contains(turn) ? u"%1 arriving"_s.arg(turn)
                                                         : QString::number(turn);
        },
        [this](int turn) {
            BriefTurnBubble* bubble = bubbleOf(turn);
            if (_conversation.arrivals.contains(turn)) {
                bubble->announceWhenShown();
            }
            return bubble;
        },
        [this](BriefTurnBubble& bubble, int turn) {
            bubble.setSpeaking(_speakingTurn == turn, _app.l10n());
        });
}

BriefTurnBubble* BriefInterviewScreen::bubbleOf(int turn) {
    return new BriefTurnBubble(
        _interview->turns()[turn], _app.l10n(), [this, turn] { readAloud(turn); },
        _speakingTurn == turn);
}

QWidget* BriefInterviewScreen::failureRow(bool waiting) {
    const AppLocalizations& l10n = _app.l10n();
    QWidget* failure = boxed(row(
        {.padding = {16, 4}, .spacing = 8, .maxWidth = readingWidth},
        {expanded(label(l10n.briefAssistantUnreachable(), type::bodyMedium.colored(colors::error))),
         new Button({.text = l10n.retryButton(),
                     .icon = Icon::Refresh,
                     .kind = ButtonKind::Text,
                     .enabled = !waiting,
                     .onTap = [this] { launch(_interview->ask()); }})}));
    // A reader hears why no question came, as the eye sees it above the answer, once: a redraw
    // for another reason shows the same failure.
    makeAlertHeardOnce(*failure, l10n.briefAssistantUnreachable(),
                       !std::exchange(_failureShown, true));
    return failure;
}

FlexLayout* BriefInterviewScreen::answerRow(bool waiting) {
    const AppLocalizations& l10n = _app.l10n();
    _answer = new TextField({.hint = l10n.briefAnswerHint(),
                             .maxLines = answerMaxLines,
                             .enterSubmits = true,
                             .onSubmit = [this] { send(); }});
    _answer->setEnabled(!waiting);
    auto* sendButton = new IconButton({.icon = Icon::Send,
                                       .tooltip = l10n.sendTooltip(),
                                       .kind = ButtonKind::Filled,
                                       .enabled = !waiting,
                                       .onTap = [this] { send(); }});
    _dictate = new IconButton({.enabled = !waiting, .onTap = [this] { toggleDictation(); }});
    showDictation();
    return row({.padding = {16, 8, 16, 16}, .spacing = 8, .maxWidth = readingWidth},
               {expanded(_answer), _dictate, sendButton});
}

void BriefInterviewScreen::showReview() {
    const AppLocalizations& l10n = _app.l10n();
    const TranslationBrief& draft = *_interview->draft();
    const bool waiting = _interview->isWaiting();
    FlexLayout* review = column({.padding = 16, .spacing = 16, .maxWidth = readingWidth}, {});
    review->add(new Label({.text = l10n.briefReadyHeader(draft.completenessScore),
                           .style = type::titleMedium,
                           .align = TextAlign::Center}));
    addBriefSections(*review, draft, l10n);
    if (!_app.state.assist().activeBriefVersions().isEmpty()) {
        _reason = new TextField({.hint = l10n.briefReasonHint(),
                                 .name = l10n.briefWhatChanged(),
                                 .maxLines = reasonMaxLines});
        Label* title = label(l10n.briefWhatChanged(), type::labelLarge);
        makeBuddy(*title, *_reason);
        review->add(title);
        review->add(_reason);
    }
    _content->add(expanded(new ScrollColumn({}, {review})));
    if (!draft.hasMinimalContent()) {
        addFloorHint();
    }
    auto* keepRefining = new Button({.text = l10n.briefKeepRefining(),
                                     .kind = ButtonKind::Outlined,
                                     .enabled = !waiting && !_saving,
                                     .onTap = [this] { _interview->keepRefining(); }});
    auto* saveButton = new Button({.text = l10n.briefSaveButton(),
                                   .enabled = !waiting && !_saving && draft.hasMinimalContent(),
                                   .onTap = [this] { launch(save()); }});
    _content->add(row({.padding = {16, 8, 16, 16}, .spacing = 12, .justify = Align::Center},
                      {keepRefining, saveButton}));
    if (_reason) {
        _reason->setEnabled(!_saving);
    }
    // While the version is saved, the keyboard waits on the page.
    if (_saving) {
        return;
    }
    if (_reason) {
        _keyboardEntry = _reason;
    } else if (saveButton->isEnabled()) {
        _keyboardEntry = saveButton;
    } else if (keepRefining->isEnabled()) {
        _keyboardEntry = keepRefining;
    }
}

void BriefInterviewScreen::addFloorHint() {
    const QString text = _app.l10n().briefSaveFloorHint();
    auto* hint = new Label({.text = text,
                            .style = type::bodyMedium.colored(colors::error),
                            .align = TextAlign::Center});
    // A reader hears why saving is not offered as the review comes, once: a redraw for another
    // reason shows the same hint.
    makeAlertHeardOnce(*hint, text, !std::exchange(_floorHintHeard, true));
    // Scrolls rather than pushing the buttons below out of a short window.
    _floorHint = new ScrollColumn({}, {padded({16, 4}, hint)});
    // Only as tall as the hint, so that the draft above keeps the room.
    _floorHint->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _floorHint->setMaximumHeight(height() / floorHintHeightDivisor);
    _content->add(_floorHint);
}

void BriefInterviewScreen::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    if (_floorHint) {
        _floorHint->setMaximumHeight(height() / floorHintHeightDivisor);
    }
}

} // namespace orvel
