#pragma once

#include "models/spoken_text/speech_timeline.h"

#include <QElapsedTimer>
#include <QTimer>

namespace orvel {

/// Guesses by the clock how far the reading of a text has come.
class SpeechEstimate final : public QObject {
    Q_OBJECT

public:
    SpeechEstimate();

    /// Stands still at `offset` until started.
    void configure(const QString& text, const QList<SentenceRange>& sentences, double rate,
                   int offset);
    /// Does nothing unless configured.
    void start();
    void pause();
    void reset();

signals:
    void reached(int offset);

private:
    [[nodiscard]] qint64 elapsedMs() const;
    void sync();

    QList<SentenceRange> _sentences;
    SpeechTimeline _timeline;
    qint64 _baseMs = 0;
    QElapsedTimer _clock;
    QTimer _ticker;
};

} // namespace orvel
