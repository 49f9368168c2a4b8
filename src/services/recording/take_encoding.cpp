#include "services/recording/take_encoding.h"

#include "models/recording/take_format.h"
#include "services/recording/audio_probe.h"
#include "services/recording/recording_exception.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/uuid.h"

#include <QFile>

namespace orvel {
namespace {

using std::chrono::microseconds;

/// Codecs round lengths to their frames; a file that lacks more than this has lost sound.
constexpr microseconds toleratedShortfall = std::chrono::milliseconds(100);

} // namespace

QStringList takePcmArguments() {
    return {u"-f"_s, u"s16le"_s, u"-ar"_s, QString::number(takeSampleRate), u"-ac"_s, u"1"_s};
}

QStringList takeEncoderArguments() {
    // The default coder can overshoot by 10 dB, with a loud crack, when sound starts abruptly. At
    // this bit rate the fast one sounds as good.
    return {u"-c:a"_s, u"aac"_s,  u"-aac_coder"_s,
            u"fast"_s, u"-b:a"_s, QString::number(takeBitRate)};
}

QStringList m4aOutputArguments(const QString& path) {
    return {u"-map_metadata"_s,   u"-1"_s, u"-map_chapters"_s, u"-1"_s, u"-f"_s, u"ipod"_s,
            Ffmpeg::fileUrl(path)};
}

QStringList pipeOutputArguments() {
    return {u"-flush_packets"_s, u"0"_s, u"pipe:1"_s};
}

QString takeFormatFilter() {
    return u"aresample=%1:rematrix_maxval=1,aformat=sample_fmts=fltp:channel_layouts=mono"_s.arg(
        takeSampleRate);
}

QString secondsArgument(microseconds time) {
    return QString::number(std::chrono::duration<double>(time).count(), 'f', 6);
}

ScratchFile::ScratchFile(QString target)
    : _target(std::move(target)), _path(_target + u'.' + newUuid().left(8) + suffix) {}

ScratchFile::~ScratchFile() {
    QFile::remove(_path);
}

QCoro::Task<> ScratchFile::commit() const {
    return offThread([from = _path, to = _target] {
        syncFile(from);
        moveFileDurably(from, to);
    });
}

QCoro::Task<microseconds> writeM4a(Ffmpeg ffmpeg, QStringList arguments, QString path,
                                   microseconds expected, QStringList decoding) {
    const ScratchFile output(path);
    arguments += m4aOutputArguments(output.path());
    FfmpegResult result;
    if (decoding.isEmpty()) {
        result = co_await ffmpeg.run(arguments);
    } else {
        result = (co_await ffmpeg.runPiped(decoding, arguments)).outcome();
    }
    if (!result.succeeded) {
        throw RecordingException(result.reason());
    }
    // FFmpeg's exit code does not tell of a damaged input, nor always of a full disk.
    const auto written = co_await probeAudio(ffmpeg, output.path());
    if (!written || written->duration < expected - toleratedShortfall) {
        throw RecordingException(result.log.isEmpty() ? u"Some of the audio could not be read"_s
                                                      : result.reason());
    }
    co_await output.commit();
    co_return std::min(written->duration, expected);
}

} // namespace orvel
