/*
 * Plays the child's side of the startup benchmark, with the role in argv[1] choosing a bare
 * window, the real application or the writing of a profile. Both window roles report their first
 * matching paint through PaintReporter as a line on standard output, then take requests as lines
 * on standard input. Only the bare window answers each request with another line; the application
 * just changes its tab. The profile roles show nothing and answer through their exit code.
 */
#include "bench/startup/child_roles.h"

#include "app/fresh_install.h"
#include "app/launcher/run_application.h"
#include "app/main_window.h"
#include "bench/profile/generated_library.h"
#include "bench/profile/generated_profile.h"
#include "platform/preferences/preference_store.h"
#include "platform/secrets/encrypted_secure_store.h"
#include "platform/secrets/keychain.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "screens/choose/passage_list.h"
#include "services/security/identity_service.h"
#include "utils/clock.h"
#include "utils/literals.h"

#include <QApplication>
#include <QSocketNotifier>

#include <iostream>
#include <string>

namespace orvel::bench {
namespace {

/// Writes a line after the first painting of a widget that passes a test.
class PaintReporter : public QObject {
public:
    using Test = bool (*)(const QWidget&);

    explicit PaintReporter(Test test) : QObject(qApp), _test(test) {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            _test(*static_cast<QWidget*>(watched))) {
            // Removed at the first match, so one reporter writes one line however often the widget
            // paints later.
            qApp->removeEventFilter(this);
            // Queued, so that the picture is on the screen and the window takes input again.
            QMetaObject::invokeMethod(
                this, [] { std::cout << "painted\n"
                                     << std::flush; }, Qt::QueuedConnection);
        }
        // The filter only watches: false lets the paint go on to the widget.
        return false;
    }

private:
    Test _test;
};

// A list paints through its viewport, so that child is the widget to match. A list without rows
// does not count, which leaves out a picture drawn before the passages are there.
bool showsPassages(const QWidget& widget) {
    const auto* list = qobject_cast<const PassageList*>(widget.parentWidget());
    return list && list->viewport() == &widget && list->model()->rowCount() > 0;
}

// Reads one index for each activation. Closed input or a word that is no number ends the process
// at once, without destructors.
void goToRequestedTab() {
    int index = 0;
    if (!(std::cin >> index)) {
        std::_Exit(1);
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (const auto* window = qobject_cast<MainWindow*>(widget)) {
            window->context().state.settings().setTabIndex(index);
        }
    }
}

void watchApplication() {
    new PaintReporter(showsPassages);
    // The application object is not complete yet.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            auto* input = new QSocketNotifier(fileno(stdin), QSocketNotifier::Read, qApp);
            QObject::connect(input, &QSocketNotifier::activated, goToRequestedTab);
        },
        Qt::QueuedConnection);
}

int showBareWindow(int argc, char** argv) {
    const QApplication application(argc, argv);
    new PaintReporter([](const QWidget&) { return true; });
    QWidget window;
    window.resize(1100, 760);
    window.show();
    const QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &window, [&window] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            std::_Exit(1);
        }
        // Paints before it returns, where update() would only schedule it, so the line below
        // follows the finished paint.
        window.repaint();
        std::cout << "painted\n" << std::flush;
    });
    return QApplication::exec();
}

/// The small profile holds one empty project; the whole one a whole-Bible project and a whole
/// installed library.
int makeProfile(int argc, char** argv, bool whole) {
    const QCoreApplication application(argc, argv);
    const AppFolders folders = AppFolders::ofCurrentUser();
    const SystemClock clock;
    SystemKeychain keychain;
    EncryptedSecureStore secrets(folders.secretsPath(), keychain);
    IdentityService identities(secrets, clock);
    const DeviceIdentity identity = QCoro::waitFor(identities.createIdentity(u"Amina"_s, u"en"_s));
    // The identity comes first because the profile is generated with its fingerprint.
    generateProfile(folders, whole ? wholeBible : ProfileSize{}, identity.fingerprint);

    PreferenceStore preferences(folders.preferencesPath());
    preferences.openBlocking();
    if (whole) {
        installGeneratedLibrary(folders, preferences);
    }
    preferences.setString(installMarkerKey, clock.now().toIso8601());
    // Waits for the preferences to be written, marker included, so exit code 0 also vouches for
    // them.
    return QCoro::waitFor(preferences.flush()) ? 0 : 1;
}

} // namespace

int playRole(int argc, char** argv) {
    const std::string_view name = argv[1];
    if (name == role::bareWindow) {
        return showBareWindow(1, argv);
    }
    if (name == role::application) {
        // Has to precede the entry function, since Qt runs such routines while the application
        // object is constructed.
        qAddPreRoutine(watchApplication);
        // A count of 1 hides the role argument from the application.
        return runApplication(1, argv);
    }
    if (name == role::makeSmallProfile || name == role::makeWholeBibleProfile) {
        return makeProfile(argc, argv, name == role::makeWholeBibleProfile);
    }
    return 2;
}

} // namespace orvel::bench
