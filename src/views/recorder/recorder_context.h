/*
 * Adds references to what ViewContext holds. It owns none of them, so each object must outlive the
 * context.
 */
#pragma once

#include "views/context/view_context.h"

namespace orvel {

class AppLifecycle;
class DesktopQuitBarrier;
class ScreenWakeService;
struct RecordingServices;

/// What the recording panel uses.
struct RecorderContext : ViewContext {
    const RecordingServices& recording;
    ScreenWakeService& screenWake;
    DesktopQuitBarrier& quitBarrier;
    AppLifecycle& lifecycle;
};

} // namespace orvel
