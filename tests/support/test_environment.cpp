#include "support/test_environment.h"

#include "utils/literals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <gmock/gmock.h>

#include <clocale>

// The sanitizers' run time looks these up by name.
extern "C" const char* __asan_default_options() {
    return "detect_stack_use_after_return=1:print_suppressions=0";
}

extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libdbus-1\n"
           "leak:libespeak-ng\n"
           "leak:libpulse\n";
}

namespace orvel::test {

TestEnvironment::TestEnvironment(int& argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    if (qEnvironmentVariableIsSet("ORVEL_DESKTOP")) {
        return;
    }
    for (const char* name : {"HOME", "TMPDIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                             "XDG_RUNTIME_DIR", "XDG_STATE_HOME"}) {
        const auto folder = _home.filePath(QString::fromLatin1(name).toLower());
        QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, QFile::encodeName(folder));
    }
    const auto nowhere = QFile::encodeName(_home.filePath(u"absent"_s));
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + nowhere);
    qputenv("PULSE_SERVER", "unix:" + nowhere);
    // The window fits itself to the screen, and Qt's screen off screen is only 800 x 600: one
    // that holds the window's usual size, even at twice the scale, keeps the tests' window at it.
    const QString screens = _home.filePath(u"screens.json"_s);
    QFile file(screens);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": 2560,)"
                   R"( "height": 1600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0) {
        qFatal("Cannot write the test screen's description");
    }
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens));
}

int TestEnvironment::run() const {
    // The application object has adopted the user's locale; the player needs this one.
    std::setlocale(LC_NUMERIC, "C");
    const int result = RUN_ALL_TESTS();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

QString dataPath(const QString& relativePath) {
    return QDir(QStringLiteral(ORVEL_TESTS_FOLDER)).filePath(relativePath);
}

} // namespace orvel::test
