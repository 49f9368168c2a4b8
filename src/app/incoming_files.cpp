#include "app/incoming_files.h"

#include "app/app_scope.h"
#include "app/incoming_route.h"
#include "app/startup.h"
#include "l10n/display_text.h"
#include "platform/folders/app_folders.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "views/context/navigator.h"
#include "views/context/state_refresher.h"
#include "views/import_failure/import_failure.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel {

IncomingFiles::IncomingFiles(const AppScope& app, const Startup& startup,
                             std::function<bool()> firstRunTakesPackages)
    : _app(app), _startup(startup), _firstRunTakesPackages(std::move(firstRunTakesPackages)) {
    connect(&startup, &Startup::phaseChanged, this, [this] { _arrivedDuringCheck = false; });
    // Queued, so that the recorder has finished leaving before the tab changes.
    onStateChange(app, this, Topic::activity, [this] {
        QMetaObject::invokeMethod(this, &IncomingFiles::drainPendingIncomingPaths,
                                  Qt::QueuedConnection);
    });
}

QCoro::Task<> IncomingFiles::handleIncomingPath(QString raw) {
    const IncomingRoute route =
        co_await guarded(this, offThread([raw, folders = _app.folders, now = _app.clock.now()] {
                             return planIncomingImportRoute(raw, folders, now);
                         }));
    if (route.routePath) {
        importInTurn(*route.routePath);
    } else if (route.problem == IncomingRoute::Problem::unrecognized) {
        _app.ui.snackBars.show(withFileEndingsIsolated(_app.l10n().importUnrecognizedFile()));
    } else if (route.problem == IncomingRoute::Problem::copyFailed) {
        _app.ui.snackBars.showError(
            importFailureMessage(route.copyError, _app.l10n(), _app.l10n().importFailed()));
    }
}

void IncomingFiles::importInTurn(const QString& path) {
    queue(path);
    drainPendingIncomingPaths();
}

void IncomingFiles::release() {
    _held = false;
    drainPendingIncomingPaths();
}

void IncomingFiles::queue(const QString& path) {
    // A recording or a question of the shell may keep files back for minutes, and each was opened
    // to be imported. While the check runs, a later file takes the place only of the one that came
    // during it: the files that waited through an unreadable store before it stay.
    if (_startup.phase() == StartupPhase::checking && std::exchange(_arrivedDuringCheck, true)) {
        _waiting.removeLast();
    }
    _waiting.append(path);
}

bool IncomingFiles::mustWait() const {
    return _held || _startup.phase() == StartupPhase::checking ||
           _startup.phase() == StartupPhase::unreadable || _app.state.settings().isRecording();
}

void IncomingFiles::drainPendingIncomingPaths() {
    if (mustWait()) {
        return;
    }
    if (_firstRunTakesPackages()) {
        QStringList forTheTabs;
        for (const QString& path : std::exchange(_waiting, {})) {
            if (isRecoveryPackagePath(path)) {
                emit recoveryPackageArrived(path);
            } else {
                forTheTabs.append(path);
            }
        }
        _waiting = forTheTabs;
    }
    // The Share tab holds one file to import, which it takes as it hears of it: the next goes once
    // it has taken the one before.
    while (!_waiting.isEmpty() && !_app.state.settings().pendingImport()) {
        _app.navigator.importFile(_waiting.takeFirst());
    }
}

} // namespace orvel
