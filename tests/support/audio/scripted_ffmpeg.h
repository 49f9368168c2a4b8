#pragma once

#include "platform/audio/ffmpeg.h"

namespace orvel::test {

/// The real FFmpeg behind a shell script at `scriptPath`, which may be named `ffmpeg` and put first
/// on the search path. Calling this again with the same path
/// changes what every holder of the program meets from then on.
Ffmpeg ffmpegAfter(const QString& scriptPath, const QByteArray& shellCommands = {});

/// Commands after which no file can grow beyond this size, as on a full disk.
[[nodiscard]] QByteArray diskFullAtKibibytes(int size);
/// Commands after which the encoder is killed, as by a crash, once it has run for a while.
inline const QByteArray killedAfterASecond =
    "(sleep 1; kill -KILL $$) </dev/null >/dev/null 2>&1 &";
/// Commands that make it fail as a broken installation does.
inline const QByteArray brokenInstallation = "echo 'libavcodec.so: cannot open' >&2; exit 127";

} // namespace orvel::test
