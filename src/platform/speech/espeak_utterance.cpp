/*
 * Plays one text by moving three positions forward: the text synthesised, the samples written and
 * the samples heard. play() opens the device, and from then on a timer pumps: each round fills the
 * device, synthesises until over a second of sound is in reserve, and announces the words that the
 * device's clock has passed. The end and every failure close the device before their signal goes
 * out.
 */
#include "platform/speech/espeak_utterance.h"

#include "utils/literals.h"

#include <QAudioSink>

#include <algorithm>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr auto pumpInterval = 20ms;
/// Outlasts the synthesis of a piece on a slow computer.
constexpr std::chrono::microseconds deviceBuffer = 300ms;
/// Counted in pumps, not in time: a computer that slept has not stalled.
constexpr int pumpsUntilStalled = 8s / pumpInterval;
// In UTF-16 units. Bounds how long one synthesis blocks the thread when a sentence is very long.
constexpr qsizetype longestPiece = 400;
constexpr qsizetype bytesPerSample = sizeof(qint16);

} // namespace

// The text is declared before the finder, so it is already in place when the finder is built from
// it.
EspeakUtterance::EspeakUtterance(QString text, espeak::Settings settings)
    : _text(std::move(text)),
      _settings(std::move(settings)),
      _sentences(QTextBoundaryFinder::Sentence, _text) {
    _pumpTimer.setInterval(pumpInterval);
    connect(&_pumpTimer, &QTimer::timeout, this, &EspeakUtterance::pump);
}

EspeakUtterance::~EspeakUtterance() {
    close();
}

void EspeakUtterance::play(const QAudioDevice& device) {
    if (device.isNull()) {
        fail(u"No sound device was found"_s);
        return;
    }
    // The first sound is made before the device opens, so that there is something to write at
    // once. On false, the failure has already been reported.
    if (!synthesizeAhead()) {
        return;
    }
    QAudioFormat format;
    format.setSampleRate(espeak::sampleRate());
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    _sink = std::make_unique<QAudioSink>(device, format);
    // In bytes: at 22,050 samples a second, 300 ms are 6,615 samples or 13,230 bytes.
    _sink->setBufferSize(format.bytesForDuration(deviceBuffer.count()));
    _stream = _sink->start();
    if (!_stream || _sink->state() == QAudio::StoppedState) {
        fail(u"The sound device could not be opened"_s);
        return;
    }
    feedDevice();
    _pumpTimer.start();
    emit started();
}

void EspeakUtterance::pump() {
    // Every pump counts as one without progress until followDevice() sets the count back to 0. At
    // 8 s / 20 ms = 400, the 401st in a row fails.
    if (!_stream || _sink->state() == QAudio::StoppedState ||
        ++_pumpsWithoutProgress > pumpsUntilStalled) {
        fail(u"The sound device stopped working"_s);
        return;
    }
    // Comes before the synthesis, which blocks: the device then has a full buffer to play
    // meanwhile.
    feedDevice();
    // After a failure the sink is gone, and following it would dereference null.
    if (synthesizeAhead()) {
        followDevice();
    }
}

bool EspeakUtterance::synthesizeAhead() {
    const qsizetype oneSecond = espeak::sampleRate() * bytesPerSample;
    // The reserve may overshoot a second by one piece, since pieces are added whole.
    while (_synthesizedText < _text.size() && _unwritten.size() <= oneSecond) {
        const qsizetype end = endOfNextPiece();
        const auto sound = espeak::synthesize(
            QStringView(_text).sliced(_synthesizedText, end - _synthesizedText), _settings);
        if (!sound) {
            fail(u"The voice could not be loaded"_s);
            return false;
        }
        for (const espeak::Word& word : sound->words) {
            // Turns places within the piece into places within the whole: in a piece that starts
            // at sample 50,000 and offset 400, a word at 1,000 and 6 is stored as 51,000 and 406.
            _unheardWords.append(
                {_synthesizedSamples + word.firstSample, _synthesizedText + word.offset});
        }
        _unwritten += sound->samples;
        // Both totals move on only now, because the words above are counted from their old values.
        _synthesizedSamples += sound->samples.size() / bytesPerSample;
        _synthesizedText = end;
    }
    return true;
}

qsizetype EspeakUtterance::endOfNextPiece() {
    // After a cut inside a sentence, this finds the end of what remains of it.
    _sentences.setPosition(_synthesizedText);
    const qsizetype sentenceEnd = _sentences.toNextBoundary();
    const qsizetype limit = _synthesizedText + longestPiece;
    if (sentenceEnd <= limit) {
        return sentenceEnd;
    }
    for (const auto separator : {u", ", u" "}) {
        // The search runs backwards and may pass the start of the piece; such a hit is refused, as
        // the piece would be empty. A comma stays with the words before it.
        if (const qsizetype at = _text.lastIndexOf(separator, limit); at > _synthesizedText) {
            return at + 1;
        }
    }
    // Cutting between the halves of a surrogate pair would spoil the character.
    return _text[limit].isLowSurrogate() ? limit + 1 : limit;
}

void EspeakUtterance::feedDevice() {
    // Rounded down to whole samples.
    const qsizetype room = _sink->bytesFree() / bytesPerSample * bytesPerSample;
    // Silence pushes the last word through the device, and keeps its clock running until then.
    if (_synthesizedText == _text.size() && _unwritten.size() < room) {
        // This silence is not part of _synthesizedSamples, so it does not delay the end.
        _unwritten.append(room - _unwritten.size(), '\0');
    }
    const qint64 written =
        _stream->write(_unwritten.constData(), std::min(room, _unwritten.size()));
    // The device may take less than offered; the rest waits for the next pump.
    if (written > 0) {
        _unwritten.remove(0, written);
        _writtenSamples += written / bytesPerSample;
    }
}

void EspeakUtterance::followDevice() {
    // Some back ends count what they were given as processed, so what still waits is taken off.
    const qint64 waiting = (_sink->bufferSize() - _sink->bytesFree()) / bytesPerSample;
    // With 22,050 samples processed, 24,000 written and 6,000 waiting, 18,000 count as heard.
    const qint64 heard = std::min(_sink->processedUSecs() * espeak::sampleRate() / 1'000'000,
                                  _writtenSamples - waiting);
    if (heard > _heardSamples) {
        _heardSamples = heard;
        _pumpsWithoutProgress = 0;
    }
    while (!_unheardWords.isEmpty() && _unheardWords.first().firstSample <= _heardSamples) {
        emit wordHeard(static_cast<int>(_unheardWords.takeFirst().offset));
    }
    if (_synthesizedText == _text.size() && _heardSamples >= _synthesizedSamples) {
        close();
        emit completed();
    }
}

void EspeakUtterance::fail(const QString& reason) {
    close();
    emit failed(reason);
}

// May run twice, as when the destructor follows the end of the text; the second time there is no
// sink left.
void EspeakUtterance::close() {
    _pumpTimer.stop();
    if (_sink) {
        // Unlike stop(), this drops what has not been heard.
        _sink->reset();
        _sink.reset();
    }
}

} // namespace orvel
