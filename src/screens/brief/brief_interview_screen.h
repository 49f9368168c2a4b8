#pragma once

#include "screens/brief/brief_context.h"
#include "services/speech/voice_typing.h"
#include "views/context/state_refresher.h"
#include "views/kit/overlays/page.h"

namespace orvel {

class BriefInterview;
class BriefTurnBubble;
class Button;
class FlexLayout;
class IconButton;
class Label;
class ListedColumn;
class ScrollColumn;
class SpokenPrompt;
class TextField;

/// The conversation of a `BriefInterview`: its turns, the answer being written or dictated, and the
/// review of the finished proposal.
class BriefInterviewScreen final : public Page {
    Q_OBJECT

public:
    /// `seed` is the brief being amended.
    static BriefInterviewScreen& push(const BriefContext& app,
                                      std::optional<TranslationBrief> seed = {});

private:
    BriefInterviewScreen(const BriefContext& app, std::optional<TranslationBrief> seed);

    void send();
    QCoro::Task<> save();
    QCoro::Task<> discard();
    void toggleDictation();
    void showDictation();
    void readAloud(int turn);
    void onSpeechChanged();
    void stopReading();
    void showSpeakingTurn();
    void show();
    /// Leaves only the turns shown, when `keepTurns` and the conversation shows them.
    void clearContent(bool keepTurns);
    void showConversation();
    /// Keeps the new conversation's view at its end while it is there.
    void followEnd();
    void showTurns(bool waiting);
    /// Syncs the rows of the turns that are listed.
    void listTurns();
    [[nodiscard]] BriefTurnBubble* bubbleOf(int turn);
    QWidget* failureRow(bool waiting);
    FlexLayout* answerRow(bool waiting);
    void showReview();
    /// Says why the draft cannot be saved yet.
    void addFloorHint();
    void resizeEvent(QResizeEvent* event) override;

    const BriefContext& _app;
    BriefInterview* _interview;
    /// The turn being read aloud.
    std::optional<int> _speakingTurn;
    /// How many turns the conversation last showed; none before it first did.
    std::optional<qsizetype> _turnsShown;
    /// The conversation last showed that the assistant could not be reached.
    bool _failureShown = false;
    /// The review's brief is being saved.
    bool _saving = false;
    bool _speechStarted = false;
    /// The conversation's view is at its end.
    bool _followsEnd = true;
    VoiceTyping _voiceTyping;

    IconButton* _discard;
    SpokenPrompt* _prompt;
    FlexLayout* _content;
    /// The conversation as shown, which stays from one redraw of the page to the next.
    struct Conversation {
        /// The turns.
        FlexLayout* turns = nullptr;
        /// The turns' rows, first in `turns`.
        ListedColumn* turnRows = nullptr;
        ScrollColumn* scroll = nullptr;
        /// Ends the turns while the assistant is asked.
        QWidget* waitingRow = nullptr;
        /// The rows under the turns, made again at every redraw.
        FlexLayout* belowTurns = nullptr;
        /// The turns whose bubbles are spoken as they first show.
        QList<int> arrivals;
    };
    Conversation _conversation;
    TextField* _answer = nullptr;
    IconButton* _dictate = nullptr;
    TextField* _reason = nullptr;
    /// Holds the hint below a draft that cannot be saved yet, within a fifth of the page.
    QWidget* _floorHint = nullptr;
    bool _floorHintHeard = false;
    /// Where the keyboard goes on after a redraw: the control that the page asks for next.
    QWidget* _keyboardEntry = nullptr;
};

} // namespace orvel
