/*
 * Turns audio files into M4A takes and joins several into one, with FFmpeg doing the work. An
 * import first checks that the source opens and what it holds, then copies it unchanged or encodes
 * it anew. Either way the result is built in a scratch file and committed last, so the source can
 * be read to its end even when it is also the target. A join probes its parts in order, tries to
 * put them together without encoding, and otherwise renders them.
 */
#include "services/recording/audio_import.h"

#include "models/recording/edit_list.h"
#include "models/recording/waveform_samples.h"
#include "services/recording/audio_probe.h"
#include "services/recording/recording_exception.h"
#include "services/recording/take_encoding.h"
#include "services/recording/take_rendering.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcImport, "orvel.import")

using Import = QCoro::Task<std::optional<ImportedAudio>>;

/// The rate of telephone speech, and the least that MP3, Opus and WMA know. A file that declares
/// fewer samples a second is no recording: each of its samples would become a thousandth of a
/// second of the take or more, so a few kilobytes would fill the disk.
constexpr int leastImportableSampleRate = 8'000;

// "Talk.MP3" gives "mp3", while ".mp3" gives an empty string.
QString extensionOf(const QString& path) {
    const QFileInfo file(path);
    // The dot that begins a hidden file's name starts no extension.
    return file.completeBaseName().isEmpty() ? QString() : file.suffix().toLower();
}

// Decodes the source once for both the new file and its waveform. The split comes after the format
// filter, so the peaks are measured on the same samples that go to the encoder.
Import convert(Ffmpeg ffmpeg, QString source, QString target) {
    const ScratchFile output(target);
    const QString graph = "[0:a:0]"_L1 + takeFormatFilter() + ",asplit[file][peaks]"_L1;
    PeakCollector peaks;
    const auto result = co_await ffmpeg.run(
        Ffmpeg::inputArguments(source) +
            QStringList{u"-filter_complex"_s, graph, u"-map"_s, u"[file]"_s} +
            takeEncoderArguments() + m4aOutputArguments(output.path()) +
            QStringList{u"-map"_s, u"[peaks]"_s} + takePcmArguments() + pipeOutputArguments(),
        {.onOutput = [&peaks](QByteArrayView pcm) { peaks.add(pcm); }});
    // A run can succeed and still leave next to nothing, so the decoded length and the written
    // file are checked as well. The probe comes last and is skipped once either earlier test has
    // failed.
    if (!result.succeeded || peaks.duration() < aacFrameDuration ||
        !co_await probeAudio(ffmpeg, output.path())) {
        qCWarning(lcImport) << "The conversion failed:" << result.reason();
        co_return std::nullopt;
    }
    co_await output.commit();
    const qint64 durationMs = wholeMilliseconds(peaks.duration());
    co_return ImportedAudio{durationMs, peaks.levels(expectedPeakCount(durationMs)), target};
}

// The order matters: a header that stalls is turned away under a short limit before the probe
// reads the whole file, and the declared sample rate is checked before anything is decoded.
Import copyOrConvert(Ffmpeg ffmpeg, QString source, QString target) {
    // Every run below reads the header again.
    if (!co_await opensPromptly(ffmpeg, source)) {
        co_return std::nullopt;
    }
    const auto info = co_await probeAudio(ffmpeg, source);
    if (!info) {
        co_return std::nullopt;
    }
    if (info->sampleRate < leastImportableSampleRate) {
        qCWarning(lcImport) << "The file declares" << info->sampleRate << "samples a second";
        co_return std::nullopt;
    }
    // Both must hold: take-format audio under another extension, such as ".mp4", is still
    // converted.
    if (extensionOf(source) == "m4a"_L1 && info->isTakeFormat) {
        const ScratchFile copy(target);
        // The lambda runs on another thread, so it holds its own copies of both paths.
        co_await offThreadInBackground([source, to = copy.path()] { copyFileDurably(source, to); });
        co_await copy.commit();
        co_return ImportedAudio{.durationMs = wholeMilliseconds(info->duration), .path = target};
    }
    co_return co_await convert(ffmpeg, source, target);
}

// An apostrophe would end the quoted path, so it is written as a closing quote, an escaped quote
// and an opening one: a'b becomes 'a'\''b'. A line break would start a new entry in the list.
QByteArray concatListOf(const QList<AudioSegment>& parts) {
    QString list;
    for (const auto& part : parts) {
        QString url = Ffmpeg::fileUrl(part.filePath);
        if (url.contains(u'\n') || url.contains(u'\r')) {
            throw RecordingException(u"A path with a line break cannot be listed"_s);
        }
        list += "file '"_L1 + url.replace(u'\'', R"('\'')"_L1) + "'\n"_L1;
    }
    return list.toUtf8();
}

/// Whether the parts could be joined without encoding them again.
QCoro::Task<bool> joinByCopy(Ffmpeg ffmpeg, QList<AudioSegment> parts, QString outputPath) {
    // Whatever fails in here, a path that cannot be listed included, only means false, and the
    // caller then encodes the parts.
    try {
        const ScratchFile list(outputPath);
        co_await offThread(
            [path = list.path(), text = concatListOf(parts)] { writeFileDurably(path, text); });
        // FFmpeg's concat demuxer refuses absolute paths and URLs unless "safe" is 0. The
        // whitelists hold the list and its parts to local files in the MP4 family, so parts of
        // another container would need an entry here.
        const QStringList arguments{u"-protocol_whitelist"_s,
                                    u"file"_s,
                                    u"-format_whitelist"_s,
                                    u"concat,mov"_s,
                                    u"-f"_s,
                                    u"concat"_s,
                                    u"-safe"_s,
                                    u"0"_s,
                                    u"-i"_s,
                                    Ffmpeg::fileUrl(list.path()),
                                    u"-c"_s,
                                    u"copy"_s};
        co_await writeM4a(ffmpeg, arguments, outputPath, EditList(parts).totalDuration());
        co_return true;
    } catch (const std::exception& error) {
        qCInfo(lcImport) << "The parts have to be encoded again:" << error.what();
        co_return false;
    }
}

QCoro::Task<> join(Ffmpeg ffmpeg, QStringList paths, QString outputPath) {
    QList<AudioSegment> parts;
    bool areAlike = true;
    for (const auto& path : paths) {
        // The concat demuxer would skip a part that it cannot read, and call that a success.
        const auto info = co_await probeAudio(ffmpeg, path);
        if (!info) {
            throw RecordingException(u"No audio in "_s + path);
        }
        // One part that differs rules out copying for all, but the loop goes on, since rendering
        // needs the length of each part.
        areAlike = areAlike && info->isTakeFormat;
        parts.append({.filePath = path, .duration = info->duration});
    }
    if (!areAlike || !co_await joinByCopy(ffmpeg, parts, outputPath)) {
        co_await renderSegments(ffmpeg, parts, outputPath);
    }
}

} // namespace

QStringList importableAudioExtensions() {
    return {u"m4a"_s, u"aac"_s, u"mp3"_s, u"wav"_s, u"ogg"_s, u"flac"_s, u"wma"_s, u"opus"_s};
}

bool isImportableAudioPath(const QString& path) {
    return importableAudioExtensions().contains(extensionOf(path));
}

// The inner co_await keeps the conversion inside the try block; handing its task on would let the
// exception pass by the handler. Only a missing FFmpeg becomes none here, and file errors reach
// the caller.
Import importAudioFileToM4a(Ffmpeg ffmpeg, AudioImportRequest request) {
    if (!QFileInfo(request.sourcePath).isFile()) {
        co_return std::nullopt;
    }
    ensureFolder(request.destDir);
    try {
        co_return co_await copyOrConvert(ffmpeg, request.sourcePath,
                                         QDir(request.destDir).filePath(request.stem + ".m4a"_L1));
    } catch (const FfmpegUnavailable& error) {
        qCWarning(lcImport) << "The conversion failed:" << error.what();
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> concatAudioFiles(Ffmpeg ffmpeg, QStringList paths,
                                                     QString outputPath) {
    // A single input is neither probed nor copied, and nothing is written to the output path, so
    // callers must use the path they get back.
    if (paths.size() < 2) {
        co_return paths.isEmpty() ? std::nullopt : std::optional(paths.first());
    }
    try {
        co_await join(ffmpeg, paths, outputPath);
        co_return outputPath;
    } catch (const std::exception& error) {
        qCWarning(lcImport) << "The parts could not be joined:" << error.what();
        co_return std::nullopt;
    }
}

} // namespace orvel
