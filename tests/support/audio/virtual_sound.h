#pragma once

#include "support/audio/sound.h"
#include "utils/child_process.h"

// These need the sound server of the virtual desktop, whose microphone hears its speakers.

namespace orvel::test {

/// Hears what the speakers play, from its construction on, while the event loop runs.
class Listener {
public:
    Listener();
    ~Listener();

    [[nodiscard]] Sound heard() const { return soundFromPcm(_pcm); }
    [[nodiscard]] bool hasHeardSound() const { return _hasHeardSound; }
    /// Listens until it has been quiet for a while, and gives the sound without the silence around.
    [[nodiscard]] Sound heardUntilQuiet();
    void forget();

private:
    ChildProcess _recorder;
    QByteArray _pcm;
    bool _hasHeardSound = false;
};

/// Ends when the file (WAV, FLAC or Ogg) has been played.
[[nodiscard]] QCoro::Task<> playIntoMicrophone(QString path);

} // namespace orvel::test
