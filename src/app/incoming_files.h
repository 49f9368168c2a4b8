#pragma once

#include "utils/task.h"

#include <QObject>

#include <QStringList>

namespace orvel {

class Startup;
struct AppScope;

/// Takes the files that the desktop opens with the application and hands each to its importer.
/// While the start-up check runs, the latest file is the one that waits; files that wait for a
/// recording to end, or for the first questions of the shell, wait in the order in which they came.
class IncomingFiles : public QObject {
    Q_OBJECT

public:
    IncomingFiles(const AppScope& app, const Startup& startup);

    [[nodiscard]] QCoro::Task<> handleIncomingPath(QString raw);
    /// Keeps files waiting after the start-up check too, while the shell asks its first questions.
    void hold() { _held = true; }
    /// Hands on the files that wait, unless the check or a recording still keeps them back.
    void release();

signals:
    /// A recovery package arrived at an install that has no identity yet.
    void recoveryPackageArrived(const QString& path);

private:
    void queue(const QString& path);
    [[nodiscard]] bool mustWait() const;
    void drainPendingIncomingPaths();

    const AppScope& _app;
    const Startup& _startup;
    QStringList _waiting;
    bool _held = false;
};

} // namespace orvel
