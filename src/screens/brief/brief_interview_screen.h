#pragma once

#include "screens/brief/brief_context.h"
#include "services/speech/voice_typing.h"
#include "views/context/state_refresher.h"
#include "views/kit/overlays/page.h"

namespace orvel {

class Button;
class FlexLayout;
class IconButton;
class Label;
class ScrollColumn;
class SpokenPrompt;
class TextField;

/// Builds or amends the brief in a conversation with the assistant, one question at a time, and
/// saves the finished proposal as the next version. The conversation is kept in the project after
/// every exchange, so that leaving loses nothing.
class BriefInterviewScreen final : public Page {
    Q_OBJECT

public:
    /// `seed` is the brief being amended.
    static BriefInterviewScreen& push(const BriefContext& app,
                                      std::optional<TranslationBrief> seed = {});

private:
    BriefInterviewScreen(const BriefContext& app, std::optional<TranslationBrief> seed);

    QCoro::Task<> ask();
    void send();
    void keepRefining();
    void save();
    QCoro::Task<> discard();
    void writeDraft();
    void toggleDictation();
    void showDictation();
    void readAloud(int turn);
    void onSpeechChanged();
    void stopReading();
    void show();
    void showConversation();
    void showReview();

    const BriefContext& _app;
    QList<BriefTurn> _turns;
    std::optional<TranslationBrief> _partialBrief;
    std::optional<TranslationBrief> _draft;
    bool _waiting = false;
    std::optional<QString> _error;
    /// The turn being read aloud.
    std::optional<int> _speakingTurn;
    bool _speechStarted = false;
    VoiceTyping _voiceTyping;

    IconButton* _discard;
    SpokenPrompt* _prompt;
    FlexLayout* _content;
    ScrollColumn* _scroll;
    TextField* _answer = nullptr;
    IconButton* _dictate = nullptr;
    TextField* _reason = nullptr;
};

} // namespace orvel
