#pragma once

#include "models/assist/brief_history.h"
#include "views/context/view_context.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace orvel {

class AppFolders;
class Clock;
class ConnectivityProvider;
class FileDelivery;
class FileDialogs;
class PlaybackCoordinator;
class SpeechServices;
class TtsService;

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

/// What the brief's pages use.
struct BriefContext : ViewContext {
    const Clock& clock;
    const AppFolders& folders;
    FileDelivery& fileDelivery;
    FileDialogs& fileDialogs;
    const ConnectivityProvider& connectivity;
    TtsService& tts;
    /// Dictation of answers.
    SpeechServices& speech;
    PlaybackCoordinator& playback;
    /// Whether the build knows the assistant's backend. Without it nothing of the assistant shows.
    bool backendConfigured = false;
    /// None while no assistant can be reached from this build.
    BriefInterviewer interview;

    [[nodiscard]] bool assistConfigured() const;
};

} // namespace orvel
