#pragma once

#include "services/key_terms/glossary_transfer.h"
#include "services/readers/refresh/installed_content.h"
#include "views/context/view_context.h"

#include <functional>
#include <memory>

namespace orvel {

class AppLifecycle;
class Clock;
class ContentBundleService;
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
    /// Installs glossary files and finds installed glossaries.
    std::function<std::shared_ptr<ContentBundleService>()> makeBundles;
    /// What the glossary's files are written and read with.
    GlossaryTransferServices glossaryTransfers;
    /// Opens the entries that terms' sources name; without one they are listed only.
    TermSourceOpener* sourceOpener = nullptr;
};

} // namespace orvel
