#pragma once

#include "utils/task.h"

#include <QList>
#include <QObject>

#include <stdexcept>

namespace orvel {

/// The microphone could not be opened. `what()` says why, in words for the user.
class MicrophoneException : public std::runtime_error {
public:
    enum class Reason { noDevice, notPermitted };

    explicit MicrophoneException(Reason reason)
        : std::runtime_error(reason == Reason::noDevice ? "No microphone was found"
                                                        : "Microphone permission not granted"),
          _reason(reason) {}

    [[nodiscard]] Reason reason() const { return _reason; }

private:
    Reason _reason;
};

/// The system's default input, as unprocessed 16-bit samples in one channel. Signals come from the
/// event loop, in order, and no sample is lost while that loop is busy.
class Microphone : public QObject {
    Q_OBJECT

public:
    /// Throws `MicrophoneException`.
    [[nodiscard]] virtual QCoro::Task<> start(int sampleRate) = 0;
    /// Lets go of the device. Ends after the last samples have been delivered.
    [[nodiscard]] virtual QCoro::Task<> stop() = 0;

signals:
    void samplesCaptured(const QList<qint16>& samples);
    /// The device went away or stalled. The microphone is stopped.
    void failed(const QString& reason);
};

} // namespace orvel
