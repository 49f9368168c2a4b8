#pragma once

#include "utils/task.h"

#include <QList>
#include <QObject>

#include <stdexcept>

namespace orvel {

/// The microphone could not be opened. `what()` says why in English; `reason()` lets an interface
/// say it in the user's language.
class MicrophoneException : public std::runtime_error {
public:
    /// `stopped` is for a microphone that failed once it was open.
    enum class Reason { noDevice, notPermitted, stopped };

    explicit MicrophoneException(Reason reason)
        : std::runtime_error(describe(reason)), _reason(reason) {}

    [[nodiscard]] static const char* describe(Reason reason) {
        switch (reason) {
        case Reason::noDevice:
            return "No microphone was found";
        case Reason::notPermitted:
            return "Microphone permission not granted";
        case Reason::stopped:
            return "The microphone stopped working";
        }
        return "";
    }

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
