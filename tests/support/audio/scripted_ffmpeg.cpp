#include "support/audio/scripted_ffmpeg.h"

#include "utils/files.h"
#include "utils/literals.h"

#include <QFile>
#include <QStandardPaths>

namespace orvel::test {

Ffmpeg ffmpegAfter(const QString& scriptPath, const QByteArray& shellCommands) {
    // By its full path, so that the script may stand in for FFmpeg on the search path.
    static const QByteArray program = QStandardPaths::findExecutable(u"ffmpeg"_s).toUtf8();
    writeFileDurably(scriptPath, QByteArray("#!/bin/bash\n" + shellCommands + "\nexec '" + program +
                                            "' \"$@\"\n"));
    QFile::setPermissions(scriptPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return Ffmpeg(scriptPath);
}

QByteArray diskFullAtKibibytes(int size) {
    return "trap '' XFSZ; ulimit -f " + QByteArray::number(size);
}

} // namespace orvel::test
