#pragma once

#include "utils/task.h"

#include <QObject>

#include <optional>

namespace orvel {

class Startup;
struct AppScope;

/// Takes the files that the desktop opens with the application and hands each to its importer.
/// One at most waits while that would be too early, or would pull the user out of a recording.
class IncomingFiles : public QObject {
    Q_OBJECT

public:
    IncomingFiles(const AppScope& app, const Startup& startup);

    [[nodiscard]] QCoro::Task<> handleIncomingPath(QString raw);
    /// Keeps files waiting after the start-up check too, while the shell asks its first questions.
    void hold() { _held = true; }
    /// Hands on the file that waits, unless the check or a recording still keeps it back.
    void release();

signals:
    /// A recovery package arrived at an install that has no identity yet.
    void recoveryPackageArrived(const QString& path);

private:
    [[nodiscard]] bool mustWait() const;
    void drainPendingIncomingPath();

    const AppScope& _app;
    const Startup& _startup;
    std::optional<QString> _pendingIncomingPath;
    bool _held = false;
};

} // namespace orvel
