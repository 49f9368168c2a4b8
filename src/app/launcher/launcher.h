#pragma once

#include "utils/task.h"

#include <QObject>

#include <memory>

namespace orvel {

class PreferenceReadAhead;
class SingleInstance;
struct Ui;
enum class StartupFailure;

/// Runs the application on the user's own profile and devices, unless another process already
/// does: then it hands its file over and ends.
class Launcher : public QObject {
    Q_OBJECT

public:
    /// `initialImportPath` may be empty. `preferences`, if given, has begun to read the profile's
    /// preferences, which the application uses only once it holds the profile.
    Launcher(QString initialImportPath, std::unique_ptr<PreferenceReadAhead> preferences);
    ~Launcher() override;

    [[nodiscard]] QCoro::Task<> start();

signals:
    /// End the process with code 0.
    void finished();

private:
    struct RunningApp;
    struct FailureWindow;

    /// Before the profile opens, and with a window that shows the work, since it may take long.
    [[nodiscard]] QCoro::Task<> finishWipe();
    [[nodiscard]] QCoro::Task<> run();
    /// The window of the start's own pages, which the application's window replaces.
    Ui showWindow();
    void showFailure(StartupFailure failure);

    QString _initialImportPath;
    std::unique_ptr<PreferenceReadAhead> _preferences;
    std::unique_ptr<SingleInstance> _instance;
    std::unique_ptr<FailureWindow> _failure;
    std::unique_ptr<RunningApp> _app;
};

} // namespace orvel
