#pragma once

#include "services/readers/refresh/installed_content.h"
#include "views/context/view_context.h"

#include <functional>
#include <memory>

namespace orvel {

class AppFolders;
class AppLifecycle;
class Clock;
class ContentBundleService;
class DesktopQuitBarrier;
class FileDelivery;
class FileDialogs;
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
    /// Installs glossary files and finds installed glossaries.
    std::function<std::shared_ptr<ContentBundleService>()> makeBundles;
    FileDialogs& fileDialogs;
    FileDelivery& fileDelivery;
    const AppFolders& folders;
    /// Opens the entries that terms' sources name; without one they are listed only.
    TermSourceOpener* sourceOpener = nullptr;
};

} // namespace orvel
