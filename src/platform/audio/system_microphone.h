#pragma once

#include "platform/audio/microphone.h"

#include <QThread>

namespace orvel {

/// Reads `QAudioSource` on a thread of its own, so that a busy interface cannot overrun the
/// device's buffer.
class SystemMicrophone final : public Microphone {
    Q_OBJECT

public:
    SystemMicrophone() = default;
    ~SystemMicrophone() override;

    [[nodiscard]] QCoro::Task<> start(int sampleRate) override;
    [[nodiscard]] QCoro::Task<> stop() override;

private:
    class Reader;

    QThread _thread;
    /// Lives on the thread, and is deleted when that ends.
    Reader* _reader = nullptr;
};

} // namespace orvel
