#pragma once

#include "views/context/installed_content.h"
#include "views/context/view_context.h"

namespace orvel {

class AppLifecycle;
class Clock;
class DesktopQuitBarrier;
class PlaybackServices;
class TermAudioFolders;
class TermSourceOpener;
struct RecordingServices;

/// What the key term sheets and pages use.
struct KeyTermsContext : ViewContext {
    const Clock& clock;
    AppLifecycle& lifecycle;
    PlaybackServices& playback;
    const RecordingServices& recording;
    DesktopQuitBarrier& quitBarrier;
    const TermAudioFolders& termAudioFolders;
    /// Where terms, their passages and their articles are found.
    const InstalledContent& content;
    /// Opens the entries that terms' sources name; without one they are listed only.
    TermSourceOpener* sourceOpener = nullptr;
};

} // namespace orvel
