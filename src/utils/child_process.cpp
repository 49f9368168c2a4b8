#include "utils/child_process.h"

#include <QAbstractEventDispatcher>
#include <QProcess>
#include <QTimer>

namespace orvel {

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments,
                           ProcessOptions options, QObject* parent)
    : ChildProcess(std::move(options), parent) {
    start(program, arguments);
}

ChildProcess::ChildProcess(ProcessOptions options, QObject* parent)
    : QObject(parent), _options(std::move(options)), _process(new QProcess(this)) {
    connect(_process, &QProcess::started, this, [this] { _started.resolve(true); });
    connect(_process, &QProcess::readyReadStandardOutput, this, &ChildProcess::readOutput);
    connect(_process, &QProcess::readyReadStandardError, this, &ChildProcess::readErrors);
    connect(_process, &QProcess::finished, this, &ChildProcess::reportEnd);
    connect(_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            reportFailedStart();
        } else if (error == QProcess::WriteError) {
            _inputClosed = true;
        }
    });
}

void ChildProcess::start(const QString& program, const QStringList& arguments) {
    if (_options.timeout) {
        QTimer::singleShot(*_options.timeout, this,
                           [this] { stop(ProcessResult::Ending::timedOut); });
    }
    if (_options.prepare) {
        _options.prepare(*_process);
    }
    _process->start(program, arguments);
}

ChildProcess::Piped ChildProcess::startPiped(const QString& firstProgram,
                                             const QStringList& firstArguments,
                                             ProcessOptions firstOptions,
                                             const QString& secondProgram,
                                             const QStringList& secondArguments,
                                             ProcessOptions secondOptions, QObject* parent) {
    const Piped piped{.first = new ChildProcess(std::move(firstOptions), parent),
                      .second = new ChildProcess(std::move(secondOptions), parent)};
    // Both ends of the pipe exist only in the programs once both have started.
    piped.first->_process->setStandardOutputProcess(piped.second->_process);
    piped.second->start(secondProgram, secondArguments);
    piped.first->start(firstProgram, firstArguments);
    return piped;
}

ChildProcess::~ChildProcess() {
    _process->disconnect(this);
    QObject* loop = QAbstractEventDispatcher::instance();
    if (!loop) {
        // The event loop is gone: the application or thread is ending, and its loop took us with
        // it. Nothing could dispose of the program later, and nothing can be inside its signals
        // now, so it is killed and reaped here, which takes a moment, and deleted as our child.
        _process->kill();
        _process->waitForFinished();
        return;
    }
    // QProcess's destructor would wait for the program to die, and we may be inside one of its
    // signals. The event loop disposes of it instead, or, should the loop end first, takes it
    // along.
    _process->setParent(loop);
    if (_process->state() == QProcess::NotRunning) {
        _process->deleteLater();
        return;
    }
    connect(_process, &QProcess::stateChanged, _process,
            [process = _process](QProcess::ProcessState state) {
                if (state == QProcess::NotRunning) {
                    process->deleteLater();
                }
            });
    _process->kill();
}

void ChildProcess::write(QByteArrayView bytes) {
    if (isRunning() && !_inputClosed) {
        _process->write(bytes.data(), bytes.size());
    }
}

void ChildProcess::closeInput() {
    _inputClosed = true;
    _process->closeWriteChannel();
}

bool ChildProcess::finishWithoutEventLoop(std::chrono::milliseconds limit) {
    closeInput();
    // Also writes what is still queued for the input, and closes it after that.
    _process->waitForFinished(static_cast<int>(limit.count()));
    return _process->state() == QProcess::NotRunning;
}

void ChildProcess::kill() {
    stop(ProcessResult::Ending::killed);
}

void ChildProcess::stop(ProcessResult::Ending reason) {
    if (isRunning() && !_stopReason) {
        _stopReason = reason;
        _process->kill();
    }
}

void ChildProcess::readOutput() {
    const QByteArray bytes = _process->readAllStandardOutput();
    if (_options.streamOutput) {
        emit outputReceived(bytes);
    } else {
        _output += bytes;
    }
}

void ChildProcess::readErrors() {
    _errors += _process->readAllStandardError();
    if (const qsizetype excess = _errors.size() - _options.maxErrorBytes; excess > 0) {
        _errors.remove(0, excess);
    }
}

void ChildProcess::reportEnd() {
    using enum ProcessResult::Ending;
    const bool didExit = _process->exitStatus() == QProcess::NormalExit;
    _finished.resolve({.ending = didExit ? exited : _stopReason.value_or(crashed),
                       .exitCode = didExit ? _process->exitCode() : -1,
                       .output = std::move(_output),
                       .errorOutput = QString::fromUtf8(_errors)});
}

void ChildProcess::reportFailedStart() {
    _started.resolve(false);
    _finished.resolve({.ending = ProcessResult::Ending::failedToStart,
                       .output = {},
                       .errorOutput = _process->errorString()});
}

QCoro::Task<ProcessResult> runProcess(QString program, QStringList arguments,
                                      ProcessOptions options, QByteArray input) {
    // Owned by the event loop, so that a program still running at exit is killed.
    auto* process =
        new ChildProcess(program, arguments, options, QAbstractEventDispatcher::instance());
    process->write(input);
    process->closeInput();
    ProcessResult result = co_await process->finished();
    delete process;
    co_return result;
}

} // namespace orvel
