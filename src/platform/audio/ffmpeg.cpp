#include "platform/audio/ffmpeg.h"

#include "platform/audio/audio_source.h"
#include "utils/child_process.h"
#include "utils/literals.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace orvel {
namespace {

QStringList commonArguments(bool verbose) {
    return {u"-hide_banner"_s, u"-nostdin"_s,  u"-nostats"_s,
            u"-y"_s,           u"-loglevel"_s, verbose ? u"info"_s : u"error"_s};
}

enum class Pipe : bool { kept, widened };

/// Readies a run that works on files: it dies with the application, rather than convert on for
/// nobody, and, when it writes into a pipe to a second run, lets it write well ahead of that
/// one, so that both work at once. In the system's usual 64 KiB, a few milliseconds of either
/// one's work, they mostly take turns.
void prepareRun([[maybe_unused]] QProcess& process, [[maybe_unused]] Pipe output) {
#ifdef Q_OS_LINUX
    constexpr int pipeBytes = 1024 * 1024;
    process.setChildProcessModifier([output, parent = ::getpid()] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The application may have died before the signal was asked for.
        if (::getppid() != parent) {
            ::_exit(1);
        }
        if (output == Pipe::widened) {
            // Where the system allows less, the pipe keeps its size.
            ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, pipeBytes);
        }
    });
#endif
}

} // namespace

FfmpegResult FfmpegResult::of(const ProcessResult& process) {
    return {.succeeded = process.succeeded(),
            .crashed = process.ending != ProcessResult::Ending::exited,
            .log = process.errorOutput.trimmed()};
}

QString FfmpegResult::reason() const {
    if (crashed || log.isEmpty()) {
        return u"FFmpeg stopped unexpectedly"_s;
    }
    // An error reads "what it was doing: why", and only the why means anything to the user. The
    // program's own lines come in a fixed order and sum up what went wrong; those of its parts
    // ("[mov,mp4 @ 0x…] …") may come from the thread that reads one input of several, in
    // whatever order the threads reach the log, so they serve only when the program said nothing.
    // A run that logs more than its errors also lists its streams and a meter's summary, indented,
    // and closes with its statistics even when it failed: none of these tells what went wrong.
    const auto rank = [](const QString& line) {
        if (!line.contains(": "_L1) || line.startsWith(u' ') ||
            line.contains(" muxing overhead: "_L1)) {
            return 0;
        }
        return line.startsWith(u'[') ? 1 : 2;
    };
    const QStringList lines = log.split(u'\n');
    const QString* chosen = &lines.last();
    int chosenRank = 0;
    for (const QString& line : lines) {
        if (const int lineRank = rank(line); lineRank > 0 && lineRank >= chosenRank) {
            chosen = &line;
            chosenRank = lineRank;
        }
    }
    return (chosenRank == 0 ? *chosen : chosen->section(u": "_s, -1)).trimmed();
}

FfmpegResult FfmpegPipeResult::outcome() const {
    if (!second.succeeded || !first.succeeded) {
        // A run that crashed is the cause of what the other then said of a stream cut short.
        if (first.crashed && !second.crashed) {
            return first;
        }
        return second.succeeded ? first : second;
    }
    // What the first said of its input comes before what the second said, as in one run.
    QStringList logs{first.log, second.log};
    logs.removeAll(QString());
    return {.succeeded = true, .log = logs.join(u'\n')};
}

Ffmpeg Ffmpeg::locate() {
    const QString name = u"ffmpeg"_s;
    const QString bundled =
        QStandardPaths::findExecutable(name, {QCoreApplication::applicationDirPath()});
    return Ffmpeg(bundled.isEmpty() ? name : bundled);
}

QString Ffmpeg::fileUrl(const QString& path) {
    return "file:"_L1 + QFileInfo(path).absoluteFilePath();
}

QStringList Ffmpeg::inputArguments(const QString& path) {
    return {u"-protocol_whitelist"_s,
            u"file"_s,
            u"-format_whitelist"_s,
            audioDemuxers,
            u"-i"_s,
            fileUrl(path)};
}

QCoro::Task<FfmpegResult> Ffmpeg::run(QStringList arguments, FfmpegOptions options) const {
    // Owned by the event loop, so that a run that is unfinished at exit is killed, or by the
    // owner, which kills it as it goes; either way the awaiting below ends by `Cancelled` then.
    auto* process =
        new ChildProcess(_program, commonArguments(options.verbose) + arguments,
                         {.streamOutput = true,
                          .timeout = _runLimit,
                          .prepare = [](QProcess& child) { prepareRun(child, Pipe::kept); }},
                         options.owner ? options.owner : QAbstractEventDispatcher::instance());
    if (options.onOutput) {
        QObject::connect(process, &ChildProcess::outputReceived, process, options.onOutput);
    }
    process->closeInput();
    const ProcessResult result = co_await process->finished();
    delete process;
    if (result.ending == ProcessResult::Ending::failedToStart) {
        throw FfmpegUnavailable();
    }
    co_return FfmpegResult::of(result);
}

QCoro::Task<FfmpegPipeResult> Ffmpeg::runPiped(QStringList first, QStringList second,
                                               FfmpegOptions options) const {
    // Owned by the event loop, as in `run`.
    const auto piped = ChildProcess::startPiped(
        _program, commonArguments(false) + first,
        {.timeout = _runLimit,
         .prepare = [](QProcess& child) { prepareRun(child, Pipe::widened); }},
        _program, commonArguments(options.verbose) + second,
        {.streamOutput = true,
         .timeout = _runLimit,
         .prepare = [](QProcess& child) { prepareRun(child, Pipe::kept); }},
        QAbstractEventDispatcher::instance());
    if (options.onOutput) {
        QObject::connect(piped.second, &ChildProcess::outputReceived, piped.second,
                         options.onOutput);
    }
    piped.first->closeInput();
    const ProcessResult firstEnd = co_await piped.first->finished();
    const ProcessResult secondEnd = co_await piped.second->finished();
    delete piped.first;
    delete piped.second;
    if (firstEnd.ending == ProcessResult::Ending::failedToStart ||
        secondEnd.ending == ProcessResult::Ending::failedToStart) {
        throw FfmpegUnavailable();
    }
    co_return FfmpegPipeResult{.first = FfmpegResult::of(firstEnd),
                               .second = FfmpegResult::of(secondEnd)};
}

QCoro::Task<std::unique_ptr<ChildProcess>> Ffmpeg::start(QStringList arguments) const {
    auto process = std::make_unique<ChildProcess>(_program, commonArguments(false) + arguments);
    if (!co_await process->started()) {
        throw FfmpegUnavailable();
    }
    co_return process;
}

} // namespace orvel
