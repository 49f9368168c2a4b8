#pragma once

#include "services/assist_reports/assistant_access.h"
#include "services/readers/refresh/installed_content.h"
#include "services/reference_playback/reference_audio_player_controller.h"
#include "views/context/view_context.h"
#include "views/end_user_terms/end_user_terms_context.h"
#include "views/helper_chat/helper_chat_context.h"

#include <functional>
#include <optional>

namespace orvel {

class Clock;
class ContentCacheProvider;
class FileDelivery;
struct KeyTermsContext;
class NotesTextCache;
class PlaybackServices;
class ScreenWakeService;

/// What the study view uses.
struct UnderstandContext : ViewContext {
    const Clock& clock;
    PlaybackServices& playback;
    /// The players of source takes, each with an engine of its own.
    ReferencePlayerServices referencePlayer;
    /// What content audio is on the device, and its downloads.
    ContentCacheProvider& contentCache;
    FileDelivery& fileDelivery;
    /// Keeps the screen on while a video plays.
    ScreenWakeService& screenWake;
    /// The folder of installed content, asked afresh at each use; none when it cannot be found.
    /// No other local file of content is opened.
    std::function<std::optional<QString>()> resourceRoot;
    /// The plain texts of the passage's notes, converted once for the passage and language.
    NotesTextCache& notesText;
    const EndUserTermsContext& contentTerms;
    /// The Bible text and study content shown for a passage.
    const InstalledContent& content;
    /// The glossary, to which the key-term and article sheets add what they show.
    const KeyTermsContext& keyTerms;
    /// Explains a passage; empty when this build knows no backend.
    AssistantFactory assistant;
    /// The helper chat about a passage.
    const HelperChatContext& helperChat;
};

} // namespace orvel
