#pragma once

#include "utils/promise.h"

#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class QProcess;

namespace orvel {

/// How a child process ended, and what it said.
struct ProcessResult {
    enum class Ending { exited, crashed, killed, timedOut, failedToStart };

    Ending ending = Ending::exited;
    /// -1 unless it exited.
    int exitCode = -1;
    /// Its standard output, unless that was streamed.
    QByteArray output;
    /// The end of its standard error, or why it could not be started.
    QString errorOutput;

    [[nodiscard]] bool succeeded() const { return ending == Ending::exited && exitCode == 0; }
};

struct ProcessOptions {
    /// Delivers standard output through `outputReceived` instead of keeping it.
    bool streamOutput = false;
    /// Kills the process when it runs for longer.
    std::optional<std::chrono::milliseconds> timeout = {};
    qsizetype maxErrorBytes = 256 * 1024;
    /// Adjusts the process just before it starts, for what only the platform layer knows.
    std::function<void(QProcess&)> prepare = {};
};

/// A program that runs beside us, started at once and without a shell. No call waits for it.
/// Destroying this object kills the program and ends those who await it by `Cancelled`.
class ChildProcess final : public QObject {
    Q_OBJECT

public:
    ChildProcess(const QString& program, const QStringList& arguments, ProcessOptions options = {},
                 QObject* parent = nullptr);
    ~ChildProcess() override;

    /// A program whose standard output goes straight to the standard input of another. Both
    /// belong to the parent they were started with.
    struct Piped {
        ChildProcess* first = nullptr;
        ChildProcess* second = nullptr;
    };
    /// Starts both programs, joined by a pipe that bypasses us. The second reads to the end of the
    /// first's output, and the first fails once the second stops reading.
    [[nodiscard]] static Piped startPiped(const QString& firstProgram,
                                          const QStringList& firstArguments,
                                          ProcessOptions firstOptions, const QString& secondProgram,
                                          const QStringList& secondArguments,
                                          ProcessOptions secondOptions, QObject* parent);

    /// Queues bytes for its standard input. They are dropped once that is closed.
    void write(QByteArrayView bytes);
    /// Signals the end of the input, after everything queued.
    void closeInput();
    void kill();
    /// Closes the input and waits, at most `limit`, for the program to end, without the event
    /// loop: for an owner that goes after the loop's last turn, as the application ends, when
    /// nothing would resume a flow that awaits `finished`. False if it still runs.
    [[nodiscard]] bool finishWithoutEventLoop(std::chrono::milliseconds limit);

    [[nodiscard]] bool isRunning() const { return !_finished.isSettled(); }
    /// Whether the program could be started.
    [[nodiscard]] QCoro::Task<bool> started() const { return _started.task(); }
    /// Ends after the last `outputReceived`.
    [[nodiscard]] QCoro::Task<ProcessResult> finished() const { return _finished.task(); }

signals:
    void outputReceived(const QByteArray& bytes);

private:
    ChildProcess(ProcessOptions options, QObject* parent);
    void start(const QString& program, const QStringList& arguments);
    void stop(ProcessResult::Ending reason);
    void readOutput();
    void readErrors();
    void reportEnd();
    void reportFailedStart();

    ProcessOptions _options;
    QProcess* _process;
    QByteArray _output;
    QByteArray _errors;
    bool _inputClosed = false;
    std::optional<ProcessResult::Ending> _stopReason;
    Promise<bool> _started;
    Promise<ProcessResult> _finished;
};

/// Runs a program to its end with `input` as its standard input.
[[nodiscard]] QCoro::Task<ProcessResult> runProcess(QString program, QStringList arguments,
                                                    ProcessOptions options = {},
                                                    QByteArray input = {});

} // namespace orvel
