#pragma once

#include "platform/audio/ffmpeg.h"

#include <QList>

#include <optional>

namespace orvel {

/// The extensions, in lower case and without the dot, of the audio files that can be imported.
[[nodiscard]] QStringList importableAudioExtensions();
[[nodiscard]] bool isImportableAudioPath(const QString& path);

struct AudioImportRequest {
    QString sourcePath;
    QString destDir;
    /// The name of the new file, without ".m4a".
    QString stem;
};

struct ImportedAudio {
    qint64 durationMs = 0;
    /// Empty when the file was copied.
    QList<double> envelope;
    QString path;
};

/// Writes the audio of any file in the take format, replacing the target, which may be the source.
/// None for a missing file, one without audio, or a failed conversion. Throws `FileError` when the
/// folder or the file cannot be put in place.
[[nodiscard]] QCoro::Task<std::optional<ImportedAudio>>
importAudioFileToM4a(Ffmpeg ffmpeg, AudioImportRequest request);

/// Joins files in order. Gives the output path, or the only input, or none when there is no input
/// or the join fails.
[[nodiscard]] QCoro::Task<std::optional<QString>> concatAudioFiles(Ffmpeg ffmpeg, QStringList paths,
                                                                   QString outputPath);

} // namespace orvel
