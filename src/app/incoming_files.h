#pragma once

#include "utils/task.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace orvel {

class Startup;
struct AppScope;

/// Takes the files that the desktop opens with the application and hands each to its importer.
/// While the start-up check runs, the latest file that came during it is the one that waits; files
/// that wait for a recording to end, for the first questions of the shell, or through an unreadable
/// store, wait in the order in which they came.
class IncomingFiles : public QObject {
    Q_OBJECT

public:
    /// Recovery packages go to the first run while `firstRunTakesPackages` says so, and otherwise
    /// wait their turn for the tabs' import like any other file.
    IncomingFiles(const AppScope& app, const Startup& startup,
                  std::function<bool()> firstRunTakesPackages);

    [[nodiscard]] QCoro::Task<> handleIncomingPath(QString raw);
    /// Hands `path`, which needs no route, to the import once the files that wait before it have
    /// gone.
    void importInTurn(const QString& path);
    /// Keeps files waiting after the start-up check too, while the shell asks its first questions.
    void hold() { _held = true; }
    /// Hands on the files that wait, unless the check or a recording still keeps them back.
    void release();

signals:
    /// A recovery package arrived while the first run takes them.
    void recoveryPackageArrived(const QString& path);

private:
    void queue(const QString& path);
    [[nodiscard]] bool mustWait() const;
    void drainPendingIncomingPaths();

    const AppScope& _app;
    const Startup& _startup;
    std::function<bool()> _firstRunTakesPackages;
    QStringList _waiting;
    /// Whether the last of `_waiting` came while the check that runs now ran.
    bool _arrivedDuringCheck = false;
    bool _held = false;
};

} // namespace orvel
