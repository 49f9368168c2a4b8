#pragma once

#include "utils/task.h"

#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

class QObject;

namespace orvel {

class ChildProcess;
struct ProcessResult;

/// The FFmpeg program is missing or broken. It says nothing about the file it was asked to read.
class FfmpegUnavailable : public std::runtime_error {
public:
    FfmpegUnavailable() : std::runtime_error("The FFmpeg program could not be run") {}
};

struct FfmpegResult {
    bool succeeded = false;
    bool crashed = false;
    QString log;

    [[nodiscard]] static FfmpegResult of(const ProcessResult& process);
    /// What went wrong, in one line.
    [[nodiscard]] QString reason() const;
};

/// How two runs joined by a pipe ended.
struct FfmpegPipeResult {
    FfmpegResult first;
    FfmpegResult second;

    [[nodiscard]] bool succeeded() const { return first.succeeded && second.succeeded; }
    /// How the pipe went, as one run would tell it. When the second fails, the first merely loses
    /// its reader; when the first fails, the second merely sees its input end early, or, when the
    /// first crashed, calls what it got invalid.
    [[nodiscard]] FfmpegResult outcome() const;
};

struct FfmpegOptions {
    /// Logs descriptions of the streams and the summaries of filters, and not only errors.
    bool verbose = false;
    /// Takes the standard output as it comes.
    std::function<void(QByteArrayView)> onOutput;
    /// The run is killed as this goes, and ends by `Cancelled`: work that nobody waits for any
    /// more does not go on in the background. By default it lasts until the event loop ends.
    QObject* owner = nullptr;
};

/// The FFmpeg program. A small value: copy it freely.
class Ffmpeg {
public:
    /// How long one run, or one piped pair, may take before it is taken for hung and killed. It
    /// converts a day of audio at 24 times its speed, about an eighth of the speed measured on one
    /// busy processor; takes and their edits are far shorter.
    static constexpr std::chrono::milliseconds longestRun = std::chrono::hours(1);

    explicit Ffmpeg(QString program, std::chrono::milliseconds runLimit = longestRun)
        : _program(std::move(program)), _runLimit(runLimit) {}
    /// The one beside the application, else the one on the search path.
    [[nodiscard]] static Ffmpeg locate();

    [[nodiscard]] const QString& program() const { return _program; }

    /// A path that FFmpeg cannot take for an option or a protocol.
    [[nodiscard]] static QString fileUrl(const QString& path);
    /// Reads the path as an audio file and nothing else: never as a list of other files.
    [[nodiscard]] static QStringList inputArguments(const QString& path);

    /// Runs it to its end, or for `longestRun` at most, when it is killed and counts as crashed.
    /// Throws `FfmpegUnavailable`.
    [[nodiscard]] QCoro::Task<FfmpegResult> run(QStringList arguments,
                                                FfmpegOptions options = {}) const;
    /// Runs it twice at once, the first run's output going straight to the second run's input, so
    /// that each has a processor of its own. The options are the second's. Throws
    /// `FfmpegUnavailable`.
    [[nodiscard]] QCoro::Task<FfmpegPipeResult> runPiped(QStringList first, QStringList second,
                                                         FfmpegOptions options = {}) const;
    /// Starts it, to be fed through its standard input, with no limit: it ends when its input
    /// does, also when the application dies, and finishes its file then. Throws
    /// `FfmpegUnavailable`.
    [[nodiscard]] QCoro::Task<std::unique_ptr<ChildProcess>> start(QStringList arguments) const;

private:
    QString _program;
    std::chrono::milliseconds _runLimit;
};

} // namespace orvel
