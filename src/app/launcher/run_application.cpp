#include "app/launcher/run_application.h"

#include "app/incoming_route.h"
#include "app/launcher/font_warnings.h"
#include "app/launcher/launcher.h"
#include "app/profile_stores.h"
#include "platform/folders/app_folders.h"
#include "platform/preferences/preference_read_ahead.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/process_end_deadline.h"

#include <QApplication>
#include <QFileInfo>
#include <QThreadPool>

#include <chrono>
#include <clocale>
#include <optional>

namespace orvel {
namespace {

/// Long past what a sound disk takes for any write under way, and short of what a later launch
/// waits for the profile.
constexpr std::chrono::seconds endOfRunTimeout{10};

/// The launcher says why a profile cannot be opened.
std::unique_ptr<PreferenceReadAhead> startReadingPreferences() {
    try {
        return readPreferencesAhead(AppFolders::ofCurrentUser().preferencesPath());
    } catch (const FolderException&) {
        return nullptr;
    }
}

} // namespace

int runApplication(int argc, char** argv) {
    // Made once the window has gone, and ended after everything below.
    std::optional<ProcessEndDeadline> endOfRun;
    // The largest read of a start overlaps the making of the application and of its window.
    auto preferences = startReadingPreferences();
    silenceFontFallbackWarnings();
    const QApplication application(argc, argv);
    QApplication::setApplicationName(u"orvel"_s);
    QApplication::setApplicationDisplayName(u"Orvel"_s);
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    QApplication::setDesktopFileName(u"orvel"_s);
    // The application object has adopted the user's locale; the player needs this one.
    std::setlocale(LC_NUMERIC, "C");

    // Absolute, because the file may be handed to a process in another working folder.
    const auto file = openedFileArgument(QApplication::arguments().mid(1));
    Launcher launcher(file ? QFileInfo(*file).absoluteFilePath() : QString(),
                      std::move(preferences));
    // Unlike quit(), this asks no window. Queued, so that it also works before the loop runs.
    QObject::connect(
        &launcher, &Launcher::finished, &launcher, [] { QApplication::exit(0); },
        Qt::QueuedConnection);
    launch(launcher.start());

    const int code = QApplication::exec();
    // A worker may be in the middle of writing a file, and the stores make their last save as they
    // close. Every file is written whole or not at all, so a write that the deadline cuts short
    // leaves the one before it; and a later launch, which waits longer for the profile, then
    // still starts.
    endOfRun.emplace(endOfRunTimeout, code);
    QThreadPool::globalInstance()->waitForDone();
    return code;
}

} // namespace orvel
