#pragma once

#include "models/assist/brief_history.h"
#include "utils/task.h"

#include <QObject>

#include <functional>
#include <optional>

namespace orvel {

class Clock;
class OrvelAppState;

/// The assistant's next step in an interview.
struct BriefInterviewAnswer {
    QString assistantMessage;
    bool isComplete = false;
    /// The finished brief, when the assistant has what it needs.
    std::optional<TranslationBrief> draft;
};

/// Asks the assistant for its next question or for the finished brief, given the conversation so
/// far, the brief being amended and the interface language. Throws when it cannot be reached.
using BriefInterviewer = std::function<QCoro::Task<BriefInterviewAnswer>(
    QList<BriefTurn> history, std::optional<TranslationBrief> partialBrief, QString language)>;

/// A conversation with the assistant that builds or amends the brief, one question at a time, and
/// saves the finished proposal as the next version. The conversation is kept in the project after
/// every exchange, so that leaving loses nothing.
class BriefInterview : public QObject {
    Q_OBJECT

public:
    /// Takes the project's conversation up where it was left, when there is an assistant. `seed`
    /// is the brief being amended.
    BriefInterview(OrvelAppState& state, const Clock& clock, BriefInterviewer interviewer,
                   std::optional<TranslationBrief> seed, QObject* parent = nullptr);

    [[nodiscard]] bool hasAssistant() const { return bool(_interviewer); }
    [[nodiscard]] const QList<BriefTurn>& turns() const { return _turns; }
    /// The finished proposal, while it is being reviewed.
    [[nodiscard]] const std::optional<TranslationBrief>& draft() const { return _draft; }
    [[nodiscard]] bool isWaiting() const { return _waiting; }
    /// The last request did not reach the assistant.
    [[nodiscard]] bool hasFailed() const { return _failed; }
    /// The assistant has the next word: the conversation has not begun, or it was left on the
    /// user's answer, as when the window closed before the reply came.
    [[nodiscard]] bool awaitsAssistant() const;

    /// Asks for the next question or the finished brief, unless a request is under way.
    QCoro::Task<> ask();
    /// Adds the user's answer to the conversation, and asks again.
    QCoro::Task<> answer(QString text);
    /// Leaves the proposal and goes on with the conversation.
    void keepRefining();
    /// Saves the proposal as the next version, with the reason given, and answers once it is on the
    /// disk. False when there is none that may be saved, or the disk has not taken it: asked again,
    /// it then saves no second version but waits for the disk once more.
    QCoro::Task<bool> save(QString reason);
    /// Forgets the conversation.
    void discard();

signals:
    void changed();

private:
    void writeDraft();

    OrvelAppState& _state;
    const Clock& _clock;
    BriefInterviewer _interviewer;
    QList<BriefTurn> _turns;
    std::optional<TranslationBrief> _partialBrief;
    std::optional<TranslationBrief> _draft;
    bool _waiting = false;
    bool _failed = false;
    /// The proposal is the project's latest version, though maybe not yet on the disk.
    bool _saved = false;
};

} // namespace orvel
