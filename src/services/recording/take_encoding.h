#pragma once

#include "platform/audio/ffmpeg.h"

#include <chrono>

namespace orvel {

/// FFmpeg's words for raw 16-bit samples of a take, as input or output.
[[nodiscard]] QStringList takePcmArguments();
[[nodiscard]] QStringList takeEncoderArguments();
[[nodiscard]] QStringList m4aOutputArguments(const QString& path);
/// The standard output, written in large pieces instead of packet by packet.
[[nodiscard]] QStringList pipeOutputArguments();
/// The filter that brings any audio to the take's rate and one channel, without clipping.
[[nodiscard]] QString takeFormatFilter();
[[nodiscard]] QString secondsArgument(std::chrono::microseconds time);

/// A file under a name of its own beside its target. It is deleted unless it is committed.
class ScratchFile {
public:
    /// How its name ends. A kill leaves it behind, for the sweeps that know its folder.
    static constexpr QLatin1StringView suffix{".part"};

    explicit ScratchFile(QString target);
    ~ScratchFile();
    Q_DISABLE_COPY_MOVE(ScratchFile)

    [[nodiscard]] const QString& path() const { return _path; }
    /// Replaces the target, durably. Throws `FileError`.
    [[nodiscard]] QCoro::Task<> commit() const;

private:
    QString _target;
    QString _path;
};

/// Runs FFmpeg with `arguments` and an M4A output, and gives the file's duration. The file replaces
/// `path` only if it is about as long as `expected`. Throws a `std::exception` otherwise. With
/// `decoding`, a run of its own makes the standard input of `arguments`, and both must succeed.
[[nodiscard]] QCoro::Task<std::chrono::microseconds> writeM4a(Ffmpeg ffmpeg, QStringList arguments,
                                                              QString path,
                                                              std::chrono::microseconds expected,
                                                              QStringList decoding = {});

} // namespace orvel
