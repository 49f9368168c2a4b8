#include "support/audio/scripted_ffmpeg.h"

#include "utils/files.h"

#include <QFile>

namespace orvel::test {

Ffmpeg ffmpegAfter(const QString& scriptPath, const QByteArray& shellCommands) {
    writeFileDurably(scriptPath,
                     QByteArray("#!/bin/bash\n" + shellCommands + "\nexec ffmpeg \"$@\"\n"));
    QFile::setPermissions(scriptPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return Ffmpeg(scriptPath);
}

QByteArray diskFullAtKibibytes(int size) {
    return "trap '' XFSZ; ulimit -f " + QByteArray::number(size);
}

} // namespace orvel::test
