/*
 * Shows one helper conversation in a sheet and keeps it in step with a controller. The open
 * functions at the end work out a thread key, openThread() fetches the stored thread and the brief
 * for it, and showHelperChatSheet() keeps its task open until the sheet closes. Inside the sheet,
 * refresh() redraws from the controller's state and the connectivity, and runs again when either
 * reports a change. Questions go out through ask(), and what comes of them returns as the
 * controller's changed signal. The controller borrows the service, so the service has to outlive
 * it.
 */
#include "views/helper_chat/helper_chat_sheet.h"

#include "models/assist/recording_prompt.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/assist/helper_chat_controller.h"
#include "services/speech/speech_locales.h"
#include "services/speech/speech_services.h"
#include "services/system/connectivity_provider.h"
#include "utils/async.h"
#include "utils/text.h"
#include "views/assist/ai_wait_indicator.h"
#include "views/assist/helper_offline_note.h"
#include "views/helper_chat/helper_answer_blocks.h"
#include "views/helper_chat/helper_attribution.h"
#include "views/helper_chat/helper_chat_bubble.h"
#include "views/helper_chat/helper_connecting.h"
#include "views/helper_chat/helper_input_bar.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/progress.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/surface.h"
#include "views/kit/lists/listed_column.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <numeric>

namespace orvel {

namespace {

/// Of the window's height.
constexpr double sheetHeight = 0.85;
/// A question and its answer are made at a time however long they are: an answer pasted at
/// length fills more than a screen.
constexpr int fewestTurnsListed = 2;

/// What a long answer costs the window's thread, about, as the characters of an ordinary answer:
/// its opening laid out at the widths it is measured at, and its blocks once they come.
constexpr qsizetype longAnswerCost = charactersListedAtOnce / 4;

/// How many of `turns` the conversation makes at a time: an ordinary answer is laid out whole on
/// the window's thread, so a conversation of ones near the length of a long answer makes only a
/// few. A long answer is made on a worker, whatever its length.
int turnsListedAtOnce(const QList<HelperTurn>& turns) {
    // Text shown as blocks counts a quarter of `charactersListedAtOnce`, be it just over the limit
    // or megabytes long, so four such answers weigh about as much as one ordinary answer at the
    // limit. Other text counts at its full length. The sum is taken once, from the turns stored
    // when the sheet opens.
    const qsizetype characters = std::accumulate(
        turns.cbegin(), turns.cend(), qsizetype(0), [](qsizetype sum, const HelperTurn& turn) {
            return sum + (showsAsBlocks(turn.text) ? longAnswerCost : turn.text.size());
        });
    return rowsListedForCharacters(characters, turns.size(), fewestTurnsListed);
}

/// One open conversation: its turns, what runs, and the line to ask the next question.
class HelperChatSheet final : public Sheet {
public:
    HelperChatSheet(HelperChatContext app, HelperChatSheetOptions options);
    ~HelperChatSheet() override;

private:
    void buildController(const QString& conversationId, QList<HelperTurn> turns,
                         std::optional<qint64> lastSentBriefRevision);
    void refresh();
    void showTurns();
    void showWaiting(bool waiting);
    void showError();
    void scrollToEnd(std::chrono::milliseconds duration);
    void holdEndWhileOpening();
    [[nodiscard]] bool isOnline() const { return _app.connectivity.isOnline(); }

    void ask(const QString& message, const QString& displayText = {});
    void showOptions();
    void showTurnActions(const QString& turnId);
    void sendRecordingPrompt(HelperRecordingPrompt prompt, const QString& label);
    void startNewConversation();

    HelperChatContext _app;
    // Declared ahead of `_turns`, whose initializer reads the stored thread from here.
    HelperChatSheetOptions _options;
    std::unique_ptr<HelperChatService> _service;
    // Holds a reference to `*_service`, so it is replaced or destroyed while the service still
    // stands.
    std::unique_ptr<HelperChatController> _controller;
    // The last recording prompt was too long to send. The controller knows nothing of it, so it is
    // kept here until the next question or conversation clears it.
    bool _tooLong = false;
    /// The stored turns are still being laid out and typeset, and the user has not scrolled:
    /// the list keeps to its end as it grows.
    bool _holdsEnd = false;
    /// The turns stored before it opened are shown.
    bool _opened = false;

    Label* _title = label({}, type::titleMedium.bold(), 1);
    Label* _subtitle = label({}, type::bodySmall.muted(), 1);
    IconButton* _more =
        new IconButton({.icon = Icon::MoreVert, .onTap = [this] { showOptions(); }});
    /// A long conversation opens at its end, and makes its earlier turns as they scroll into view.
    ListedColumn* _turns =
        new ListedColumn([this] { showTurns(); }, {.padding = {0, 8}}, ListedColumn::From::end,
                         turnsListedAtOnce(_options.thread.turns));
    ScrollColumn* _list = new ScrollColumn({}, {_turns});
    HelperConnecting* _connecting;
    Label* _emptyHint =
        new Label({.text = {}, .style = type::bodyLarge.muted(), .align = TextAlign::Center});
    QWidget* _empty = boxed(column({.padding = {32, 24}, .justify = Align::Center}, {_emptyHint}));
    FlexLayout* _waitRow = row({.padding = {16, 4}, .justify = Align::Center}, {});
    // The indicator inside `_waitRow`, or null while no wait shows there; showWaiting() changes
    // the two together.
    AiWaitIndicator* _wait = nullptr;
    Label* _error = label({}, type::bodySmall.colored(colors::error));
    // Shown and hidden as a whole with its padding. Its accessible name also serves showError() as
    // the memory of what was last announced.
    QWidget* _errorLine = boxed(padded({20, 4}, _error));
    HelperOfflineNote* _offline = new HelperOfflineNote({});
    HelperInputBar* _input;
    // Where the focus landed when the input line was disabled. It is a QPointer because that
    // widget, such as a button of a bubble, may be deleted during the wait.
    QPointer<QWidget> _focusWhileWaiting;
};

// The base class is initialised first, so it still reads `app.ui` before `_app` takes the context
// over. The service is then made from `_app`, not from the emptied argument.
HelperChatSheet::HelperChatSheet(HelperChatContext app, HelperChatSheetOptions options)
    : Sheet(app.ui, SheetOptions{.padding = 0,
                                 .spacing = 0,
                                 .maxHeight = sheetHeight,
                                 .fillsHeight = true,
                                 .scrolls = false}),
      _app(std::move(app)),
      _options(std::move(options)),
      _service(_app.connect ? _app.connect() : nullptr),
      _connecting(new HelperConnecting(ui(), _app.state.clock())),
      _input(new HelperInputBar(ui(), _app.speech, [this](const QString& text) {
          // A typed question replaces the complaint about a recording prompt, which showError()
          // would otherwise keep putting before the controller's own errors.
          _tooLong = false;
          ask(text);
      })) {
    // The controller takes its service by reference, so there has to be one even when the context
    // has no way to connect.
    if (!_service) {
        _service = std::make_unique<UnconfiguredHelperChatService>();
    }
    header().add(row({.padding = {20, 0, 8, 8}, .spacing = 4},
                     {expanded(column({.spacing = 2}, {_title, _subtitle})), _more}));
    header().add(divider());
    // These three share the sheet's body, and refresh() leaves just one of them visible.
    add(expanded(_list));
    add(expanded(_connecting));
    add(expanded(_empty));
    footer().add(_waitRow);
    // A reader hears why a question went unanswered, as the eye sees it below the conversation.
    makeAlert(*_errorLine, {});
    footer().add(_errorLine);
    footer().add(_offline);
    footer().add(_input);
    footer().add(
        padded({16, 0, 16, 8}, new HelperAttribution(ui(), _app.desktop, _app.serviceAddress)));

    // Comes before the hooks below, because the refresh() that they run reads `_controller`. It
    // also shows the stored turns while `_opened` is still false.
    buildController(_options.thread.conversationId, _options.thread.turns,
                    _options.thread.lastSentBriefRevision);
    connect(&_app.connectivity, &ConnectivityProvider::changed, this, &HelperChatSheet::refresh);
    ui().onLanguage(this, [this](const AppLocalizations&) { refresh(); });
    if (isOnline()) {
        launch(_controller->start());
    }
    // An empty conversation has no end to keep to; its first answer is scrolled to by the changed
    // handler.
    if (!_controller->isEmpty()) {
        holdEndWhileOpening();
    }
    _opened = true;
}

HelperChatSheet::~HelperChatSheet() {
    // The controller talks through the service, so it goes first. A question that is still on its
    // way is dropped with it.
    _controller.reset();
    _service.reset();
}

// Makes the controller for the opening conversation and for each new one started later, and ends
// by showing its state. The language, voice and speech rate are read here once: the sheet passes
// no later change of them on to a running controller.
void HelperChatSheet::buildController(const QString& conversationId, QList<HelperTurn> turns,
                                      std::optional<qint64> lastSentBriefRevision) {
    const SettingsStore& settings = _app.state.settings();
    const QString language = settings.uiLanguage();
    _controller = std::make_unique<HelperChatController>(
        HelperChatDevices{.service = *_service,
                          .playback = _app.playback,
                          .tts = _app.speech.sharedRuntimeInstance()},
        HelperChatSetup{
            .conversationId = conversationId,
            .brief = _options.brief,
            .briefRevision = _options.briefRevision,
            .passageReference = _options.title,
            .language = language,
            .ttsLocale = ttsLocaleFor(language),
            .speechRate = settings.ttsSpeechRate(),
            .onPersist =
                [&state = _app.state, key = _options.threadKey,
                 conversationId](QList<HelperTurn> stored, std::optional<qint64> revision) {
                    // Works from the captured state, key and conversation id, not from the sheet,
                    // so that saving needs none of the sheet's members and the turns are stored
                    // under the id that this controller was built with, even once another
                    // conversation has begun.
                    state.assist().saveHelperThread(key, {.conversationId = conversationId,
                                                          .turns = std::move(stored),
                                                          .lastSentBriefRevision = revision});
                },
            .turns = std::move(turns),
            .lastSentBriefRevision = lastSentBriefRevision,
        });
    // The hold ends before the refresh: otherwise the list would jump to its end as new turns
    // widen the range, and nothing would be left for the scroll to animate.
    connect(_controller.get(), &HelperChatController::changed, this, [this] {
        _holdsEnd = false;
        refresh();
        if (_list->isVisible()) {
            // Put off to the next pass of the event loop, after the refresh is through. With the
            // sheet as its context, the timer does nothing if the sheet has gone by then.
            QTimer::singleShot(0, this, [this] { scrollToEnd(motion::standard); });
        }
    });
    refresh();
}

// Sets each part from the current state and not from what changed, so it can be run again at no
// harm by the controller, the connectivity, a change of language or the sheet itself. It needs a
// controller to be there.
void HelperChatSheet::refresh() {
    const AppLocalizations& l10n = _app.l10n();
    const bool online = isOnline();
    const bool hasTurns = !_controller->isEmpty();
    const bool sending = _controller->isSending();
    _title->setTextOrHide(trim(_options.title));
    _subtitle->setTextOrHide(trim(_options.headerSubtitle));
    _more->setTooltip(l10n.moreActions());
    _more->setEnabled(online);
    showTurns();
    // Turns decide first, then sending. With turns the list shows; without turns the connecting
    // mark shows while a question is on its way, and the hint when none is.
    _list->setVisible(hasTurns);
    _connecting->setVisible(!hasTurns && sending);
    _emptyHint->setText(_options.emptyHint);
    _empty->setVisible(!hasTurns && !sending);
    // Only beside existing turns: with none, the connecting mark already shows the wait.
    showWaiting(sending && hasTurns);
    showError();
    _offline->setText(l10n.helperOfflineNote());
    _offline->setVisible(!online);
    const bool mayAsk = online && !sending;
    // Both branches act only when the line changes between enabled and disabled, so the refreshes
    // in between leave the keyboard focus alone.
    if (mayAsk && !_input->isEnabled()) {
        // The line lost the focus while it waited; the next question goes there, once what may
        // have opened over the chat meanwhile has gone, unless the user took the keyboard on to
        // another control of the chat, as to an earlier answer to hear it.
        _input->setEnabled(true);
        // The focus returns to the line in three cases: nothing has it, it is still where it
        // landed when the line was disabled, or it is outside this sheet. If the user moved it to
        // another control of the sheet, it stays there.
        const QWidget* focused = QApplication::focusWidget();
        if (!focused || focused == _focusWhileWaiting || !isAncestorOf(focused)) {
            LayerStack::focusOrKeep(_input->field(), Qt::OtherFocusReason);
        }
    } else if (!mayAsk && _input->isEnabled()) {
        // Disabled first, because Qt moves the focus on at that moment; read earlier, the focus
        // would be that of the line itself.
        _input->setEnabled(false);
        // Where the keyboard went as the line gave it up.
        _focusWhileWaiting = QApplication::focusWidget();
    }
}

// Brings the bubbles in line with the controller's turns, matched by id: the first function makes
// a bubble for a turn that has none, the second updates it. The column calls this too, as the
// callback it was made with.
void HelperChatSheet::showTurns() {
    const AppLocalizations& l10n = _app.l10n();
    const auto& playing = _controller->playingTurnId();
    _turns->syncListed(
        _controller->turns(), &HelperTurn::id,
        [this](const HelperTurn& turn) {
            auto* bubble = new HelperChatBubble(
                turn, {.onPlay =
                           [this, id = turn.id] {
                               // The turn is looked up when the button is tapped, since the list
                               // may have changed after the bubble was made. A turn that has been
                               // deleted is then not found, and nothing plays.
                               const auto& turns = _controller->turns();
                               const auto found = std::ranges::find(turns, id, &HelperTurn::id);
                               if (found != turns.end()) {
                                   launch(_controller->playAnswer(*found));
                               }
                           },
                       .onMore = [this, id = turn.id] { showTurnActions(id); }});
            // The stored turns are there to be read; an answer that comes is spoken.
            if (_opened && turn.role == HelperTurnRole::assistant) {
                bubble->announceWhenShown();
            }
            return bubble;
        },
        [&](HelperChatBubble& bubble, const HelperTurn& turn) {
            // HelperChatBubble::update() returns early when nothing it shows has changed, so a
            // refresh costs little for the turns that stayed the same. This function refers to
            // locals of showTurns() and must not be kept beyond the call.
            bubble.update(turn, playing == turn.id, l10n);
        });
}

void HelperChatSheet::showWaiting(bool waiting) {
    if (!waiting) {
        // The row holds the indicator, so the pointer is dropped along with clearing it; the next
        // wait then makes a new one.
        _wait = nullptr;
        _waitRow->clear();
        return;
    }
    const AppLocalizations& l10n = _app.l10n();
    // A refresh during a wait only renews the words. Making the indicator again would start its
    // count over, for instance when the language or the connection changes.
    if (_wait) {
        _wait->setLabels(l10n.helperThinking(), l10n.assistStillWorking(), l10n.aiWaitCancel());
        return;
    }
    // Each question's wait counts from 0.
    _wait = new AiWaitIndicator(ui(), _app.state.clock(),
                                {.indicator = new ProgressRing({.size = 16, .thickness = 2}),
                                 .label = l10n.helperThinking(),
                                 .slowLabel = l10n.assistStillWorking(),
                                 .cancelLabel = l10n.aiWaitCancel(),
                                 .onCancel = [this] { _controller->cancelAsk(); }});
    _waitRow->add(_wait);
}

void HelperChatSheet::showError() {
    const AppLocalizations& l10n = _app.l10n();
    QString text;
    // The prompt that was too long comes before an error of the controller, which would belong to
    // an earlier question.
    if (_tooLong) {
        text = l10n.helperMessageTooLong();
    } else if (_controller->errorText()) {
        text = _controller->errorKind() == HelperChatErrorKind::timedOut
                   ? l10n.helperErrorTimedOut()
                   : l10n.helperError();
    }
    _error->setText(text);
    setShown(*_errorLine, !text.isEmpty());
    // Speaks an error once, not at each refresh. A timeout sets the name and is announced; a
    // second refresh finds the same text and stays silent; when the error clears, the name is
    // emptied, so that the same timeout later counts as new. While the line is not visible, the
    // name changes without an announcement.
    if (text != _errorLine->accessibleName()) {
        _errorLine->setAccessibleName(text);
        if (_errorLine->isVisible()) {
            announceAlert(*_errorLine);
        }
    }
}

void HelperChatSheet::scrollToEnd(std::chrono::milliseconds duration) {
    // Pending layouts are settled first, or the bar's maximum would still be the one from before
    // the newest turn.
    settleLayouts();
    _list->scrollTo(_list->verticalScrollBar()->maximum(), duration);
}

void HelperChatSheet::holdEndWhileOpening() {
    // The sheet gets its height, and the answers their formulas, only after the first frame.
    _holdsEnd = true;
    QScrollBar* bar = _list->verticalScrollBar();
    // While held, the list follows its growing range. If the maximum goes from 900 to 1400, the
    // bar is set to 1400, which the check below takes as still at the end. If the user then
    // scrolls to 1300, the hold ends, and further growth leaves the list at 1300.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (_holdsEnd) {
            bar->setValue(maximum);
        }
    });
    // Only the user moves the list away from its end while it is held there.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (value < bar->maximum()) {
            _holdsEnd = false;
        }
    });
    // The first move to the end is made without animation, once the event loop runs again.
    QTimer::singleShot(0, this, [this] { scrollToEnd(std::chrono::milliseconds::zero()); });
}

// A composed recording prompt comes with the label of its menu entry as `displayText`; a typed
// question leaves that empty.
void HelperChatSheet::ask(const QString& message, const QString& displayText) {
    launch(_controller->ask(message, displayText));
}

void HelperChatSheet::showOptions() {
    const AppLocalizations& l10n = _app.l10n();
    // Read once as the menu opens: the entries keep this state for as long as it is up.
    const bool sending = _controller->isSending();
    QList<SheetAction> actions;
    // Without recording text, as in a study chat, the menu offers only a new conversation.
    if (!isBlank(_options.recordingText)) {
        actions.append({.icon = Icon::MenuBook,
                        .label = l10n.helperPromptReadRecording(),
                        .action =
                            [this, label = l10n.helperPromptReadRecording()] {
                                sendRecordingPrompt(HelperRecordingPrompt::read, label);
                            },
                        .enabled = !sending});
        actions.append({.icon = Icon::AutoFixHigh,
                        .label = l10n.helperPromptCheckRecording(),
                        .action =
                            [this, label = l10n.helperPromptCheckRecording()] {
                                sendRecordingPrompt(HelperRecordingPrompt::check, label);
                            },
                        .enabled = !sending});
    }
    actions.append({.icon = Icon::AddComment,
                    .label = l10n.helperStartNewConversation(),
                    .action = [this] { startNewConversation(); }});
    launch(showActionSheet(ui(), this, actions));
}

void HelperChatSheet::showTurnActions(const QString& turnId) {
    const auto& turns = _controller->turns();
    const auto found = std::ranges::find(turns, turnId, &HelperTurn::id);
    // The turn may have been deleted since its bubble was made; then no menu opens.
    if (found == turns.end()) {
        return;
    }
    const AppLocalizations& l10n = _app.l10n();
    // Copied out of the turn, because the controller's list may change while the menu is open.
    // Starring and deleting go by the id for the same reason, while copying takes the text as it
    // was when the menu opened.
    const bool pinned = found->pinned;
    const QString text = found->text;
    launch(showActionSheet(ui(), this,
                           {{.icon = pinned ? Icon::Star : Icon::StarOutline,
                             .label = pinned ? l10n.helperUnstar() : l10n.helperStar(),
                             .action = [this, turnId] { _controller->togglePin(turnId); }},
                            {.icon = Icon::ContentCopy,
                             .label = l10n.copyButton(),
                             .action = [ui = ui(), text] { copyToClipboard(ui, text); }},
                            {.icon = Icon::Delete,
                             .label = l10n.helperTurnDelete(),
                             .detail = l10n.helperDeleteTurnNote(),
                             .color = colors::error,
                             .action = [this, turnId] { _controller->deleteTurn(turnId); }}}));
}

// Composing has three outcomes: a prompt that is too long is reported, a text is sent under the
// menu entry's label, and with neither nothing happens.
void HelperChatSheet::sendRecordingPrompt(HelperRecordingPrompt prompt, const QString& label) {
    const HelperRecordingPromptResult composed =
        composeRecordingPrompt(prompt, _options.recordingText);
    if (composed.tooLong) {
        _tooLong = true;
        // Nothing changed in the controller, so no signal would bring the message up.
        refresh();
    } else if (composed.text) {
        _tooLong = false;
        ask(*composed.text, label);
    }
}

void HelperChatSheet::startNewConversation() {
    const auto conversationId = _app.state.assist().rotateHelperThread(_options.threadKey);
    // Without a new id the running conversation stays as it is.
    if (!conversationId) {
        return;
    }
    // The old controller is cut off before it is destroyed: a signal from it during the reset
    // would run refresh() with no controller in place.
    disconnect(_controller.get(), nullptr, this, nullptr);
    _controller.reset();
    _tooLong = false;
    // The mark has stood in the sheet since it opened, so its wait is started over for the new
    // conversation.
    _connecting->restart();
    buildController(*conversationId, {}, std::nullopt);
    launch(_controller->start());
}

// Takes its arguments by value, since a coroutine may run on after its caller's own variables are
// gone.
QCoro::Task<> openThread(HelperChatContext app, QPointer<QWidget> caller, QString threadKey,
                         HelperChatSheetOptions options) {
    AssistStore& assist = app.state.assist();
    const auto thread = assist.ensureHelperThread(threadKey);
    // Opens nothing when the store gives no thread for the key or the widget that asked is gone.
    if (!thread || !caller) {
        co_return;
    }
    // The brief, its revision and the thread are filled in here from the store, so callers of
    // openThread() give only the texts of the chat.
    options.brief = assist.activeBrief();
    options.thread = *thread;
    options.briefRevision = assist.activeBriefRevision();
    options.threadKey = std::move(threadKey);
    co_await showHelperChatSheet(std::move(app), std::move(options));
}

} // namespace

QCoro::Task<> showHelperChatSheet(HelperChatContext app, HelperChatSheetOptions options) {
    // Copied, because `app` is moved into the sheet in the very statement that uses the sheets to
    // show it.
    const Ui ui = app.ui;
    auto& sheet = ui.sheets.show(new HelperChatSheet(std::move(app), std::move(options)));
    // The task ends only when the sheet closes, so whoever awaits it goes on after the chat.
    co_await sheet.closed();
}

// The thread is keyed by passage and take, so each take of a passage has a conversation of its
// own. This is no coroutine itself: it moves its arguments into openThread() and hands back that
// task.
QCoro::Task<> openHelperSheet(HelperChatContext app, QPointer<QWidget> caller,
                              RefineHelperChat chat) {
    QString key = refineThreadKey(chat.passageId, chat.takeId);
    return openThread(std::move(app), std::move(caller), std::move(key),
                      {.emptyHint = std::move(chat.emptyHint),
                       .title = std::move(chat.title),
                       .headerSubtitle = std::move(chat.headerSubtitle),
                       .recordingText = std::move(chat.recordingText)});
}

// Keyed by the passage alone. No subtitle or recording text is given, so the sheet hides its
// second heading line and offers no recording prompts.
QCoro::Task<> openHelperStudy(HelperChatContext app, QPointer<QWidget> caller,
                              StudyHelperChat chat) {
    QString key = studyThreadKey(chat.passageId);
    return openThread(std::move(app), std::move(caller), std::move(key),
                      {.emptyHint = std::move(chat.emptyHint), .title = std::move(chat.title)});
}

} // namespace orvel
