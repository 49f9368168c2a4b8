#pragma once

#include "platform/speech/espeak_library.h"

#include <QAudioDevice>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <memory>

class QAudioSink;

namespace orvel {

/// One text on its way to the speakers. It is synthesised a sentence ahead of what is heard, so a
/// long text starts as quickly as a short one, and its words are announced by the device's clock.
/// Lives on a worker thread.
class EspeakUtterance final : public QObject {
    Q_OBJECT

public:
    EspeakUtterance(QString text, espeak::Settings settings);
    ~EspeakUtterance() override;

    void play(const QAudioDevice& device);

signals:
    void started();
    void wordHeard(int offset);
    void completed();
    void failed(const QString& reason);

private:
    void pump();
    [[nodiscard]] bool synthesizeAhead();
    [[nodiscard]] qsizetype endOfNextPiece();
    void feedDevice();
    void followDevice();
    void fail(const QString& reason);
    void close();

    const QString _text;
    const espeak::Settings _settings;
    QTextBoundaryFinder _sentences;
    qsizetype _synthesizedText = 0;

    QByteArray _unwritten;
    QList<espeak::Word> _unheardWords;
    qint64 _synthesizedSamples = 0;
    qint64 _writtenSamples = 0;
    qint64 _heardSamples = 0;
    int _pumpsWithoutProgress = 0;

    std::unique_ptr<QAudioSink> _sink;
    QPointer<QIODevice> _stream;
    QTimer _pumpTimer;
};

} // namespace orvel
