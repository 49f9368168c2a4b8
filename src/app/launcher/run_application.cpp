#include "app/launcher/run_application.h"

#include "app/incoming_route.h"
#include "app/launcher/font_warnings.h"
#include "app/launcher/launcher.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QApplication>
#include <QFileInfo>
#include <QThreadPool>

#include <clocale>

namespace orvel {

int runApplication(int argc, char** argv) {
    silenceFontFallbackWarnings();
    const QApplication application(argc, argv);
    QApplication::setApplicationName(u"orvel"_s);
    QApplication::setApplicationDisplayName(u"Orvel"_s);
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    QApplication::setDesktopFileName(u"orvel"_s);
    // The application object has adopted the user's locale; the player needs this one.
    std::setlocale(LC_NUMERIC, "C");

    // Absolute, because the file may be handed to a process in another working folder.
    const auto file = extractInitialImportPath(QApplication::arguments().mid(1));
    Launcher launcher(file ? QFileInfo(*file).absoluteFilePath() : QString());
    // Unlike quit(), this asks no window. Queued, so that it also works before the loop runs.
    QObject::connect(
        &launcher, &Launcher::finished, &launcher, [] { QApplication::exit(0); },
        Qt::QueuedConnection);
    launch(launcher.start());

    const int code = QApplication::exec();
    // A worker may be in the middle of writing a file.
    QThreadPool::globalInstance()->waitForDone();
    return code;
}

} // namespace orvel
