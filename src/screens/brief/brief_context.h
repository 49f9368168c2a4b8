#pragma once

#include "models/assist/brief_history.h"
#include "services/assist/brief_interview.h"
#include "services/assist/brief_transfer.h"
#include "services/assist/brief_translation.h"
#include "views/context/view_context.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace orvel {

class Clock;
class ConnectivityProvider;
class FileDelivery;
class FileDialogs;
class PlaybackCoordinator;
class SpeechServices;
class TtsService;

/// What the brief's pages use.
struct BriefContext : ViewContext {
    const Clock& clock;
    /// What the brief's file is exported with.
    BriefExportServices briefExport;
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
    /// None while no assistant can be reached from this build.
    BriefTranslator translate;

    [[nodiscard]] bool assistConfigured() const;
};

} // namespace orvel
